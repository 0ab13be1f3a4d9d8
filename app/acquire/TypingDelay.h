#pragma once

// The countdown that applies a search a short while after the last key press: each key press
// restarts it at 8 ticks of 100 ms; the search runs on the tick that brings it from 1 to 0.
class TypingDelay
{
public:
    static constexpr int kTicks = 8;
    static constexpr int kTick_ms = 100;

    void Start() { m_iRemaining = kTicks; }
    void Cancel() { m_iRemaining = 0; }
    // Counts one tick down; true exactly on the tick that ends the countdown.
    bool Tick();

    bool Pending() const { return m_iRemaining > 0; }
    int Remaining() const { return m_iRemaining; }

private:
    int m_iRemaining = 0;
};
