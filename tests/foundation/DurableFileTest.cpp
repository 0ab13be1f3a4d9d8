// Durable writes, copies and renames: on a real full file system the old file stays whole, a
// name near the 255-byte limit still fits, and no temporary file is left behind.

#include "platform/files/DurableFile.h"
#include "tests/support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <sys/stat.h>
#include <thread>

namespace {

QByteArray Read(const QString &i_Path)
{
    QFile f(i_Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void Put(const QString &i_Path, const QByteArray &i_Bytes)
{
    QFile f(i_Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(i_Bytes), i_Bytes.size());
}

int Mode(const QString &i_Path)
{
    struct stat st;
    return ::stat(QFile::encodeName(i_Path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

QStringList Entries(const QString &i_Folder)
{
    QStringList names = QDir(i_Folder).entryList(QDir::Files | QDir::Hidden);
    names.removeAll(QStringLiteral(".filler"));
    return names;
}

} // namespace

// The fault: on a full disk a write, or a copy, over an existing file emptied it while
// reporting success. Each operation must fail, name the disk as full and keep the old bytes.
TEST(DurableFile, FullDiskKeepsTheOldFile)
{
    TFullDisk disk(256);
    ASSERT_TRUE(disk.IsValid());
    const QString target = disk.FilePath("doc.tif.docref");
    const QString source = disk.FilePath("source.bin");
    const QByteArray old = "[{\"guid\":\"a\",\"index\":0}]";
    ASSERT_TRUE(TDurableFile::Write(target, old));
    Put(source, QByteArray(3000, 's'));
    ASSERT_TRUE(disk.Fill());

    const struct
    {
        const char *What;
        std::function<TDurableOutcome()> Run;
    } cases[] = {
        {"write", [&] { return TDurableFile::Write(target, QByteArray(2000, 'x')); }},
        {"small write", [&] { return TDurableFile::Write(target, "[]"); }},
        {"copy", [&] { return TDurableFile::Copy(source, target, true); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        const TDurableOutcome outcome = c.Run();
        EXPECT_FALSE(outcome.Ok());
        EXPECT_TRUE(outcome.IsDiskFull()) << outcome.Detail().toStdString();
        EXPECT_FALSE(outcome.Detail().isEmpty());
        EXPECT_EQ(Read(target), old);
        EXPECT_EQ(Entries(disk.Path()), QStringList({"doc.tif.docref", "source.bin"}))
            << "a temporary file was left";
    }
    disk.Free();
    EXPECT_TRUE(TDurableFile::Write(target, "[]"));
    EXPECT_EQ(Read(target), "[]");
}

// The temporary name is short: a target whose own name takes 250 of the 255 bytes a name may
// have is written, replaced, copied and renamed (a temporary name made by adding characters to
// the target's could not be created).
TEST(DurableFile, NameNearTheLimit)
{
    QTemporaryDir dir;
    const QString name = QString(121, u'é') + QString(4, u'a') + ".mdt";
    ASSERT_EQ(QFile::encodeName(name).size(), 250);
    const QString target = dir.filePath(name);
    ASSERT_TRUE(TDurableFile::Write(target, "one"));
    ASSERT_TRUE(TDurableFile::Write(target, "two"));
    EXPECT_EQ(Read(target), "two");
    const QString copy = dir.filePath(QString(name).replace(".mdt", ".cpy"));
    ASSERT_TRUE(TDurableFile::Copy(target, copy, false));
    EXPECT_EQ(Read(copy), "two");
    const QString moved = dir.filePath(QString(name).replace(".mdt", ".mov"));
    ASSERT_TRUE(TDurableFile::Rename(copy, moved, false));
    EXPECT_EQ(Entries(dir.path()).size(), 2);
}

// Permissions: the replaced file's are kept, asked ones win, a new file gets the default.
TEST(DurableFile, Permissions)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    Put(file, "a");
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    ASSERT_TRUE(TDurableFile::Write(file, "b"));
    EXPECT_EQ(Mode(file), 0640);
    ASSERT_TRUE(TDurableFile::Write(file, "c", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(Mode(file), 0600);
    const mode_t mask = ::umask(022);
    ::umask(mask);
    ASSERT_TRUE(TDurableFile::Write(dir.filePath("new"), "n"));
    EXPECT_EQ(Mode(dir.filePath("new")), int(0666 & ~mask));
}

// Only a regular file is copied: a FIFO is refused at once (its opening waited for a writer
// for ever), a device through a link too (/dev/zero was copied until the disk was full); no
// temporary file is left.
TEST(DurableFile, CopyTakesRegularFilesOnly)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath("zero.docx");
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    for (const QString &source : {fifo, zero}) {
        SCOPED_TRACE(source.toStdString());
        const QString target = dir.filePath("copy");
        EXPECT_FALSE(TDurableFile::Copy(source, target, false).Ok());
        EXPECT_FALSE(QFileInfo::exists(target));
    }
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"fifo", "zero.docx"}));
}

// Without replacing, an existing target is left alone; with it, it is replaced whole.
TEST(DurableFile, CopyAndRenameNeverReplaceUnasked)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a"), b = dir.filePath("b");
    Put(a, "A");
    Put(b, "B");
    for (const TDurableOutcome &outcome :
         {TDurableFile::Copy(a, b, false), TDurableFile::Rename(a, b, false)}) {
        EXPECT_FALSE(outcome.Ok());
        EXPECT_EQ(outcome.Errno, EEXIST);
        EXPECT_EQ(Read(b), "B");
    }
    ASSERT_TRUE(TDurableFile::Copy(a, b, true));
    EXPECT_EQ(Read(b), "A");
    ASSERT_TRUE(TDurableFile::Rename(a, dir.filePath("c"), true));
    EXPECT_EQ(Entries(dir.path()), QStringList({"b", "c"}));
}

// Failures name their step: a missing folder, a missing source.
TEST(DurableFile, FailuresNameTheirStep)
{
    QTemporaryDir dir;
    const TDurableOutcome noFolder = TDurableFile::Write(dir.filePath("no/x"), "x");
    EXPECT_EQ(noFolder.FailedStep, "create");
    EXPECT_EQ(noFolder.Errno, ENOENT);
    const TDurableOutcome noSource =
        TDurableFile::Copy(dir.filePath("none"), dir.filePath("y"), true);
    EXPECT_EQ(noSource.FailedStep, "open");
    EXPECT_TRUE(Entries(dir.path()).isEmpty());
}

// A settings file kept elsewhere through a symbolic link stays there.
TEST(DurableFile, WriteFollowsASymbolicLink)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("real"));
    Put(dir.filePath("real/app.ini"), "old");
    ASSERT_TRUE(QFile::link(dir.filePath("real/app.ini"), dir.filePath("app.ini")));
    ASSERT_TRUE(TDurableFile::Write(dir.filePath("app.ini"), "new"));
    EXPECT_TRUE(QFileInfo(dir.filePath("app.ini")).isSymLink());
    EXPECT_EQ(Read(dir.filePath("real/app.ini")), "new");
}

// A temporary file for a writer of its own is made exclusively, each with a new name.
TEST(DurableFile, TemporaryFilesAreUnique)
{
    QTemporaryDir dir;
    QSet<QString> names;
    for (int i = 0; i < 50; ++i) {
        TDurableOutcome outcome;
        const QString path = TDurableFile::CreateTemporary(dir.path(), &outcome);
        ASSERT_TRUE(outcome) << outcome.Detail().toStdString();
        EXPECT_LE(QFileInfo(path).fileName().size(), 24);
        names.insert(path);
    }
    EXPECT_EQ(names.size(), 50);
    EXPECT_EQ(Entries(dir.path()).size(), 50);
}

// Catches a copy made of two contents: a file written to while it was copied (grown, rewritten
// in place, truncated and written again) was copied as the mix of what each read found. Another
// thread changes the file all along the copy: the copy fails, names the change, and leaves
// nothing; a file left alone copies.
TEST(DurableFile, CopyOfAFileChangedMeanwhileFails)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("source.bin");
    const QString target = dir.filePath("target.bin");
    constexpr qint64 kSize = 256 << 20; // long enough to read that the other thread acts meanwhile
    const struct
    {
        const char *name;
        std::function<void(QFile &)> change;
    } cases[] = {
        {"grown",
         [](QFile &io_File) {
             io_File.seek(io_File.size());
             io_File.write("+");
         }},
        {"rewritten in place",
         [](QFile &io_File) {
             io_File.seek(0);
             io_File.write("other");
         }},
        {"truncated and written again",
         [](QFile &io_File) {
             io_File.resize(kSize / 2);
             io_File.resize(kSize);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile file(source);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            const QByteArray block(1 << 20, 'x');
            for (qint64 written = 0; written < kSize; written += block.size())
                ASSERT_EQ(file.write(block), block.size());
        }
        // A machine loaded enough may leave the other thread no turn during the reads: a copy
        // then rightly succeeds (and is removed), and the next attempt tries again.
        TDurableOutcome copied;
        for (int attempt = 0; attempt < 5 && copied.Ok(); ++attempt) {
            QFile::remove(target);
            std::atomic<bool> done{false};
            std::thread other([&] {
                QFile file(source);
                if (!file.open(QIODevice::ReadWrite))
                    return;
                while (!done) {
                    c.change(file);
                    file.flush();
                    std::this_thread::sleep_for(std::chrono::microseconds(500));
                }
            });
            copied = TDurableFile::Copy(source, target, true);
            done = true;
            other.join();
        }
        EXPECT_FALSE(copied.Ok());
        EXPECT_TRUE(copied.SourceChanged()) << copied.Detail().toStdString();
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
    ASSERT_TRUE(TDurableFile::Copy(source, target, true));
    EXPECT_EQ(QFileInfo(target).size(), QFileInfo(source).size());
}
