#pragma once

// The lock that keeps a company's folders to one running copy of the program: the file
// ".folianta.lock" of its documents folder. Its holder keeps the file's native lock (flock) for
// the whole session; the file is never removed, so that taking the lock is one atomic step
// whatever the file holds, and the holder's end (even a kill) frees it by itself. The file names
// the holder (pid, program, host name, machine and boot ids, one a line, as QLockFile wrote
// them) for the user's message, and is emptied when the holder lets it go.
//
// Without the native lock, only a holder shown alive on this machine keeps the company (a file
// system without native locks, an earlier version's lock): a process of another host or of an
// earlier boot, one that ended, a zombie, a pid now used by a later process, this very process
// (a pid used again after a restart) are no holders. Whatever is not a regular file in the
// lock's place (a folder, a link) is removed before the lock is taken.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

struct TLockHolder
{
    qint64 iPid = 0; // 0: the file names no process
    QString StrProgram;
    QString StrHost;
    QString StrMachineId; // empty when the file has none
    QString StrBootId;    // empty when the file has none
};

// This machine as a lock file names it.
struct TLockMachine
{
    QString StrHost;
    QString StrMachineId;
    QString StrBootId;
    qint64 iOwnPid = 0; // this process: never a live holder without the native lock

    static TLockMachine Current();
};

// A company lock taken: the native lock on the open file, kept until destruction, which empties
// the file (it names no holder any more) and lets the lock go.
class TCompanyLockFile
{
public:
    TCompanyLockFile(int i_Fd, QString i_StrPath, bool i_bWritten);
    ~TCompanyLockFile();
    TCompanyLockFile(const TCompanyLockFile &) = delete;
    TCompanyLockFile &operator=(const TCompanyLockFile &) = delete;

    bool IsLocked() const { return m_Fd >= 0; }
    const QString &Path() const { return m_StrPath; }

private:
    int m_Fd;
    QString m_StrPath;
    bool m_bWritten; // the file names this process
};

struct TCompanyLockTake
{
    enum class TeResult
    {
        Taken,   // Lock holds it
        InUse,   // a live holder keeps it: Holder
        Blocked, // a stale lock that can be neither taken over nor removed: StrPath
        NotMade, // no lock can be made there (a folder not writable, a full disk): Errno
    };
    TeResult Result = TeResult::Blocked;
    std::unique_ptr<TCompanyLockFile> Lock;
    int Errno = 0;
    TLockHolder Holder;
    QString StrPath;
};

namespace CompanyLock {

// The holder a lock file's text names.
[[nodiscard]] TLockHolder ParseHolder(const QByteArray &i_Text);

// Whether the holder is alive on this machine. i_bNativeLocked: a process holds the file's
// native lock (only a live one can); i_IsRunning(pid, when the lock was written).
[[nodiscard]] bool IsLive(const TLockHolder &i_Holder, const TLockMachine &i_Machine,
                          bool i_bNativeLocked, const QDateTime &i_dtWritten,
                          const std::function<bool(qint64, const QDateTime &)> &i_IsRunning);

// Whether a live holder keeps the lock file i_StrPath (named in o_Holder).
[[nodiscard]] bool IsHeld(const QString &i_StrPath, TLockHolder *o_Holder = nullptr);

// Takes the lock file i_StrPath, taking a stale lock over (and tracing it).
[[nodiscard]] TCompanyLockTake Take(const QString &i_StrPath);

} // namespace CompanyLock
