#pragma once
// Debian's tinyproxy started on 127.0.0.1 with a generated configuration (basic
// authentication alice / s3cret), for the proxy tests. Stopped by the destructor.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class TLocalProxy
{
public:
    ~TLocalProxy();
    bool Start();
    int Port() const { return m_Port; }
    static inline const QString User = QStringLiteral("alice");
    static inline const QString Password = QStringLiteral("s3cret");

private:
    QTemporaryDir m_Dir;
    std::unique_ptr<QProcess> m_Process;
    int m_Port = 0;
};
