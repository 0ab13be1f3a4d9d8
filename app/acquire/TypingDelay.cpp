/*
 * Counts ticks down; Tick is true only on reaching zero.
 */
#include "app/acquire/TypingDelay.h"

bool TypingDelay::Tick()
{
    if (m_iRemaining <= 0)
        return false;
    --m_iRemaining;
    return m_iRemaining == 0;
}
