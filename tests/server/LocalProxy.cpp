#include "LocalProxy.h"

#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int FreePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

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
        m_Process->terminate();
        if (!m_Process->waitForFinished(3000))
            m_Process->kill();
        m_Process->waitForFinished(2000);
    }
}

bool TLocalProxy::Start()
{
    // The free port may be taken between the probe and tinyproxy's bind: try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_Port = FreePort();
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
        if (!m_Process->waitForStarted(5000))
            return false;
        for (int i = 0; i < 100; ++i) {
            if (Listening(m_Port))
                return true;
            if (m_Process->state() == QProcess::NotRunning)
                break;
            QThread::msleep(20);
        }
        m_Process->kill();
        m_Process->waitForFinished(2000);
    }
    return false;
}
