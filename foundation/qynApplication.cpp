#include "foundation/qynApplication.h"
QString TqynApplication::GetVersion(bool)
{
    return QStringLiteral("???");
}
QString TqynApplication::FormatVersion(const QString &, bool)
{
    return QStringLiteral("???");
}
QString TqynApplication::GetName()
{
    return {};
}
QString TqynApplication::GetExeFolder()
{
    return {};
}
int TqynApplication::GetProcessCount(const QString &)
{
    return 0;
}
bool TqynApplication::Restart()
{
    return false;
}
