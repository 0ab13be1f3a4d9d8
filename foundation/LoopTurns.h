#pragma once
// Turns the event loop from a long stretch of work on the application's thread, at most once an
// interval: the window then answers (a window manager's close is read) within that interval,
// and a loop of many short steps does not pay a full turn of the loop at each step.
//
//   TLoopTurns turns([this] { m_Host.ProcessMessages(); });
//   for (const QString &file : files) {
//       Step(file);
//       turns.Due();
//   }

#include <chrono>
#include <functional>

class TLoopTurns
{
public:
    static constexpr std::chrono::milliseconds kInterval{100};

    explicit TLoopTurns(std::function<void()> i_Turn,
                        std::chrono::milliseconds i_Interval = kInterval);

    // Turns the loop when the interval passed since the last turn (or since the object was
    // made); true when it did.
    bool Due();

private:
    std::function<void()> m_Turn;
    std::chrono::milliseconds m_Interval;
    std::chrono::steady_clock::time_point m_Last;
};
