/*
 * Runs tinyproxy on a free loopback port for tests and stops it when the object goes away. Start
 * picks a port, writes a configuration with basic authentication from User and Password into the
 * object's temporary directory, launches the process and polls with a TCP connect until the port
 * answers. The destructor terminates whatever process is still running.
 */
#include "LocalProxy.h"
#include "tests/support/UnusedPort.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool Listening(int i_Port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(i_Port));
    const bool ok = connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof(a)) == 0;
    close(fd);
    return ok;
}

} // namespace

TLocalProxy::~TLocalProxy()
{
    if (m_Process && m_Process->state() != QProcess::NotRunning) {
        // Asks the process to end first, and kills it only after 3 s without an exit.
        m_Process->terminate();
        if (!m_Process->waitForFinished(3000))
            m_Process->kill();
        m_Process->waitForFinished(2000);
    }
}

bool TLocalProxy::Start()
{
    // A port taken by an explicit bind between the probe and tinyproxy's own: try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_Port = UnusedLoopbackPort();
        // Zero means no free port could be found, so retrying is pointless.
        if (m_Port == 0)
            return false;
        const QString conf = m_Dir.filePath("tinyproxy.conf");
        QFile f(conf);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(
            QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\nAllow 127.0.0.1\n"
                           "BasicAuth %2 %3\nLogLevel Warning\nLogFile \"%4\"\n")
                .arg(m_Port)
                .arg(User, Password, m_Dir.filePath("tinyproxy.log"))
                .toUtf8());
        f.close();
        m_Process = std::make_unique<QProcess>();
        m_Process->setProcessChannelMode(QProcess::MergedChannels);
        m_Process->start("tinyproxy", {"-d", "-c", conf});
        // Failing to write the configuration or to launch the program returns false at once; only
        // a proxy that never listens leads to another port.
        if (!m_Process->waitForStarted(5000))
            return false;
        // It listens soon, or ends at once when the port is taken; a busy machine may take
        // seconds to start it.
        QElapsedTimer started;
        started.start();
        while (started.elapsed() < 30000) {
            if (Listening(m_Port))
                return true;
            // A process that has already ended will never listen, so the loop stops and moves on
            // to a new port.
            if (m_Process->state() == QProcess::NotRunning)
                break;
            QThread::msleep(20);
        }
        // Kills and reaps the process before the next attempt replaces m_Process.
        m_Process->kill();
        m_Process->waitForFinished(2000);
    }
    return false;
}
