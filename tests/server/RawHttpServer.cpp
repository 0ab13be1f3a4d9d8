/*
 * Serves loopback HTTP in one background thread, logging each raw request and answering with one
 * fixed reply. Start binds a kernel-chosen port and launches Run, which accepts connections one at
 * a time and hands each to Serve. Serve reads the head and the Content-Length body, logs the
 * bytes, sends the current reply and shuts the connection down. m_Mutex guards the reply and the
 * log, which the test thread and the server thread share; the destructor sets m_Stop, which Run
 * sees within one 50 ms poll.
 */
#include "RawHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

TRawHttpServer::TRawHttpServer()
    : m_Reply("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
              "2\r\nConnection: close\r\n\r\n{}")
{}

TRawHttpServer::~TRawHttpServer()
{
    m_Stop = true;
    if (m_Thread.joinable())
        m_Thread.join();
    if (m_Listen >= 0)
        close(m_Listen);
}

bool TRawHttpServer::Start()
{
    m_Listen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose; getsockname reads it back, so BaseUrl is only meaningful
    // after Start succeeds.
    a.sin_port = 0;
    if (bind(m_Listen, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0 ||
        listen(m_Listen, 8) != 0)
        return false;
    socklen_t len = sizeof(a);
    getsockname(m_Listen, reinterpret_cast<sockaddr *>(&a), &len);
    m_Port = ntohs(a.sin_port);
    m_Thread = std::thread([this] { Run(); });
    return true;
}

QByteArray TRawHttpServer::BaseUrl() const
{
    return "http://127.0.0.1:" + QByteArray::number(m_Port);
}

void TRawHttpServer::SetReply(const QByteArray &i_Reply)
{
    std::lock_guard lock(m_Mutex);
    m_Reply = i_Reply;
}

QList<QByteArray> TRawHttpServer::Requests() const
{
    std::lock_guard lock(m_Mutex);
    return m_Requests;
}

void TRawHttpServer::Run()
{
    while (!m_Stop) {
        pollfd p{m_Listen, POLLIN, 0};
        // The short timeout lets the loop check m_Stop regularly instead of blocking in accept.
        if (poll(&p, 1, 50) <= 0)
            continue;
        const int fd = accept(m_Listen, nullptr, nullptr);
        if (fd >= 0) {
            Serve(fd);
            close(fd);
        }
    }
}

void TRawHttpServer::Serve(int i_Fd)
{
    QByteArray raw;
    char buf[65536];
    qsizetype expected = -1;
    // expected stays -1 until the blank line arrives, e.g. a head ending at 100 with
    // Content-Length 5 gives 100 + 4 + 5 = 109. A request without the header ends at its head, and
    // 5 s of silence or a closed peer also stops reading.
    while (expected < 0 || raw.size() < expected) {
        pollfd p{i_Fd, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0)
            break;
        const ssize_t n = recv(i_Fd, buf, sizeof(buf), 0);
        if (n <= 0)
            break;
        raw.append(buf, n);
        const qsizetype headEnd = raw.indexOf("\r\n\r\n");
        if (expected < 0 && headEnd >= 0) {
            qsizetype length = 0;
            for (const QByteArray &line : HeaderLines(raw)) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            expected = headEnd + 4 + length;
        }
    }
    QByteArray reply;
    {
        std::lock_guard lock(m_Mutex);
        m_Requests.append(raw);
        reply = m_Reply;
    }
    // An empty reply sends nothing, so the client sees the connection closed before any status
    // line; MSG_NOSIGNAL avoids SIGPIPE if the client is already gone.
    if (!reply.isEmpty())
        send(i_Fd, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
    shutdown(i_Fd, SHUT_RDWR);
}

QByteArray TRawHttpServer::Head(const QByteArray &i_Raw)
{
    const qsizetype end = i_Raw.indexOf("\r\n\r\n");
    return end < 0 ? i_Raw : i_Raw.left(end);
}

QByteArray TRawHttpServer::Body(const QByteArray &i_Raw)
{
    const qsizetype end = i_Raw.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : i_Raw.mid(end + 4);
}

QList<QByteArray> TRawHttpServer::HeaderLines(const QByteArray &i_Raw)
{
    // Splitting on '\n' and trimming removes the '\r'; the request line is dropped, so index 0 is
    // the first header.
    QList<QByteArray> lines = Head(i_Raw).split('\n');
    for (auto &l : lines)
        l = l.trimmed();
    if (!lines.isEmpty())
        lines.removeFirst();
    return lines;
}
