#pragma once

// Event log writer over syslog: entries go to the system journal under the provider's name.

#include <QString>
#include <QStringList>
#include <memory>

class TQynLog
{
public:
    // i_StrRemoteLogger: a remote computer's log is not supported here; with a non-empty name
    // every write returns false.
    TQynLog(QString i_StrProvider, QString i_StrRemoteLogger = QString());

    QString Provider() const { return m_StrProvider; }

    // One entry "hh:mm:ss.zz : message"; true when the entry was handed to syslog.
    bool WriteInfo(const QString &i_StrMessage);
    bool WriteWarning(const QString &i_StrMessage);
    bool WriteError(const QString &i_StrMessage);
    // One entry per list, its lines joined with line breaks, without time prefix.
    bool WriteInfo(const QStringList &i_lstMessage);
    bool WriteWarning(const QStringList &i_lstMessage);
    bool WriteError(const QStringList &i_lstMessage);

private:
    bool ReportEventStrings(const QStringList &i_Texts, int i_Priority);

    QString m_StrProvider;
    QString m_StrRemoteLogger;
};

// Created by Globals::CreateEventLog; nullptr until then.
extern std::unique_ptr<TQynLog> gLog;
