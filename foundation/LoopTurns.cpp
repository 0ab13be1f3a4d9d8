#include "foundation/LoopTurns.h"

TLoopTurns::TLoopTurns(std::function<void()> i_Turn, std::chrono::milliseconds i_Interval)
    : m_Turn(std::move(i_Turn))
    , m_Interval(i_Interval)
    , m_Last(std::chrono::steady_clock::now())
{
}

bool TLoopTurns::Due()
{
    if (std::chrono::steady_clock::now() - m_Last < m_Interval)
        return false;
    if (m_Turn)
        m_Turn();
    // Counted from the end of the turn: a turn that took long does not call for the next at once.
    m_Last = std::chrono::steady_clock::now();
    return true;
}
