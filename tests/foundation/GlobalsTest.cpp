/*
 * Checks the Globals helpers against fixed tables: the edition index read from a title, the trace
 * switch read from argument lists, and the file paths, flags and version built from gWorkingDir
 * and the program folder. The tests change process-wide state (application name, gWorkingDir,
 * gLog); the application name is put back and the log released at the end.
 */
#include "foundation/Globals.h"
#include "foundation/qynApplication.h"
#include "foundation/qynLog.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

TEST(Globals, EditionTable)
{
    const struct
    {
        const char *title;
        int index;
    } cases[] = {
        {"Folianta", 2},
        {"QynScan", 0},
        {"PimScan", 1},
        {"utrscan", 3},
        {"MoltaScan", 5},
        {"LumaScan", 4},
        {"Scanner", 4},
        {"Notepad", 0},
        {"", 0},
        {"MOLTASCAN LUMASCAN", 5},
        {"LumaScan QynScan", 0},
        {"folianta scan", 2},
    };
    // Per the table, matching ignores case, an unknown or empty title gives 0, and a title naming
    // two editions is not settled by word order ("LumaScan QynScan" gives 0, not 4).
    for (const auto &c : cases)
        EXPECT_EQ(Globals::GetEditionIndexForTitle(QString::fromUtf8(c.title)), c.index) << c.title;

    // GetEditionIndex reads the application name, so that name is saved here and restored after;
    // per these checks, index 4 is an English edition and Folianta's is not.
    const QString saved = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("LumaScan"));
    EXPECT_EQ(Globals::GetEditionIndex(), 4);
    EXPECT_TRUE(Globals::IsEnglishEdition());
    QCoreApplication::setApplicationName(QStringLiteral("Folianta"));
    EXPECT_FALSE(Globals::IsEnglishEdition());
    QCoreApplication::setApplicationName(saved);
}

TEST(Globals, TraceSwitch)
{
    const struct
    {
        QStringList args;
        bool on;
    } cases[] = {
        {{"/usr/bin/folianta", "/TRACE"}, true},
        {{"/usr/bin/folianta", "-trace"}, true},
        {{"-Trace"}, true},
        {{"/usr/bin/folianta", "trace"}, false},
        {{"/usr/bin/folianta", "/traces"}, false},
        {{"/usr/bin/folianta", "--trace"}, false},
        {{}, false},
    };
    // Per the table, the switch is a whole argument, "/" or a single "-" then "trace" in any case;
    // the first argument is checked too, so a lone "-Trace" counts.
    for (const auto &c : cases)
        EXPECT_EQ(Globals::IsTraceSwitchSet(c.args), c.on) << c.args.join(u' ').toStdString();
}

TEST(Globals, FilesFlagsAndVersion)
{
    gWorkingDir = QStringLiteral("/home/u/.local/share/Folianta");
    EXPECT_EQ(Globals::GetConfigFilename(),
              QStringLiteral("/home/u/.local/share/Folianta/config.cfg"));
    EXPECT_EQ(Globals::GetProxyConfigFilename(),
              QStringLiteral("/home/u/.local/share/Folianta/proxy.cfg"));
    const QString program = TqynApplication::GetExeFolder();
    EXPECT_EQ(Globals::GetLanguageConfigFilename(), program + QStringLiteral("lang.cfg"));
    EXPECT_EQ(Globals::GetEnvironmentFilename(), program + QStringLiteral("env.rest"));
    EXPECT_EQ(Globals::GetPathConfigFilename(), program + QStringLiteral("path.cfg"));
    EXPECT_TRUE(Globals::IsGEDEnabled());
    EXPECT_TRUE(Globals::IsUpdateCheckEnabled());
    EXPECT_FALSE(Globals::IsDebugMode());
    EXPECT_EQ(Globals::GetAppVersion(), TqynApplication::GetVersion(false));
    EXPECT_NE(Globals::GetAppVersion(), QStringLiteral("???"));

    Globals::CreateEventLog(QStringLiteral("Folianta"));
    ASSERT_TRUE(gLog);
    EXPECT_EQ(gLog->Provider(), QStringLiteral("Folianta [") + Globals::GetAppVersion() + u']');
    gLog.reset();
}
