#include "app/acquire/CompanyLock.h"

#include "foundation/ProcessLiveness.h"
#include "foundation/QynFileTracer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether another open file description holds the file's native lock (QLockFile takes flock
// and keeps it while its holder runs; on NFS the kernel passes it to the server).
bool IsNativelyLocked(const QString &i_StrPath)
{
    const int fd = ::open(QFile::encodeName(i_StrPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool bLocked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return bLocked;
}

QString Describe(const TLockHolder &i_Holder)
{
    if (i_Holder.iPid == 0)
        return QStringLiteral("no holder named");
    return QStringLiteral("process %1 of %2 on %3")
        .arg(i_Holder.iPid)
        .arg(i_Holder.StrProgram, i_Holder.StrHost);
}

// Removes what stands in the lock's place and is no lock file: a link, or an empty folder.
bool RemoveStale(const QString &i_StrPath)
{
    const QFileInfo info(i_StrPath);
    if (info.isDir() && !info.isSymLink())
        return QDir().rmdir(i_StrPath);
    return QFile::remove(i_StrPath);
}

TLockHolder ReadHolder(const QString &i_StrPath)
{
    QFile file(i_StrPath);
    return CompanyLock::ParseHolder(file.open(QIODevice::ReadOnly) ? file.read(4096)
                                                                   : QByteArray());
}

TLockHolder ReadHolder(int i_Fd)
{
    QByteArray text(4096, '\0');
    const ssize_t n = ::pread(i_Fd, text.data(), text.size(), 0);
    text.truncate(n > 0 ? n : 0);
    return CompanyLock::ParseHolder(text);
}

// The holder's text as QLockFile writes it (the program is its executable's name), so that
// earlier versions read it.
QByteArray HolderText()
{
    const TLockMachine here = TLockMachine::Current();
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
           QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' +
           here.StrHost.toUtf8() + '\n' + here.StrMachineId.toLatin1() + '\n' +
           here.StrBootId.toLatin1() + '\n';
}

// Replaces the file's text by this process's; the error number, or 0.
int WriteHolder(int i_Fd)
{
    const QByteArray text = HolderText();
    if (::ftruncate(i_Fd, 0) != 0)
        return errno;
    qsizetype written = 0;
    while (written < text.size()) {
        const ssize_t n =
            ::pwrite(i_Fd, text.constData() + written, text.size() - written, written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        written += n;
    }
    // Not synced: the text only names the holder, and a power cut ends every holder anyway.
    return 0;
}

// The lock file opened (made when missing), for writing when it may be; -1 with errno.
int OpenLockFile(const QString &i_StrPath, bool *o_bWritable)
{
    const QByteArray path = QFile::encodeName(i_StrPath);
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    *o_bWritable = fd >= 0;
    // Made by another user: its native lock still works, its text cannot be replaced.
    if (fd < 0 && errno == EACCES)
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    return fd;
}

} // namespace

TLockMachine TLockMachine::Current()
{
    return {QSysInfo::machineHostName(), QString::fromLatin1(QSysInfo::machineUniqueId()),
            QString::fromLatin1(QSysInfo::bootUniqueId()), QCoreApplication::applicationPid()};
}

TCompanyLockFile::TCompanyLockFile(int i_Fd, QString i_StrPath, bool i_bWritten)
    : m_Fd(i_Fd)
    , m_StrPath(std::move(i_StrPath))
    , m_bWritten(i_bWritten)
{}

TCompanyLockFile::~TCompanyLockFile()
{
    // Emptied while still held: no later reader takes this process, still running, for a holder.
    if (m_bWritten && ::ftruncate(m_Fd, 0) != 0)
        QynTrace(QStringLiteral("!!! company lock %1 not emptied: %2")
                     .arg(m_StrPath, QString::fromLocal8Bit(std::strerror(errno))));
    ::close(m_Fd); // lets the native lock go
}

TLockHolder CompanyLock::ParseHolder(const QByteArray &i_Text)
{
    TLockHolder holder;
    const QList<QByteArray> lines = i_Text.split('\n');
    bool bPid = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&bPid);
    if (!bPid || pid <= 0)
        return holder;
    holder.iPid = pid;
    holder.StrProgram = QString::fromUtf8(lines.value(1));
    holder.StrHost = QString::fromUtf8(lines.value(2));
    holder.StrMachineId = QString::fromLatin1(lines.value(3)).trimmed();
    holder.StrBootId = QString::fromLatin1(lines.value(4)).trimmed();
    return holder;
}

bool CompanyLock::IsLive(const TLockHolder &i_Holder, const TLockMachine &i_Machine,
                         bool i_bNativeLocked, const QDateTime &i_dtWritten,
                         const std::function<bool(qint64, const QDateTime &)> &i_IsRunning)
{
    if (i_bNativeLocked)
        return true;
    if (i_Holder.iPid == 0)
        return false;
    const bool bThisMachine =
        i_Holder.StrHost == i_Machine.StrHost ||
        (!i_Holder.StrMachineId.isEmpty() && i_Holder.StrMachineId == i_Machine.StrMachineId);
    if (!bThisMachine)
        return false;
    if (!i_Holder.StrBootId.isEmpty() && !i_Machine.StrBootId.isEmpty() &&
        i_Holder.StrBootId != i_Machine.StrBootId)
        return false; // written before the machine last started
    // This process holds its locks natively: its pid alone is one used again.
    if (i_Machine.iOwnPid != 0 && i_Holder.iPid == i_Machine.iOwnPid)
        return false;
    return i_IsRunning(i_Holder.iPid, i_dtWritten);
}

bool CompanyLock::IsHeld(const QString &i_StrPath, TLockHolder *o_Holder)
{
    const QFileInfo info(i_StrPath);
    if (!info.isFile())
        return false;
    const TLockHolder holder = ReadHolder(i_StrPath);
    if (o_Holder)
        *o_Holder = holder;
    return IsLive(holder, TLockMachine::Current(), IsNativelyLocked(i_StrPath),
                  info.lastModified().toUTC(), ProcessLiveness::IsRunning);
}

TCompanyLockTake CompanyLock::Take(const QString &i_StrPath)
{
    using TeResult = TCompanyLockTake::TeResult;
    TCompanyLockTake take;
    take.StrPath = i_StrPath;
    // Not a lock file of any version: no holder keeps it; it goes before the lock is made.
    const QFileInfo info(i_StrPath);
    if (info.isSymLink() || (info.exists() && !info.isFile())) {
        QynTrace(QStringLiteral("Stale company lock %1: %2 in its place")
                     .arg(i_StrPath, info.isSymLink() ? QStringLiteral("a link")
                                                      : QStringLiteral("a folder")));
        if (!RemoveStale(i_StrPath)) {
            QynTrace(
                QStringLiteral("!!! Stale company lock %1 could not be removed").arg(i_StrPath));
            return take;
        }
    }
    const bool bExisted = QFileInfo(i_StrPath).isFile();
    bool bWritable = false;
    const int fd = OpenLockFile(i_StrPath, &bWritable);
    if (fd < 0) {
        take.Errno = errno;
        QynTrace(QStringLiteral("!!! company lock %1 not made: %2")
                     .arg(i_StrPath, QString::fromLocal8Bit(std::strerror(take.Errno))));
        take.Result = QFileInfo(i_StrPath).isFile() ? TeResult::Blocked : TeResult::NotMade;
        return take;
    }
    // The one step that decides between two copies started together: only one gets it.
    bool bNative = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (!bNative && errno == EWOULDBLOCK) {
        take.Holder = ReadHolder(fd);
        ::close(fd);
        take.Result = TeResult::InUse;
        return take;
    }
    if (!bNative)
        QynTrace(QStringLiteral("company lock %1 without native lock: %2")
                     .arg(i_StrPath, QString::fromLocal8Bit(std::strerror(errno))));
    // A holder that runs without the native lock (an earlier version on a file system without
    // native locks) still keeps the company.
    take.Holder = ReadHolder(fd);
    struct stat status
    {};
    const QDateTime written = ::fstat(fd, &status) == 0
                                  ? QDateTime::fromSecsSinceEpoch(status.st_mtim.tv_sec, Qt::UTC)
                                  : QDateTime::currentDateTimeUtc();
    if (IsLive(take.Holder, TLockMachine::Current(), false, written, ProcessLiveness::IsRunning)) {
        ::close(fd);
        take.Result = TeResult::InUse;
        return take;
    }
    if (bExisted)
        QynTrace(
            QStringLiteral("Stale company lock %1 (%2): its holder is not alive on this machine")
                .arg(i_StrPath, Describe(take.Holder)));
    if (bWritable) {
        if (const int error = WriteHolder(fd); error != 0) {
            QynTrace(QStringLiteral("!!! company lock %1 not written: %2")
                         .arg(i_StrPath, QString::fromLocal8Bit(std::strerror(error))));
            // Part of this process's text must not stay: an empty file names no holder.
            if (::ftruncate(fd, 0) != 0)
                QynTrace(QStringLiteral("!!! company lock %1 not emptied").arg(i_StrPath));
            ::close(fd);
            take.Errno = error;
            take.Result = TeResult::NotMade;
            return take;
        }
    }
    take.Lock = std::make_unique<TCompanyLockFile>(fd, i_StrPath, bWritable);
    take.Holder = {};
    take.Result = TeResult::Taken;
    return take;
}
