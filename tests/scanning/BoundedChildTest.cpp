// Work on hostile input in a bounded child process.

#include "platform/imaging/BoundedChild.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <vector>

using imaging::ChildBounds;
using imaging::ChildOutcome;
using imaging::RunInBoundedChild;

// Catches a bound that does not hold (the caller waiting on an endless child, a child growing
// without limit, an answer of any size, a child working without end) and a failure read as an
// answer; a failure of the work itself is told apart from a bound passed.
TEST(BoundedChild, AnswersOrFailsWithinItsBounds)
{
    struct Case
    {
        const char *name;
        std::function<QByteArray()> work;
        std::optional<QByteArray> answer;
        const char *reason; // part of the failure's text
        ChildOutcome outcome;
        int wallTime_ms = 60000; // far above the processor time: a loaded machine slows the child
    };
    const Case cases[] = {
        {"answer", [] { return QByteArray("facts\0more", 10); }, QByteArray("facts\0more", 10), "",
         ChildOutcome::Answered},
        {"empty answer", [] { return QByteArray(); }, QByteArray(), "", ChildOutcome::Answered},
        {"throws", []() -> QByteArray { throw std::runtime_error("damaged file"); }, std::nullopt,
         "damaged file", ChildOutcome::Failed},
        {"waits without end",
         []() -> QByteArray {
             for (;;)
                 pause();
         },
         std::nullopt, "not done within 3000 ms", ChildOutcome::Unanswered, 3000},
        {"waits without end, far from the wall-clock bound",
         []() -> QByteArray {
             for (;;)
                 pause();
         },
         std::nullopt, "waiting, not working", ChildOutcome::Unanswered},
        {"works without end",
         []() -> QByteArray {
             volatile unsigned long n = 0;
             for (;;)
                 n = n + 1;
         },
         std::nullopt, "more than 2000 ms of processor time", ChildOutcome::Unanswered},
        {"grows past the memory bound",
         []() -> QByteArray {
             std::vector<std::vector<char>> blocks;
             for (;;)
                 blocks.emplace_back(16 << 20, 'x');
         },
         // The reason depends on the allocator (a sanitizer's reports it its own way).
         std::nullopt, "", ChildOutcome::Unanswered},
        {"answer too long", [] { return QByteArray(1 << 20, 'a'); }, std::nullopt, "longer than",
         ChildOutcome::Unanswered},
        {"dies", []() -> QByteArray { _exit(3); }, std::nullopt, "status 3",
         ChildOutcome::Unanswered},
    };
    for (const Case &c : cases) {
        QString error;
        ChildOutcome outcome = ChildOutcome::Answered;
        const std::optional<QByteArray> answer =
            RunInBoundedChild(c.work, {64 << 20, 2000, c.wallTime_ms, 1 << 16}, &error, &outcome);
        EXPECT_EQ(answer, c.answer) << c.name;
        EXPECT_EQ(outcome, c.outcome) << c.name;
        EXPECT_EQ(error.isEmpty(), c.answer.has_value()) << c.name;
        EXPECT_TRUE(error.contains(QLatin1String(c.reason)))
            << c.name << ": " << error.toStdString();
    }
}

// Catches a time bound on the wall clock: a child held back (here stopped for a second, as a
// loaded machine would leave it waiting for a processor) past its processor time still answers.
TEST(BoundedChild, ASlowedChildStillAnswers)
{
    std::atomic<bool> stopped{false};
    std::thread slower([&] {
        // The child is the process that is not this one and has this one as parent.
        for (int i = 0; i < 500 && !stopped; ++i) {
            FILE *children = std::fopen(
                QStringLiteral("/proc/%1/task/%1/children").arg(getpid()).toLocal8Bit(), "r");
            int pid = 0;
            const bool found = children && std::fscanf(children, "%d", &pid) == 1;
            if (children)
                std::fclose(children);
            if (found) {
                kill(pid, SIGSTOP);
                std::this_thread::sleep_for(std::chrono::milliseconds(1000));
                kill(pid, SIGCONT);
                stopped = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    QString error;
    const std::optional<QByteArray> answer = RunInBoundedChild(
        [] {
            usleep(200000); // time for the test to stop the child
            return QByteArray("signed");
        },
        ChildBounds{64 << 20, 300, 30000, 1 << 16}, &error);
    slower.join();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(answer, QByteArray("signed")) << error.toStdString();
}

// The same rules in the calling thread: processor time, then wall-clock time.
TEST(BoundedChild, WorkClockPassesOnEitherTime)
{
    const imaging::TWorkClock cpu(50, 60000);
    QElapsedTimer spent;
    spent.start();
    volatile unsigned long n = 0;
    while (!cpu.passed() && spent.elapsed() < 20000)
        n = n + 1;
    EXPECT_TRUE(cpu.passed());
    const imaging::TWorkClock wall(60000, 2000);
    EXPECT_FALSE(wall.passed());
    usleep(2100000); // sleeping uses no processor time
    EXPECT_TRUE(wall.passed());
}
