#include "foundation/QynRoutine.h"
int TQynSizeConstraints::Check_Width(int w) const
{
    return w;
}
int TQynSizeConstraints::Check_Height(int h) const
{
    return h;
}
TQynSandGlass::TQynSandGlass(quint32 c, bool)
    : FCapacity_ms(c)
{}
void TQynSandGlass::Start() {}
bool TQynSandGlass::Dec()
{
    return false;
}
quint32 TQynSandGlass::GetElapsedTime_ms() const
{
    return 0;
}
void TQynSandGlass::SetTickSource(TTickSource) {}
quint32 TQynSandGlass::Now() const
{
    return 0;
}
TQynBusyCursor::TQynBusyCursor() {}
TQynBusyCursor::~TQynBusyCursor() {}
void TQynBusyCursor::SetHooks(std::function<void()>, std::function<void()>) {}
