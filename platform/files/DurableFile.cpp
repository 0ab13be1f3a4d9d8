#include "platform/files/DurableFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int kNameTries = 100;
constexpr qint64 kChunk = 1 << 20;

QByteArray Native(const QString &i_Path)
{
    return QFile::encodeName(i_Path);
}

TDurableOutcome Failure(const char *i_Step, const QString &i_Path, int i_Errno)
{
    return {QString::fromLatin1(i_Step), i_Path, i_Errno};
}

QString FolderOf(const QString &i_Path)
{
    return QFileInfo(i_Path).absolutePath();
}

// QSaveFile followed links; settings files kept elsewhere through a link stay there.
QString ResolvedTarget(const QString &i_Path)
{
    const QFileInfo info(i_Path);
    if (info.isSymLink()) {
        const QString target = info.symLinkTarget();
        if (!target.isEmpty())
            return target;
    }
    return i_Path;
}

mode_t ToMode(QFileDevice::Permissions i_Permissions)
{
    mode_t mode = 0;
    const struct
    {
        QFileDevice::Permissions Qt;
        mode_t Posix;
    } bits[] = {
        {QFileDevice::ReadOwner | QFileDevice::ReadUser, S_IRUSR},
        {QFileDevice::WriteOwner | QFileDevice::WriteUser, S_IWUSR},
        {QFileDevice::ExeOwner | QFileDevice::ExeUser, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP},
        {QFileDevice::WriteGroup, S_IWGRP},
        {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH},
        {QFileDevice::WriteOther, S_IWOTH},
        {QFileDevice::ExeOther, S_IXOTH},
    };
    for (const auto &bit : bits)
        if (i_Permissions & bit.Qt)
            mode |= bit.Posix;
    return mode;
}

bool SyncFd(int i_Fd)
{
    int rc;
    do
        rc = ::fsync(i_Fd);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

TDurableOutcome WriteAll(int i_Fd, const char *i_Data, qint64 i_Size, const QString &i_Path)
{
    while (i_Size > 0) {
        const ssize_t n = ::write(i_Fd, i_Data, static_cast<size_t>(std::min(i_Size, kChunk)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Failure("write", i_Path, errno);
        if (n == 0) // nothing taken and no error: the disk takes no more
            return Failure("write", i_Path, ENOSPC);
        i_Data += n;
        i_Size -= n;
    }
    return {};
}

// An exclusively created file in a folder, removed at the end unless it was renamed away.
class TTemporaryFile
{
public:
    TTemporaryFile() = default;
    TTemporaryFile(const TTemporaryFile &) = delete;
    TTemporaryFile &operator=(const TTemporaryFile &) = delete;
    ~TTemporaryFile()
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
        if (!m_Path.isEmpty())
            ::unlink(Native(m_Path).constData());
    }

    TDurableOutcome Create(const QString &i_StrFolder)
    {
        int err = EEXIST;
        for (int i = 0; i < kNameTries && err == EEXIST; ++i) {
            const QString path = i_StrFolder + QStringLiteral("/.~%1.tmp")
                                                   .arg(QRandomGenerator::global()->generate64(),
                                                        16, 16, QLatin1Char('0'));
            // O_EXCL: two writers (threads or program instances) never share a temporary file.
            m_Fd = ::open(Native(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (m_Fd >= 0) {
                m_Path = path;
                return {};
            }
            err = errno;
        }
        return Failure("create", i_StrFolder, err);
    }

    // Flushes and closes the file; it stays until Release or the end.
    TDurableOutcome Finish()
    {
        if (!SyncFd(m_Fd))
            return Failure("sync", m_Path, errno);
        const int fd = m_Fd;
        m_Fd = -1;
        // A failed close can be the first report of a failed write (network file systems).
        if (::close(fd) != 0 && errno != EINTR)
            return Failure("close", m_Path, errno);
        return {};
    }

    // The file was renamed away: nothing to remove.
    void Release() { m_Path.clear(); }
    // Keeps the file for a writer of its own.
    QString Keep()
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
        m_Fd = -1;
        return std::exchange(m_Path, QString());
    }

    int Fd() const { return m_Fd; }
    const QString &Path() const { return m_Path; }

private:
    int m_Fd = -1;
    QString m_Path;
};

// The new file's permission bits: the asked ones, else those of the file it replaces.
TDurableOutcome ApplyPermissions(const TTemporaryFile &i_Temp, const QString &i_StrTarget,
                                 QFileDevice::Permissions i_Permissions)
{
    mode_t mode = 0;
    if (i_Permissions != QFileDevice::Permissions()) {
        mode = ToMode(i_Permissions);
    } else {
        struct stat st
        {};
        if (::stat(Native(i_StrTarget).constData(), &st) != 0)
            return {}; // a new file keeps the default
        mode = st.st_mode & 07777;
    }
    if (::fchmod(i_Temp.Fd(), mode) != 0)
        return Failure("permissions", i_Temp.Path(), errno);
    return {};
}

// rename(2), or its no-replace form (a link then an unlink where the file system has none).
TDurableOutcome RenameOnly(const QString &i_StrFrom, const QString &i_StrTo, bool i_bReplace)
{
    const QByteArray from = Native(i_StrFrom);
    const QByteArray to = Native(i_StrTo);
    if (i_bReplace) {
        if (::rename(from.constData(), to.constData()) != 0)
            return Failure("rename", i_StrTo, errno);
        return {};
    }
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS)
        return Failure("rename", i_StrTo, errno);
    if (::link(from.constData(), to.constData()) != 0)
        return Failure("rename", i_StrTo, errno);
    if (::unlink(from.constData()) != 0)
        return Failure("rename", i_StrFrom, errno);
    return {};
}

TDurableOutcome SyncFolderNow(const QString &i_StrFolder)
{
    const int fd = ::open(Native(i_StrFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Failure("open", i_StrFolder, errno);
    const bool synced = SyncFd(fd);
    const int err = errno;
    ::close(fd);
    // Some file systems cannot sync a folder at all (EINVAL): their entries are as durable as
    // they get.
    if (!synced && err != EINVAL)
        return Failure("folder sync", i_StrFolder, err);
    return {};
}

// Moves a finished temporary file over the target and makes the new entry durable.
TDurableOutcome Install(TTemporaryFile &io_Temp, const QString &i_StrTarget, bool i_bReplace)
{
    if (TDurableOutcome done = io_Temp.Finish(); !done)
        return done;
    if (TDurableOutcome renamed = RenameOnly(io_Temp.Path(), i_StrTarget, i_bReplace); !renamed)
        return renamed;
    io_Temp.Release();
    return SyncFolderNow(FolderOf(i_StrTarget));
}

TDurableOutcome WriteNow(const QString &i_StrFile, const QByteArray &i_Data,
                         QFileDevice::Permissions i_Permissions)
{
    const QString target = ResolvedTarget(i_StrFile);
    TTemporaryFile temp;
    if (TDurableOutcome created = temp.Create(FolderOf(target)); !created)
        return created;
    if (TDurableOutcome perms = ApplyPermissions(temp, target, i_Permissions); !perms)
        return perms;
    if (TDurableOutcome written =
            WriteAll(temp.Fd(), i_Data.constData(), i_Data.size(), temp.Path());
        !written)
        return written;
    return Install(temp, target, true);
}

// The next stretch of data of i_Fd from i_Offset, up to i_End: [first, last); an empty one
// when only a hole is left. A file system that cannot tell holes gives the whole rest.
std::pair<off_t, off_t> NextData(int i_Fd, off_t i_Offset, off_t i_End)
{
    const off_t data = ::lseek(i_Fd, i_Offset, SEEK_DATA);
    if (data < 0)
        return errno == ENXIO ? std::pair{i_End, i_End} : std::pair{i_Offset, i_End};
    const off_t hole = ::lseek(i_Fd, data, SEEK_HOLE);
    return {std::min(data, i_End), hole < 0 ? i_End : std::min(hole, i_End)};
}

// The step of a copy whose source changed while it was read.
constexpr char kChanged[] = "change during copy";

// Whether a file was written to between two looks at it: its size or its modification time.
bool Changed(const struct stat &i_Before, const struct stat &i_After)
{
    return i_Before.st_size != i_After.st_size ||
           i_Before.st_mtim.tv_sec != i_After.st_mtim.tv_sec ||
           i_Before.st_mtim.tv_nsec != i_After.st_mtim.tv_nsec;
}

TDurableOutcome CopyNow(const QString &i_StrFrom, const QString &i_StrTo, bool i_bReplace,
                        const std::atomic<bool> *i_Cancelled)
{
    // Not blocking: opening a FIFO would otherwise wait for a writer that never comes.
    const int in = ::open(Native(i_StrFrom).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return Failure("open", i_StrFrom, errno);
    const auto closeIn = qScopeGuard([in]() { ::close(in); });
    // A regular file only, and no more than the bytes it had when opened: a device (a link to
    // /dev/zero) or a file that keeps growing would be copied until the disk is full.
    struct stat status = {};
    if (::fstat(in, &status) != 0)
        return Failure("stat", i_StrFrom, errno);
    if (!S_ISREG(status.st_mode))
        return Failure("open", i_StrFrom, ENODEV);
    const off_t size = status.st_size;
    if (!i_bReplace && QFileInfo::exists(i_StrTo))
        return Failure("create", i_StrTo, EEXIST);
    TTemporaryFile temp;
    if (TDurableOutcome created = temp.Create(FolderOf(i_StrTo)); !created)
        return created;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    // Data only: a sparse source (a disk image, a database) is not written out in full.
    const off_t end = size;
    for (off_t at = 0; at < end;) {
        const auto [first, last] = NextData(in, at, end);
        if (first >= last)
            break;
        if (::lseek(temp.Fd(), first, SEEK_SET) < 0)
            return Failure("seek", temp.Path(), errno);
        for (at = first; at < last;) {
            if (i_Cancelled && i_Cancelled->load())
                return Failure("copy", i_StrFrom, ECANCELED);
            const auto want = static_cast<size_t>(std::min<off_t>(last - at, buffer.size()));
            const ssize_t n = ::pread(in, buffer.data(), want, at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return Failure("read", i_StrFrom, errno);
            if (n == 0) // the file shrank meanwhile: what was copied is neither file
                return Failure(kChanged, i_StrFrom, ESTALE);
            at += n;
            if (TDurableOutcome written = WriteAll(temp.Fd(), buffer.constData(), n, temp.Path());
                !written)
                return written;
        }
    }
    // Written to meanwhile (grown, rewritten in place, truncated and written again): the copy
    // holds parts of two contents.
    if (struct stat after = {}; ::fstat(in, &after) != 0 || Changed(status, after))
        return Failure(kChanged, i_StrFrom, ESTALE);
    // The holes at the end count in the size.
    if (::ftruncate(temp.Fd(), end) != 0)
        return Failure("write", temp.Path(), errno);
    return Install(temp, i_StrTo, i_bReplace);
}

TDurableOutcome RenameNow(const QString &i_StrFrom, const QString &i_StrTo, bool i_bReplace)
{
    if (TDurableOutcome renamed = RenameOnly(i_StrFrom, i_StrTo, i_bReplace); !renamed)
        return renamed;
    const QString from = FolderOf(i_StrFrom);
    const QString to = FolderOf(i_StrTo);
    if (TDurableOutcome synced = SyncFolderNow(to); !synced)
        return synced;
    return from == to ? TDurableOutcome{} : SyncFolderNow(from);
}

TDurableOutcome SyncNow(const QString &i_StrFile)
{
    const int fd = ::open(Native(i_StrFile).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Failure("open", i_StrFile, errno);
    const bool synced = SyncFd(fd);
    const int err = errno;
    ::close(fd);
    return synced ? TDurableOutcome{} : Failure("sync", i_StrFile, err);
}

} // namespace

TDurableOutcome TDurableFile::Write(const QString &i_StrFile, const QByteArray &i_Data,
                                    QFileDevice::Permissions i_Permissions)
{
    return WriteNow(i_StrFile, i_Data, i_Permissions);
}

TDurableOutcome TDurableFile::Copy(const QString &i_StrFrom, const QString &i_StrTo,
                                   bool i_bReplace, const std::atomic<bool> *i_Cancelled)
{
    return CopyNow(i_StrFrom, i_StrTo, i_bReplace, i_Cancelled);
}

TDurableOutcome TDurableFile::Rename(const QString &i_StrFrom, const QString &i_StrTo,
                                     bool i_bReplace)
{
    return RenameNow(i_StrFrom, i_StrTo, i_bReplace);
}

TDurableOutcome TDurableFile::Sync(const QString &i_StrFile)
{
    return SyncNow(i_StrFile);
}

TDurableOutcome TDurableFile::SyncFolder(const QString &i_StrFolder)
{
    return SyncFolderNow(i_StrFolder);
}

bool TDurableOutcome::SourceChanged() const
{
    return FailedStep == QLatin1String(kChanged);
}

bool TDurableOutcome::IsDiskFull() const
{
    return Errno == ENOSPC || Errno == EDQUOT || Errno == EFBIG;
}

QString TDurableOutcome::Detail() const
{
    if (Ok())
        return {};
    return QStringLiteral("%1 %2: %3")
        .arg(FailedStep, Path, QString::fromLocal8Bit(std::strerror(Errno)));
}

QString TDurableFile::CreateTemporary(const QString &i_StrFolder, TDurableOutcome *o_Outcome)
{
    TTemporaryFile temp;
    TDurableOutcome created = temp.Create(i_StrFolder);
    if (o_Outcome)
        *o_Outcome = created;
    return created ? temp.Keep() : QString();
}
