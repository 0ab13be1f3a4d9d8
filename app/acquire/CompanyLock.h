#pragma once

// The lock that keeps a company's folders to one running copy of the program: the file
// ".folianta.lock" of its documents folder, made by QLockFile (the holder's pid, program, host
// name, machine and boot ids, one a line), held by the holder's native lock while it runs.
//
// Only a live holder keeps the company. A lock whose holder cannot be shown alive on this
// machine is stale and taken over: an empty or unreadable file (a power cut right after it was
// made), a folder in its place, a process of another host or of an earlier boot, one that ended,
// a zombie, a pid now used by a later process.

#include <QByteArray>
#include <QDateTime>
#include <QLockFile>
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

    static TLockMachine Current();
};

struct TCompanyLockTake
{
    enum class TeResult
    {
        Taken,   // Lock holds it
        InUse,   // a live holder keeps it: Holder
        Blocked, // a stale lock that can be neither taken over nor removed: StrPath
        NotMade, // no lock can be made there (a folder not writable)
    };
    TeResult Result = TeResult::Blocked;
    std::unique_ptr<QLockFile> Lock;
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
