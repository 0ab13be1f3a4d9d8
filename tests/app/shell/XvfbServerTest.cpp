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

// The abstract local socket of display n, where X servers listen and clients connect; answers
// the address's length.
socklen_t displayAddress(const std::string &i_Number, sockaddr_un &o_Address)
{
    o_Address = sockaddr_un{};
    o_Address.sun_family = AF_UNIX;
    const std::string name = "/tmp/.X11-unix/X" + i_Number;
    name.copy(o_Address.sun_path + 1, sizeof(o_Address.sun_path) - 2); // abstract name
    return offsetof(sockaddr_un, sun_path) + 1 + name.size();
}

// Holds the local socket of display n, as another X server would, but without a lock file: a
// start that probes the lock files for a free number, then starts a server on it, loses it.
int squatDisplay(int i_Number)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address;
    const socklen_t length = displayAddress(std::to_string(i_Number), address);
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0 || listen(fd, 1) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A connection to display ":n"; -1 when refused.
int connectDisplay(const std::string &i_Display)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address;
    const socklen_t length = displayAddress(i_Display.substr(1), address);
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), length) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Sends the connection set-up (little-endian, protocol 11, no authorisation) and answers the
// first byte of the server's reply: 1 accepted, 0 refused; -1 when the server ended the
// connection.
int setUp(int i_Fd)
{
    const unsigned char prefix[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (send(i_Fd, prefix, sizeof(prefix), MSG_NOSIGNAL) != sizeof(prefix))
        return -1;
    unsigned char status = 0;
    return recv(i_Fd, &status, 1, 0) == 1 ? status : -1;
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

// A program that connects while another client of the display leaves: the last running client
// gone, a server that resets drops every connection not yet set up, and the program cannot
// start ("could not connect to display"). The server keeps it.
TEST(XvfbServer, KeepsAConnectionNotYetSetUpWhenTheLastClientLeaves)
{
    TXvfbServer server;
    ASSERT_TRUE(server.Start());
    const int starting = connectDisplay(server.Display());
    ASSERT_GE(starting, 0);
    const int leaving = connectDisplay(server.Display());
    ASSERT_GE(leaving, 0);
    EXPECT_EQ(setUp(leaving), 1);
    close(leaving);
    usleep(1000 * 1000); // the server takes the leave
    EXPECT_EQ(setUp(starting), 1) << "the connection was dropped";
    close(starting);
}
