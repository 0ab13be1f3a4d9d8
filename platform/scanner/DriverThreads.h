#pragma once

// The threads a scanner driver starts while a device is in use. SANE drivers stop their reader
// thread with an asynchronous pthread_cancel (sane_cancel): a reader cancelled while it runs
// C library code (freeing its buffer, taking the locale lock) dies holding that lock, and the
// next user of the lock, often the process's exit handlers, waits for good. A reader blocked in
// a system call (its pipe full, a sleep) or gone is safe to cancel: settle() waits for that.

#include <chrono>
#include <set>

namespace scanner {

class DriverThreads
{
public:
    // Runs the call that starts the driver's work (sane_start) and keeps the threads that
    // appeared meanwhile as the driver's.
    template<typename Call> auto start(Call i_Call)
    {
        const std::set<long> before = threadIds();
        auto result = i_Call();
        keepNewSince(before);
        return result;
    }

    // Waits until every thread kept has ended or is blocked in a system call, at most i_Bound;
    // true when they all settled in time.
    bool settle(std::chrono::milliseconds i_Bound) const;

    // The ids of the process's threads now.
    static std::set<long> threadIds();

private:
    void keepNewSince(const std::set<long> &i_Before);

    std::set<long> m_Kept;
};

} // namespace scanner
