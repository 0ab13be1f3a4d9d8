#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>

// The least time a wait for something expected is given: returning as soon as it holds, a long
// deadline costs a passing test nothing, and a machine running the whole suite beside other
// work (CI, a busy workstation) may take many times as long as an idle one.
inline constexpr int kLeastWait_ms = 30000;

// Processes events until i_Actual() returns i_Expected, for at most i_Timeout_ms (never less
// than kLeastWait_ms). A gtest assertion result: QTRY_* would return silently from the test
// body on time-out, since no QTest run is there to record the failure. Only for what must
// happen: a check that something does not happen would wait the whole deadline.
//
//   ASSERT_TRUE(Eventually([&] { return model.Count(); }, 1));
template<typename Actual, typename Expected>
testing::AssertionResult Eventually(Actual i_Actual, const Expected &i_Expected,
                                    int i_Timeout_ms = kLeastWait_ms)
{
    const int timeout = std::max(i_Timeout_ms, kLeastWait_ms);
    if (QTest::qWaitFor([&] { return i_Actual() == i_Expected; }, timeout))
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "still " << testing::PrintToString(i_Actual()) << " after " << timeout
           << " ms, expected " << testing::PrintToString(i_Expected);
}
