#pragma once

// Turns the signals that ask a desktop program to end (SIGTERM from a log-off or shut-down,
// SIGINT, SIGHUP) into a Qt signal on the application's thread, so that the program can end in
// order (current document committed, logout sent) instead of dying at once.
//
// HoldUntilWatched() blocks them first thing in main, before Qt, the accessibility bridge, the
// web engine, SANE or libcurl start a thread: every thread inherits the mask, so none of them
// can take a signal with its default action, and a signal sent during start-up waits. Once the
// message loop is about to run, a TTerminationSignals installs the one handler (it only writes
// to a pipe read on that loop) and unblocks them on the application's thread alone. From then
// on the process's sigaction() and signal(), which this program defines, leave these three
// signals to that handler whatever thread asks (SANE drivers' reader threads reset SIGTERM). The
// handler stays until the process ends: a signal during the shut-down is absorbed, and a second
// signal ends a program that hangs while closing by the default action.

#include <QObject>

#include <memory>

class QSocketNotifier;

class TTerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TTerminationSignals(QObject *i_Parent = nullptr);
    ~TTerminationSignals() override;

    // Blocks SIGTERM, SIGINT and SIGHUP in the calling thread (and so in every thread it starts).
    static void HoldUntilWatched();

    // Whether the handlers are in place (false when the pipe could not be made).
    bool IsWatching() const { return m_Notifier != nullptr; }

signals:
    void Received(int i_iSignal);

private:
    void OnReadable();

    std::unique_ptr<QSocketNotifier> m_Notifier;
};
