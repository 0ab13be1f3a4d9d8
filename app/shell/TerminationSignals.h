#pragma once

// Turns the signals that ask a desktop program to end (SIGTERM from a log-off or shut-down,
// SIGINT, SIGHUP) into a Qt signal on the application's thread, so that the program can end in
// order (current document committed, logout sent) instead of dying at once. The handler only
// writes to a pipe; after the first signal the default action is back, so that a second one
// ends a program that hangs while closing.

#include <QObject>

#include <memory>

class QSocketNotifier;

class TTerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TTerminationSignals(QObject *i_Parent = nullptr);
    ~TTerminationSignals() override;

    // Whether the handlers are in place (false when the pipe could not be made).
    bool IsWatching() const { return m_Notifier != nullptr; }

signals:
    void Received(int i_iSignal);

private:
    void OnReadable();
    static void RestoreDefaults();

    std::unique_ptr<QSocketNotifier> m_Notifier;
};
