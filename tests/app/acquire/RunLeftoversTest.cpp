// Leftovers of runs that ended abruptly (private work folders, partial files) are removed when
// a company is opened and at start; a conversion of this run and the user's documents stay.

#include "app/acquire/RunLeftovers.h"
#include "workspace/MyMetadata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file or folder, dated an hour before now (a previous run) or now (this run).
void Make(const QString &i_Path, bool i_bFolder, bool i_bOld)
{
    if (i_bFolder) {
        ASSERT_TRUE(QDir().mkpath(i_Path + "/inner"));
        QFile f(i_Path + "/inner/partial.tif");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("partial");
    } else {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(i_Path).path()));
        QFile f(i_Path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("data");
    }
    if (i_bOld) {
        const timespec old[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(i_Path).constData(), old, 0), 0);
    }
}

} // namespace

TEST(RunLeftovers, OldPrivateEntriesGoDocumentsAndThisRunsWorkStay)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString work = dir.filePath("work");
    const auto folders = CompanyFolderLayout::For(work, "21", "2101");
    ASSERT_TRUE(folders.has_value());
    ASSERT_TRUE(CompanyFolderLayout::Create(*folders));
    const QString tray = folders->Documents + "/31";
    const QString day = folders->Archive + "/31/2026-03-14";
    const QString systemTemp = dir.filePath("tmp");
    // Another process that is alive while the leftovers are cleaned.
    QProcess other;
    other.start("sleep", {"60"});
    ASSERT_TRUE(other.waitForStarted());
    const qint64 otherPid = other.processId();
    const int otherUser = 65534; // entries of another user (only root can hand them over)

    const struct
    {
        QString path;
        bool folder;
        bool old;
        bool removed;
        int owner = -1; // another user's uid
    } entries[] = {
        {folders->Temp + "/.send-a1B2c3", true, true, true},
        {tray + "/.import-Zz9yX8", true, true, true},
        {tray + "/.edit-Qq1Ww2", true, true, true},
        {tray + "/.tiff-0123456789abcdef0123456789abcdef.part", false, true, true},
        {day + "/.archiving-5f1c", false, true, true},
        {systemTemp + "/folianta-gs-AbCdEf", true, true, true},
        {systemTemp + "/pdf-pages-AbCdEf", true, true, true},
        {systemTemp + "/folianta-gs-2147483646-AbCdEf", true, true, true}, // its process gone
        // The help's forwarding page (it holds the token) of a run that was killed.
        {systemTemp + "/folianta-help-2147483646-AbCdEf", true, true, true},
        // A conversion of this run, and what is not a leftover.
        {folders->Temp + "/.send-running", true, false, false},
        {tray + "/.import-running", true, false, false},
        {tray + "/Facture.tif", false, true, false},
        {tray + "/.docref-like-but-not-ours", false, true, false},
        {folders->Temp + "/0123-source.pdf", false, true, false},
        {systemTemp + "/other-program-XXXX", true, true, false},
        // A process still running (another copy, a test beside this one) keeps its folders.
        {systemTemp +
             QStringLiteral("/folianta-gs-%1-AbCdEf").arg(QCoreApplication::applicationPid()),
         true, true, false},
        {systemTemp +
             QStringLiteral("/pdf-pages-%1-AbCdEf").arg(QCoreApplication::applicationPid()),
         true, true, false},
        {systemTemp + QStringLiteral("/folianta-gs-%1-AbCdEf").arg(otherPid), true, true, false},
        {systemTemp + QStringLiteral("/folianta-help-%1-AbCdEf").arg(otherPid), true, true, false},
        {systemTemp + "/pdf-pages-1-AbCdEf", true, true, false}, // another user's, for non-root
        // What another user left is not this user's to remove.
        {systemTemp + "/folianta-gs-OtherUser", true, true, false, otherUser},
        {tray + "/.edit-OtherUser", true, true, false, otherUser},
        {day + "/.archiving-OtherUser", false, true, false, otherUser},
    };
    QStringList unchecked; // another user's entries that could not be made
    for (const auto &e : entries) {
        ASSERT_NO_FATAL_FAILURE(Make(e.path, e.folder, e.old));
        if (e.owner >= 0 && ::lchown(QFile::encodeName(e.path).constData(), e.owner, e.owner) != 0)
            unchecked << e.path;
    }

    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-60);
    EXPECT_EQ(RunLeftovers::CleanAtStart(work, systemTemp, start), 9 + unchecked.size());
    for (const auto &e : entries) {
        if (!unchecked.contains(e.path)) {
            EXPECT_EQ(QFileInfo::exists(e.path), !e.removed) << e.path.toStdString();
        }
    }

    // Opening the company later removes what a run that ended since then left.
    Make(tray + "/.raster-Old123", true, true);
    EXPECT_EQ(RunLeftovers::CleanCompany(*folders, start), 1);
    EXPECT_FALSE(QFileInfo::exists(tray + "/.raster-Old123"));
    EXPECT_TRUE(QFileInfo::exists(tray + "/.import-running/inner/partial.tif"));
    other.kill();
    other.waitForFinished();
}

// An import killed after writing a document's page references and metadata, before its
// rendering took its tray name, leaves a .docref with no document of its stem: removed at the
// opening with its metadata, so that the repository's counts are repaired without it. The
// references of documents that are there, and those written during this run, stay.
TEST(RunLeftovers, PageReferencesWithoutTheirDocumentGo)
{
    QTemporaryDir dir;
    const auto folders = CompanyFolderLayout::For(dir.filePath("work"), "21", "2101");
    ASSERT_TRUE(folders.has_value());
    ASSERT_TRUE(CompanyFolderLayout::Create(*folders));
    const QString tray = folders->Documents + "/31";
    const QString lost = TMyMetadata::MetadataFileOf(tray + "/Perdu.tif");
    const struct
    {
        QString path;
        bool old;
        bool removed;
    } entries[] = {
        {tray + "/Perdu.docref", true, true},
        {lost, true, true},
        {tray + "/Facture.tif", true, false},
        {tray + "/Facture.docref", true, false},
        {TMyMetadata::MetadataFileOf(tray + "/Facture.tif"), true, false},
        {tray + "/Facture.v2.tif", true, false},
        {tray + "/Facture.v2.docref", true, false},
        {tray + "/EnCours.docref", false, false}, // an import of this run
    };
    for (const auto &e : entries)
        ASSERT_NO_FATAL_FAILURE(Make(e.path, false, e.old));
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-60);
    EXPECT_EQ(RunLeftovers::CleanCompany(*folders, start), 1);
    for (const auto &e : entries)
        EXPECT_EQ(QFileInfo::exists(e.path), !e.removed) << e.path.toStdString();
}
