#include "platform/imaging/BoundedChild.h"

#include <QElapsedTimer>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <fcntl.h>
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

[[noreturn]] void runChild(int i_Fd, pid_t i_Parent, const std::function<QByteArray()> &i_Work,
                           const ChildBounds &i_Bounds)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != i_Parent)
        _exit(1);
    const rlim_t memory = addressSpaceInUse() + i_Bounds.memoryBytes;
    const rlimit as{memory, memory};
    setrlimit(RLIMIT_AS, &as);
    // A backstop should the parent stop watching: processor time, whole seconds.
    const rlim_t seconds = static_cast<rlim_t>(i_Bounds.time_ms / 1000 + 2);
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
                                            const ChildBounds &i_Bounds, QString *o_Error)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        setError(o_Error, QStringLiteral("no pipe for the child: %1").arg(qt_error_string(errno)));
        return std::nullopt;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        runChild(fds[1], parent, i_Work, i_Bounds);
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
    char buffer[65536];
    for (;;) {
        const qint64 left = i_Bounds.time_ms - clock.elapsed();
        pollfd p{fds[0], POLLIN, 0};
        const int ready = left > 0 ? poll(&p, 1, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            failure = QStringLiteral("not done within %1 ms").arg(i_Bounds.time_ms);
            break;
        }
        const ssize_t n = read(fds[0], buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        answer.append(buffer, n);
        if (static_cast<size_t>(answer.size()) > i_Bounds.replyBytes + 1) {
            failure = QStringLiteral("answer longer than %1 bytes").arg(i_Bounds.replyBytes);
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
        failure = WIFSIGNALED(status)
                      ? QStringLiteral("ended by signal %1").arg(WTERMSIG(status))
                      : QStringLiteral("ended with status %1 (out of memory after %2 MB?)")
                            .arg(WEXITSTATUS(status))
                            .arg(i_Bounds.memoryBytes >> 20);
    }
    if (failure.isEmpty() && answer.startsWith(kThrew))
        failure = QString::fromUtf8(answer.mid(1));
    else if (failure.isEmpty() && !answer.startsWith(kAnswer))
        failure = QStringLiteral("no answer");
    if (!failure.isEmpty()) {
        setError(o_Error, failure);
        return std::nullopt;
    }
    return answer.mid(1);
}

} // namespace imaging
