#include "platform/imaging/BoundedChild.h"

#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace imaging {

namespace {

// First byte of the child's answer.
constexpr char kAnswer = 'A';
constexpr char kThrew = 'E';
// Exit status of a child whose allocation failed at its memory bound.
constexpr int kOutOfMemory = 86;
// How often the parent looks at the child's processor time.
constexpr int kCpuLook_ms = 20;
// A child whose processor time has not grown for this long waits (on a lock it inherited, on
// nothing) rather than works: a loaded machine gives every runnable process some time within it.
constexpr int kIdle_ms = 10000;
ChildBounds scaledForTheBuild(ChildBounds i_Bounds)
{
    i_Bounds.memoryBytes *= kChildBoundsScale;
    i_Bounds.cpuTime_ms *= kChildBoundsScale;
    return i_Bounds;
}

void setError(QString *o_Error, const QString &i_Text)
{
    if (o_Error)
        *o_Error = i_Text;
}

// The process's address space now, in bytes; 0 when unknown.
size_t addressSpaceInUse()
{
    FILE *statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    unsigned long pages = 0;
    const bool read = std::fscanf(statm, "%lu", &pages) == 1;
    std::fclose(statm);
    return read ? pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

bool writeAll(int i_Fd, const char *i_Data, size_t i_Size)
{
    while (i_Size > 0) {
        const ssize_t n = write(i_Fd, i_Data, i_Size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        i_Data += n;
        i_Size -= static_cast<size_t>(n);
    }
    return true;
}

// Processor time (user and system) the process has used, in milliseconds; -1 when unknown.
qint64 processorTime_ms(pid_t i_Pid)
{
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/%d/stat", static_cast<int>(i_Pid));
    FILE *stat = std::fopen(path, "r");
    if (!stat)
        return -1;
    char line[1024];
    const bool read = std::fgets(line, sizeof(line), stat) != nullptr;
    std::fclose(stat);
    // The command name may hold blanks and parentheses: the fields start after the last ')'.
    const char *fields = read ? std::strrchr(line, ')') : nullptr;
    unsigned long long user = 0;
    unsigned long long system = 0;
    if (!fields || std::sscanf(fields + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu",
                               &user, &system) != 2)
        return -1;
    return static_cast<qint64>((user + system) * 1000 / sysconf(_SC_CLK_TCK));
}

[[noreturn]] void outOfMemory()
{
    _exit(kOutOfMemory);
}

[[noreturn]] void runChild(int i_Fd, pid_t i_Parent, const std::function<QByteArray()> &i_Work,
                           const ChildBounds &i_Bounds)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != i_Parent)
        _exit(1);
    const rlim_t memory = addressSpaceInUse() + i_Bounds.memoryBytes;
    const rlimit as{memory, memory};
    setrlimit(RLIMIT_AS, &as);
    // An allocation refused at the bound ends the child at once: caught as an exception, it
    // could pass for a damaged input.
    std::set_new_handler(&outOfMemory);
    // A backstop should the parent stop watching: processor time, whole seconds.
    const rlim_t seconds = static_cast<rlim_t>(i_Bounds.cpuTime_ms / 1000 + 2);
    const rlimit cpu{seconds, seconds};
    setrlimit(RLIMIT_CPU, &cpu);
    QByteArray answer;
    try {
        answer = kAnswer + i_Work();
    } catch (const std::exception &e) {
        answer = kThrew + QByteArray(e.what());
    } catch (...) {
        answer = QByteArray(1, kThrew);
    }
    // _exit: neither the parent's atexit handlers nor its buffered output belong to the child.
    _exit(writeAll(i_Fd, answer.constData(), static_cast<size_t>(answer.size())) ? 0 : 1);
}

} // namespace

std::optional<QByteArray> RunInBoundedChild(const std::function<QByteArray()> &i_Work,
                                            const ChildBounds &i_Bounds, QString *o_Error,
                                            ChildOutcome *o_Outcome)
{
    const ChildBounds bounds = scaledForTheBuild(i_Bounds);
    if (o_Outcome)
        *o_Outcome = ChildOutcome::Unanswered;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        setError(o_Error, QStringLiteral("no pipe for the child: %1").arg(qt_error_string(errno)));
        return std::nullopt;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        runChild(fds[1], parent, i_Work, bounds);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        setError(o_Error, QStringLiteral("no child process: %1").arg(qt_error_string(errno)));
        return std::nullopt;
    }
    QByteArray answer;
    QString failure;
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer idle; // since the child's processor time last grew
    idle.start();
    qint64 lastUsed = 0;
    char buffer[65536];
    for (;;) {
        const qint64 left = bounds.wallTime_ms - clock.elapsed();
        if (left <= 0) {
            failure = QStringLiteral("not done within %1 ms").arg(bounds.wallTime_ms);
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(std::min<qint64>(left, kCpuLook_ms)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            const qint64 used = processorTime_ms(pid);
            if (used > bounds.cpuTime_ms) {
                failure =
                    QStringLiteral("more than %1 ms of processor time").arg(bounds.cpuTime_ms);
                break;
            }
            if (used != lastUsed) {
                lastUsed = used;
                idle.start();
            } else if (idle.hasExpired(kIdle_ms)) {
                failure = QStringLiteral("waiting, not working, for %1 ms").arg(kIdle_ms);
                break;
            }
            continue;
        }
        const ssize_t n = read(fds[0], buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        answer.append(buffer, n);
        if (static_cast<size_t>(answer.size()) > bounds.replyBytes + 1) {
            failure = QStringLiteral("answer longer than %1 bytes").arg(bounds.replyBytes);
            break;
        }
    }
    close(fds[0]);
    if (!failure.isEmpty())
        kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (failure.isEmpty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
            failure = QStringLiteral("more than %1 ms of processor time").arg(bounds.cpuTime_ms);
        else if (WIFSIGNALED(status))
            failure = QStringLiteral("ended by signal %1").arg(WTERMSIG(status));
        else if (WEXITSTATUS(status) == kOutOfMemory)
            failure = QStringLiteral("out of memory (bound %1 MB)").arg(bounds.memoryBytes >> 20);
        else
            failure = QStringLiteral("ended with status %1 (out of memory after %2 MB?)")
                          .arg(WEXITSTATUS(status))
                          .arg(bounds.memoryBytes >> 20);
    }
    if (failure.isEmpty() && answer.startsWith(kThrew)) {
        setError(o_Error, QString::fromUtf8(answer.mid(1)));
        if (o_Outcome)
            *o_Outcome = ChildOutcome::Failed;
        return std::nullopt;
    }
    if (failure.isEmpty() && !answer.startsWith(kAnswer))
        failure = QStringLiteral("no answer");
    if (!failure.isEmpty()) {
        setError(o_Error, failure);
        return std::nullopt;
    }
    if (o_Outcome)
        *o_Outcome = ChildOutcome::Answered;
    return answer.mid(1);
}

TWorkClock::TWorkClock(int i_CpuTime_ms, int i_WallTime_ms)
    : m_CpuTime_ms(i_CpuTime_ms)
    , m_WallTime_ms(i_WallTime_ms)
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    m_CpuStart_ns = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    m_Wall.start();
}

bool TWorkClock::passed() const
{
    if (m_Wall.hasExpired(m_WallTime_ms))
        return true;
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    const qint64 used_ns = qint64(now.tv_sec) * 1000000000 + now.tv_nsec - m_CpuStart_ns;
    return used_ns / 1000000 > m_CpuTime_ms;
}

void BoundProgram(QProcess &io_Process, const ProgramBounds &i_Bounds)
{
    const rlim_t seconds = static_cast<rlim_t>(std::max(i_Bounds.cpuTime_s, 1));
    const rlim_t memory = static_cast<rlim_t>(i_Bounds.memoryBytes);
    // Runs in the child between fork and exec: setrlimit only (async-signal-safe).
    io_Process.setChildProcessModifier([seconds, memory] {
        const rlimit cpu{seconds, seconds + 1};
        setrlimit(RLIMIT_CPU, &cpu);
        const rlimit as{memory, memory};
        setrlimit(RLIMIT_AS, &as);
    });
}

bool EndedByProcessorTimeBound(int i_Signal)
{
    return i_Signal == SIGXCPU || i_Signal == SIGKILL;
}

} // namespace imaging
