#include "app/acquire/CompanyLock.h"

#include "foundation/ProcessLiveness.h"
#include "foundation/QynFileTracer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <fcntl.h>
#include <sys/file.h>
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

// Removes what stands in the lock's place: the stale file, or an empty folder.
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

// The lock, taken; or its error: LockFailedError when something stands in its place.
std::unique_ptr<QLockFile> TryLock(const QString &i_StrPath, QLockFile::LockError *o_Error)
{
    auto lock = std::make_unique<QLockFile>(i_StrPath);
    // Never stale by age: the holder's liveness alone decides.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return lock;
    *o_Error = lock->error();
    return nullptr;
}

} // namespace

TLockMachine TLockMachine::Current()
{
    return {QSysInfo::machineHostName(), QString::fromLatin1(QSysInfo::machineUniqueId()),
            QString::fromLatin1(QSysInfo::bootUniqueId())};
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
    // Whatever stands in the lock's place is judged here, by the one rule, before QLockFile
    // (which would keep a lock of another host, or one it cannot read, for ever).
    const QFileInfo info(i_StrPath);
    if (info.exists() || info.isSymLink()) {
        if (IsHeld(i_StrPath, &take.Holder)) {
            take.Result = TeResult::InUse;
            return take;
        }
        QynTrace(
            QStringLiteral("Stale company lock %1 (%2%3): its holder is not alive on this machine")
                .arg(i_StrPath, info.isDir() ? QStringLiteral("a folder, ") : QString(),
                     Describe(take.Holder)));
        if (!RemoveStale(i_StrPath) && QFileInfo::exists(i_StrPath)) {
            QynTrace(
                QStringLiteral("!!! Stale company lock %1 could not be removed").arg(i_StrPath));
            return take;
        }
    }
    QLockFile::LockError error = QLockFile::NoError;
    if ((take.Lock = TryLock(i_StrPath, &error))) {
        take.Result = TeResult::Taken;
        return take;
    }
    if (error != QLockFile::LockFailedError) {
        take.Result = TeResult::NotMade;
        return take;
    }
    // Another copy took it in the meantime: its holder is the one to name.
    take.Holder = ReadHolder(i_StrPath);
    take.Result = TeResult::InUse;
    return take;
}
