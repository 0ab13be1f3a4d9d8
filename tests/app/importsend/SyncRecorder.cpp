/*
 * Replaces the C library's fsync so that a test can log each sync made between Start and Stop,
 * with the path its descriptor names and whether the watched file existed then; Stop hands over
 * the list and empties it.
 */
#include "SyncRecorder.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <climits>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace {

QMutex gMutex;
bool gRecording = false;
QByteArray gWatched;
QList<SyncRecorder::TSync> gSyncs;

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

extern "C" int fsync(int i_Fd)
{
    {
        const QMutexLocker lock(&gMutex);
        if (gRecording) {
            char path[PATH_MAX];
            const QByteArray link = "/proc/self/fd/" + QByteArray::number(i_Fd);
            // readlink writes no terminator, so only n bytes are kept; a failed lookup records an
            // empty path.
            const ssize_t n = ::readlink(link.constData(), path, sizeof path - 1);
            gSyncs.append({n > 0 ? QFile::decodeName(QByteArray(path, n)) : QString(),
                           ::access(gWatched.constData(), F_OK) == 0});
        }
    }
    // Calling fsync by name here would re-enter this function.
    return static_cast<int>(::syscall(SYS_fsync, i_Fd));
}
