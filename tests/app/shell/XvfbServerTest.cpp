// The private X server of the end-to-end tests.

#include "tests/support/XvfbServer.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// Holds the local socket of display n, as another X server would, but without a lock file: a
// start that probes the lock files for a free number, then starts a server on it, loses it.
int squatDisplay(int i_Number)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = "/tmp/.X11-unix/X" + std::to_string(i_Number);
    name.copy(address.sun_path + 1, sizeof(address.sun_path) - 2); // abstract name
    const socklen_t length = offsetof(sockaddr_un, sun_path) + 1 + name.size();
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0 || listen(fd, 1) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// Catches a display number taken by another X server between a probe and the start: the
// server must come up on a number of its own, and answer there.
TEST(XvfbServer, ComesUpOnAFreeDisplayBesideServersWithoutLockFiles)
{
    std::vector<int> squatters;
    std::set<std::string> taken;
    for (int n = 0; squatters.size() < 8 && n < 64; ++n) {
        const int fd = squatDisplay(n);
        if (fd >= 0) {
            squatters.push_back(fd);
            taken.insert(":" + std::to_string(n));
        }
    }
    TXvfbServer server;
    const bool started = server.Start();
    for (const int fd : squatters)
        close(fd);
    ASSERT_TRUE(started);
    EXPECT_EQ(taken.count(server.Display()), 0u) << server.Display();

    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(server.Display()));
    tool.setProcessEnvironment(env);
    tool.start("xdotool", {"getdisplaygeometry"});
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.readAllStandardOutput().trimmed(), "1280 1024");

    const pid_t pid = server.Pid();
    server.Stop();
    EXPECT_FALSE(server.IsRunning());
    EXPECT_NE(kill(pid, 0), 0) << "the server outlived Stop";
}
