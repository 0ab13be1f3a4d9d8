/*
 * Defines fsync in the test program, so it is called in place of the C library's. Under one mutex,
 * each call appends the flushed path and whether the watched file exists while recording is on. It
 * then fails with the stored errno when the path starts with the fail prefix; otherwise it goes to
 * the kernel through a raw syscall, which cannot re-enter this function. Start clears the list and
 * turns recording on, and Stop turns it off and hands the list back emptied.
 */
#include "SyncRecorder.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <climits>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace {

QMutex gMutex;
bool gRecording = false;
QByteArray gWatched;
QList<SyncRecorder::TSync> gSyncs;
QByteArray gFailPrefix;
int gFailErrno = 0;

// Resolves a descriptor to its path through /proc/self/fd. readlink writes no terminating NUL, so
// only its n bytes are used; a failed lookup gives an empty path, which starts with no non-empty
// prefix.
QByteArray PathOf(int i_Fd)
{
    char path[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(i_Fd);
    const ssize_t n = ::readlink(link.constData(), path, sizeof path - 1);
    return n > 0 ? QByteArray(path, n) : QByteArray();
}

} // namespace

void SyncRecorder::Start(const QString &i_StrWatchedFile)
{
    const QMutexLocker lock(&gMutex);
    gWatched = QFile::encodeName(i_StrWatchedFile);
    gSyncs.clear();
    gRecording = true;
}

QList<SyncRecorder::TSync> SyncRecorder::Stop()
{
    const QMutexLocker lock(&gMutex);
    gRecording = false;
    return std::exchange(gSyncs, {});
}

void SyncRecorder::FailSyncs(const QString &i_StrPrefix, int i_iErrno)
{
    const QMutexLocker lock(&gMutex);
    gFailPrefix = QFile::encodeName(i_StrPrefix);
    gFailErrno = i_iErrno;
}

extern "C" int fsync(int i_Fd)
{
    {
        const QMutexLocker lock(&gMutex);
        if (gRecording)
            gSyncs.append(
                {QFile::decodeName(PathOf(i_Fd)), ::access(gWatched.constData(), F_OK) == 0});
        if (gFailErrno != 0 && PathOf(i_Fd).startsWith(gFailPrefix)) {
            errno = gFailErrno;
            return -1;
        }
    }
    // A call to fsync here would reach this same function again, so the flush goes straight to the
    // kernel.
    return static_cast<int>(::syscall(SYS_fsync, i_Fd));
}
