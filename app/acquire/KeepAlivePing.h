#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// The hourly keep-alive ping of the accounting REST client. A tick that comes while a send
// runs skips its ping (the send pings on its own); the timer is re-armed after every tick,
// whatever the ping did.
class KeepAlivePing : public QObject
{
    Q_OBJECT
public:
    static constexpr int kHourly_ms = 3'600'000;
    static constexpr int kDesign_ms = 60'000;

    KeepAlivePing(std::function<void()> i_Ping, std::function<bool()> i_IsSending,
                  QObject *i_Parent = nullptr);

    // Sets the interval when it is above 0, then enables the timer.
    void Start(int i_Interval_ms);
    void Stop();
    bool IsActive() const { return m_Timer.isActive(); }
    int Interval_ms() const { return m_Timer.interval(); }

    // One tick, also callable directly.
    void Tick();

    int PingCount() const { return m_iPingCount; }

private:
    QTimer m_Timer;
    std::function<void()> m_Ping;
    std::function<bool()> m_IsSending;
    int m_iPingCount = 0;
};
