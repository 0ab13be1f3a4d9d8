// Start-up decisions: early title, working folder, language, path.cfg and lang.cfg reading.

#include "app/shell/ShellStartup.h"
#include "app/shell/Customization.h"
#include "app/shell/PathManager.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void WriteFile(const QString &i_Path, const QByteArray &i_Bytes)
{
    QFile f(i_Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(i_Bytes);
}

} // namespace

// A wrong derivation would put a user's data in another folder after an upgrade.
TEST(ShellStartup, EarlyTitleFromExecutableName)
{
    const struct
    {
        const char *exe;
        const char *title;
    } cases[] = {
        {"/opt/app/Folianta.exe", "Folianta"},
        {"/opt/app/MyApp.Test.exe", "Myapp"},
        {"/usr/bin/folianta", "folianta"},
        {"FOLIANTA", "Folianta"},
        {"Myscan.exe", "Myscan"},
        {"/x/.hidden", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShellStartup::EarlyTitle(QString::fromUtf8(c.exe)), QString::fromUtf8(c.title))
            << c.exe;
}

// WorkingDir must never lead the program to write (and later prune) outside its data folder.
TEST(ShellStartup, WorkingFolderStaysBelowTheDataFolder)
{
    const QString base = QStringLiteral("/home/u/.local/share");
    const struct
    {
        const char *setting;
        const char *expected;
        bool refused;
    } cases[] = {
        {"", "/home/u/.local/share/Folianta", false},
        {"Data", "/home/u/.local/share/Data", false},
        {"Outer\\Inner", "/home/u/.local/share/Outer/Inner", false},
        {"Outer/Inner/", "/home/u/.local/share/Outer/Inner", false},
        {"/etc", "/home/u/.local/share/Folianta", true},
        {"\\\\server\\share", "/home/u/.local/share/Folianta", true},
        {"C:\\Data", "/home/u/.local/share/Folianta", true},
        {"..", "/home/u/.local/share/Folianta", true},
        {"a/../../b", "/home/u/.local/share/Folianta", true},
        {"a\\..\\..\\b", "/home/u/.local/share/Folianta", true},
        {"./a", "/home/u/.local/share/Folianta", true},
        {"~/x", "/home/u/.local/share/Folianta", true},
        {"   ", "/home/u/.local/share/Folianta", true},
    };
    for (const auto &c : cases) {
        bool bRefused = !c.refused;
        EXPECT_EQ(ShellStartup::WorkingFolder(base, QString::fromUtf8(c.setting),
                                              QStringLiteral("Folianta"), &bRefused),
                  QString::fromUtf8(c.expected))
            << c.setting;
        EXPECT_EQ(bRefused, c.refused) << c.setting;
    }
    // No data folder known: the name at the root, as the platform did.
    EXPECT_EQ(ShellStartup::WorkingFolder(QString(), QString(), QStringLiteral("Folianta")),
              QStringLiteral("/Folianta"));
    EXPECT_EQ(ShellStartup::WorkingFolder(base + "/", "Data", "x"),
              QStringLiteral("/home/u/.local/share/Data"));
}

TEST(ShellStartup, LanguageDefaultFollowsTheEdition)
{
    EXPECT_EQ(ShellStartup::Language(QString(), false), QStringLiteral("fr_FR"));
    EXPECT_EQ(ShellStartup::Language(QString(), true), QStringLiteral("en_GB"));
    // Any configured code is handed on unchanged, without a check against a list.
    EXPECT_EQ(ShellStartup::Language(QStringLiteral("de_DE"), true), QStringLiteral("de_DE"));
}

// path.cfg and lang.cfg: missing files read as empty; sections and keys ignore case.
TEST(ShellStartup, PathAndLanguageFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TPathManager paths;
    EXPECT_TRUE(paths.LoadFromFile(dir.filePath("path.cfg")));
    EXPECT_TRUE(paths.WorkingDir().isEmpty());
    TCustomization lang;
    EXPECT_TRUE(lang.Load(dir.filePath("lang.cfg")));
    EXPECT_TRUE(lang.StrLanguage().isEmpty());

    WriteFile(dir.filePath("path.cfg"), "[path]\r\nworkingdir=Outer\\Inner\r\n");
    WriteFile(dir.filePath("lang.cfg"), "[CUSTOM]\nLANG=en_GB\n");
    EXPECT_TRUE(paths.LoadFromFile(dir.filePath("path.cfg")));
    EXPECT_EQ(paths.WorkingDir(), QStringLiteral("Outer\\Inner"));
    EXPECT_TRUE(lang.Load(dir.filePath("lang.cfg")));
    EXPECT_EQ(lang.StrLanguage(), QStringLiteral("en_GB"));
}
