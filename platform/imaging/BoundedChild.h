#pragma once

// Runs a piece of work on hostile input (a file that expands to gigabytes, a structure without
// end) in a child process whose address space and time are bounded, and hands back the bytes the
// work produced. Past a bound the child is ended: the caller's memory is untouched and it waits
// no longer than the time bounds.
//
// The work runs in a helper program of its own (RunBoundedProgram starts it, ServeBoundedWork is
// its side), never in a forked copy of the caller: the caller has other threads (Qt's, the page
// renderers', a sanitizer's), and a copy made by fork holds every lock they held at that moment
// (an allocator's, a loader's, a library's) with no thread left to release it. Between fork and
// exec the child only calls functions that are safe there.
//
// Time is bounded by the processor time the work uses, so that a loaded machine, which only
// slows the child down, does not make it fail; a child that waits instead of working (its
// processor time still for 10 s) is ended, and a wall-clock bound, well above the processor
// time, ends any child at last. Both rules also bound work done in the calling process
// (TWorkClock).

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <optional>

class QProcess;

namespace imaging {

struct ChildBounds
{
    size_t memoryBytes; // address space the work may add to what the process already holds
    int cpuTime_ms;     // processor time the work may use
    int wallTime_ms;    // wall-clock time of the whole run
    size_t replyBytes;  // longest answer accepted
};

// The factor by which this build widens the memory and processor time bounds of every child:
// under AddressSanitizer every allocation carries red zones and the sanitizer's bookkeeping,
// freed blocks are held back a while and every access is checked, so that the same work takes
// several times the memory and processor time; a sanitized build then admits the work the
// program admits.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kChildBoundsScale = 4;
#else
inline constexpr int kChildBoundsScale = 1;
#endif

// How a run ended.
enum class ChildOutcome
{
    Answered,  // the work returned its answer
    Failed,    // the work threw (the reason is its message) or crashed on its input
    Unanswered // a bound was passed (memory, time, answer size) or the child died: nothing
               // is known of the input
};

// Runs i_Program (a helper program that answers through ServeBoundedWork) with i_Arguments
// under i_Bounds, and returns the work's answer; nullopt, with the reason in o_Error, when the
// work threw, the child ended without an answer (out of memory, a crash, no such program) or a
// bound was passed; o_Outcome tells which.
std::optional<QByteArray> RunBoundedProgram(const QString &i_Program,
                                            const QStringList &i_Arguments,
                                            const ChildBounds &i_Bounds, QString *o_Error,
                                            ChildOutcome *o_Outcome = nullptr);

// The helper program's side, called from its main with its arguments: bounds its own address
// space to what it holds now plus the bound RunBoundedProgram passed, runs i_Work on the
// caller's arguments and writes the answer, or the message of what the work threw, for the
// caller. Returns the program's exit status. An allocation refused at the bound ends the program
// at once: caught as an exception, it could pass for a damaged input.
int ServeBoundedWork(int i_Argc, char **i_Argv,
                     const std::function<QByteArray(const QStringList &)> &i_Work);

// The helper program i_Name, beside the running program (the program and its helpers are
// built and shipped into one folder).
QString HelperProgram(const char *i_Name);

// The same two time rules for work in the calling thread (a long read): the processor time of
// the thread and the wall-clock time since the clock was made.
class TWorkClock
{
public:
    TWorkClock(int i_CpuTime_ms, int i_WallTime_ms);
    // True once either bound is passed.
    bool passed() const;

private:
    qint64 m_CpuStart_ns;
    int m_CpuTime_ms;
    int m_WallTime_ms;
    QElapsedTimer m_Wall;
};

// Bounds of a program started through QProcess (Ghostscript): its processor time and its
// address space, set in the child before the program starts. Past the processor time the
// program gets SIGXCPU, and SIGKILL a second later; past the address space its allocations fail.
struct ProgramBounds
{
    int cpuTime_s;      // whole seconds, at least 1
    size_t memoryBytes; // address space of the whole program
};

// Starts of io_Process from now on end with this process, however it ends (a SIGKILL
// included): a helper left running would go on working for no one until its own bounds.
void EndWithThisProcess(QProcess &io_Process);
// Starts of io_Process from now on run under i_Bounds, and end with this process.
void BoundProgram(QProcess &io_Process, const ProgramBounds &i_Bounds);
// Whether a program that crashed (QProcess::CrashExit) with i_Signal was ended by its
// processor-time bound.
bool EndedByProcessorTimeBound(int i_Signal);

} // namespace imaging
