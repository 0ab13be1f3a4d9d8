#pragma once

#include <gtest/gtest.h>

#include <QTest>

// Processes events until i_Actual() returns i_Expected, for at most i_Timeout_ms. A gtest
// assertion result: QTRY_* would return silently from the test body on time-out, since no
// QTest run is there to record the failure.
//
//   ASSERT_TRUE(Eventually([&] { return model.Count(); }, 1, 5000));
template<typename Actual, typename Expected>
testing::AssertionResult Eventually(Actual i_Actual, const Expected &i_Expected,
                                    int i_Timeout_ms = 5000)
{
    if (QTest::qWaitFor([&] { return i_Actual() == i_Expected; }, i_Timeout_ms))
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "still " << testing::PrintToString(i_Actual()) << " after " << i_Timeout_ms
           << " ms, expected " << testing::PrintToString(i_Expected);
}
