// Archive pruning on its own thread, with set modification times.

#include "workspace/ThreadedArchiveSanitizer.h"

#include "WorkspaceTestSupport.h"

#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <utime.h>

using wstest::WriteBytes;

namespace {

void WriteWithTime(const QString &i_File, const QDateTime &i_Time)
{
    ASSERT_TRUE(WriteBytes(i_File, "archived"));
    QFile f(i_File);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(i_Time, QFileDevice::FileModificationTime));
}

QDateTime WholeSeconds(const QDateTime &i_dt)
{
    return QDateTime::fromSecsSinceEpoch(i_dt.toSecsSinceEpoch());
}

} // namespace

// Older files go, a file exactly at the limit stays, emptied folders go, the root stays.
TEST(ThreadedArchiveSanitizer, PrunesOlderFilesAndEmptiedFolders)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("Archivage");
    const QDateTime limit = WholeSeconds(QDateTime::currentDateTime().addDays(-10));
    WriteWithTime(archive + "/7/42/101/2026-01-01/10h00min00s_old.pdf", limit.addSecs(-3600));
    WriteWithTime(archive + "/7/42/101/2026-01-01/10h00min00s_old.pdf.mdt", limit.addSecs(-1));
    WriteWithTime(archive + "/7/42/101/2026-01-02/11h00min00s_equal.pdf", limit);
    WriteWithTime(archive + "/7/42/101/2026-01-02/11h00min00s_new.pdf", limit.addSecs(3600));
    WriteWithTime(archive + "/top_old.pdf", limit.addDays(-1));
    {
        TThreadedArchiveSanitizer sanitizer(archive, limit);
        sanitizer.WaitFor();
        EXPECT_TRUE(sanitizer.Finished());
    }
    EXPECT_FALSE(QFileInfo::exists(archive + "/7/42/101/2026-01-01"));
    EXPECT_TRUE(QFileInfo::exists(archive + "/7/42/101/2026-01-02/11h00min00s_equal.pdf"));
    EXPECT_TRUE(QFileInfo::exists(archive + "/7/42/101/2026-01-02/11h00min00s_new.pdf"));
    EXPECT_FALSE(QFileInfo::exists(archive + "/top_old.pdf"));

    // An empty folder made after the limit (a company opened while the pruning runs) stays;
    // an empty one older than the limit goes.
    QDir().mkpath(archive + "/8/51/fresh");
    QDir().mkpath(archive + "/8/52/stale");
    const utimbuf old{limit.addDays(-1).toSecsSinceEpoch(), limit.addDays(-1).toSecsSinceEpoch()};
    ASSERT_EQ(utime(QFile::encodeName(archive + "/8/52/stale").constData(), &old), 0);
    {
        TThreadedArchiveSanitizer again(archive, limit);
        again.WaitFor();
    }
    EXPECT_TRUE(QFileInfo(archive + "/8/51/fresh").isDir());
    EXPECT_FALSE(QFileInfo::exists(archive + "/8/52/stale"));

    // Depth 0: everything written before the start goes, the root stays. File times come from
    // a coarse clock and are compared to the millisecond: the start is taken once the clock has
    // passed the last write, or a folder made in the same millisecond would rightly stay.
    const QDateTime lastWrite = QFileInfo(archive + "/8/51/fresh").lastModified();
    while (QDateTime::currentDateTime() <= lastWrite)
        QThread::usleep(200);
    TThreadedArchiveSanitizer all(
        archive, TThreadedArchiveSanitizer::LimitFromDepth(0, QDateTime::currentDateTime()));
    all.WaitFor();
    EXPECT_TRUE(QFileInfo(archive).isDir());
    EXPECT_TRUE(QDir(archive).isEmpty());
}

// A negative depth (or a limit in the future) never deletes files written after the start.
TEST(ThreadedArchiveSanitizer, NegativeDepthIsClampedToZero)
{
    const QDateTime now = WholeSeconds(QDateTime::currentDateTime());
    EXPECT_EQ(TThreadedArchiveSanitizer::LimitFromDepth(-5, now), now);
    EXPECT_EQ(TThreadedArchiveSanitizer::LimitFromDepth(2, now), now.addDays(-2));

    QTemporaryDir dir;
    const QString archive = dir.filePath("Archivage");
    WriteWithTime(archive + "/2030-01-01/future.pdf", now.addSecs(3600));
    TThreadedArchiveSanitizer sanitizer(archive, now.addDays(5));
    sanitizer.WaitFor();
    EXPECT_TRUE(QFileInfo::exists(archive + "/2030-01-01/future.pdf"));

    // A missing archive folder is no error.
    TThreadedArchiveSanitizer none(dir.filePath("none"), now);
}
