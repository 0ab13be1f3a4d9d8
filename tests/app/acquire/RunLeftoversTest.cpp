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
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file or folder, dated an hour before now (a previous run), a second before now (a run of
// a live process that started before it) or now (this run).
enum TAge
{
    ThisRun,
    Old,
    Recent
};

void Make(const QString &i_Path, bool i_bFolder, int i_iAge)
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
    if (i_iAge != ThisRun) {
        const time_t when = time(nullptr) - (i_iAge == Old ? 3600 : 1);
        const timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(i_Path).constData(), times, 0), 0);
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
    // Another process that is alive while the leftovers are cleaned; its entries were made
    // after it started. The start times that /proc gives are within a second.
    QProcess other;
    other.start("sleep", {"60"});
    ASSERT_TRUE(other.waitForStarted());
    const qint64 otherPid = other.processId();
    ::sleep(3);
    // A process that ended and that its parent has not reaped yet: kill(pid, 0) still finds it.
    const pid_t zombie = ::fork();
    if (zombie == 0)
        ::_exit(0);
    ASSERT_GT(zombie, 0);
    ::usleep(200 * 1000);
    const int otherUser = 65534; // entries of another user (only root can hand them over)

    const struct
    {
        QString path;
        bool folder;
        int age; // TAge
        bool removed;
        int owner = -1; // another user's uid
    } entries[] = {
        {folders->Temp + "/.send-a1B2c3", true, Old, true},
        {tray + "/.import-Zz9yX8", true, Old, true},
        {tray + "/.edit-Qq1Ww2", true, Old, true},
        {tray + "/.tiff-0123456789abcdef0123456789abcdef.part", false, Old, true},
        {day + "/.archiving-5f1c", false, Old, true},
        // A metadata file's write cut short, in a tray's metadata folder.
        {tray + "/metadatas/.~0123456789abcdef.tmp", false, Old, true},
        {tray + "/metadatas/Facture.tif.mdt", false, Old, false},
        {systemTemp + "/folianta-gs-AbCdEf", true, Old, true},
        {systemTemp + "/pdf-pages-AbCdEf", true, Old, true},
        {systemTemp + "/folianta-gs-2147483646-AbCdEf", true, Old, true}, // its process gone
        // The help's forwarding page (it holds the token) of a run that was killed.
        {systemTemp + "/folianta-help-2147483646-AbCdEf", true, Old, true},
        // A conversion of this run, and what is not a leftover.
        {folders->Temp + "/.send-running", true, ThisRun, false},
        {tray + "/.import-running", true, ThisRun, false},
        {tray + "/Facture.tif", false, Old, false},
        {tray + "/.docref-like-but-not-ours", false, Old, false},
        {folders->Temp + "/0123-source.pdf", false, Old, false},
        {systemTemp + "/other-program-XXXX", true, Old, false},
        // A process still running (another copy, a test beside this one) keeps its folders.
        {systemTemp +
             QStringLiteral("/folianta-gs-%1-AbCdEf").arg(QCoreApplication::applicationPid()),
         true, Recent, false},
        {systemTemp +
             QStringLiteral("/pdf-pages-%1-AbCdEf").arg(QCoreApplication::applicationPid()),
         true, Recent, false},
        {systemTemp + QStringLiteral("/folianta-gs-%1-AbCdEf").arg(otherPid), true, Recent, false},
        {systemTemp + QStringLiteral("/folianta-help-%1-AbCdEf").arg(otherPid), true, Recent,
         false},
        // The help pages of a run whose process is a zombie, and of one whose pid another
        // process got since (the page is older than that process).
        {systemTemp + QStringLiteral("/folianta-help-%1-AbCdEf").arg(zombie), true, Recent, true},
        {systemTemp + QStringLiteral("/folianta-help-%1-Reused").arg(otherPid), true, Old, true},
        {systemTemp + "/pdf-pages-1-AbCdEf", true, Recent, false}, // another user's, for non-root
        // What another user left is not this user's to remove.
        {systemTemp + "/folianta-gs-OtherUser", true, Old, false, otherUser},
        {tray + "/.edit-OtherUser", true, Old, false, otherUser},
        {day + "/.archiving-OtherUser", false, Old, false, otherUser},
    };
    QStringList unchecked; // another user's entries that could not be made
    for (const auto &e : entries) {
        ASSERT_NO_FATAL_FAILURE(Make(e.path, e.folder, e.age));
        if (e.owner >= 0 && ::lchown(QFile::encodeName(e.path).constData(), e.owner, e.owner) != 0)
            unchecked << e.path;
    }

    // This run started after the recent entries and before its own.
    const QDateTime start = QDateTime::currentDateTimeUtc().addMSecs(-500);
    EXPECT_EQ(RunLeftovers::CleanAtStart(work, systemTemp, start), 12 + unchecked.size());
    for (const auto &e : entries) {
        if (!unchecked.contains(e.path)) {
            EXPECT_EQ(QFileInfo::exists(e.path), !e.removed) << e.path.toStdString();
        }
    }

    // Opening the company later removes what a run that ended since then left.
    Make(tray + "/.raster-Old123", true, Old);
    EXPECT_EQ(RunLeftovers::CleanCompany(*folders, start), 1);
    EXPECT_FALSE(QFileInfo::exists(tray + "/.raster-Old123"));
    EXPECT_TRUE(QFileInfo::exists(tray + "/.import-running/inner/partial.tif"));
    other.kill();
    other.waitForFinished();
    ::waitpid(zombie, nullptr, 0);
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
