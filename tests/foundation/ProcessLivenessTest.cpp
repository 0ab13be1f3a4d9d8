// Whether a process named by its pid still runs: a zombie and a later process that got the pid
// do not count.

#include "foundation/ProcessLiveness.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

TEST(ProcessLiveness, ZombiesEndedProcessesAndReusedPidsAreNotRunning)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_TRUE(ProcessLiveness::IsRunning(QCoreApplication::applicationPid()));
    EXPECT_TRUE(ProcessLiveness::IsRunning(QCoreApplication::applicationPid(), now));
    const std::optional<QDateTime> start =
        ProcessLiveness::StartOf(QCoreApplication::applicationPid());
    ASSERT_TRUE(start.has_value());
    EXPECT_LE(*start, now.addSecs(2));
    EXPECT_GT(*start, now.addSecs(-3600));

    // A process started now did not leave what is an hour old.
    QProcess later;
    later.start("sleep", {"30"});
    ASSERT_TRUE(later.waitForStarted());
    EXPECT_TRUE(ProcessLiveness::IsRunning(later.processId()));
    EXPECT_FALSE(ProcessLiveness::IsRunning(later.processId(), now.addSecs(-3600)));
    later.kill();
    later.waitForFinished();

    // Ended, not reaped: kill(pid, 0) still finds it.
    const pid_t zombie = ::fork();
    if (zombie == 0)
        ::_exit(0);
    ASSERT_GT(zombie, 0);
    ::usleep(200 * 1000);
    EXPECT_FALSE(ProcessLiveness::IsRunning(zombie));
    EXPECT_FALSE(ProcessLiveness::StartOf(zombie).has_value());
    ASSERT_EQ(::waitpid(zombie, nullptr, 0), zombie);
    EXPECT_FALSE(ProcessLiveness::IsRunning(zombie));
    EXPECT_FALSE(ProcessLiveness::IsRunning(0));
    EXPECT_FALSE(ProcessLiveness::IsRunning(-1));
    EXPECT_FALSE(ProcessLiveness::IsRunning(qint64(1) << 40));
}
