/*
 * Checks the static TqynApplication helpers, which cover version formatting, the executable folder
 * and name, process counting and the restart hook. It also checks that TQynLog writes succeed
 * locally but return false when a server is named.
 */
#include "foundation/qynApplication.h"
#include "foundation/qynLog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(TqynApplication, FormatVersion)
{
    const struct
    {
        const char *raw;
        const char *without;
        const char *with;
    } cases[] = {
        {"8.6.2.0", "8.6.2", "8.6.2.0"}, {"1.0.0", "1.0.0", "1.0.0.0"},
        {"2", "2.0.0", "2.0.0.0"},       {"", "???", "???"},
        {"1.x.0", "???", "???"},         {"1.2.3.4.5", "???", "???"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TqynApplication::FormatVersion(QString::fromUtf8(c.raw), false),
                  QString::fromUtf8(c.without))
            << c.raw;
        EXPECT_EQ(TqynApplication::FormatVersion(QString::fromUtf8(c.raw), true),
                  QString::fromUtf8(c.with))
            << c.raw;
    }
    EXPECT_EQ(TqynApplication::GetVersion(false),
              TqynApplication::FormatVersion(QStringLiteral(QYN_PROJECT_VERSION), false));
}

TEST(TqynApplication, FolderAndName)
{
    const QString folder = TqynApplication::GetExeFolder();
    EXPECT_TRUE(folder.endsWith(u'/'));
    // GetPath and GetDirectory return the same folder as GetExeFolder, ending in a slash and
    // holding the running executable.
    EXPECT_EQ(folder, TqynApplication::GetPath());
    EXPECT_EQ(folder, TqynApplication::GetDirectory());
    EXPECT_TRUE(
        QFileInfo::exists(folder + QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
    EXPECT_EQ(TqynApplication::GetName(), QCoreApplication::applicationName());
}

// The running test counts itself, whatever the letter case of the name.
TEST(TqynApplication, GetProcessCount)
{
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_GE(TqynApplication::GetProcessCount(name), 1);
    // Other instances of this test may start or end meanwhile (ctest -j): no equality.
    EXPECT_GE(TqynApplication::GetProcessCount(name.toUpper()), 1);
    // An unknown program name counts zero processes rather than failing.
    EXPECT_EQ(TqynApplication::GetProcessCount(QStringLiteral("no-such-program-xyz")), 0);
}

TEST(TqynApplication, RestartHook)
{
    int calls = 0;
    TqynApplication::SetRestartHook([&calls] {
        ++calls;
        return true;
    });
    // Restart calls the hook once and returns its result, here true. The empty hook is put back
    // afterwards so later calls do not reach this lambda, whose captured counter dies with the
    // test.
    EXPECT_TRUE(TqynApplication::Restart());
    EXPECT_EQ(calls, 1);
    TqynApplication::SetRestartHook({});
}

TEST(TQynLog, WritesThroughSyslog)
{
    TQynLog log(QStringLiteral("Folianta-test [1.0.0]"));
    EXPECT_TRUE(log.WriteInfo(QStringLiteral("information")));
    EXPECT_TRUE(log.WriteWarning(QStringList{"line 1", "line 2"}));
    EXPECT_TRUE(log.WriteError(QStringLiteral("error")));
    TQynLog remote(QStringLiteral("Folianta-test"), QStringLiteral("server"));
    // This log names a server as its second argument, and its write is expected to return false,
    // while the local log's writes above return true.
    EXPECT_FALSE(remote.WriteInfo(QStringLiteral("nowhere")));
}
