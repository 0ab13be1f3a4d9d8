/*
 * Replaces the C library's open, read, rename and renameat2 with versions that check a shared
 * table of faults and a rename hook before passing the call to the kernel through syscall. Fail
 * and OnRename fill that table under gMutex and set gArmed; Clear empties it. While gArmed is
 * false, each call costs one atomic load. Matching compares the start of the encoded path with
 * each prefix, and the first matching fault in the order added wins.
 */
#include "FileFaults.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct TFault
{
    FileFaults::TeCall Call;
    QByteArray Prefix;
    int Errno;
};

QMutex gMutex;
std::atomic<bool> gArmed{false};
QList<TFault> gFaults;
QByteArray gRenamePrefix;
std::function<void(const QString &, const QString &)> gRenameHook;

// readlink writes no terminator, so the returned length n bounds the array; a failed lookup gives
// an empty path.
QByteArray PathOf(int i_Fd)
{
    char path[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(i_Fd);
    const ssize_t n = ::readlink(link.constData(), path, sizeof path - 1);
    return n > 0 ? QByteArray(path, n) : QByteArray();
}

// The error number the call must fail with, or 0.
int FaultOf(FileFaults::TeCall i_eCall, const char *i_Path)
{
    // The unlocked load lets unarmed calls skip the mutex entirely.
    if (!gArmed.load() || i_Path == nullptr)
        return 0;
    const QMutexLocker lock(&gMutex);
    const QByteArray path(i_Path);
    for (const TFault &fault : std::as_const(gFaults))
        if (fault.Call == i_eCall && path.startsWith(fault.Prefix))
            return fault.Errno;
    return 0;
}

void BeforeRename(const char *i_From, const char *i_To)
{
    if (!gArmed.load())
        return;
    // The hook is copied under the lock and run after releasing it, so a hook that calls Fail,
    // OnRename or Clear does not lock the non-recursive gMutex twice.
    std::function<void(const QString &, const QString &)> hook;
    {
        const QMutexLocker lock(&gMutex);
        if (!gRenameHook || !QByteArray(i_To).startsWith(gRenamePrefix))
            return;
        hook = gRenameHook;
    }
    hook(QFile::decodeName(i_From), QFile::decodeName(i_To));
}

} // namespace

void FileFaults::Fail(TeCall i_eCall, const QString &i_StrPrefix, int i_iErrno)
{
    const QMutexLocker lock(&gMutex);
    gFaults.append({i_eCall, QFile::encodeName(i_StrPrefix), i_iErrno});
    gArmed = true;
}

void FileFaults::OnRename(const QString &i_StrPrefix,
                          std::function<void(const QString &, const QString &)> i_Hook)
{
    const QMutexLocker lock(&gMutex);
    gRenamePrefix = QFile::encodeName(i_StrPrefix);
    gRenameHook = std::move(i_Hook);
    gArmed = true;
}

void FileFaults::Clear()
{
    const QMutexLocker lock(&gMutex);
    gArmed = false;
    gFaults.clear();
    gRenameHook = nullptr;
}

extern "C" int open(const char *i_Path, int i_iFlags, ...)
{
    mode_t mode = 0;
    // The mode argument exists only with O_CREAT or O_TMPFILE; O_TMPFILE carries O_DIRECTORY's bit
    // too, hence the full-mask comparison.
    if ((i_iFlags & O_CREAT) != 0 || (i_iFlags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, i_iFlags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    if (const int error = FaultOf(FileFaults::TeCall::Open, i_Path); error != 0) {
        errno = error;
        return -1;
    }
    // Calling ::open here would re-enter this function; openat at AT_FDCWD resolves the path as
    // open does.
    return static_cast<int>(::syscall(SYS_openat, AT_FDCWD, i_Path, i_iFlags, mode));
}

extern "C" ssize_t read(int i_Fd, void *o_Buffer, size_t i_Size)
{
    if (gArmed.load()) {
        // The readlink per read is paid only while something is armed.
        const QByteArray path = PathOf(i_Fd);
        if (const int error = FaultOf(FileFaults::TeCall::Read, path.constData()); error != 0) {
            errno = error;
            return -1;
        }
    }
    return ::syscall(SYS_read, i_Fd, o_Buffer, i_Size);
}

extern "C" int rename(const char *i_From, const char *i_To)
{
    // The hook runs before the fault check, so a test sees the disk even when this rename is then
    // made to fail.
    BeforeRename(i_From, i_To);
    if (const int error = FaultOf(FileFaults::TeCall::Rename, i_To); error != 0) {
        errno = error;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, i_From, AT_FDCWD, i_To, 0));
}

extern "C" int renameat2(int i_FromDir, const char *i_From, int i_ToDir, const char *i_To,
                         unsigned int i_uFlags)
{
    BeforeRename(i_From, i_To);
    if (const int error = FaultOf(FileFaults::TeCall::Rename, i_To); error != 0) {
        errno = error;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_renameat2, i_FromDir, i_From, i_ToDir, i_To, i_uFlags));
}
