#pragma once

// Runs a piece of work on hostile input (a file that expands to gigabytes, a structure without
// end) in a forked child process whose address space and time are bounded, and hands back the
// bytes the work produced. Past a bound the child is ended: the caller's memory is untouched and
// it waits no longer than the time bound. The work runs in a copy of the caller's process with
// only the calling thread: it may allocate and throw, but must not wait on other threads.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <functional>
#include <optional>

namespace imaging {

struct ChildBounds
{
    size_t memoryBytes; // address space the work may add to what the process already holds
    int time_ms;        // wall-clock time of the whole run
    size_t replyBytes;  // longest answer accepted
};

// The work's answer; nullopt, with the reason in o_Error, when the work threw, the child ended
// without an answer (out of memory, a crash) or a bound was passed.
std::optional<QByteArray> RunInBoundedChild(const std::function<QByteArray()> &i_Work,
                                            const ChildBounds &i_Bounds, QString *o_Error);

} // namespace imaging
