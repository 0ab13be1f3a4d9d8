#include "platform/imaging/BoundedChild.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace imaging {

namespace {

// First byte of the child's answer.
constexpr char kAnswer = 'A';
constexpr char kThrew = 'E';
// Exit status of a child whose allocation failed at its memory bound.
constexpr int kOutOfMemory = 86;
// Exit status of a child that could not run the helper (as a shell says of a missing program).
constexpr int kNoProgram = 127;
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

// The process's address space now, in bytes; 0 when unknown. Allocates nothing: it also serves
// a process that has reached its memory bound.
size_t addressSpaceInUse()
{
    const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[64];
    const ssize_t n = read(fd, text, sizeof text);
    close(fd);
    size_t pages = 0;
    ssize_t i = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
        pages = pages * 10 + static_cast<size_t>(text[i] - '0');
    return i > 0 ? pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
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

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer answers an allocation past the bound with a report of its own, then aborts:
// that would read as a crash on the input. The helper ends as out of memory instead, as the new
// handler ends it in other builds, whether the report names it (one allocation past the bound)
// or the sanitizer could not even make its report (the bound reached by many).
rlim_t gMemoryBound = 0;

void sanitizerReport(const char *i_Report)
{
    if (std::strstr(i_Report, "out of memory") != nullptr ||
        std::strstr(i_Report, "out-of-memory") != nullptr)
        outOfMemory();
}

void sanitizerDeath()
{
    constexpr size_t kHeadroom = 1 << 20;
    if (gMemoryBound != 0 && addressSpaceInUse() + kHeadroom >= gMemoryBound)
        outOfMemory();
}

void tellSanitizerOfTheBound(rlim_t i_Memory)
{
    gMemoryBound = i_Memory;
    __asan_set_error_report_callback(&sanitizerReport);
    __sanitizer_set_death_callback(&sanitizerDeath);
}
#else
void tellSanitizerOfTheBound(rlim_t) {}
#endif

// The arguments of an exec, built before the fork (the child may not allocate).
class ExecArguments
{
public:
    explicit ExecArguments(const QList<QByteArray> &i_Arguments)
        : m_Arguments(i_Arguments)
    {
        for (QByteArray &argument : m_Arguments)
            m_Pointers.push_back(argument.data());
        m_Pointers.push_back(nullptr);
    }
    char *const *get() const { return m_Pointers.data(); }

private:
    QList<QByteArray> m_Arguments;
    std::vector<char *> m_Pointers;
};

// In the child, between fork and exec: async-signal-safe calls only. Its answer goes to
// standard output, its input is nothing, and it keeps none of the caller's other files.
[[noreturn]] void execChild(int i_AnswerFd, int i_NullFd, pid_t i_Parent, const char *i_Program,
                            char *const *i_Argv, const ChildBounds &i_Bounds)
{
    if (dup2(i_AnswerFd, STDOUT_FILENO) < 0 || dup2(i_NullFd, STDIN_FILENO) < 0)
        _exit(kNoProgram);
    close_range(3, ~0U, 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != i_Parent)
        _exit(kNoProgram);
    // A backstop should the parent stop watching: processor time, whole seconds.
    const rlim_t seconds = static_cast<rlim_t>(i_Bounds.cpuTime_ms / 1000 + 2);
    const rlimit cpu{seconds, seconds};
    setrlimit(RLIMIT_CPU, &cpu);
    execv(i_Program, i_Argv);
    _exit(kNoProgram);
}

// Reads the child's answer while watching its bounds; empty when it stayed within them, else
// why it was ended.
QString watchChild(pid_t i_Pid, int i_AnswerFd, const ChildBounds &i_Bounds, QByteArray *o_Answer)
{
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer idle; // since the child's processor time last grew
    idle.start();
    qint64 lastUsed = 0;
    char buffer[65536];
    for (;;) {
        const qint64 left = i_Bounds.wallTime_ms - clock.elapsed();
        if (left <= 0)
            return QStringLiteral("not done within %1 ms").arg(i_Bounds.wallTime_ms);
        pollfd p{i_AnswerFd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(std::min<qint64>(left, kCpuLook_ms)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            const qint64 used = processorTime_ms(i_Pid);
            if (used > i_Bounds.cpuTime_ms)
                return QStringLiteral("more than %1 ms of processor time").arg(i_Bounds.cpuTime_ms);
            if (used != lastUsed) {
                lastUsed = used;
                idle.start();
            } else if (idle.hasExpired(kIdle_ms)) {
                return QStringLiteral("waiting, not working, for %1 ms").arg(kIdle_ms);
            }
            continue;
        }
        const ssize_t n = read(i_AnswerFd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {};
        o_Answer->append(buffer, n);
        if (static_cast<size_t>(o_Answer->size()) > i_Bounds.replyBytes + 1)
            return QStringLiteral("answer longer than %1 bytes").arg(i_Bounds.replyBytes);
    }
}

// Whether a child ended by i_Signal crashed on what it read: a bad access (SIGSEGV, SIGBUS), an
// abort (a library's failed assertion, a sanitizer's report), a broken instruction or
// arithmetic. SIGKILL (the system out of memory, or this watch) and SIGXCPU (the processor-time
// backstop) are bounds; any other signal came from outside and says nothing of the input.
bool crashedOnItsInput(int i_Signal)
{
    switch (i_Signal) {
    case SIGSEGV:
    case SIGBUS:
    case SIGABRT:
    case SIGILL:
    case SIGFPE:
    case SIGTRAP:
        return true;
    default:
        return false;
    }
}

// Why a child that was not ended by the watch ended as it did; empty when it exited normally.
QString exitFailure(int i_Status, const ChildBounds &i_Bounds, const QString &i_Program)
{
    if (WIFEXITED(i_Status) && WEXITSTATUS(i_Status) == 0)
        return {};
    if (WIFSIGNALED(i_Status) && WTERMSIG(i_Status) == SIGXCPU)
        return QStringLiteral("more than %1 ms of processor time").arg(i_Bounds.cpuTime_ms);
    if (WIFSIGNALED(i_Status))
        return QStringLiteral("ended by signal %1").arg(WTERMSIG(i_Status));
    if (WEXITSTATUS(i_Status) == kOutOfMemory)
        return QStringLiteral("out of memory (bound %1 MB)").arg(i_Bounds.memoryBytes >> 20);
    if (WEXITSTATUS(i_Status) == kNoProgram)
        return QStringLiteral("%1 could not be started").arg(i_Program);
    return QStringLiteral("ended with status %1 (out of memory after %2 MB?)")
        .arg(WEXITSTATUS(i_Status))
        .arg(i_Bounds.memoryBytes >> 20);
}

} // namespace

std::optional<QByteArray> RunBoundedProgram(const QString &i_Program,
                                            const QStringList &i_Arguments,
                                            const ChildBounds &i_Bounds, QString *o_Error,
                                            ChildOutcome *o_Outcome)
{
    const ChildBounds bounds = scaledForTheBuild(i_Bounds);
    if (o_Outcome)
        *o_Outcome = ChildOutcome::Unanswered;
    const QByteArray program = QFile::encodeName(i_Program);
    // The helper's first argument is the memory bound it sets itself: a bound set before exec
    // would count what the program loads, or a sanitizer's reservations, against the work.
    QList<QByteArray> arguments = {program, QByteArray::number(qulonglong(bounds.memoryBytes))};
    for (const QString &argument : i_Arguments)
        arguments.append(QFile::encodeName(argument));
    const ExecArguments argv(arguments);
    if (access(program.constData(), X_OK) != 0) {
        setError(o_Error, QStringLiteral("%1: %2").arg(i_Program, qt_error_string(errno)));
        return std::nullopt;
    }
    const int nullFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int fds[2];
    if (nullFd < 0 || pipe2(fds, O_CLOEXEC) != 0) {
        setError(o_Error, QStringLiteral("no pipe for the child: %1").arg(qt_error_string(errno)));
        if (nullFd >= 0)
            close(nullFd);
        return std::nullopt;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0)
        execChild(fds[1], nullFd, parent, program.constData(), argv.get(), bounds);
    close(fds[1]);
    close(nullFd);
    if (pid < 0) {
        close(fds[0]);
        setError(o_Error, QStringLiteral("no child process: %1").arg(qt_error_string(errno)));
        return std::nullopt;
    }
    QByteArray answer;
    QString failure = watchChild(pid, fds[0], bounds, &answer);
    close(fds[0]);
    if (!failure.isEmpty())
        kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The reader crashing on the input (its stack overflowed on a page tree 200,000 levels
    // deep, the library aborted on a broken invariant) says the input cannot be read, as an
    // exception would: no bound was passed.
    if (failure.isEmpty() && WIFSIGNALED(status) && crashedOnItsInput(WTERMSIG(status))) {
        setError(o_Error, QStringLiteral("%1 crashed on its input").arg(i_Program));
        if (o_Outcome)
            *o_Outcome = ChildOutcome::Failed;
        return std::nullopt;
    }
    if (failure.isEmpty())
        failure = exitFailure(status, bounds, i_Program);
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

int ServeBoundedWork(int i_Argc, char **i_Argv,
                     const std::function<QByteArray(const QStringList &)> &i_Work)
{
    bool known = false;
    const qulonglong bound = i_Argc > 1 ? QByteArray(i_Argv[1]).toULongLong(&known) : 0;
    if (!known) {
        std::fprintf(stderr, "%s: to be started by the program it helps\n",
                     i_Argc > 0 ? i_Argv[0] : "helper");
        return kNoProgram;
    }
    const rlim_t memory = addressSpaceInUse() + bound;
    const rlimit as{memory, memory};
    setrlimit(RLIMIT_AS, &as);
    std::set_new_handler(&outOfMemory);
    tellSanitizerOfTheBound(memory);
    QStringList arguments;
    for (int i = 2; i < i_Argc; ++i)
        arguments.append(QFile::decodeName(i_Argv[i]));
    QByteArray answer;
    try {
        answer = kAnswer + i_Work(arguments);
    } catch (const std::exception &e) {
        answer = kThrew + QByteArray(e.what());
    } catch (...) {
        answer = QByteArray(1, kThrew);
    }
    return writeAll(STDOUT_FILENO, answer.constData(), static_cast<size_t>(answer.size())) ? 0 : 1;
}

QString HelperProgram(const char *i_Name)
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    const QString program = n > 0 ? QFile::decodeName(QByteArray(self, int(n))) : QString();
    return QFileInfo(program).absolutePath() + QLatin1Char('/') + QLatin1String(i_Name);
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

void EndWithThisProcess(QProcess &io_Process)
{
    const pid_t parent = getpid();
    // Runs in the child between fork and exec: async-signal-safe calls only. The kernel ends
    // the child when the thread that started it ends: callers start and wait from one thread.
    // A parent gone before the request was made is seen by getppid.
    io_Process.setChildProcessModifier([parent] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(kNoProgram);
    });
}

void BoundProgram(QProcess &io_Process, const ProgramBounds &i_Bounds)
{
    const rlim_t seconds = static_cast<rlim_t>(std::max(i_Bounds.cpuTime_s, 1));
    const rlim_t memory = static_cast<rlim_t>(i_Bounds.memoryBytes);
    EndWithThisProcess(io_Process);
    // Runs in the child between fork and exec: setrlimit only (async-signal-safe).
    io_Process.setChildProcessModifier([tie = io_Process.childProcessModifier(), seconds, memory] {
        tie();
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
