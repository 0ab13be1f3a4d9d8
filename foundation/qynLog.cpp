#include "foundation/qynLog.h"
std::unique_ptr<TQynLog> gLog;
TQynLog::TQynLog(QString p, QString r)
    : m_StrProvider(std::move(p))
    , m_StrRemoteLogger(std::move(r))
{}
bool TQynLog::WriteInfo(const QString &)
{
    return false;
}
bool TQynLog::WriteWarning(const QString &)
{
    return false;
}
bool TQynLog::WriteError(const QString &)
{
    return false;
}
bool TQynLog::WriteInfo(const QStringList &)
{
    return false;
}
bool TQynLog::WriteWarning(const QStringList &)
{
    return false;
}
bool TQynLog::WriteError(const QStringList &)
{
    return false;
}
bool TQynLog::ReportEventStrings(const QStringList &, int)
{
    return false;
}
