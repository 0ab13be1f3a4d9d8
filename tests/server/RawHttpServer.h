#pragma once
// A one-request-at-a-time HTTP server on 127.0.0.1 that records the raw bytes of each request
// (request line, headers in their order, body) and answers a canned reply, or closes the
// connection without answering. Lets tests check exactly what goes on the wire, and play a
// proxy that refuses tunnels.

#include <QByteArray>
#include <QList>

#include <atomic>
#include <mutex>
#include <thread>

class TRawHttpServer
{
public:
    TRawHttpServer();
    ~TRawHttpServer();
    bool Start();
    int Port() const { return m_Port; }
    QByteArray BaseUrl() const;

    // The reply to every request; an empty reply closes the connection without answering.
    void SetReply(const QByteArray &i_Reply);
    QList<QByteArray> Requests() const; // raw request texts, in arrival order

    // Splits a raw request into its head (up to the blank line) and its body.
    static QByteArray Head(const QByteArray &i_Raw);
    static QByteArray Body(const QByteArray &i_Raw);
    static QList<QByteArray> HeaderLines(const QByteArray &i_Raw); // without the request line

private:
    void Run();
    void Serve(int i_Fd);

    int m_Listen = -1;
    int m_Port = 0;
    std::thread m_Thread;
    std::atomic<bool> m_Stop{false};
    mutable std::mutex m_Mutex;
    QByteArray m_Reply;
    QList<QByteArray> m_Requests;
};
