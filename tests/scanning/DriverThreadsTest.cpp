#include "platform/scanner/DriverThreads.h"

#include <QElapsedTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Runs user code (no system call) until told to stop.
void spin(const std::atomic_bool &i_Stop)
{
    volatile unsigned long work = 0;
    while (!i_Stop.load()) {
        work = work + 1;
    }
}

} // namespace

// A driver's reader is cancelled only once it is blocked in a system call or gone: a reader
// still running user code (freeing its buffer, taking the locale lock) would die holding a lock
// of the C library, and the process's exit would wait on it for good.
TEST(DriverThreads, SettlesOnlyOnceTheDriversThreadsBlockOrEnd)
{
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    std::atomic_bool stop{false};
    scanner::DriverThreads readers;
    std::thread reader;
    readers.start([&] {
        reader = std::thread([&] {
            spin(stop);
            char byte = 0;
            (void)!read(pipeFds[0], &byte, 1); // blocked until the test writes
        });
        return 0;
    });
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(300ms);
        stop.store(true);
    });
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(readers.settle(5s));
    EXPECT_GE(timer.elapsed(), 250); // not while the reader spun
    EXPECT_LT(timer.elapsed(), 3000);
    stopper.join();
    (void)!write(pipeFds[1], "x", 1);
    reader.join();
    EXPECT_TRUE(readers.settle(0ms)); // gone
    close(pipeFds[0]);
    close(pipeFds[1]);
}

TEST(DriverThreads, ABusyReaderIsGivenUpOnAtTheBoundAndOtherThreadsAreNotWaitedFor)
{
    std::atomic_bool stop{false};
    std::thread program([&stop] { spin(stop); }); // the program's own, started before
    scanner::DriverThreads readers;
    EXPECT_TRUE(readers.settle(0ms));
    std::thread reader;
    readers.start([&] {
        reader = std::thread([&stop] { spin(stop); });
        return 0;
    });
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(readers.settle(200ms));
    EXPECT_GE(timer.elapsed(), 190);
    EXPECT_LT(timer.elapsed(), 2000);
    stop.store(true);
    reader.join();
    program.join();
}
