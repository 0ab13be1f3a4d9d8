#pragma once
// The longest time the application's thread went without turning its event loop while the
// meter lived: a thread of its own posts a call to the application's thread, waits until it
// ran, and posts the next one. A call runs only when the loop (or a pass of it) delivers posted
// events, as it delivers a window manager's close request; a stretch of work that never turns
// the loop shows as one long wait.

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

class TLoopStallMeter
{
public:
    TLoopStallMeter()
        : m_Thread([this] { Run(); })
    {}
    ~TLoopStallMeter()
    {
        m_bStop = true;
        m_Thread.join();
    }
    TLoopStallMeter(const TLoopStallMeter &) = delete;
    TLoopStallMeter &operator=(const TLoopStallMeter &) = delete;

    // The longest wait so far, the one still running included.
    std::chrono::milliseconds Longest() const
    {
        return std::max(std::chrono::milliseconds(m_Longest_ms.load()),
                        std::chrono::milliseconds(m_Current_ms.load()));
    }

private:
    void Run()
    {
        using Clock = std::chrono::steady_clock;
        while (!m_bStop) {
            // Shared with the call: the meter may end before the loop runs it.
            const auto ran = std::make_shared<std::atomic<bool>>(false);
            const Clock::time_point posted = Clock::now();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [ran] { *ran = true; }, Qt::QueuedConnection);
            while (!*ran && !m_bStop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                m_Current_ms =
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - posted)
                        .count();
            }
            if (*ran && m_Current_ms > m_Longest_ms)
                m_Longest_ms = m_Current_ms.load();
            m_Current_ms = 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    std::atomic<bool> m_bStop{false};
    std::atomic<long long> m_Longest_ms{0};
    std::atomic<long long> m_Current_ms{0};
    std::thread m_Thread;
};
