// The login page's certificate check: only a chain ending at the platform's own authority, and
// valid for the host, is trusted; the system's store never counts.

#include "server/PrivateCaTrust.h"

#include "TestCertificates.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

QByteArray Der(X509 *i_Cert)
{
    unsigned char *buffer = nullptr;
    const int length = i2d_X509(i_Cert, &buffer);
    QByteArray out(reinterpret_cast<const char *>(buffer), length);
    OPENSSL_free(buffer);
    return out;
}

// Sets an environment variable for the scope of a test.
class TEnvScope
{
public:
    TEnvScope(const char *i_Name, const QByteArray &i_Value)
        : m_Name(i_Name)
        , m_Old(qgetenv(i_Name))
        , m_bHad(qEnvironmentVariableIsSet(i_Name))
    {
        qputenv(i_Name, i_Value);
    }
    ~TEnvScope()
    {
        if (m_bHad)
            qputenv(m_Name, m_Old);
        else
            qunsetenv(m_Name);
    }

private:
    const char *m_Name;
    QByteArray m_Old;
    bool m_bHad;
};

} // namespace

TEST(PrivateCaTrust, OnlyTheConfiguredAuthorityAndTheRightHost)
{
    standin::TTestCertificates platform, other;
    ASSERT_TRUE(platform.Generate());
    ASSERT_TRUE(other.Generate());
    const QByteArray ca = Der(platform.CACert.get());
    const QByteArray server = Der(platform.ServerCert.get());
    const QByteArray otherServer = Der(other.ServerCert.get());

    // The other authority stands in the system's store (OpenSSL's default file): a chain it
    // issued is still refused, since it is not the configured one.
    QTemporaryDir dir;
    ASSERT_TRUE(other.WriteCAPem(dir.filePath("system.pem").toStdString()));
    const TEnvScope systemStore("SSL_CERT_FILE", dir.filePath("system.pem").toLocal8Bit());
    const TEnvScope systemDir("SSL_CERT_DIR", dir.path().toLocal8Bit());

    const struct
    {
        const char *what;
        QList<QByteArray> chain;
        const char *host;
        QList<QByteArray> authorities;
        bool trusted;
    } cases[] = {
        {"issued by the configured authority, right IP", {server}, "127.0.0.1", {ca}, true},
        {"issued by the configured authority, right name", {server}, "localhost", {ca}, true},
        {"chain sent with its root", {server, ca}, "127.0.0.1", {ca}, true},
        {"another host", {server}, "platform.example", {ca}, false},
        {"another IP", {server}, "127.0.0.2", {ca}, false},
        {"issued by an authority of the system store only",
         {otherServer},
         "127.0.0.1",
         {ca},
         false},
        {"no configured authority", {server}, "127.0.0.1", {}, false},
        {"empty chain", {}, "127.0.0.1", {ca}, false},
        {"garbage certificate", {QByteArray("not DER")}, "127.0.0.1", {ca}, false},
        {"the authority presented as the server", {ca}, "127.0.0.1", {ca}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PrivateCaTrust::IsChainTrusted(c.chain, QString::fromUtf8(c.host), c.authorities),
                  c.trusted)
            << c.what;
}
