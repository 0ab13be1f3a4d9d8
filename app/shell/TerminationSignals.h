#pragma once

// Turns the signals that ask a desktop program to end (SIGTERM from a log-off or shut-down,
// SIGINT, SIGHUP) into a Qt signal on the application's thread, so that the program can end in
// order (current document committed, logout sent) instead of dying at once.
//
// WatchFromStart() installs the one handler first thing in main, before any thread starts. The
// handler only writes to a pipe; no signal is ever blocked, so that every thread and every
// child process (the web engine's helpers) starts with the default mask, and whichever thread
// the kernel picks hands the signal on. Once the application object exists, a
// TTerminationSignals reads the pipe on the application's thread: a signal sent before (or
// during a box shown before the message loop) is read then. From then on the process's
// sigaction() and signal(), which this program defines, leave these three signals to that
// handler whatever thread asks (SANE drivers' reader threads reset SIGTERM). The handler stays
// until the process ends. The first signal starts the orderly end, and the ones that follow
// while it runs (a service manager sends SIGHUP right after SIGTERM) are absorbed; only a
// signal that comes once the end has clearly overrun its time takes the default action.

#include <QObject>

#include <memory>

class QSocketNotifier;

class TTerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TTerminationSignals(QObject *i_Parent = nullptr);
    ~TTerminationSignals() override;

    // Installs the handler of SIGTERM, SIGINT and SIGHUP; call before any thread starts.
    static void WatchFromStart();
    // The first of these signals read on the application's thread, 0 before any.
    static int FirstReceived();
    // Whether the handler caught one of these signals, read on the loop or not yet; any thread.
    static bool AnyCaught();
    // How long after the first signal a further one still counts as part of the orderly end.
    static constexpr int kEndOverrun_s = 20;

    // Whether the handlers are in place (false when the pipe could not be made).
    bool IsWatching() const { return m_Notifier != nullptr; }

signals:
    // Once for every signal read; the first one has FirstReceived() set already.
    void Received(int i_iSignal);

private:
    void OnReadable();

    std::unique_ptr<QSocketNotifier> m_Notifier;
};
