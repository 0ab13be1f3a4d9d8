#pragma once
// Runs the stand-in platform (`folianta-standin`) as a child process, for tests that need it
// outside their own process (the program under Xvfb, send tests) and for scripts.
//
//     TStandinProcess standin;
//     ASSERT_TRUE(standin.Start({"--https", "--env-out", dir + "/env.rest"}));
//     standin.BaseUrl();      // "https://127.0.0.1:<port>"
//     standin.CAFile();       // test CA (PEM) when --https was given
//     standin.SpkiSha256();   // its server key's pin for Chromium (see README.md)
//     standin.IssueToken("anne.durand@example.test");
//     standin.AddFault(R"({"method":"POST","path":"/api/v5/documents","kind":"close","times":1})");
//     standin.RequestsJson(); // the request log, as the control endpoint gives it
//     standin.Stop();         // also done by the destructor
//
// Options are those of `folianta-standin --help`. The executable's path is built in
// (FOLIANTA_STANDIN_EXE); the environment variable FOLIANTA_STANDIN overrides it.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace standin {

class TStandinProcess
{
public:
    TStandinProcess();
    ~TStandinProcess();
    TStandinProcess(const TStandinProcess &) = delete;
    TStandinProcess &operator=(const TStandinProcess &) = delete;

    static QString ExecutablePath();

    // Starts the server and waits for its READY line; false (with ErrorText) on failure.
    bool Start(const QStringList &i_Args = {}, int i_Timeout_ms = 20000);
    void Stop();
    bool IsRunning() const;
    QString ErrorText() const { return m_Error; }

    int Port() const { return m_Port; }
    QString BaseUrl() const { return m_Url; }
    QString CAFile() const { return m_CA; }
    QString SpkiSha256() const { return m_Spki; }
    QString EnvFile() const { return m_Env; }
    QString UploadDir() const { return m_Uploads; }

    // Control endpoints of the running server.
    QString IssueToken(const QString &i_Email);
    bool AddFault(const QByteArray &i_FaultJson);
    bool ClearFaults();
    QByteArray RequestsJson();
    QByteArray UploadsJson();
    // Every token issued: [{"email", "issued_by": "login"|"control"|"fixed", "live"}].
    QByteArray SessionsJson();

private:
    int Control(const char *i_Method, const QString &i_Path, const QByteArray &i_Body,
                QByteArray *o_Reply);

    std::unique_ptr<QProcess> m_Process;
    QString m_Error;
    int m_Port = 0;
    QString m_Url, m_CA, m_Spki, m_Env, m_Uploads;
};

} // namespace standin
