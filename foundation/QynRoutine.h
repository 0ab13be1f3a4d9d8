#pragma once

// Small utilities: conditional value, text cut, size clamp, millisecond countdown, busy cursor.

#include <QString>
#include <QtGlobal>
#include <functional>

namespace QynRoutine {
// Outside text on its way into a message or a trace line: cut to i_Max characters (never
// inside a surrogate pair) and followed by the number of characters left out, counting
// i_AlsoLeftOut characters that the caller already took off the end.
QString CutText(const QString &i_Text, qsizetype i_Max, qsizetype i_AlsoLeftOut = 0);

// i_A when the condition holds, else i_B (both already computed by the caller).
template<class T> T Iif(bool i_bCondition, const T &i_A, const T &i_B)
{
    return i_bCondition ? i_A : i_B;
}
} // namespace QynRoutine

// Minimum/maximum clamp for a resizable panel. The minimum is tested first, so crossed limits
// give the minimum for small sizes and the maximum for large ones.
class TQynSizeConstraints
{
public:
    TQynSizeConstraints(int i_MinWidth, int i_MinHeight, int i_MaxWidth, int i_MaxHeight)
        : FMinWidth(i_MinWidth)
        , FMinHeight(i_MinHeight)
        , FMaxWidth(i_MaxWidth)
        , FMaxHeight(i_MaxHeight)
    {}
    int Check_Width(int i_Width) const;
    int Check_Height(int i_Height) const;

private:
    int FMinWidth, FMinHeight, FMaxWidth, FMaxHeight;
};

// A millisecond countdown on a 32-bit tick counter (wraps safely). Dec() reports once the
// capacity has elapsed since Start() and then stops the glass.
class TQynSandGlass
{
public:
    using TTickSource = std::function<quint32()>;

    TQynSandGlass(quint32 i_lCapacity_ms, bool i_bAutoStart);

    void Start();
    void Stop() { FIsOn = false; }
    // False with capacity 0 or when off (nothing changes); otherwise whether the capacity
    // elapsed (and then stops).
    bool Dec();
    quint32 GetElapsedTime_ms() const;
    bool IsTriggered() const { return FIsTriggered; }
    bool IsOn() const { return FIsOn; }
    quint32 Capacity_ms() const { return FCapacity_ms; }

    // Replaces the tick counter (tests); an empty function restores the monotonic clock.
    void SetTickSource(TTickSource i_Source);

private:
    quint32 Now() const;

    quint32 FCapacity_ms;
    quint32 FMemoTick_ms = 0;
    bool FIsTriggered = false;
    bool FIsOn = false;
    TTickSource FTickSource;
};

// RAII busy cursor for long operations: shows the hourglass while alive (nestable). The GUI
// layer installs the functions that really set and restore the cursor; without them it does
// nothing, so core code may use it freely.
class TQynBusyCursor
{
public:
    TQynBusyCursor();
    ~TQynBusyCursor();
    TQynBusyCursor(const TQynBusyCursor &) = delete;
    TQynBusyCursor &operator=(const TQynBusyCursor &) = delete;

    static void SetHooks(std::function<void()> i_OnBusy, std::function<void()> i_OnRestore);
};
