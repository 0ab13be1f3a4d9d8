#include "app/shell/TerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int gPipe[2] = {-1, -1};
std::atomic<long long> gFirstAt_s{0}; // monotonic time of the first signal, 0 before any
std::atomic<bool> gGuarded{false};    // the one handler is in place: nobody else may replace it
int gFirstRead = 0;                   // read on the application's thread
static_assert(std::atomic<long long>::is_always_lock_free);

using TSigaction = int (*)(int, const struct sigaction *, struct sigaction *);
using TSignal = sighandler_t (*)(int, sighandler_t);

// The C library's own functions, behind the ones this program defines below. Looked up at
// start-up (dlsym is not async-signal-safe; the handler uses the pointer found then).
TSigaction RealSigaction()
{
    static const auto real = reinterpret_cast<TSigaction>(::dlsym(RTLD_NEXT, "sigaction"));
    return real;
}

TSignal RealSignal()
{
    static const auto real = reinterpret_cast<TSignal>(::dlsym(RTLD_NEXT, "signal"));
    return real;
}

const bool gLookedUp = RealSigaction() && RealSignal();

bool IsEndSignal(int i_iSignal)
{
    for (const int s : kSignals)
        if (s == i_iSignal)
            return true;
    return false;
}

long long MonotonicSeconds()
{
    timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);        // async-signal-safe
    return static_cast<long long>(now.tv_sec) + 1; // never 0
}

// Async-signal-safe calls only. Every signal goes to the loop, which starts the end on the
// first; one that comes when the end has overrun its time takes the default action instead.
void OnSignal(int i_iSignal)
{
    const int savedErrno = errno;
    long long first = 0;
    const long long now = MonotonicSeconds();
    if (!gFirstAt_s.compare_exchange_strong(first, now) &&
        now - first >= TTerminationSignals::kEndOverrun_s) {
        gGuarded.store(false);
        struct sigaction fallback = {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        for (const int s : kSignals)
            RealSigaction()(s, &fallback, nullptr);
        ::raise(i_iSignal); // delivered once this handler returns
    } else {
        const char byte = static_cast<char>(i_iSignal);
        [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

// Libraries set these signals' actions for the whole process from threads of their own: the
// reader thread of many SANE drivers resets SIGTERM to its default action (or to a handler of
// its own) at the start of every page, and a log-off during a scan killed the program. Once the
// program's handler is in place, the process's sigaction() and signal() leave these three
// signals to it. The executable exports both (see app/CMakeLists.txt), so that the libraries
// it loads, drivers opened by SANE included, call these.
extern "C" int sigaction(int i_iSignal, const struct sigaction *i_Action,
                         struct sigaction *o_Previous)
{
    if (i_Action && gGuarded.load() && IsEndSignal(i_iSignal))
        return RealSigaction()(i_iSignal, nullptr, o_Previous);
    return RealSigaction()(i_iSignal, i_Action, o_Previous);
}

extern "C" sighandler_t signal(int i_iSignal, sighandler_t i_Handler)
{
    if (gGuarded.load() && IsEndSignal(i_iSignal)) {
        struct sigaction current = {};
        RealSigaction()(i_iSignal, nullptr, &current);
        return current.sa_handler;
    }
    return RealSignal()(i_iSignal, i_Handler);
}

void TTerminationSignals::WatchFromStart()
{
    if (!gLookedUp || gGuarded.load() ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gPipe) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : kSignals)
        RealSigaction()(s, &action, nullptr);
    gGuarded.store(true);
}

int TTerminationSignals::FirstReceived()
{
    return gFirstRead;
}

bool TTerminationSignals::AnyCaught()
{
    return gFirstAt_s.load() != 0;
}

TTerminationSignals::TTerminationSignals(QObject *i_Parent)
    : QObject(i_Parent)
{
    if (gPipe[0] < 0)
        return;
    m_Notifier = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
    connect(m_Notifier.get(), &QSocketNotifier::activated, this, &TTerminationSignals::OnReadable);
}

// The handler and the pipe stay: see the header.
TTerminationSignals::~TTerminationSignals() = default;

void TTerminationSignals::OnReadable()
{
    char byte = 0;
    if (::read(gPipe[0], &byte, 1) != 1)
        return;
    if (gFirstRead == 0)
        gFirstRead = static_cast<int>(byte);
    emit Received(static_cast<int>(byte));
}
