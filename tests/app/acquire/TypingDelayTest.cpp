#include "app/acquire/TypingDelay.h"

#include <gtest/gtest.h>

// Three quick key presses run one search, 8 ticks (800 ms) after the last one.
TEST(TypingDelay, RunsOnceAfterLastKey)
{
    TypingDelay delay;
    EXPECT_FALSE(delay.Tick());
    int searches = 0;
    int ticks = 0;
    for (int key = 0; key < 3; ++key) {
        delay.Start();
        searches += delay.Tick() ? 1 : 0; // one tick between key presses
        searches += delay.Tick() ? 1 : 0;
    }
    EXPECT_EQ(searches, 0);
    EXPECT_TRUE(delay.Pending());
    while (delay.Pending()) {
        ++ticks;
        searches += delay.Tick() ? 1 : 0;
    }
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(ticks, TypingDelay::kTicks - 2);
    EXPECT_FALSE(delay.Tick()); // a stray tick after the end runs nothing
    delay.Start();
    delay.Cancel();
    EXPECT_FALSE(delay.Pending());
}
