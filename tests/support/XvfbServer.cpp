#include "tests/support/XvfbServer.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Generous: a loaded machine can take seconds to bring a server up.
constexpr int kStartTimeout_ms = 30000;

// The display number Xvfb writes once it accepts connections; empty when it wrote none.
std::string readDisplayNumber(int i_Fd)
{
    std::string text;
    char buffer[16];
    pollfd p{i_Fd, POLLIN, 0};
    while (text.find('\n') == std::string::npos && poll(&p, 1, kStartTimeout_ms) > 0) {
        const ssize_t n = read(i_Fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    const auto end = text.find('\n');
    return end == std::string::npos ? std::string() : text.substr(0, end);
}

} // namespace

bool TXvfbServer::Start(const std::string &i_LogPath)
{
    // A display whose lock file belongs to a server this one cannot see (another mount or
    // network namespace) makes the new server exit after choosing it: try again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (StartOnce(i_LogPath))
            return true;
        usleep(200 * 1000);
    }
    return false;
}

bool TXvfbServer::StartOnce(const std::string &i_LogPath)
{
    Stop();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The server holds none of the caller's output: a reader of it would wait on the orphan.
        const int log = open(i_LogPath.empty() ? "/dev/null" : i_LogPath.c_str(),
                             O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        // The write end without close-on-exec, as the number is written after the exec.
        const int fd = dup(fds[1]);
        const std::string fdText = std::to_string(fd);
        // -noreset: by default the server resets when its last running client leaves, and
        // the reset cuts off a client that has connected but is not yet set up (a program
        // starting while a probe of the display ends).
        execlp("Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", "-noreset", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return false;
    }
    m_Pid = pid;
    const std::string number = readDisplayNumber(fds[0]);
    close(fds[0]);
    if (waitpid(m_Pid, nullptr, WNOHANG) == m_Pid)
        m_Pid = -1; // already gone: not to be signalled again
    if (number.empty() || m_Pid < 0) {
        Stop();
        return false;
    }
    m_Display = ":" + number;
    return true;
}

void TXvfbServer::Signal(int i_Signal) const
{
    if (m_Pid > 0)
        kill(m_Pid, i_Signal);
}

void TXvfbServer::Stop()
{
    if (m_Pid > 0) {
        kill(m_Pid, SIGTERM);
        waitpid(m_Pid, nullptr, 0);
    }
    m_Pid = -1;
    m_Display.clear();
}
