// Work run aside: the calling thread's events flow meanwhile, and an application that quits
// asks the work to stop and waits for it.

#include "foundation/QynRunAside.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Waits until the flag is raised or about i_ms passed; whether it was raised.
bool WaitForFlag(const std::atomic<bool> &i_Flag, int i_ms)
{
    for (int waited = 0; waited < i_ms && !i_Flag; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return i_Flag;
}

} // namespace

// A timer of the calling thread fires while the work runs on another thread.
TEST(QynRunAside, EventsFlowWhileTheWorkRuns)
{
    std::atomic<bool> timerFired{false};
    QTimer::singleShot(20, [&timerFired] { timerFired = true; });
    Qt::HANDLE workThread = nullptr;
    bool bSawTimer = false;
    const bool bCompleted = QynRunAside([&](const std::atomic<bool> &i_Cancelled) {
        workThread = QThread::currentThreadId();
        bSawTimer = WaitForFlag(timerFired, 5000);
        EXPECT_FALSE(i_Cancelled);
    });
    EXPECT_TRUE(bCompleted);
    EXPECT_TRUE(bSawTimer) << "the calling thread's events were blocked";
    EXPECT_NE(workThread, QThread::currentThreadId());
}

// The application quitting during the work raises the flag, which the work's thread also reads
// through QynRunAsideCancelled(); the work is waited for. Run in a
// child process: once the application quit, this process's event loops end at once.
TEST(QynRunAside, QuittingCancelsAndWaits)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QTimer::singleShot(20, [] { QCoreApplication::exit(0); });
            std::atomic<bool> ended{false};
            bool bSawCancel = false;
            bool bToldDeepInside = false; // what a transfer within the work asks
            const bool bCompleted = QynRunAside([&](const std::atomic<bool> &i_Cancelled) {
                bSawCancel = WaitForFlag(i_Cancelled, 5000);
                bToldDeepInside = QynRunAsideCancelled();
                ended = true;
            });
            std::_Exit(!bCompleted && bSawCancel && bToldDeepInside && ended &&
                               !QynRunAsideCancelled()
                           ? 0
                           : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Catches a work still running once the caller was told it stopped: code of the calling thread
// (an ending that logs out on the client a read uses) stops the works it waits for, nested ones
// included, and goes on only once they have ended; each QynRunAside then answers "cancelled".
TEST(QynRunAside, StopAndWaitEndsEveryWorkBeforeReturning)
{
    std::atomic<int> running{0};
    int iRunningAfterStop = -1;
    auto work = [&running](const std::atomic<bool> &i_Cancelled) {
        ++running;
        WaitForFlag(i_Cancelled, 10000);
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // a transfer winding down
        --running;
    };
    bool bInnerCompleted = true;
    QTimer::singleShot(20, [&] {
        QTimer::singleShot(20, [&] {
            QynRunAsideStopAndWait();
            iRunningAfterStop = running;
        });
        bInnerCompleted = QynRunAside(work);
    });
    const bool bOuterCompleted = QynRunAside(work);
    EXPECT_EQ(iRunningAfterStop, 0) << "a work was still running";
    EXPECT_FALSE(bOuterCompleted);
    EXPECT_FALSE(bInnerCompleted);
    QynRunAsideStopAndWait(); // nothing left to stop: returns at once
}
