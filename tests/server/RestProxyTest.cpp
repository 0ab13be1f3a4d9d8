// The REST client through a real proxy (tinyproxy on 127.0.0.1, basic authentication) and
// through a proxy that refuses tunnels; and what the trace may never contain.

#include "LocalProxy.h"
#include "RawHttpServer.h"
#include "StandinServer.h"
#include "foundation/QynFileTracer.h"
#include "server/EnvironmentManager.h"
#include "server/f_REST.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class RestProxyTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // Skipped only where tinyproxy is not installed; once installed, a proxy that does not
        // start is a failure, not a reason to skip every proxy case.
        if (QStandardPaths::findExecutable("tinyproxy").isEmpty())
            GTEST_SKIP() << "tinyproxy is not installed";
        ASSERT_TRUE(m_Proxy.Start()) << "tinyproxy could not start";
        standin::TStandinOptions o;
        o.WorkDir = m_Dir.path().toStdString();
        o.Https = GetParam();
        m_Server = std::make_unique<standin::TStandinServer>(o);
        ASSERT_TRUE(m_Server->Start());
        const QString env = m_Dir.filePath("env.rest");
        ASSERT_TRUE(m_Server->WriteEnvFile(env.toStdString()));
        ASSERT_TRUE(m_Env.LoadFromFile(env));
        m_Client.SetURL(m_Env.URLScan());
        m_Client.SetExtraCAFile(QString::fromStdString(m_Server->CAFile()));
        m_Client.SetRestartHook([] {});
        m_Client.SetToken("t",
                          QString::fromStdString(m_Server->IssueToken("anne.durand@example.test")));
    }

    void UseProxy(const QString &i_User, const QString &i_Password, int i_Port = 0)
    {
        TConfigProxy p;
        p.SetEnabled(true);
        p.SetServer("127.0.0.1");
        p.SetPort(i_Port ? i_Port : m_Proxy.Port());
        p.SetUsername(i_User);
        p.SetPassword(i_Password);
        m_Client.SetProxy(&p);
    }

    QTemporaryDir m_Dir;
    TLocalProxy m_Proxy;
    std::unique_ptr<standin::TStandinServer> m_Server;
    TEnvironmentManager m_Env;
    TFrmREST m_Client;
};

// Catches the proxy settings ignored, basic authentication not sent, or a 407 not reaching
// the caller (plain requests and tunnels alike).
TEST_P(RestProxyTest, AuthenticatesAndReports407)
{
    UseProxy(TLocalProxy::User, TLocalProxy::Password);
    EXPECT_TRUE(m_Client.REST_Ping()) << m_Client.GetRestErrorDetail().toStdString();
    EXPECT_EQ(m_Client.GetLastResponseCode(), 200);
    EXPECT_EQ(m_Server->Requests().size(), 1u);

    UseProxy("", "");
    EXPECT_FALSE(m_Client.REST_Ping());
    EXPECT_EQ(m_Client.GetLastResponseCode(), 407);
    EXPECT_TRUE(m_Client.IsErrorDueToPossibleProxy());
    EXPECT_EQ(m_Server->Requests().size(), 1u);

    TConfigProxy disabled;
    disabled.SetServer("127.0.0.1");
    disabled.SetPort(1);
    m_Client.SetProxy(&disabled); // not enabled: direct
    EXPECT_TRUE(m_Client.REST_Ping());
}

// Catches the proxy's "200 Connection established" taken for the server's answer: a server
// that closes the connection, or a certificate that fails, behind an open tunnel must fail.
TEST_P(RestProxyTest, AnOpenTunnelIsNotTheServersAnswer)
{
    UseProxy(TLocalProxy::User, TLocalProxy::Password);
    m_Server->AddFault({"GET", "/api/v1/users/ping.json", standin::TFaultKind::Close, 0, 0, 1, {}});
    EXPECT_FALSE(m_Client.REST_Ping());
    EXPECT_EQ(m_Client.GetLastResponseCode(), -1);
    EXPECT_EQ(m_Client.LastError().StatusLine, "");

    QFile doc(m_Dir.filePath("a.pdf"));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.write("%PDF-1.4 demo");
    doc.close();
    m_Server->AddFault({"POST", "/api/v5/documents", standin::TFaultKind::Close, 0, 0, 1, {}});
    EXPECT_FALSE(
        m_Client.REST_SendImage("11", "501", "ACH", "A", doc.fileName(), nullptr, nullptr, false));
    EXPECT_EQ(m_Client.GetLastResponseCode(), -1);

    if (GetParam()) {
        m_Client.SetExtraCAFile({});
        EXPECT_FALSE(m_Client.REST_Ping());
        EXPECT_EQ(m_Client.GetLastResponseCode(), -1);
        EXPECT_EQ(m_Client.LastRESTErrorStr, "Erreur lors de l'envoi de ping.");
    }
}

INSTANTIATE_TEST_SUITE_P(PlainAndTls, RestProxyTest, ::testing::Values(false, true),
                         [](const auto &i_Info) { return i_Info.param ? "https" : "http"; });

// Catches a proxy's 502 to a tunnel request being lost (it must reach the login as 502).
TEST(RestProxy, TunnelRefusedWith502)
{
    TRawHttpServer proxy;
    ASSERT_TRUE(proxy.Start());
    proxy.SetReply("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    TFrmREST client;
    TConfigURL urls;
    urls.StrPing = "https://127.0.0.1:9/api/v1/users/ping.json";
    client.SetURL(urls);
    TConfigProxy p;
    p.SetEnabled(true);
    p.SetServer("127.0.0.1");
    p.SetPort(proxy.Port());
    client.SetProxy(&p);
    EXPECT_FALSE(client.REST_Ping());
    EXPECT_EQ(client.GetLastResponseCode(), 502);
    EXPECT_TRUE(client.IsErrorDueToPossibleProxy());
    ASSERT_FALSE(proxy.Requests().isEmpty());
    EXPECT_TRUE(proxy.Requests().first().startsWith("CONNECT 127.0.0.1:9 HTTP/1.1"));
}

// Catches the token, the Authorization value or the proxy password reaching the trace file.
TEST(RestTrace, SecretsNeverReachTheTrace)
{
    QTemporaryDir dir;
    TQynFileTracer tracer(dir.filePath("trace.log"));
    tracer.SetEnabled(true);
    gFileTracer = &tracer;
    {
        TRawHttpServer server;
        ASSERT_TRUE(server.Start());
        // The server echoes both secrets: the trace of its answer must mask them.
        const QByteArray body = R"({"echo":"token SuperSecretTok3n","proxy":"Pr0xyPassw0rd"})";
        server.SetReply("HTTP/1.1 500 Oops\r\nContent-Length: " + QByteArray::number(body.size()) +
                        "\r\nConnection: close\r\n\r\n" + body);
        TFrmREST client;
        TConfigURL urls;
        urls.StrPing = QString::fromLatin1(server.BaseUrl()) + "/ping";
        urls.StrOnlineHelp = "https://help.test";
        client.SetURL(urls);
        client.SetToken("k", "SuperSecretTok3n");
        TConfigProxy p;
        p.SetServer("127.0.0.1");
        p.SetUsername("bob");
        p.SetPassword("Pr0xyPassw0rd");
        client.SetProxy(&p);
        EXPECT_FALSE(client.REST_Ping());
        QynTrace("help: " + client.OnlineHelp());
    }
    gFileTracer = nullptr;
    QFile f(dir.filePath("trace.log"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray trace = f.readAll();
    EXPECT_TRUE(trace.contains("GET http://127.0.0.1:"));
    EXPECT_FALSE(trace.contains("SuperSecretTok3n")) << trace.constData();
    EXPECT_TRUE(trace.contains("==> response stream: {")) << "the answer is traced, masked";
    EXPECT_FALSE(trace.contains("Pr0xyPassw0rd")) << trace.constData();
}
