#pragma once

// Runs a piece of work in a forked child of the test and reports how far the resident memory of
// that child, and of every process it waited for, rose above the test's own at the fork. The
// child's address space is capped (a guard, so that a faulty reader cannot take the machine's
// memory) and it is ended after a generous time (a hang guard, not a timing assertion).

#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace peakmemory {

struct Run
{
    bool exited = false; // false: killed (the hang guard, a crash)
    int exitCode = -1;   // what the work returned
    long long growthBytes = 0;
};

namespace detail {

inline long long statmPages(int i_Field)
{
    FILE *f = std::fopen("/proc/self/statm", "r");
    long long fields[2] = {0, 0};
    if (f) {
        if (std::fscanf(f, "%lld %lld", &fields[0], &fields[1]) != 2)
            fields[0] = fields[1] = 0;
        std::fclose(f);
    }
    return fields[i_Field] * sysconf(_SC_PAGESIZE);
}

} // namespace detail

// i_Work's result becomes the child's exit code (0 = all it checked held).
inline Run Measure(const std::function<int()> &i_Work, long long i_GuardBytes,
                   unsigned i_HangGuard_s = 120)
{
    const long long before = detail::statmPages(1);
    const pid_t pid = fork();
    if (pid == 0) {
        const rlim_t limit = static_cast<rlim_t>(detail::statmPages(0) + i_GuardBytes);
        const rlimit as{limit, limit};
        setrlimit(RLIMIT_AS, &as);
        alarm(i_HangGuard_s);
        _exit(i_Work());
    }
    Run run;
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    run.growthBytes = usage.ru_maxrss * 1024LL - before; // ru_maxrss: the peak of all, in KB
    return run;
}

} // namespace peakmemory
