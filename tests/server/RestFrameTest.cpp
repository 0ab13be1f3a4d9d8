// The request frame with a fake transport: what each request asks of the transport (time
// limits, proxy, headers) where a real server cannot show it quickly.

#include "server/f_REST.h"
#include "tests/support/TraceCapture.h"
#include "workspace/User.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class TFakeTransport : public IHttpTransport
{
public:
    bool Perform(const THttpRequest &i_Request, THttpResponse &o_Response) override
    {
        Requests.push_back(i_Request);
        o_Response = Reply;
        return Reply.Outcome == THttpOutcome::Completed;
    }
    void ClearCookies() override {}

    std::vector<THttpRequest> Requests;
    THttpResponse Reply;
};

QByteArray HeaderOf(const THttpRequest &i_R, const QByteArray &i_Name)
{
    for (const auto &h : i_R.Headers)
        if (h.first == i_Name)
            return h.second;
    return {};
}

struct TFixture
{
    TFixture()
    {
        transport->Reply.Outcome = THttpOutcome::Completed;
        transport->Reply.StatusCode = 200;
        transport->Reply.StatusLine = "HTTP/1.1 200 OK";
        TConfigURL urls;
        urls.StrPing = "https://auth.test/api/v1/users/ping.json";
        urls.StrGetUserInfo = "https://auth.test/api/me.json";
        client.SetURL(urls);
        client.SetRestartHook([] {});
    }
    std::shared_ptr<TFakeTransport> transport = std::make_shared<TFakeTransport>();
    TFrmREST client{transport};
};

} // namespace

// Catches a ping cut short (a ping answered in 35 s before a send aborted the whole send) and
// main requests cut short: every request may wait the long read time-out, only connecting has
// a limit of its own.
// Where a call's answer is discarded with (void), the test checks the request it made (or
// its trace), not the answer.

TEST(RestFrame, PingAndOtherRequestsWaitTheLongReadTimeout)
{
    TFixture f;
    (void)f.client.REST_Ping();
    TUserInfo user;
    (void)f.client.REST_GetUserInfo(user);
    ASSERT_EQ(f.transport->Requests.size(), 2u);
    for (const THttpRequest &r : f.transport->Requests) {
        EXPECT_EQ(r.ReadTimeout_ms, 600000) << r.Url.toStdString();
        EXPECT_EQ(r.TotalTimeout_ms, 0) << r.Url.toStdString();
        EXPECT_GT(r.ConnectTimeout_ms, 0);
        EXPECT_LE(r.ConnectTimeout_ms, 60000);
    }
    const THttpRequest &ping = f.transport->Requests[0];
    EXPECT_FALSE(ping.Proxy.Use);
    EXPECT_TRUE(HeaderOf(ping, "Authorization").isEmpty());
    f.client.SetToken("k", "tok");
    (void)f.client.REST_Logout(); // no logout endpoint: no request
    EXPECT_EQ(f.transport->Requests.size(), 2u);
}

// Catches a repaint let in between the whole answer and the caller's use of it (a send records
// an acceptance first): the interface is pumped while an answer is awaited or coming in, not
// once all of it is in; a closing program still stops the exchange.
TEST(RestFrame, NoPumpOnceTheWholeAnswerIsIn)
{
    TFixture f;
    int pumps = 0;
    bool closing = false;
    f.client.SetTransferCallbacks([&pumps](const TQynProcessMessage *) { ++pumps; },
                                  [&closing] { return closing; });
    (void)f.client.REST_Ping();
    ASSERT_EQ(f.transport->Requests.size(), 1u);
    const auto &progress = f.transport->Requests[0].Progress;
    ASSERT_TRUE(progress);
    const struct
    {
        qint64 received, total;
        int pumps;
    } cases[] = {{0, 0, 1}, {5, 0, 1}, {5, 10, 1}, {10, 10, 0}};
    for (const auto &c : cases) {
        pumps = 0;
        EXPECT_TRUE(progress(c.received, c.total));
        EXPECT_EQ(pumps, c.pumps) << c.received << "/" << c.total;
    }
    closing = true;
    EXPECT_FALSE(progress(10, 10));
}

// Catches the proxy used while disabled or without server, or the user dropped for an empty
// password.
TEST(RestFrame, ProxySettingsAppliedOnlyWhenEnabledAndDefined)
{
    const struct
    {
        bool Enabled;
        const char *Server;
        const char *User;
        bool Use;
        bool Auth;
    } cases[] = {{true, "proxy.local", "bob", true, true},
                 {true, "proxy.local", "", true, false},
                 {true, "", "bob", false, false},
                 {false, "proxy.local", "bob", false, false}};
    for (const auto &c : cases) {
        TFixture f;
        TConfigProxy p;
        p.SetEnabled(c.Enabled);
        p.SetServer(c.Server);
        p.SetPort(3128);
        p.SetUsername(c.User);
        f.client.SetProxy(&p);
        (void)f.client.REST_Ping();
        const THttpRequest &r = f.transport->Requests.at(0);
        EXPECT_EQ(r.Proxy.Use, c.Use) << c.Server << "/" << c.User;
        EXPECT_EQ(r.Proxy.Authenticate, c.Auth) << c.Server << "/" << c.User;
        if (c.Auth) {
            EXPECT_EQ(r.Proxy.User, "bob");
            EXPECT_EQ(r.Proxy.Password, ""); // user name with an empty password
            EXPECT_EQ(r.Proxy.Port, 3128);
        }
    }
}

// Catches a connection closed without answer counted as a reply, a refused status taken for a
// transport failure, or a refused certificate taken for a proxy matter (the proxy question
// depends on it).
TEST(RestFrame, StatusesSeenByTheProxyQuestion)
{
    const struct
    {
        THttpOutcome Outcome;
        int Status;
        bool PossibleProxy;
    } cases[] = {
        {THttpOutcome::ClosedBeforeStatus, -1, true}, {THttpOutcome::ConnectFailed, -1, true},
        {THttpOutcome::Completed, 407, true},         {THttpOutcome::Completed, 502, true},
        {THttpOutcome::Completed, 401, false},        {THttpOutcome::Completed, 500, false},
        {THttpOutcome::TlsFailed, -1, false}};
    for (const auto &c : cases) {
        TFixture f;
        f.transport->Reply.Outcome = c.Outcome;
        f.transport->Reply.StatusCode = c.Status;
        EXPECT_FALSE(f.client.REST_Ping());
        EXPECT_EQ(f.client.GetLastResponseCode(), c.Status);
        EXPECT_EQ(f.client.IsErrorDueToPossibleProxy(), c.PossibleProxy) << c.Status;
        // Only a refused status or a transport failure is an error with a text.
        EXPECT_EQ(f.client.LastRESTErrorStr.isEmpty(),
                  c.Outcome == THttpOutcome::ClosedBeforeStatus);
    }
}

// Catches DrainSurvivalInfos copying the firm or acting on a null source.
TEST(RestFrame, DrainSurvivalInfos)
{
    TFixture a, b;
    a.client.SetToken("k", "tok");
    a.client.Connection_userId = "7";
    a.client.Connection_accountingfirmId = "11";
    b.client.DrainSurvivalInfos(nullptr);
    EXPECT_TRUE(b.client.CurrentUserId().isEmpty());
    b.client.DrainSurvivalInfos(&a.client);
    EXPECT_EQ(b.client.CurrentUserId(), "7");
    EXPECT_EQ(b.client.TokenValue(), "tok");
    EXPECT_TRUE(b.client.Connection_accountingfirmId.isEmpty());
}

// Catches a PATCH sent to an empty address instead of being refused as a misuse.
TEST(RestFrame, SwitchWithoutAddressIsAMisuse)
{
    TFixture f;
    EXPECT_FALSE(f.client.REST_SwitchAccountingFirm("12"));
    ASSERT_EQ(f.transport->Requests.size(), 1u); // the connection check only
    EXPECT_EQ(f.client.LastRESTErrorStr, "Exception d'origine imprévue.");
    EXPECT_EQ(f.client.GetRestErrorDetail(),
              "Mauvaise utilisation du wrapper REST WrapMethod_Patch()");
}

// Catches the network library's English text as the message of the server-error window: an
// upload that fails in transport tells the user in French what happened, and the library's
// text follows as the technical detail.
TEST(RestFrame, TransportFailuresAreToldInFrench)
{
    struct TView : IServerResponseView
    {
        void SetMessage(const QString &i_StrMsg, const QByteArray *) override
        {
            Message = i_StrMsg;
        }
        int ShowModal() override { return 5; }
        QString Message;
    };
    const struct
    {
        THttpOutcome outcome;
        const char *library;
        QString told;
    } cases[] = {
        {THttpOutcome::TimedOut,
         "Operation too slow. Less than 1 bytes/sec transferred the last 600 seconds",
         "Le serveur n'a pas répondu à temps."},
        {THttpOutcome::ConnectFailed, "Failed to connect to 127.0.0.1 port 9: Connection refused",
         "la connexion a été refusée."},
        {THttpOutcome::HostNotFound, "Could not resolve host: plateforme.example",
         "Le serveur est introuvable"},
        {THttpOutcome::ConnectionReset, "Recv failure: Connection reset by peer",
         "La connexion avec le serveur a été interrompue."},
        {THttpOutcome::TlsFailed, "SSL certificate problem: unable to get local issuer certificate",
         "Le certificat de la plateforme a été refusé"},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath("Facture.pdf");
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n");
    pdf.close();
    for (const auto &c : cases) {
        TFixture f;
        TConfigURL urls;
        urls.StrSendDocument = "https://auth.test/api/v5/documents";
        f.client.SetURL(urls);
        f.transport->Reply = {};
        f.transport->Reply.Outcome = c.outcome;
        f.transport->Reply.ErrorText = QString::fromLatin1(c.library);
        EXPECT_FALSE(
            f.client.REST_SendImage("11", "501", "ACH", "A", file, nullptr, nullptr, false));
        TView view;
        f.client.ErrorMsgShowModal(&view);
        const QStringList lines = view.Message.split("\r\n");
        ASSERT_GE(lines.size(), 4) << view.Message.toStdString();
        EXPECT_TRUE(lines[1].contains(c.told)) << lines[1].toStdString();
        EXPECT_EQ(lines[2], "Détail technique : " + QString::fromLatin1(c.library));
        EXPECT_FALSE(lines[0].contains(QString::fromLatin1(c.library)));
        EXPECT_TRUE(f.client.GetRestErrorDetail().contains(QString::fromLatin1(c.library)));
    }
}

// Catches outside text read as formatting in the trace (a "%2F" in an address was traced as
// "404F", the status taking its place): the address, the status line, the reply and the
// transport's message each carry "%s %d %n %2F %1" and are traced exactly as they came.
TEST(RestFrame, TracedFieldsAreNeverFormats)
{
    const TTraceCapture trace;
    const QString marks = QStringLiteral("%s %d %n %2F %1");
    TFixture f;
    TConfigURL urls;
    urls.StrPing = "https://auth.test/api/" + marks + "/ping.json";
    f.client.SetURL(urls);
    f.transport->Reply.StatusCode = 404;
    f.transport->Reply.StatusLine = "HTTP/1.1 404 " + marks.toUtf8();
    f.transport->Reply.Body = "{\"error\":\"" + marks.toUtf8() + "\"}";
    EXPECT_FALSE(f.client.REST_Ping());
    f.transport->Reply.Outcome = THttpOutcome::ConnectFailed;
    f.transport->Reply.StatusCode = -1;
    f.transport->Reply.ErrorText = "could not connect: " + marks;
    EXPECT_FALSE(f.client.REST_Ping());
    const QString text = QString::fromUtf8(trace.Text());
    for (const QString &line : {"GET " + urls.StrPing + " : 404, HTTP/1.1 404 " + marks,
                                "==> response stream: {\"error\":\"" + marks + "\"}",
                                "): HTTP/1.1 404 " + marks + " (caller: ",
                                "): could not connect: " + marks + " (caller: "})
        EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
}

// Catches a reply or an address traced whole: each field of the request lines is cut.
TEST(RestFrame, LongRepliesAreCutInTheTrace)
{
    const TTraceCapture trace;
    TFixture f;
    f.transport->Reply.Body = "{\"email\":\"" + QByteArray(3 * 1024 * 1024, 'x') + "\"}";
    TUserInfo user;
    (void)f.client.REST_GetUserInfo(user);
    EXPECT_LT(trace.Text().size(), 3 * TQynFileTracer::MaxField);
}

// Catches a refused reply quoted whole in the error's detail, which a message box shows (a
// hostile status line or reply of megabytes would freeze the window): both are cut.
TEST(RestFrame, ErrorDetailsQuoteRepliesShortly)
{
    TFixture f;
    f.transport->Reply.StatusCode = 500;
    f.transport->Reply.StatusLine = "HTTP/1.1 500 " + QByteArray(50000, 's');
    f.transport->Reply.Body = QByteArray(3 * 1024 * 1024, 'b');
    TUserInfo user;
    EXPECT_FALSE(f.client.REST_GetUserInfo(user)); // detail written inline, reply included
    EXPECT_LT(f.client.GetRestErrorDetail().size(), 5000);
    EXPECT_TRUE(f.client.GetRestErrorDetail().endsWith("more characters]"));
    EXPECT_FALSE(f.client.REST_Ping()); // detail recorded with the reply kept for the window
    EXPECT_LT(f.client.GetRestErrorDetail().size(), 3000);
    EXPECT_EQ(f.client.JSONErrorDetail().size(), 3 * 1024 * 1024);
}
