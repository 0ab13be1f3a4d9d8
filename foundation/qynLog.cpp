/*
 * Writes messages to the system log under the provider name as ident. A single text gets a
 * time-of-day prefix, while a list is joined line by line without one. Every write opens, logs and
 * closes the log under one process-wide mutex, and nothing is written while a remote logger name
 * is set.
 */
#include "foundation/qynLog.h"

#include <QMutex>
#include <QMutexLocker>
#include <QTime>
#include <syslog.h>

std::unique_ptr<TQynLog> gLog;

namespace {
QMutex &SyslogMutex()
{
    static QMutex mutex;
    return mutex;
}

QString TimePrefixed(const QString &i_Message)
{
    const QTime now = QTime::currentTime();
    return now.toString(QStringLiteral("hh:mm:ss.")) +
           QString::number(now.msec()).rightJustified(2, u'0') + QStringLiteral(" : ") + i_Message;
}
} // namespace

TQynLog::TQynLog(QString i_StrProvider, QString i_StrRemoteLogger)
    : m_StrProvider(std::move(i_StrProvider))
    , m_StrRemoteLogger(std::move(i_StrRemoteLogger))
{}

bool TQynLog::WriteInfo(const QString &i_StrMessage)
{
    return ReportEventStrings({TimePrefixed(i_StrMessage)}, LOG_INFO);
}

bool TQynLog::WriteWarning(const QString &i_StrMessage)
{
    return ReportEventStrings({TimePrefixed(i_StrMessage)}, LOG_WARNING);
}

bool TQynLog::WriteError(const QString &i_StrMessage)
{
    return ReportEventStrings({TimePrefixed(i_StrMessage)}, LOG_ERR);
}

bool TQynLog::WriteInfo(const QStringList &i_lstMessage)
{
    return ReportEventStrings(i_lstMessage, LOG_INFO);
}

bool TQynLog::WriteWarning(const QStringList &i_lstMessage)
{
    return ReportEventStrings(i_lstMessage, LOG_WARNING);
}

bool TQynLog::WriteError(const QStringList &i_lstMessage)
{
    return ReportEventStrings(i_lstMessage, LOG_ERR);
}

bool TQynLog::ReportEventStrings(const QStringList &i_Texts, int i_Priority)
{
    // With a remote logger name set, nothing goes to syslog and the call reports false.
    if (!m_StrRemoteLogger.isEmpty())
        return false;
    const QByteArray ident = m_StrProvider.toUtf8();
    // The lines become one syslog entry separated by newlines; the "%s" format keeps a '%' in the
    // text from being read as a conversion.
    const QByteArray text = i_Texts.join(u'\n').toUtf8();
    // openlog keeps the ident pointer, and is process-wide: one entry at a time.
    QMutexLocker lock(&SyslogMutex());
    ::openlog(ident.constData(), LOG_PID, LOG_USER);
    ::syslog(i_Priority, "%s", text.constData());
    ::closelog();
    // True means the text was handed to syslog, which itself reports no failure.
    return true;
}
