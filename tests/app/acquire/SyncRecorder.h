#pragma once

// Records which files and folders the code under test flushes to the disk (fsync), and whether
// a watched file still existed at each flush: the order of "made durable" and "deleted" that a
// power cut would expose. This test program's own fsync stands in for the C library's (the code
// under test is linked into it); it forwards every call to the kernel, or fails it on request.

#include <QList>
#include <QString>

namespace SyncRecorder {

struct TSync
{
    QString Path;         // the flushed file or folder
    bool bWatchedExisted; // the watched file existed when it was flushed
};

// Records from now on, watching i_StrWatchedFile.
void Start(const QString &i_StrWatchedFile);
// Stops recording; what was flushed since Start, in order.
QList<TSync> Stop();
// From now on every flush of a file or folder whose path starts with i_StrPrefix fails with
// i_iErrno, as a disk that lost the data does; 0 ends it.
void FailSyncs(const QString &i_StrPrefix, int i_iErrno);

} // namespace SyncRecorder
