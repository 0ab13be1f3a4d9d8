#include "app/acquire/KeepAlivePing.h"

#include <gtest/gtest.h>
#include <stdexcept>

// An idle tick pings and re-arms for an hour; a tick during a send skips the ping but re-arms
// the same way, so the hour after the send pings again.
TEST(KeepAlivePing, SkipsDuringSendAndRearms)
{
    int pings = 0;
    bool sending = false;
    KeepAlivePing ping([&] { ++pings; }, [&] { return sending; });
    EXPECT_FALSE(ping.IsActive());
    EXPECT_EQ(ping.Interval_ms(), KeepAlivePing::kDesign_ms);

    ping.Start(KeepAlivePing::kHourly_ms);
    EXPECT_TRUE(ping.IsActive());
    EXPECT_EQ(ping.Interval_ms(), 3'600'000);

    ping.Tick();
    EXPECT_EQ(pings, 1);
    EXPECT_TRUE(ping.IsActive());

    sending = true;
    ping.Tick();
    EXPECT_EQ(pings, 1);
    EXPECT_TRUE(ping.IsActive());
    EXPECT_EQ(ping.Interval_ms(), 3'600'000);

    sending = false;
    ping.Tick();
    EXPECT_EQ(pings, 2);
}

// A ping that throws does not stop the timer.
TEST(KeepAlivePing, ThrowingPingStillRearms)
{
    KeepAlivePing ping([] { throw std::runtime_error("network down"); }, [] { return false; });
    ping.Start(0); // 0 keeps the designed interval
    EXPECT_EQ(ping.Interval_ms(), KeepAlivePing::kDesign_ms);
    ping.Tick();
    EXPECT_TRUE(ping.IsActive());
    EXPECT_EQ(ping.Interval_ms(), KeepAlivePing::kHourly_ms);
    ping.Stop();
    EXPECT_FALSE(ping.IsActive());
}
