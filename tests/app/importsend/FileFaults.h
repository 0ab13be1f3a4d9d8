#pragma once

// Faults injected into the system calls of the code under test, by path: this test program's
// own open, read, rename and renameat2 stand in for the C library's (the code under test is
// linked into it). Each forwards to the kernel unless a fault set here matches the path (for
// read: the path of the descriptor), and then fails with the fault's error number as a broken
// disk, a full one or a refused permission would. A rename hook lets a test look at the disk at
// the moment a file takes a name, as a kill right then would leave it.

#include <QString>

#include <functional>

namespace FileFaults {

enum class TeCall
{
    Open,   // open(2) of a path
    Read,   // read(2) on a descriptor open on a path
    Rename, // rename(2) or renameat2(2) to a path
};

// From now on i_eCall on a path that starts with i_StrPrefix fails with i_iErrno.
void Fail(TeCall i_eCall, const QString &i_StrPrefix, int i_iErrno);
// Before each rename to a path that starts with i_StrPrefix, i_Hook(from, to) runs.
void OnRename(const QString &i_StrPrefix,
              std::function<void(const QString &, const QString &)> i_Hook);
// Ends every fault and hook.
void Clear();

// Clears on destruction: a failed assertion leaves no fault to the next test.
struct TScope
{
    TScope() = default;
    ~TScope() { Clear(); }
    TScope(const TScope &) = delete;
    TScope &operator=(const TScope &) = delete;
};

} // namespace FileFaults
