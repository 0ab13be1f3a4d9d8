// The window's activity: steps nest and are counted per kind, the state is idle only once every
// step entered has left (whatever the order they leave in), and an end asked stays until taken
// back.

#include "app/acquire/Activity.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

// Nested steps, left in and out of order: the innermost one is current, the state is idle only at
// the end, and "every step ended" is told once, then.
TEST(Activity, NestedStepsAreCountedUntilTheLastLeaves)
{
    struct TCase
    {
        const char *Name;
        QList<TeActivity> Enter;
        QList<TeActivity> Leave;
    };
    const TCase cases[] = {
        {"import inside a tray command",
         {TeActivity::TrayCommand, TeActivity::Importing},
         {TeActivity::Importing, TeActivity::TrayCommand}},
        {"the outer step leaves first",
         {TeActivity::TrayCommand, TeActivity::Importing},
         {TeActivity::TrayCommand, TeActivity::Importing}},
        {"the same kind twice",
         {TeActivity::PageEdit, TeActivity::PageEdit},
         {TeActivity::PageEdit, TeActivity::PageEdit}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TActivity activity;
        QSignalSpy ended(&activity, &TActivity::StepsEnded);
        for (const TeActivity step : c.Enter)
            activity.Enter(step);
        EXPECT_EQ(activity.Current(), c.Enter.last());
        EXPECT_FALSE(activity.MayStart());
        EXPECT_FALSE(activity.MayImportDrop());
        for (int i = 0; i < c.Leave.size(); ++i) {
            EXPECT_FALSE(activity.IsIdle());
            activity.Leave(c.Leave.at(i));
        }
        EXPECT_TRUE(activity.IsIdle());
        EXPECT_TRUE(activity.MayStart());
        EXPECT_EQ(ended.count(), 1);
    }
}

// A step left that was never entered changes nothing (a wrong pairing cannot free the window
// while another step runs).
TEST(Activity, LeavingAStepNeverEnteredChangesNothing)
{
    TActivity activity;
    activity.Enter(TeActivity::Sending);
    activity.Leave(TeActivity::TrayCommand);
    EXPECT_EQ(activity.Current(), TeActivity::Sending);
    EXPECT_TRUE(activity.IsRunning(TeActivity::Sending));
    activity.Leave(TeActivity::Sending);
    EXPECT_TRUE(activity.IsIdle());
}

// An end asked during a step: the step sees it, nothing new starts and the close may not ask its
// questions until the step left; taken back, the window is free again.
TEST(Activity, AnEndStopsStepsUntilTakenBack)
{
    TActivity activity;
    {
        const TActivityScope send(&activity, TeActivity::Sending);
        EXPECT_FALSE(activity.MayAskAtClose());
        activity.AskEnd();
        EXPECT_EQ(activity.Current(), TeActivity::Ending);
        EXPECT_TRUE(activity.IsEnding());
        EXPECT_TRUE(activity.IsRunning(TeActivity::Sending));
    }
    EXPECT_TRUE(activity.MayAskAtClose());
    EXPECT_FALSE(activity.MayStart());
    EXPECT_FALSE(activity.MayImportDrop());
    activity.TakeBackEnd();
    EXPECT_TRUE(activity.IsIdle());
    EXPECT_TRUE(activity.MayStart());
    // A scope without an activity does nothing.
    const TActivityScope none(nullptr, TeActivity::Importing);
}
