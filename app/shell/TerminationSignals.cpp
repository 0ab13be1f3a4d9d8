#include "app/shell/TerminationSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int gPipe[2] = {-1, -1};

void OnSignal(int i_iSignal)
{
    const int savedErrno = errno;
    const char byte = static_cast<char>(i_iSignal);
    [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

TTerminationSignals::TTerminationSignals(QObject *i_Parent)
    : QObject(i_Parent)
{
    if (gPipe[0] < 0 &&
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gPipe) != 0)
        return;
    m_Notifier = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
    connect(m_Notifier.get(), &QSocketNotifier::activated, this, &TTerminationSignals::OnReadable);
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : kSignals)
        ::sigaction(s, &action, nullptr);
}

TTerminationSignals::~TTerminationSignals()
{
    if (m_Notifier)
        RestoreDefaults();
}

void TTerminationSignals::RestoreDefaults()
{
    for (const int s : kSignals)
        std::signal(s, SIG_DFL);
}

void TTerminationSignals::OnReadable()
{
    char byte = 0;
    if (::read(gPipe[0], &byte, 1) != 1)
        return;
    RestoreDefaults();
    emit Received(static_cast<int>(byte));
}
