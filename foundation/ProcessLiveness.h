#pragma once

// Whether a process named by its pid (in a lock file, in the name of a work folder or file)
// still runs on this machine. kill(pid, 0) alone answers yes for a zombie its parent has not
// reaped yet and for another process that got the pid since: the process's state and start
// time (/proc/<pid>/stat) tell those apart.

#include <QDateTime>

#include <optional>

namespace ProcessLiveness {

// When the process of that pid started (field 22 of /proc/<pid>/stat, ticks after the boot time
// of /proc/stat); nullopt when no such process runs or it is a zombie.
[[nodiscard]] std::optional<QDateTime> StartOf(qint64 i_iPid);

// Whether the process that left something at i_dtLeft under that pid still runs: a process of
// that pid runs, is no zombie, and started no later than i_dtLeft (give or take the second of
// the boot time's precision). An invalid i_dtLeft skips the start-time check. Where /proc does
// not tell, a process that kill(pid, 0) finds counts as running.
[[nodiscard]] bool IsRunning(qint64 i_iPid, const QDateTime &i_dtLeft = {});

} // namespace ProcessLiveness
