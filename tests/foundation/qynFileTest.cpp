/*
 * Tests for the file, system, name and handle helpers, each run in a fresh temporary folder owned
 * by the FileTest fixture. Small helpers build the fixtures: Touch creates a file and its parent
 * folders, SetModified backdates a file, and FileMode reads raw permission bits. Each test builds
 * its own tree, calls the helper under test, then checks the returned value, list or filesystem
 * state, so no test depends on another. The opener tests install a recording opener and clear it
 * before the last check, which needs no custom opener.
 */
#include "foundation/qynFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

// Gives the permission bits (mask 0777) as stat() reports them, or -1 when stat() fails, so a
// missing file cannot compare equal to a mode such as 0600.
int FileMode(const QString &i_Path)
{
    struct stat st;
    return ::stat(QFile::encodeName(i_Path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Creates or truncates the file after making any missing parent folders; with no bytes given the
// file is empty. An ASSERT failure here returns only from this helper, not from the calling test.
void Touch(const QString &i_Path, const QByteArray &i_Bytes = QByteArray())
{
    QDir().mkpath(QFileInfo(i_Path).absolutePath());
    QFile file(i_Path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(i_Bytes);
}

// Opens the file read-write and sets only its modification time; folders are backdated with
// utime() in the pruning test instead.
void SetModified(const QString &i_Path, const QDateTime &i_When)
{
    QFile file(i_Path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(i_When, QFileDevice::FileModificationTime));
}

class FileTest : public ::testing::Test
{
protected:
    // A new folder for each test, removed with its content when the fixture is destroyed.
    QTemporaryDir tmp;
    // Only joins the name to the temporary folder; nested folders in i_Rel are not created, Touch
    // makes them.
    QString Path(const QString &i_Rel) const { return tmp.filePath(i_Rel); }
};

} // namespace

// Sizes are 64-bit: a 3 GB (sparse) file must not wrap below the send limit.
TEST_F(FileTest, GetSize)
{
    // A missing path gives -1 rather than 0, so callers can tell it from an empty file.
    EXPECT_EQ(TqynFile::GetSize(Path("missing")), -1);
    Touch(Path("empty"));
    EXPECT_EQ(TqynFile::GetSize(Path("empty")), 0);
    Touch(Path("ro"), "abc");
    // The owner may only read: the size must still be found without write access.
    QFile::setPermissions(Path("ro"), QFileDevice::ReadOwner);
    EXPECT_EQ(TqynFile::GetSize(Path("ro")), 3);
    // A folder also gives -1, as only files have a size here.
    EXPECT_EQ(TqynFile::GetSize(tmp.path()), -1);
    QFile big(Path("big"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // resize() extends the file without writing data, so the test stays fast; 3,000,000,000 is
    // above the 32-bit signed maximum of 2,147,483,647.
    ASSERT_TRUE(big.resize(3'000'000'000LL));
    big.close();
    EXPECT_EQ(TqynFile::GetSize(Path("big")), 3'000'000'000LL);
}

// Listings are files only, filtered by extension without regard to case, sorted by name
// without regard to case (send order), appended to what the list already holds.
TEST_F(FileTest, GetListFromPath)
{
    // The set covers an upper-case extension, names differing only in case (c.jpg, C.tif), a dot
    // file and a name without an extension.
    for (const char *name : {"b.pdf", "a.TIF", "C.tif", "c.jpg", ".hidden.pdf", "noext"})
        Touch(Path(QString::fromUtf8(name)));
    // A folder named like a match must not be listed, since listings hold files only.
    QDir().mkpath(Path("sub.pdf"));
    const QString dir = tmp.path();

    // Starting from a non-empty list shows that results are appended and do not replace it.
    QStringList list{"keep"};
    // Comma-separated filter, names only; '.hidden.pdf' comes first because '.' sorts below
    // letters, then a.TIF, b.pdf, C.tif without regard to case.
    TqynFile::GetListFromPath(list, dir, QStringLiteral(".tif,.pdf"), true);
    EXPECT_EQ(list, QStringList({"keep", ".hidden.pdf", "a.TIF", "b.pdf", "C.tif"}));

    list.clear();
    // The filter may also be space-separated with quotes, and with false each entry is dir plus
    // '/' plus the name.
    TqynFile::GetListFromPath(list, dir, QStringLiteral("\".PDF\" .jpg"), false);
    EXPECT_EQ(list, QStringList({dir + "/.hidden.pdf", dir + "/b.pdf", dir + "/c.jpg"}));

    list.clear();
    // An empty QString filter matches nothing, whereas the nullptr filter below lists every file.
    TqynFile::GetListFromPath(list, dir, QString(), true);
    EXPECT_TRUE(list.isEmpty());

    list.clear();
    TqynFile::GetListFromPath(list, dir, nullptr, true);
    // Unfiltered: c.jpg sorts before C.tif because, case aside, 'j' comes before 't'.
    EXPECT_EQ(list, QStringList({".hidden.pdf", "a.TIF", "b.pdf", "c.jpg", "C.tif", "noext"}));

    list.clear();
    // A missing folder leaves the list empty rather than failing.
    TqynFile::GetListFromPath(list, Path("missing"), nullptr, true);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(FileTest, GetFoldersFromPath)
{
    // Folders only, sorted without regard to case; unlike file listings, the dot folder is left
    // out.
    for (const char *name : {"b", "A", "c", ".hidden"})
        QDir().mkpath(Path(QString::fromUtf8(name)));
    Touch(Path("file"));
    QStringList list;
    TqynFile::GetFoldersFromPath(list, tmp.path());
    EXPECT_EQ(list, QStringList({"A", "b", "c"}));
}

// Deletion removes links, never what they point to.
TEST_F(FileTest, RemoveDirWithContentDoesNotFollowLinks)
{
    // A file outside the tree that must survive, reachable through both a folder link and a file
    // link inside it.
    Touch(Path("outside/precious.txt"), "keep");
    Touch(Path("victim/a/b/file.txt"));
    Touch(Path("victim/.hidden"));
    ASSERT_TRUE(QFile::link(Path("outside"), Path("victim/a/link-dir")));
    ASSERT_TRUE(QFile::link(Path("outside/precious.txt"), Path("victim/link-file")));
    // True once the whole tree, hidden file and links included, is gone.
    EXPECT_TRUE(TqynFile::RemoveDirWithContent(Path("victim")));
    EXPECT_FALSE(QFileInfo::exists(Path("victim")));
    EXPECT_TRUE(QFileInfo::exists(Path("outside/precious.txt")));
    // A second call on the removed folder returns false, as does a call on a plain file.
    EXPECT_FALSE(TqynFile::RemoveDirWithContent(Path("victim")));
    EXPECT_FALSE(TqynFile::RemoveDirWithContent(Path("outside/precious.txt")));
}

// Archive pruning: older files go, newer stay, emptied folders go with the flag, the root and
// whatever links point to stay.
TEST_F(FileTest, RecurseDeleteDirectoryContent)
{
    // Cut-off 30 days back; old lies one day before it and recent one day after, far from the
    // boundary so the seconds passing during the test cannot flip a case.
    const QDateTime limit = QDateTime::currentDateTime().addDays(-30);
    const QDateTime old = limit.addDays(-1);
    const QDateTime recent = limit.addDays(1);
    Touch(Path("arch/2026-01-01/old1.pdf"));
    Touch(Path("arch/2026-01-01/old2.pdf"));
    Touch(Path("arch/2026-02-01/old.pdf"));
    Touch(Path("arch/2026-02-01/new.pdf"));
    Touch(Path("arch/top-old.pdf"));
    Touch(Path("outside/target.pdf"));
    // arch/empty is backdated below and must go; made-meanwhile keeps its current time and must
    // stay, so emptied folders are removed only when older than the limit.
    QDir().mkpath(Path("arch/empty"));
    QDir().mkpath(Path("arch/made-meanwhile")); // e.g. a company opened during the pruning
    // Its target is old, yet it lies outside arch and must survive the pruning.
    ASSERT_TRUE(QFile::link(Path("outside"), Path("arch/link-dir")));
    for (const char *f : {"arch/2026-01-01/old1.pdf", "arch/2026-01-01/old2.pdf",
                          "arch/2026-02-01/old.pdf", "arch/top-old.pdf", "outside/target.pdf"})
        SetModified(Path(QString::fromUtf8(f)), old);
    SetModified(Path("arch/2026-02-01/new.pdf"), recent);
    // utime sets the access and modification times in whole seconds since the epoch, here on a
    // folder, which SetModified cannot open.
    const utimbuf oldTimes{old.toSecsSinceEpoch(), old.toSecsSinceEpoch()};
    ASSERT_EQ(utime(QFile::encodeName(Path("arch/empty")).constData(), &oldTimes), 0);

    // Trace: both files in 2026-01-01 are old, so the folder empties and goes; 2026-02-01 keeps
    // new.pdf and therefore stays.
    TqynFile::RecurseDeleteDirectoryContent(Path("arch"), limit, true);
    EXPECT_FALSE(QFileInfo::exists(Path("arch/2026-01-01")));
    EXPECT_FALSE(QFileInfo::exists(Path("arch/empty")));
    EXPECT_TRUE(QFileInfo(Path("arch/made-meanwhile")).isDir());
    EXPECT_FALSE(QFileInfo::exists(Path("arch/2026-02-01/old.pdf")));
    EXPECT_TRUE(QFileInfo::exists(Path("arch/2026-02-01/new.pdf")));
    EXPECT_FALSE(QFileInfo::exists(Path("arch/top-old.pdf")));
    EXPECT_TRUE(QFileInfo::exists(Path("outside/target.pdf")));
    EXPECT_TRUE(QFileInfo::exists(Path("arch")));

    // A limit in the future empties everything below, keeps the root; without the flag
    // folders stay.
    Touch(Path("arch2/x/y/f"));
    // Flag false: the file goes but the emptied folders x and y stay.
    TqynFile::RecurseDeleteDirectoryContent(Path("arch2"), QDateTime::currentDateTime().addDays(1),
                                            false);
    EXPECT_TRUE(QFileInfo::exists(Path("arch2/x/y")));
    EXPECT_FALSE(QFileInfo::exists(Path("arch2/x/y/f")));
    TqynFile::RecurseDeleteDirectoryContent(Path("arch2"), QDateTime::currentDateTime().addDays(1),
                                            true);
    // Flag true on the same tree removes the empty x/y chain, leaving the root itself.
    EXPECT_TRUE(TqynFile::IsDirectoryEmpty(Path("arch2")));

    // An empty path is no folder: the current one is never pruned.
    const QString saved = QDir::currentPath();
    Touch(Path("cwd/f"));
    // Running inside this folder would show any fallback to the current folder as a deleted f.
    ASSERT_TRUE(QDir::setCurrent(Path("cwd")));
    TqynFile::RecurseDeleteDirectoryContent(QString(), QDateTime::currentDateTime().addDays(1),
                                            true);
    QStringList list;
    // Listing the empty path must likewise give nothing, not the current folder's files.
    TqynFile::GetListFromPath(list, QString(), nullptr, true);
    // Restored before any check, so later tests run in the original folder.
    QDir::setCurrent(saved);
    EXPECT_TRUE(QFileInfo::exists(Path("cwd/f")));
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(FileTest, IsDirectoryEmpty)
{
    QDir().mkpath(Path("e"));
    EXPECT_TRUE(TqynFile::IsDirectoryEmpty(Path("e")));
    // A missing folder reports false, not empty.
    EXPECT_FALSE(TqynFile::IsDirectoryEmpty(Path("missing")));
    Touch(Path("e/.hidden"));
    EXPECT_FALSE(TqynFile::IsDirectoryEmpty(Path("e")));
}

TEST_F(FileTest, WriteFileAtomic)
{
    const QString file = Path("data.bin");
    ASSERT_TRUE(TqynFile::WriteFileAtomic(file, "first"));
    // Overwrites the file and applies owner read and write, checked as 0600 below.
    ASSERT_TRUE(TqynFile::WriteFileAtomic(file, "second",
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("second"));
    EXPECT_EQ(FileMode(file), 0600);
    // A missing parent folder makes the write fail; no folders are created.
    EXPECT_FALSE(TqynFile::WriteFileAtomic(Path("no/dir/x"), "x"));
    // With hidden files listed, only data.bin is left: neither the writes nor the failed one leave
    // a temporary file behind.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"data.bin"}));
}

TEST_F(FileTest, ForceDeleteFile)
{
    Touch(Path("ro.txt"));
    // Read-only for the owner, yet deletion must still succeed.
    QFile::setPermissions(Path("ro.txt"), QFileDevice::ReadOwner);
    EXPECT_TRUE(qynSystem::ForceDeleteFile(Path("ro.txt")));
    EXPECT_FALSE(QFileInfo::exists(Path("ro.txt")));
    // TOutcome converts to false on failure and carries the failure's kind, here MissingFile.
    const TOutcome missing = qynSystem::ForceDeleteFile(Path("missing.txt"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.Failed()->Kind, TeFailureKind::MissingFile);
}

TEST(TqynMisc, ExtractFileNameWithoutExt)
{
    // Only the last extension is cut: inner dots stay.
    EXPECT_EQ(TqynMisc::ExtractFileNameWithoutExt("/x/y/a.b.tif"), QStringLiteral("a.b"));
    // A dot in a folder name is not taken for the file's extension.
    EXPECT_EQ(TqynMisc::ExtractFileNameWithoutExt("/x.d/noext"), QStringLiteral("noext"));
    EXPECT_EQ(TqynMisc::ExtractFileNameWithoutExt("Folianta"), QStringLiteral("Folianta"));
}

// Only local files and http/https addresses reach the opener; nothing builds a command line.
TEST_F(FileTest, ShellExecuteFileFiltersWhatItOpens)
{
    QList<QUrl> opened;
    // Records every address instead of opening it and reports success, so no real program starts.
    qynSystem::SetUrlOpener([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    // A file name with shell syntax must reach the opener as one local file.
    Touch(Path("doc; rm -rf x.pdf"));
    EXPECT_TRUE(qynSystem::ShellExecuteFile(Path("doc; rm -rf x.pdf")));
    EXPECT_TRUE(qynSystem::ShellExecuteFile(QStringLiteral("https://example.com/help?a=1&b=2")));
    // Schemes other than http and https are refused, as are missing files and the empty string;
    // none reaches the opener.
    EXPECT_FALSE(qynSystem::ShellExecuteFile(QStringLiteral("javascript:alert(1)")));
    EXPECT_FALSE(qynSystem::ShellExecuteFile(QStringLiteral("ftp://example.com/x")));
    EXPECT_FALSE(qynSystem::ShellExecuteFile(Path("missing.pdf")));
    EXPECT_FALSE(qynSystem::ShellExecuteFile(QString()));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].toLocalFile(), Path("doc; rm -rf x.pdf"));
    EXPECT_EQ(opened[1].toString(), QStringLiteral("https://example.com/help?a=1&b=2"));

    // The threaded form returns at once and opens on the application's thread.
    opened.clear();
    qynSystem::OpenUrlThreaded(QUrl(QStringLiteral("http://example.com/shop")));
    qynSystem::OpenUrlThreaded(QUrl(QStringLiteral("file:///etc/passwd")));
    // Nothing is opened yet: both calls are queued and run only when events are processed.
    EXPECT_TRUE(opened.isEmpty());
    QCoreApplication::processEvents();
    // The file URL was dropped by the threaded form; only the http address arrives.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].host(), QStringLiteral("example.com"));
    // Clearing the opener brings back the default, which fails without a GUI application as the
    // next check shows.
    qynSystem::SetUrlOpener({});

    // Without a GUI application and without a custom opener nothing can be opened.
    EXPECT_FALSE(qynSystem::ShellExecuteFile(QStringLiteral("https://example.com")));
}

TEST_F(FileTest, StartProgramTakesArgumentsLiterally)
{
    // A name holding shell command syntax; if a shell ran it, a file named pwned would appear in
    // the current folder.
    const QString marker = Path("$(touch pwned)");
    EXPECT_TRUE(qynSystem::StartProgram(QStringLiteral("/bin/touch"), {marker}));
    // StartProgram returns before the program finishes, so the test polls up to 100 times 20 ms,
    // two seconds in all.
    for (int i = 0; i < 100 && !QFileInfo::exists(marker); ++i)
        usleep(20000);
    EXPECT_TRUE(QFileInfo::exists(marker));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("pwned")));
    // A missing program makes StartProgram return false.
    EXPECT_FALSE(qynSystem::StartProgram(Path("no-such-program"), {}));
}

TEST_F(FileTest, GetRealFileType)
{
    // Checks only that a file opening with a PDF header gets some type, not which one.
    Touch(Path("a.pdf"), "%PDF-1.4\n");
    EXPECT_FALSE(TqynFile::GetRealFileType(Path("a.pdf")).isEmpty());
}

// Opening a file is seen in the handle count; closing it gives the count back.
TEST_F(FileTest, GetOpenHandlesFollowsOpenFiles)
{
    Touch(Path("h"));
    // The count before opening; the QFile in the inner block holds exactly one more until its
    // destructor closes it.
    const quint32 before = TqynMem::GetOpenHandles();
    {
        QFile file(Path("h"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(TqynMem::GetOpenHandles(), before + 1);
    }
    EXPECT_EQ(TqynMem::GetOpenHandles(), before);
}
