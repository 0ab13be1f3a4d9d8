// The libcurl transport against real servers on 127.0.0.1: what goes on the wire, TLS
// verification, closed connections, cancellation and cookies.

#include "RawHttpServer.h"
#include "StandinServer.h"
#include "platform/http/CurlHttpTransport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

THttpRequest Get(const QString &i_Url)
{
    THttpRequest r;
    r.Url = i_Url;
    // Generous: no case here waits for them, and a TLS handshake under a sanitizer on a busy
    // machine can take several seconds.
    r.ConnectTimeout_ms = 30000;
    r.ReadTimeout_ms = 30000;
    return r;
}

standin::TStandinServer StartStandin(bool i_Https, const QTemporaryDir &i_Dir)
{
    standin::TStandinOptions o;
    o.Https = i_Https;
    o.WorkDir = i_Dir.path().toStdString();
    return standin::TStandinServer(o);
}

} // namespace

// Catches HTTP/1.0, a missing or reordered header, or an environment proxy being used.
TEST(CurlHttpTransport, SendsHttp11WithHeadersInOrderAndIgnoresEnvironmentProxy)
{
    TRawHttpServer server;
    ASSERT_TRUE(server.Start());
    qputenv("http_proxy", "http://127.0.0.1:9");
    qputenv("HTTP_PROXY", "http://127.0.0.1:9");
    TCurlHttpTransport t;
    THttpRequest r = Get(server.BaseUrl() + "/api/me.json?a=1");
    r.Headers = {
        {"Accept", "*/*"}, {"Authorization", "token abc"}, {"user-date", "2025-03-03T09:05:07"}};
    THttpResponse resp;
    EXPECT_TRUE(t.Perform(r, resp));
    qunsetenv("http_proxy");
    qunsetenv("HTTP_PROXY");
    EXPECT_EQ(resp.StatusCode, 200);
    EXPECT_EQ(resp.StatusLine, "HTTP/1.1 200 OK");
    ASSERT_EQ(server.Requests().size(), 1);
    const QByteArray raw = server.Requests().first();
    EXPECT_TRUE(raw.startsWith("GET /api/me.json?a=1 HTTP/1.1\r\n")) << raw.constData();
    const QList<QByteArray> lines = TRawHttpServer::HeaderLines(raw);
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("Host: 127.0.0.1:"));
    EXPECT_EQ(lines[1], "Accept: */*");
    EXPECT_EQ(lines[2], "Authorization: token abc");
    EXPECT_EQ(lines[3], "user-date: 2025-03-03T09:05:07");
    EXPECT_FALSE(raw.contains("Proxy"));
}

// Catches a wrong part layout, lost field order, or "Expect: 100-continue" on big bodies.
TEST(CurlHttpTransport, MultipartPartsKeepOrderHeadersAndNoExpect)
{
    TRawHttpServer server;
    ASSERT_TRUE(server.Start());
    QTemporaryDir dir;
    const QString file = dir.filePath("scan.pdf");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(2 * 1024 * 1024, '\x01'));
    f.close();

    THttpRequest r = Get(server.BaseUrl() + "/api/v5/documents");
    r.Method = "POST";
    for (const auto &[name, value] :
         {std::pair{"document[company]", "501"}, {"document[book]", "ACH"}}) {
        THttpFormPart p;
        p.Name = name;
        p.Data = value;
        p.ContentType = "text/plain";
        p.Charset = "utf-8";
        p.TransferEncoding = "8bit";
        r.Form.push_back(p);
    }
    THttpFormPart filePart;
    filePart.Name = "document[file]";
    filePart.FilePath = file;
    filePart.FileName = "scan.pdf";
    filePart.ContentType = "application/pdf";
    r.Form.push_back(filePart);
    TCurlHttpTransport t;
    THttpResponse resp;
    ASSERT_TRUE(t.Perform(r, resp));
    const QByteArray raw = server.Requests().first();
    EXPECT_FALSE(TRawHttpServer::Head(raw).toLower().contains("expect:"));
    EXPECT_TRUE(raw.startsWith("POST /api/v5/documents HTTP/1.1\r\n"));
    const QByteArray body = TRawHttpServer::Body(raw);
    const qsizetype company =
        body.indexOf("Content-Disposition: form-data; name=\"document[company]\"\r\n"
                     "Content-Type: text/plain; charset=utf-8\r\n"
                     "Content-Transfer-Encoding: 8bit\r\n\r\n501\r\n");
    const qsizetype book = body.indexOf("name=\"document[book]\"");
    const qsizetype filePos =
        body.indexOf("Content-Disposition: form-data; name=\"document[file]\"; "
                     "filename=\"scan.pdf\"\r\nContent-Type: application/pdf\r\n\r\n");
    EXPECT_GE(company, 0) << body.left(600).constData();
    EXPECT_GT(book, company);
    EXPECT_GT(filePos, book);
    EXPECT_EQ(body.count('\x01'), 2 * 1024 * 1024);
}

// Catches a PATCH without length (servers wait for a body) or sent with a form content type.
TEST(CurlHttpTransport, PatchWithoutBodyCarriesZeroLength)
{
    TRawHttpServer server;
    ASSERT_TRUE(server.Start());
    server.SetReply("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
    THttpRequest r = Get(server.BaseUrl() + "/api/v1/users/switch_accounting_firm/12.json");
    r.Method = "PATCH";
    TCurlHttpTransport t;
    THttpResponse resp;
    ASSERT_TRUE(t.Perform(r, resp));
    EXPECT_EQ(resp.StatusCode, 204);
    const QByteArray head = TRawHttpServer::Head(server.Requests().first());
    EXPECT_TRUE(head.startsWith("PATCH /api/v1/users/switch_accounting_firm/12.json HTTP/1.1"));
    EXPECT_TRUE(head.contains("Content-Length: 0"));
    EXPECT_FALSE(head.contains("Content-Type"));
}

// Catches a closed connection reported as a reply (it must never count as an answer).
TEST(CurlHttpTransport, ConnectionClosedBeforeStatusLine)
{
    TRawHttpServer server;
    ASSERT_TRUE(server.Start());
    server.SetReply({});
    TCurlHttpTransport t;
    THttpResponse resp;
    EXPECT_FALSE(t.Perform(Get(server.BaseUrl() + "/x"), resp));
    EXPECT_EQ(resp.Outcome, THttpOutcome::ClosedBeforeStatus);
    EXPECT_EQ(resp.StatusCode, -1);
}

// Catches TLS without verification, or an extra CA that replaces instead of adding.
TEST(CurlHttpTransport, TlsRefusesUnknownCertificateAndAcceptsConfiguredCA)
{
    QTemporaryDir dir;
    auto server = StartStandin(true, dir);
    ASSERT_TRUE(server.Start());
    const QString base = QString::fromStdString(server.BaseUrl());
    TCurlHttpTransport t;
    THttpResponse resp;
    EXPECT_FALSE(t.Perform(Get(base + "/help"), resp));
    EXPECT_EQ(resp.Outcome, THttpOutcome::TlsFailed) << resp.ErrorText.toStdString();
    EXPECT_EQ(resp.StatusCode, -1);

    THttpRequest r = Get(base + "/help");
    r.ExtraCAFile = QString::fromStdString(server.CAFile());
    EXPECT_TRUE(t.Perform(r, resp)) << resp.ErrorText.toStdString();
    EXPECT_EQ(resp.StatusCode, 200);

    r.Url = QStringLiteral("https://localhost:%1/help").arg(server.Port());
    EXPECT_TRUE(t.Perform(r, resp)) << resp.ErrorText.toStdString();
}

// Catches a TLS connection closed without answer being taken for some other failure.
TEST(CurlHttpTransport, TlsConnectionClosedBeforeStatusLine)
{
    QTemporaryDir dir;
    auto server = StartStandin(true, dir);
    ASSERT_TRUE(server.Start());
    server.AddFault({"GET", "/help", standin::TFaultKind::Close});
    THttpRequest r = Get(QString::fromStdString(server.BaseUrl()) + "/help");
    r.ExtraCAFile = QString::fromStdString(server.CAFile());
    TCurlHttpTransport t;
    THttpResponse resp;
    EXPECT_FALSE(t.Perform(r, resp));
    EXPECT_EQ(resp.Outcome, THttpOutcome::ClosedBeforeStatus) << resp.ErrorText.toStdString();
}

// Catches a handshake broken off by the other end (what proxies and firewalls do) told as a
// certificate that could not be verified: a reset or a close during the TLS handshake is a
// broken connection; only a failed verification is a TLS failure (see the test above).
TEST(CurlHttpTransport, HandshakeResetOrClosedIsABrokenConnection)
{
    for (const bool bReset : {true, false}) {
        SCOPED_TRACE(bReset ? "reset" : "close");
        const int listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listenFd, 1), 0);
        socklen_t length = sizeof address;
        ::getsockname(listenFd, reinterpret_cast<sockaddr *>(&address), &length);
        // Reads the client's hello, then goes away without a word of TLS.
        std::thread cutter([listenFd, bReset] {
            const int fd = ::accept(listenFd, nullptr, nullptr);
            char buffer[4096];
            [[maybe_unused]] const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (bReset) {
                const linger reset{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            }
            ::close(fd);
        });
        TCurlHttpTransport t;
        THttpResponse resp;
        EXPECT_FALSE(t.Perform(
            Get(QStringLiteral("https://127.0.0.1:%1/x").arg(ntohs(address.sin_port))), resp));
        EXPECT_EQ(resp.Outcome, THttpOutcome::ConnectionReset) << resp.ErrorText.toStdString();
        EXPECT_FALSE(resp.ErrorText.isEmpty());
        cutter.join();
        ::close(listenFd);
    }
}

// Catches a progress callback that cannot stop a stalled request.
TEST(CurlHttpTransport, ProgressCallbackAbortsSlowRequest)
{
    QTemporaryDir dir;
    auto server = StartStandin(false, dir);
    ASSERT_TRUE(server.Start());
    standin::TFault slow{"GET", "/help", standin::TFaultKind::Delay};
    slow.DelayMs = 4000;
    server.AddFault(slow);
    THttpRequest r = Get(QString::fromStdString(server.BaseUrl()) + "/help");
    int calls = 0;
    r.Progress = [&calls](qint64, qint64) { return ++calls < 3; };
    TCurlHttpTransport t;
    THttpResponse resp;
    EXPECT_FALSE(t.Perform(r, resp));
    EXPECT_EQ(resp.Outcome, THttpOutcome::Aborted);
    EXPECT_GE(calls, 3);
}

// Catches a transfer that leaves its caller without a progress call for long while the server
// is silent (the caller turns the program's event loop from there: a window manager's close
// waited up to a second on a slow answer). The answer still arrives whole.
TEST(CurlHttpTransport, ProgressIsCalledOftenWhileTheServerIsSilent)
{
    QTemporaryDir dir;
    auto server = StartStandin(false, dir);
    ASSERT_TRUE(server.Start());
    standin::TFault slow;
    slow.Method = "GET";
    slow.PathPattern = "/help";
    slow.Kind = standin::TFaultKind::Delay;
    slow.DelayMs = 1500;
    server.AddFault(slow);
    THttpRequest r = Get(QString::fromStdString(server.BaseUrl()) + "/help");
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    Clock::duration longest{0};
    r.Progress = [&](qint64, qint64) {
        longest = std::max(longest, Clock::now() - last);
        last = Clock::now();
        return true;
    };
    TCurlHttpTransport t;
    THttpResponse resp;
    ASSERT_TRUE(t.Perform(r, resp)) << resp.ErrorText.toStdString();
    EXPECT_EQ(resp.StatusCode, 200);
    EXPECT_FALSE(resp.Body.isEmpty());
    longest = std::max(longest, Clock::now() - last);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count(), 400);
}

// Catches cookies leaking between clients or being forgotten between requests.
TEST(CurlHttpTransport, EachTransportKeepsItsOwnCookies)
{
    QTemporaryDir dir;
    auto server = StartStandin(false, dir);
    ASSERT_TRUE(server.Start());
    const QString base = QString::fromStdString(server.BaseUrl());
    TCurlHttpTransport first, second;
    THttpResponse resp;
    ASSERT_TRUE(first.Perform(Get(base + "/"), resp)); // the login page sets a cookie
    ASSERT_TRUE(first.Perform(Get(base + "/help"), resp));
    ASSERT_TRUE(second.Perform(Get(base + "/help"), resp));
    const auto log = server.Requests();
    ASSERT_EQ(log.size(), 3u);
    auto hasCookie = [](const standin::TLoggedRequest &i_R) {
        for (const auto &h : i_R.Headers)
            if (h.Name == "Cookie" && h.Value.find("standin_sid=") != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(hasCookie(log[1]));
    EXPECT_FALSE(hasCookie(log[2]));
}

// Catches downloads kept in memory only or written partially.
TEST(CurlHttpTransport, DownloadsIntoFile)
{
    QTemporaryDir dir;
    auto server = StartStandin(false, dir);
    ASSERT_TRUE(server.Start());
    THttpRequest r = Get(QString::fromStdString(server.BaseUrl()) + "/update/setup.exe");
    r.DownloadFile = dir.filePath("setup.bin");
    qint64 lastSeen = 0, total = 0;
    r.Progress = [&](qint64 i_Now, qint64 i_Total) {
        lastSeen = i_Now;
        total = i_Total;
        return true;
    };
    TCurlHttpTransport t;
    THttpResponse resp;
    ASSERT_TRUE(t.Perform(r, resp));
    EXPECT_TRUE(resp.Body.isEmpty());
    QFile f(r.DownloadFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), server.InstallerBytes());
    EXPECT_EQ(total, qint64(server.InstallerBytes().size()));
    EXPECT_EQ(lastSeen, total);
}

// Catches transport failures that the REST client cannot tell apart: a refused connection, a
// read that times out and a connection reset by the server each get their own outcome, with
// the library's text kept.
TEST(CurlHttpTransport, TransportFailuresAreTold)
{
    // A port nobody listens on: bound, never listening.
    const int closedFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(closedFd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(closedFd, reinterpret_cast<sockaddr *>(&address), &length);
    const int closedPort = ntohs(address.sin_port);

    // A server that reads the request, starts an answer, then resets the connection.
    const int listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    address.sin_port = 0;
    ASSERT_EQ(::bind(listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listenFd, 1), 0);
    length = sizeof address;
    ::getsockname(listenFd, reinterpret_cast<sockaddr *>(&address), &length);
    const int resetPort = ntohs(address.sin_port);
    std::thread resetter([listenFd] {
        const int fd = ::accept(listenFd, nullptr, nullptr);
        char buffer[4096];
        [[maybe_unused]] const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        const char head[] = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nabc";
        [[maybe_unused]] const ssize_t w = ::send(fd, head, sizeof head - 1, 0);
        ::usleep(200000);
        const linger reset{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(fd);
    });

    QTemporaryDir dir;
    auto slow = StartStandin(false, dir);
    ASSERT_TRUE(slow.Start());
    standin::TFault delay{"GET", "/help", standin::TFaultKind::Delay};
    delay.DelayMs = 2500;
    slow.AddFault(delay);

    const struct
    {
        QString url;
        int readTimeout_ms;
        THttpOutcome outcome;
    } cases[] = {
        {QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort), 30000,
         THttpOutcome::ConnectFailed},
        {QStringLiteral("http://127.0.0.1:%1/x").arg(resetPort), 30000,
         THttpOutcome::ConnectionReset},
        {QString::fromStdString(slow.BaseUrl()) + "/help", 1000, THttpOutcome::TimedOut},
    };
    TCurlHttpTransport t;
    for (const auto &c : cases) {
        THttpRequest r = Get(c.url);
        r.ReadTimeout_ms = c.readTimeout_ms;
        THttpResponse resp;
        EXPECT_FALSE(t.Perform(r, resp));
        EXPECT_EQ(resp.Outcome, c.outcome)
            << c.url.toStdString() << ": " << resp.ErrorText.toStdString();
        EXPECT_FALSE(resp.ErrorText.isEmpty());
    }
    resetter.join();
    ::close(listenFd);
    ::close(closedFd);
}

// Catches a reply kept in memory whatever its size (a user reply of 60 MB took the program to
// 800 MB): a body or a set of headers past its limit ends the exchange, keeps nothing of the
// body and says why; a body written to a file is not held in memory and has no such limit.
TEST(CurlHttpTransport, RepliesPastTheirLimitAreRefused)
{
    const auto reply = [](qint64 i_BodyBytes, int i_ExtraHeaders) {
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        for (int i = 0; i < i_ExtraHeaders; ++i)
            head += "X-Filler-" + QByteArray::number(i) + ": " + QByteArray(1000, 'h') + "\r\n";
        return head + "Content-Length: " + QByteArray::number(i_BodyBytes) + "\r\n\r\n" +
               QByteArray(i_BodyBytes, 'b');
    };
    const struct
    {
        const char *Name;
        qint64 BodyBytes;
        int ExtraHeaders;
        qint64 Limit; // 0: the default
        bool ToFile;
        THttpOutcome Outcome;
    } cases[] = {
        {"at the limit", 100000, 0, 100000, false, THttpOutcome::Completed},
        {"one byte past the limit", 100001, 0, 100000, false, THttpOutcome::TooLarge},
        {"past the default limit", kDefaultMaxReplyBytes + 1, 0, 0, false, THttpOutcome::TooLarge},
        {"headers past their limit", 10, 300, 0, false, THttpOutcome::TooLarge},
        {"into a file", 100001, 0, 100000, true, THttpOutcome::Completed},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        TRawHttpServer server;
        ASSERT_TRUE(server.Start());
        server.SetReply(reply(c.BodyBytes, c.ExtraHeaders));
        THttpRequest r = Get(server.BaseUrl() + "/x");
        if (c.Limit > 0)
            r.MaxReplyBytes = c.Limit;
        if (c.ToFile)
            r.DownloadFile = dir.filePath("body.bin");
        TCurlHttpTransport t;
        THttpResponse resp;
        EXPECT_EQ(t.Perform(r, resp), c.Outcome == THttpOutcome::Completed) << c.Name;
        EXPECT_EQ(resp.Outcome, c.Outcome) << c.Name;
        if (c.Outcome == THttpOutcome::TooLarge) {
            EXPECT_TRUE(resp.Body.isEmpty()) << c.Name;
            EXPECT_TRUE(resp.ErrorText.contains("larger than")) << resp.ErrorText.toStdString();
        } else if (!c.ToFile) {
            EXPECT_EQ(resp.Body.size(), c.BodyBytes) << c.Name;
        } else {
            EXPECT_EQ(QFileInfo(r.DownloadFile).size(), c.BodyBytes) << c.Name;
        }
    }
}

// Catches an answer taken from wherever a redirect led: a request bound to its origin stops at
// a redirect to another scheme, host or port (nothing is sent there) and follows one within
// its origin, relative or absolute; an unbound request follows both.
TEST(CurlHttpTransport, SameOriginRequestsRefuseRedirectsElsewhere)
{
    QTemporaryDir dir;
    auto server = StartStandin(false, dir);
    ASSERT_TRUE(server.Start());
    TRawHttpServer elsewhere;
    elsewhere.SetReply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    ASSERT_TRUE(elsewhere.Start());
    const std::string base = server.BaseUrl();
    const std::string localhost = "http://localhost:" + base.substr(base.rfind(':') + 1) + "/help";
    const struct
    {
        const char *what;
        std::string to;
        bool sameOriginOnly;
        THttpOutcome outcome;
        bool reachesElsewhere;
    } cases[] = {
        {"another port", elsewhere.BaseUrl().toStdString() + "/x", true,
         THttpOutcome::RedirectRefused, false},
        {"another host name", localhost, true, THttpOutcome::RedirectRefused, false},
        {"same origin", base + "/help", true, THttpOutcome::Completed, false},
        {"relative", "/help", true, THttpOutcome::Completed, false},
        {"another port, unbound", elsewhere.BaseUrl().toStdString() + "/x", false,
         THttpOutcome::Completed, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        server.AddFault({"GET", "/away", standin::TFaultKind::Redirect, 302, 0, 1, c.to, 0});
        const qsizetype before = elsewhere.Requests().size();
        THttpRequest r = Get(QString::fromStdString(base) + "/away");
        r.SameOriginOnly = c.sameOriginOnly;
        TCurlHttpTransport t;
        THttpResponse resp;
        t.Perform(r, resp);
        EXPECT_EQ(resp.Outcome, c.outcome) << resp.ErrorText.toStdString();
        const bool reached = elsewhere.Requests().size() > before;
        EXPECT_EQ(reached, c.reachesElsewhere);
        if (c.outcome == THttpOutcome::RedirectRefused) {
            EXPECT_TRUE(resp.Body.isEmpty());
        }
    }
}

// Catches one transport's cookie store used from two threads without its locks (an end of the
// run logging out while a read runs aside): many exchanges and clearings at once all complete.
TEST(CurlHttpTransport, OneTransportServesSeveralThreadsAtOnce)
{
    QTemporaryDir dir;
    auto server = StartStandin(false, dir);
    ASSERT_TRUE(server.Start());
    const QString base = QString::fromStdString(server.BaseUrl());
    TCurlHttpTransport t;
    std::atomic<int> completed{0};
    auto run = [&] {
        for (int i = 0; i < 20; ++i) {
            THttpResponse resp;
            completed += t.Perform(Get(base + "/"), resp); // sets a cookie
            t.ClearCookies();
        }
    };
    std::thread a(run), b(run), c(run);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(completed, 60);
}
