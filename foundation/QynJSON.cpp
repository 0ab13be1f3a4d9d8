#include "foundation/QynJSON.h"
QString TqynJSON::GetValue(const TJSONObject *, const QString &, const QString &d)
{
    return d;
}
QString TqynJSON::GetValue(const TJSONObject *, const QString &, const char *d)
{
    return QString::fromUtf8(d);
}
int TqynJSON::GetValue(const TJSONObject *, const QString &, int d)
{
    return d;
}
bool TqynJSON::GetValue(const TJSONObject *, const QString &, bool d)
{
    return d;
}
double TqynJSON::GetValue(const TJSONObject *, const QString &, double d)
{
    return d;
}
QDateTime TqynJSON::GetDateTime(const TJSONObject *, const QString &, const QDateTime &d)
{
    return d;
}
const TJSONObject *TqynJSON::GetJSONObject(const TJSONObject *, const QString &)
{
    return nullptr;
}
void TqynJSON::AddString(TJSONObject *, const QString &, const QString &) {}
void TqynJSON::AddInteger(TJSONObject *, const QString &, int) {}
void TqynJSON::AddBoolean(TJSONObject *, const QString &, bool) {}
QString TqynJSON::DateTimeToStr(const QDateTime &)
{
    return {};
}
QDateTime TqynJSON::StrToDateTime(const QString &, const QDateTime &d)
{
    return d;
}
std::optional<TJSONObject> TqynJSON::FromFile(const QString &)
{
    return std::nullopt;
}
bool TqynJSON::ToFile(const QString &, const TJSONObject &, const QByteArray &)
{
    return false;
}
QByteArray TqynJSON::ToBytes(const TJSONObject &)
{
    return {};
}
std::optional<TJSONObject> TqynJSON::ParseJsonValue(const QByteArray &, bool)
{
    return std::nullopt;
}
std::optional<TJSONObject> TqynJSON::ParseJsonValue(const QString &, bool)
{
    return std::nullopt;
}
