/*
 * Holds the out-of-line parts of the small utilities: a text cut with a count of what was dropped,
 * a width and height clamp, a countdown read from a 32-bit millisecond counter, and a busy cursor.
 * The busy cursor calls hooks that SetHooks stores in one process-wide, mutex-guarded pair; each
 * cursor calls the busy hook when built and the restore hook when destroyed.
 */
#include "foundation/QynRoutine.h"

#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <chrono>

QString QynRoutine::CutText(const QString &i_Text, qsizetype i_Max, qsizetype i_AlsoLeftOut)
{
    // With i_AlsoLeftOut above zero the note is appended even to a text that fits.
    if (i_Text.size() <= i_Max && i_AlsoLeftOut == 0)
        return i_Text;
    qsizetype kept = std::min(i_Max, i_Text.size());
    // If the last kept unit starts a surrogate pair it is dropped too: a 10-unit text with i_Max 4
    // and a high surrogate at index 3 keeps 3 units and reports 7 more characters.
    if (kept > 0 && kept < i_Text.size() && i_Text.at(kept - 1).isHighSurrogate())
        --kept;
    return i_Text.left(kept) +
           QStringLiteral("... [%1 more characters]").arg(i_Text.size() - kept + i_AlsoLeftOut);
}

int TQynSizeConstraints::Check_Width(int i_Width) const
{
    // The minimum is tested first, so with crossed limits (min 300, max 200) a width of 250 gives
    // 300 and a width of 400 gives 200.
    if (i_Width <= FMinWidth)
        return FMinWidth;
    return i_Width >= FMaxWidth ? FMaxWidth : i_Width;
}

int TQynSizeConstraints::Check_Height(int i_Height) const
{
    if (i_Height <= FMinHeight)
        return FMinHeight;
    return i_Height >= FMaxHeight ? FMaxHeight : i_Height;
}

TQynSandGlass::TQynSandGlass(quint32 i_lCapacity_ms, bool i_bAutoStart)
    : FCapacity_ms(i_lCapacity_ms)
{
    if (i_bAutoStart)
        Start();
}

void TQynSandGlass::Start()
{
    FMemoTick_ms = Now();
    FIsOn = true;
}

bool TQynSandGlass::Dec()
{
    if (FCapacity_ms == 0 || !FIsOn)
        return false;
    // Dec does nothing until the capacity has elapsed; then it stops the glass, and later calls
    // return false while FIsTriggered stays true until the next Dec after a Start.
    FIsTriggered = GetElapsedTime_ms() >= FCapacity_ms;
    if (FIsTriggered)
        Stop();
    return FIsTriggered;
}

quint32 TQynSandGlass::GetElapsedTime_ms() const
{
    // Example: a start at 4294967040 and a current tick of 256 give 512 ms.
    return Now() - FMemoTick_ms; // unsigned: right across a wrap of the counter
}

void TQynSandGlass::SetTickSource(TTickSource i_Source)
{
    FTickSource = std::move(i_Source);
}

quint32 TQynSandGlass::Now() const
{
    if (FTickSource)
        return FTickSource();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // The truncation to 32 bits is what makes the counter wrap, once every 2^32 ms (about 49.7
    // days).
    return static_cast<quint32>(ms.count());
}

namespace {
struct TBusyHooks
{
    QMutex mutex;
    std::function<void()> onBusy;
    std::function<void()> onRestore;
};

TBusyHooks &BusyHooks()
{
    static TBusyHooks hooks;
    return hooks;
}
} // namespace

TQynBusyCursor::TQynBusyCursor()
{
    std::function<void()> onBusy;
    {
        QMutexLocker lock(&BusyHooks().mutex);
        // The hook is copied under the lock and called after it is released, so a hook that calls
        // SetHooks or builds another busy cursor does not block on this non-recursive mutex.
        onBusy = BusyHooks().onBusy;
    }
    if (onBusy)
        onBusy();
}

TQynBusyCursor::~TQynBusyCursor()
{
    std::function<void()> onRestore;
    {
        QMutexLocker lock(&BusyHooks().mutex);
        onRestore = BusyHooks().onRestore;
    }
    if (onRestore)
        onRestore();
}

void TQynBusyCursor::SetHooks(std::function<void()> i_OnBusy, std::function<void()> i_OnRestore)
{
    QMutexLocker lock(&BusyHooks().mutex);
    BusyHooks().onBusy = std::move(i_OnBusy);
    BusyHooks().onRestore = std::move(i_OnRestore);
}
