#include "foundation/QynFormating.h"
QString TQynFormat::DoubleToStr(double, int)
{
    return {};
}
QString TQynFormat::ExcToStr(const std::exception *)
{
    return {};
}
QString TQynFormat::IntToStr(int, int)
{
    return {};
}
QString TQynFormat::DateTimeToStr(const QDateTime &)
{
    return {};
}
QDateTime TQynFormat::StrToDateTime(const QString &, const QDateTime &d)
{
    return d;
}
