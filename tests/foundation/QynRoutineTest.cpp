/*
 * Tests small helpers: Iif choosing between two values, TQynSizeConstraints clamping,
 * TQynSandGlass counting down against an injected tick source, and TQynBusyCursor calling shared
 * hooks around each scope.
 */
#include "foundation/QynRoutine.h"

#include <QString>
#include <gtest/gtest.h>

TEST(QynRoutine, Iif)
{
    EXPECT_EQ(QynRoutine::Iif(true, 1, 2), 1);
    EXPECT_EQ(QynRoutine::Iif(false, QChar(u'1'), QChar(u'0')), QChar(u'0'));
    EXPECT_EQ(QynRoutine::Iif(false, QStringLiteral("a"), QStringLiteral("b")),
              QStringLiteral("b"));
}

TEST(TQynSizeConstraints, ClampsMinimumFirst)
{
    const TQynSizeConstraints c(200, 100, 800, 600);
    EXPECT_EQ(c.Check_Width(150), 200);
    EXPECT_EQ(c.Check_Width(500), 500);
    EXPECT_EQ(c.Check_Width(900), 800);
    EXPECT_EQ(c.Check_Height(100), 100);
    EXPECT_EQ(c.Check_Height(601), 600);
    // With the minimum above the maximum, the minimum is tested first: 100 returns 500, while 1000
    // passes that test and is cut to 300.
    const TQynSizeConstraints crossed(500, 0, 300, 0);
    EXPECT_EQ(crossed.Check_Width(100), 500);
    EXPECT_EQ(crossed.Check_Width(1000), 300);
}

TEST(TQynSandGlass, CountsDownOnTicks)
{
    // The counter wraps from here to 10, and the unsigned difference gives 16 ms, short of the
    // span of 20.
    quint32 tick = 4294967290u;
    TQynSandGlass glass(20, false);
    glass.SetTickSource([&tick] { return tick; });
    EXPECT_FALSE(glass.IsOn());
    EXPECT_FALSE(glass.Dec()); // off
    glass.Start();
    tick = 10; // the counter wrapped
    EXPECT_EQ(glass.GetElapsedTime_ms(), 16u);
    EXPECT_FALSE(glass.Dec());
    EXPECT_TRUE(glass.IsOn());
    // Elapsed time now wraps to 20, reaching the span, so Dec fires once and turns the glass off.
    tick = 14;
    EXPECT_TRUE(glass.Dec());
    EXPECT_TRUE(glass.IsTriggered());
    EXPECT_FALSE(glass.IsOn());
    EXPECT_FALSE(glass.Dec()); // stopped: false, triggered state kept
    EXPECT_TRUE(glass.IsTriggered());
    glass.Start();
    EXPECT_TRUE(glass.IsTriggered()); // Start leaves it as it was

    TQynSandGlass empty(0, true);
    EXPECT_TRUE(empty.IsOn());
    EXPECT_FALSE(empty.Dec());
}

TEST(TQynSandGlass, RealClockAdvances)
{
    TQynSandGlass glass(1, true);
    while (!glass.Dec()) {
    }
    EXPECT_GE(glass.GetElapsedTime_ms(), 1u);
}

TEST(TQynBusyCursor, CallsHooksAroundScope)
{
    int busy = 0;
    int restored = 0;
    TQynBusyCursor::SetHooks([&] { ++busy; }, [&] { ++restored; });
    {
        TQynBusyCursor outer;
        TQynBusyCursor inner;
        EXPECT_EQ(busy, 2);
        EXPECT_EQ(restored, 0);
    }
    EXPECT_EQ(restored, 2);
    // Clearing the hooks keeps later cursors from calling lambdas that hold this test's locals.
    TQynBusyCursor::SetHooks({}, {});
    {
        TQynBusyCursor none;
    }
    EXPECT_EQ(busy, 2);
}
