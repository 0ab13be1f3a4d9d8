/*
 * Starts a helper executable with QProcess, reads the "KEY=value" lines it prints on standard
 * output until it prints READY, and keeps those values (port, URL, CA file and others) for later.
 * Every request helper below goes through Control, which sends one HTTP request to the URL the
 * process reported and returns the status code, or -1 when the process is not running or no
 * response came back. Start must succeed before any request can work. Stop, which the destructor
 * also calls, ends the process and drops it, so a new Start always begins from no process.
 */
#include "StandinProcess.h"

#include <httplib.h>

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>

namespace standin {

TStandinProcess::TStandinProcess() = default;

TStandinProcess::~TStandinProcess()
{
    Stop();
}

// The FOLIANTA_STANDIN environment variable, when set and not empty, takes precedence over the
// path built in at compile time.
QString TStandinProcess::ExecutablePath()
{
    const QString fromEnv = qEnvironmentVariable("FOLIANTA_STANDIN");
    return fromEnv.isEmpty() ? QStringLiteral(FOLIANTA_STANDIN_EXE) : fromEnv;
}

bool TStandinProcess::Start(const QStringList &i_Args, int i_Timeout_ms)
{
    // Any process left by an earlier Start is stopped first, so each object owns at most one
    // process.
    Stop();
    m_Process = std::make_unique<QProcess>();
    // Standard error goes straight to this process's own standard error, so the reading loop below
    // only ever sees the standard output lines.
    m_Process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_Process->start(ExecutablePath(), i_Args);
    if (!m_Process->waitForStarted(i_Timeout_ms)) {
        m_Error = m_Process->errorString();
        m_Process.reset();
        return false;
    }
    // Reading the lines gets its own deadline of i_Timeout_ms, counted from the moment the process
    // has started, so the whole call can take up to about twice the timeout.
    QDeadlineTimer deadline(i_Timeout_ms);
    QByteArray pending;
    while (!deadline.hasExpired()) {
        // This waits only when no whole line is buffered, using the time left on the deadline. If
        // the wait fails and the process has exited, the loop gives up; otherwise it checks the
        // deadline again.
        if (!m_Process->canReadLine() &&
            !m_Process->waitForReadyRead(int(deadline.remainingTime()))) {
            if (m_Process->state() != QProcess::Running)
                break;
            continue;
        }
        while (m_Process->canReadLine()) {
            const QString line = QString::fromUtf8(m_Process->readLine()).trimmed();
            // section('=', 1) keeps everything after the first '=', so "PORT=8443" gives "8443"
            // and a URL that itself contains '=' stays whole. Lines with no known prefix are
            // ignored.
            const QString value = line.section('=', 1);
            if (line.startsWith("PORT="))
                m_Port = value.toInt();
            else if (line.startsWith("URL="))
                m_Url = value;
            else if (line.startsWith("CA="))
                m_CA = value;
            else if (line.startsWith("SPKI="))
                m_Spki = value;
            else if (line.startsWith("ENV="))
                m_Env = value;
            else if (line.startsWith("UPLOADS="))
                m_Uploads = value;
            else if (line == "READY")
                return true;
        }
    }
    // This is reached on a timeout or when the process exits before printing READY. Stop then
    // clears the process, so IsRunning reports false.
    m_Error = QStringLiteral("the stand-in did not start");
    Stop();
    return false;
}

// Asks the process to terminate and waits up to 5 s. If it is still alive, the process is killed
// and given 2 s more.
void TStandinProcess::Stop()
{
    if (!m_Process)
        return;
    if (m_Process->state() != QProcess::NotRunning) {
        m_Process->terminate();
        if (!m_Process->waitForFinished(5000)) {
            m_Process->kill();
            m_Process->waitForFinished(2000);
        }
    }
    m_Process.reset();
}

bool TStandinProcess::IsRunning() const
{
    return m_Process && m_Process->state() == QProcess::Running;
}

int TStandinProcess::Control(const char *i_Method, const QString &i_Path, const QByteArray &i_Body,
                             QByteArray *o_Reply)
{
    if (!IsRunning())
        return -1;
    // A new client is built for every call from the stored URL. Certificate checking is switched
    // on only when the process reported a CA file.
    httplib::Client client(m_Url.toStdString());
    if (!m_CA.isEmpty()) {
        client.set_ca_cert_path(m_CA.toStdString().c_str());
        client.enable_server_certificate_verification(true);
    }
    const std::string path = i_Path.toStdString();
    const std::string method = i_Method;
    // Only GET and DELETE are recognised by name; any other method string sends a POST with the
    // body as JSON.
    httplib::Result r = method == "GET" ? client.Get(path)
                        : method == "DELETE"
                            ? client.Delete(path)
                            : client.Post(path, i_Body.toStdString(), "application/json");
    // When there is no response at all, the result is -1. Otherwise the HTTP status is returned
    // whatever it is, and the body is copied only when o_Reply is given.
    if (!r)
        return -1;
    if (o_Reply)
        *o_Reply = QByteArray::fromStdString(r->body);
    return r->status;
}

QString TStandinProcess::IssueToken(const QString &i_Email)
{
    QByteArray reply;
    const QByteArray body =
        QJsonDocument(QJsonObject{{"email", i_Email}}).toJson(QJsonDocument::Compact);
    // Any status other than 200 gives an empty token. Otherwise the token is the "token" string of
    // the JSON reply, or empty if that field is missing.
    if (Control("POST", "/__standin/token", body, &reply) != 200)
        return {};
    return QJsonDocument::fromJson(reply).object().value("token").toString();
}

bool TStandinProcess::AddFault(const QByteArray &i_FaultJson)
{
    // Only 204 counts as success, so a 200 with a body returns false.
    return Control("POST", "/__standin/faults", i_FaultJson, nullptr) == 204;
}

bool TStandinProcess::ClearFaults()
{
    return Control("DELETE", "/__standin/faults", {}, nullptr) == 204;
}

QByteArray TStandinProcess::RequestsJson()
{
    QByteArray reply;
    // The status is ignored, so a failed or refused request gives an empty or error body with no
    // signal to the caller.
    Control("GET", "/__standin/requests", {}, &reply);
    return reply;
}

QByteArray TStandinProcess::SessionsJson()
{
    QByteArray reply;
    Control("GET", "/__standin/sessions", {}, &reply);
    return reply;
}

QByteArray TStandinProcess::UploadsJson()
{
    QByteArray reply;
    Control("GET", "/__standin/uploads", {}, &reply);
    return reply;
}

} // namespace standin
