#pragma once

// A private Xvfb for end-to-end tests. The server chooses a free display number itself and
// reports it (-displayfd), so no other X server on the machine can take the number between a
// probe and the start. Plain POSIX: usable before a QApplication exists.

#include <string>
#include <sys/types.h>

class TXvfbServer
{
public:
    TXvfbServer() = default;
    TXvfbServer(const TXvfbServer &) = delete;
    TXvfbServer &operator=(const TXvfbServer &) = delete;
    ~TXvfbServer() { Stop(); }

    // False when Xvfb is missing or did not come up. The server's messages go to i_LogPath
    // (discarded when empty); it ends with the calling thread's process, also on a crash.
    bool Start(const std::string &i_LogPath = {});
    void Stop();
    bool IsRunning() const { return m_Pid > 0; }
    // ":N" once started.
    const std::string &Display() const { return m_Display; }
    pid_t Pid() const { return m_Pid; }
    // Sends i_Signal to the running server; to none when it is not running. Until Stop reaps
    // it, the server's pid names no other process, whatever has become of the server.
    void Signal(int i_Signal) const;

private:
    bool StartOnce(const std::string &i_LogPath);

    pid_t m_Pid = -1;
    std::string m_Display;
};
