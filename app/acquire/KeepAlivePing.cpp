/*
 * Runs a ping callback on a repeating QTimer, first asking the sending callback and skipping the
 * ping while a send is in progress.
 */
#include "app/acquire/KeepAlivePing.h"

#include "foundation/QynFileTracer.h"

#include <exception>
#include <utility>

KeepAlivePing::KeepAlivePing(std::function<void()> i_Ping, std::function<bool()> i_IsSending,
                             QObject *i_Parent)
    : QObject(i_Parent)
    , m_Ping(std::move(i_Ping))
    , m_IsSending(std::move(i_IsSending))
{
    // The first tick comes after kDesign_ms, one minute; each tick then re-arms at kHourly_ms.
    m_Timer.setSingleShot(false);
    m_Timer.setInterval(kDesign_ms);
    connect(&m_Timer, &QTimer::timeout, this, &KeepAlivePing::Tick);
}

void KeepAlivePing::Start(int i_Interval_ms)
{
    // Zero or a negative interval keeps the one already set.
    if (i_Interval_ms > 0)
        m_Timer.setInterval(i_Interval_ms);
    m_Timer.start();
}

void KeepAlivePing::Stop()
{
    m_Timer.stop();
}

void KeepAlivePing::Tick()
{
    // The ping runs with the timer stopped; the final Start restarts it, so the next hour counts
    // from the end of this tick.
    m_Timer.stop();
    try {
        const bool sending = m_IsSending && m_IsSending();
        if (!sending && m_Ping) {
            ++m_iPingCount;
            m_Ping(); // its result is ignored: the client records and traces failures
        }
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!!"), e);
    } catch (...) {
        QynTrace(QStringLiteral("!!! keep-alive ping: unknown exception"));
    }
    Start(kHourly_ms);
}
