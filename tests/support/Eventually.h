#pragma once

#include <gtest/gtest.h>

#include <QTest>

// How long a wait for something expected is given: it returns as soon as the thing holds, so a
// long deadline costs a passing test nothing, and a machine running the whole suite beside other
// work (CI, a busy workstation) may take many times as long as an idle one. Callers give no
// deadline of their own.
inline constexpr int kWait_ms = 30000;

// Processes events until i_Actual() returns i_Expected, for at most kWait_ms. A gtest assertion
// result: QTRY_* would return silently from the test body on time-out, since no QTest run is
// there to record the failure. Only for what must happen: a check that something does not
// happen would wait the whole deadline (let the posted work run instead, then check).
//
//   ASSERT_TRUE(Eventually([&] { return model.Count(); }, 1));
template<typename Actual, typename Expected>
testing::AssertionResult Eventually(Actual i_Actual, const Expected &i_Expected)
{
    if (QTest::qWaitFor([&] { return i_Actual() == i_Expected; }, kWait_ms))
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "still " << testing::PrintToString(i_Actual()) << " after " << kWait_ms
           << " ms, expected " << testing::PrintToString(i_Expected);
}
