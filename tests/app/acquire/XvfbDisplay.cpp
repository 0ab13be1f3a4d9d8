// Starts a private Xvfb before the test program's main creates its QApplication, so that the
// end-to-end cases run on a real X display (the xcb platform), whatever the caller's
// environment. Without Xvfb on the machine the cases run offscreen and say so.

#include <QtGlobal>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class XvfbDisplay
{
public:
    XvfbDisplay()
    {
        // Servers started at the same moment by other tests can race for a display number;
        // a lost race makes this one exit at once, so try again a few times.
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (Start())
                return;
            usleep(200 * 1000);
        }
        std::fprintf(stderr, "Xvfb did not start: running offscreen\n");
    }
    ~XvfbDisplay() { Stop(); }

private:
    bool Start()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        m_Pid = fork();
        if (m_Pid == 0) {
            close(fds[0]);
            // The server ends with the test program, also when it crashes, and holds none of its
            // output: a caller reading that output would otherwise wait on the orphan.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
                close(null);
            }
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (m_Pid < 0) {
            close(fds[0]);
            return false;
        }
        // Xvfb writes its display number once it accepts connections.
        char buffer[16] = {};
        const ssize_t n = read(fds[0], buffer, sizeof(buffer) - 1);
        close(fds[0]);
        if (n <= 0) {
            Stop();
            return false;
        }
        // A server that lost a race for its display can still print a number, then exit.
        usleep(100 * 1000);
        if (waitpid(m_Pid, nullptr, WNOHANG) != 0) {
            m_Pid = -1;
            return false;
        }
        const std::string display = ":" + std::string(buffer, buffer + n - (buffer[n - 1] == '\n'));
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        return true;
    }

    void Stop()
    {
        if (m_Pid > 0) {
            kill(m_Pid, SIGTERM);
            waitpid(m_Pid, nullptr, 0);
            m_Pid = -1;
        }
    }

    pid_t m_Pid = -1;
};

const XvfbDisplay g_Display;

} // namespace
