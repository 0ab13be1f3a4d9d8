// Work on hostile input in a bounded child process.

#include "platform/imaging/BoundedChild.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <vector>

using imaging::ChildBounds;
using imaging::ChildOutcome;
using imaging::RunBoundedProgram;

namespace {

// The helper program of these tests, built beside them.
QString probe()
{
    return imaging::HelperProgram("bounded_child_probe");
}

} // namespace

// Catches a bound that does not hold (the caller waiting on an endless child, a child growing
// without limit, an answer of any size, a child working without end) and a failure read as an
// answer; a failure of the work itself is told apart from a bound passed.
TEST(BoundedChild, AnswersOrFailsWithinItsBounds)
{
    struct Case
    {
        QStringList work;
        std::optional<QByteArray> answer;
        QString reason; // part of the failure's text
        ChildOutcome outcome;
        int wallTime_ms = 60000; // far above the processor time: a loaded machine slows the child
        QString program = probe();
    };
    const Case cases[] = {
        {{"answer"}, QByteArray("facts\0more", 10), "", ChildOutcome::Answered},
        {{"empty"}, QByteArray(), "", ChildOutcome::Answered},
        // Arguments reach the work as they were, blanks and accents included.
        {{"echo", "/tmp/a b/é.pdf", "", "7"},
         QByteArray("/tmp/a b/\xc3\xa9.pdf\n\n7"),
         "",
         ChildOutcome::Answered},
        {{"throw"}, std::nullopt, "damaged file", ChildOutcome::Failed},
        {{"wait"}, std::nullopt, "not done within 3000 ms", ChildOutcome::Unanswered, 3000},
        {{"wait"}, std::nullopt, "waiting, not working", ChildOutcome::Unanswered},
        // The processor time as this build widens it.
        {{"spin"},
         std::nullopt,
         QStringLiteral("more than %1 ms of processor time").arg(2000 * imaging::kChildBoundsScale),
         ChildOutcome::Unanswered},
        // The reason depends on the allocator (a sanitizer's reports it its own way).
        {{"grow"}, std::nullopt, "", ChildOutcome::Unanswered},
        {{"long"}, std::nullopt, "longer than", ChildOutcome::Unanswered},
        {{"die"}, std::nullopt, "status 3", ChildOutcome::Unanswered},
        // A crash on the input, however the reader crashes (a library's abort, a bad access, a
        // broken instruction or division), says the input cannot be read: no bound was passed.
        {{"abort"}, std::nullopt, "crashed on its input", ChildOutcome::Failed},
        {{"signal", QString::number(SIGSEGV)},
         std::nullopt,
         "crashed on its input",
         ChildOutcome::Failed},
        {{"signal", QString::number(SIGBUS)},
         std::nullopt,
         "crashed on its input",
         ChildOutcome::Failed},
        {{"signal", QString::number(SIGILL)},
         std::nullopt,
         "crashed on its input",
         ChildOutcome::Failed},
        {{"signal", QString::number(SIGFPE)},
         std::nullopt,
         "crashed on its input",
         ChildOutcome::Failed},
        // Killed from outside (the system's out-of-memory killer) is no crash on the input.
        {{"signal", QString::number(SIGKILL)}, std::nullopt, "signal 9", ChildOutcome::Unanswered},
        {{"answer"},
         std::nullopt,
         "no-such-helper",
         ChildOutcome::Unanswered,
         60000,
         imaging::HelperProgram("no-such-helper")},
    };
    for (const Case &c : cases) {
        const std::string name = c.work.join(QLatin1Char(' ')).toStdString();
        QString error;
        ChildOutcome outcome = ChildOutcome::Answered;
        const std::optional<QByteArray> answer = RunBoundedProgram(
            c.program, c.work, {64 << 20, 2000, c.wallTime_ms, 1 << 16}, &error, &outcome);
        EXPECT_EQ(answer, c.answer) << name;
        EXPECT_EQ(outcome, c.outcome) << name;
        EXPECT_EQ(error.isEmpty(), c.answer.has_value()) << name;
        EXPECT_TRUE(error.contains(c.reason)) << name << ": " << error.toStdString();
    }
}

// Catches a child that keeps the caller's files: a helper holding the caller's descriptors
// (a locked file, a socket, the display's connection) would keep them open past the caller's
// own close. The probe lists its descriptors: the three standard ones and the one it lists with.
TEST(BoundedChild, ChildKeepsNoneOfTheCallersFiles)
{
    const int inherited = open("/dev/null", O_RDONLY); // no close-on-exec
    ASSERT_GE(inherited, 0);
    QString error;
    const std::optional<QByteArray> answer = RunBoundedProgram(
        probe(), {QStringLiteral("files")}, {64 << 20, 2000, 60000, 1 << 16}, &error);
    close(inherited);
    EXPECT_EQ(answer, QByteArray("0 1 2 3")) << error.toStdString();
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
    const std::optional<QByteArray> answer = RunBoundedProgram(
        probe(), {QStringLiteral("slow")}, ChildBounds{64 << 20, 300, 30000, 1 << 16}, &error);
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

// Catches a helper that outlives the program that started it: a program killed (SIGKILL, no
// chance to stop its helpers) while Ghostscript renders a hostile page would leave it rendering
// for no one until its own processor-time bound, minutes later. The probe starts a long helper
// the way the program starts Ghostscript and is then killed at its wall-clock bound.
TEST(BoundedChild, AHelperEndsWithTheProgramThatStartedIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString named = folder.filePath(QStringLiteral("helper.pid"));
    QString error;
    const std::optional<QByteArray> answer = RunBoundedProgram(
        probe(), {QStringLiteral("helper"), named}, {256 << 20, 20000, 4000, 1 << 16}, &error);
    EXPECT_FALSE(answer.has_value());
    QFile file(named);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << error.toStdString();
    const pid_t helper = static_cast<pid_t>(file.readAll().toInt());
    ASSERT_GT(helper, 0);
    // Ended, the helper is gone or, reparented to an init that does not reap, a zombie.
    const auto ended = [helper] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(helper));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray line = stat.readAll();
        return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
    };
    bool gone = false;
    for (int i = 0; i < 300 && !gone; ++i) {
        gone = ended();
        if (!gone)
            usleep(20000);
    }
    if (!gone)
        kill(helper, SIGKILL);
    EXPECT_TRUE(gone) << "the helper outlived the program that started it";
}
