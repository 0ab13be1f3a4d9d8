// The stand-in platform as the other tests and the program use it: started as a child, its
// web login flow, its control endpoints.

#include "StandinProcess.h"
#include "StandinServer.h"
#include "platform/http/CurlHttpTransport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds a request that trusts the given CA file and never follows redirects, so the test sees
// each 302 and its Location itself. A non-empty form is sent as URL-encoded form data; an empty
// one leaves Body and ContentType unset.
THttpRequest Request(const QString &i_Url, const QString &i_CA, const QByteArray &i_Method = "GET",
                     const QByteArray &i_Form = {})
{
    THttpRequest r;
    r.Url = i_Url;
    r.Method = i_Method;
    r.ExtraCAFile = i_CA;
    // Without this, the transport would follow the one-time-code step's 302, and the Location
    // carrying the ticket could not be read.
    r.FollowRedirects = false;
    if (!i_Form.isEmpty()) {
        r.Body = i_Form;
        r.ContentType = "application/x-www-form-urlencoded";
    }
    return r;
}

} // namespace

// Catches a stand-in that cannot be started by scripts, or an env.rest that does not match.
TEST(Standin, ChildProcessWritesEnvAndServesTheLoginFlow)
{
    QTemporaryDir dir;
    const QString env = dir.filePath("env.rest");
    standin::TStandinProcess standin;
    ASSERT_TRUE(standin.Start({"--https", "--env-out", env, "--work-dir", dir.filePath("work")}))
        << standin.ErrorText().toStdString();
    EXPECT_GT(standin.Port(), 0);
    EXPECT_TRUE(standin.BaseUrl().startsWith("https://127.0.0.1:"));
    QFile f(env);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The settings sit under the top-level "env" object. A missing file or bad JSON gives an empty
    // object, and the checks below then fail.
    const QJsonObject e = QJsonDocument::fromJson(f.readAll()).object().value("env").toObject();
    EXPECT_EQ(e.value("auth").toString(), standin.BaseUrl());
    EXPECT_EQ(e.value("success_login").toString(), standin.BaseUrl() + "/login/success");
    const QString root = e.value("token_root").toString();
    EXPECT_EQ(e.value("ca_file").toString(), standin.CAFile());
    const QString ca = standin.CAFile();

    // Walks the login pages as a browser would: the form first, then the credentials, then the
    // one-time code.
    TCurlHttpTransport browser;
    THttpResponse resp;
    ASSERT_TRUE(browser.Perform(Request(standin.BaseUrl() + "/", ca), resp));
    EXPECT_TRUE(resp.Body.contains("id=\"_username\""));
    ASSERT_TRUE(browser.Perform(Request(standin.BaseUrl() + "/login", ca, "POST",
                                        "_username=anne.durand%40example.test&_password=demo"),
                                resp));
    ASSERT_TRUE(resp.Body.contains("id=\"_otp\""));
    // Takes the ticket from the hidden field on the code page. An empty capture stops the test
    // here.
    const QString ticket = QRegularExpression("name=\"ticket\" value=\"([0-9a-f]+)\"")
                               .match(QString::fromUtf8(resp.Body))
                               .captured(1);
    ASSERT_FALSE(ticket.isEmpty());
    // Sends a wrong code first, which must show the error text. The same ticket is then used again
    // for the right code below.
    ASSERT_TRUE(browser.Perform(Request(standin.BaseUrl() + "/login/otp", ca, "POST",
                                        ("ticket=" + ticket + "&_otp=000000").toUtf8()),
                                resp));
    EXPECT_TRUE(resp.Body.contains("Code invalide."));
    ASSERT_TRUE(browser.Perform(Request(standin.BaseUrl() + "/login/otp", ca, "POST",
                                        ("ticket=" + ticket + "&_otp=123456").toUtf8()),
                                resp));
    // The right code is answered with a 302 to the success page, which is returned rather than
    // followed.
    EXPECT_EQ(resp.StatusCode, 302);
    const QString location = QString::fromUtf8(resp.Header("Location"));
    ASSERT_TRUE(location.startsWith("/login/success?ticket="));
    ASSERT_TRUE(browser.Perform(Request(standin.BaseUrl() + location, ca), resp));
    const QString cookie = QString::fromUtf8(resp.Header("Set-Cookie"));
    EXPECT_TRUE(cookie.startsWith(root + "_session=")) << cookie.toStdString();
    EXPECT_TRUE(cookie.contains("HttpOnly"));
    // The session token is the cookie's value: the first ';'-separated part, after its first '='.
    // For example, "root_session=abc; HttpOnly" gives "abc".
    const QString token = cookie.section(';', 0, 0).section('=', 1);

    THttpRequest me = Request(standin.BaseUrl() + "/api/me.json", ca);
    // Assigning replaces the header list, so this Authorization header is the only one sent.
    me.Headers = {{"Authorization", "token " + token.toUtf8()}};
    ASSERT_TRUE(browser.Perform(me, resp));
    EXPECT_EQ(resp.StatusCode, 200);
    EXPECT_TRUE(resp.Body.contains("anne.durand@example.test"));

    // The control endpoints: a token without the web login, a fault, the request log.
    const QString issued = standin.IssueToken("paul.martin@example.test");
    ASSERT_FALSE(issued.isEmpty());
    // With times 1, the fault answers 503 only to the next GET of /api/me.json.
    ASSERT_TRUE(standin.AddFault(
        R"({"method":"GET","path":"/api/me.json","kind":"status","status":503,"times":1})"));
    me.Headers = {{"Authorization", "token " + issued.toUtf8()}};
    ASSERT_TRUE(browser.Perform(me, resp));
    EXPECT_EQ(resp.StatusCode, 503);
    // The log is read after the faulted call, so its last entry is that call.
    const QJsonArray log = QJsonDocument::fromJson(standin.RequestsJson()).array();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.last().toObject().value("status").toInt(), 503);
    // The log must contain neither the issued token nor the password and code sent by the login
    // forms.
    EXPECT_FALSE(standin.RequestsJson().contains(issued.toUtf8())); // tokens are masked
    EXPECT_FALSE(standin.RequestsJson().contains("_password=demo"));
    EXPECT_FALSE(standin.RequestsJson().contains("_otp=123456"));
    standin.Stop();
    EXPECT_FALSE(standin.IsRunning());
}

// Catches a printed pin that is not the served key's (a browser under test would then refuse
// the stand-in). The pin is recomputed from the live TLS handshake with the openssl tool.
TEST(Standin, PrintsThePinOfTheKeyItServes)
{
    QTemporaryDir dir;
    standin::TStandinProcess standin;
    ASSERT_TRUE(standin.Start({"--https", "--work-dir", dir.filePath("work")}))
        << standin.ErrorText().toStdString();
    // A SHA-256 digest is 32 bytes, and padded base64 of 32 bytes is 44 characters.
    ASSERT_EQ(standin.SpkiSha256().size(), 44); // base64 of 32 bytes
    QProcess openssl;
    // Fetches the certificate from a live handshake, extracts its public key, DER-encodes the key,
    // hashes it with SHA-256 and base64-encodes the hash on one line, which is the same form
    // SpkiSha256 returns.
    openssl.start("bash", {"-c", QStringLiteral("openssl s_client -connect 127.0.0.1:%1 "
                                                "</dev/null 2>/dev/null | openssl x509 -pubkey "
                                                "-noout | openssl pkey -pubin -outform der | "
                                                "openssl dgst -sha256 -binary | openssl base64 -A")
                                     .arg(standin.Port())});
    // Waits up to 20 seconds. If openssl is missing, the output is empty and the comparison below
    // fails.
    ASSERT_TRUE(openssl.waitForFinished(20000));
    EXPECT_EQ(QString::fromLatin1(openssl.readAllStandardOutput().trimmed()), standin.SpkiSha256());
}

TEST(Standin, FaultSpecsFromTheCommandLine)
{
    standin::TFault f;
    // The spec form is METHOD:path=action, with an optional *N count.
    ASSERT_TRUE(standin::ParseFaultSpec("POST:/api/v5/documents=close*1", f));
    EXPECT_EQ(f.Kind, standin::TFaultKind::Close);
    EXPECT_EQ(f.Times, 1);
    ASSERT_TRUE(standin::ParseFaultSpec("GET:/api/me.json=503", f));
    EXPECT_EQ(f.Status, 503);
    // Without a *N count, Times comes out as -1.
    EXPECT_EQ(f.Times, -1);
    // An empty method before the colon leaves Method empty, and "delay:N" sets DelayMs to N.
    ASSERT_TRUE(standin::ParseFaultSpec(":/api/.*=delay:1500", f));
    EXPECT_EQ(f.DelayMs, 1500);
    EXPECT_TRUE(f.Method.empty());
    // A space instead of the colon, together with the action "teapot", makes the parse fail.
    EXPECT_FALSE(standin::ParseFaultSpec("GET /x=teapot", f));
}

// Catches uploads not stored with their fields, or a file name escaping the upload folder.
TEST(Standin, UploadsAreStoredInsideTheUploadFolder)
{
    QTemporaryDir dir;
    standin::TStandinOptions o;
    o.WorkDir = dir.path().toStdString();
    standin::TStandinServer server(o);
    ASSERT_TRUE(server.Start());
    THttpRequest r;
    r.Url = QString::fromStdString(server.BaseUrl()) + "/api/v5/documents";
    r.Method = "POST";
    r.Headers = {{"Authorization", "token " + QByteArray::fromStdString(
                                                  server.IssueToken("paul.martin@example.test"))}};
    // Builds a multipart form of company, book, status and a file part.
    for (const auto &[name, value] : {std::pair{"document[company]", "501"},
                                      {"document[book]", "ACH"},
                                      {"document[status]", "0"},
                                      {"document[file]", "data"}}) {
        THttpFormPart p;
        p.Name = name;
        p.Data = value;
        // Only the file part gets a file name, and that name climbs two folders up.
        if (QByteArray(name) == "document[file]")
            p.FileName = "../../escape.pdf";
        r.Form.push_back(p);
    }
    TCurlHttpTransport t;
    THttpResponse resp;
    ASSERT_TRUE(t.Perform(r, resp));
    EXPECT_EQ(resp.StatusCode, 201);
    const auto ups = server.Uploads();
    ASSERT_EQ(ups.size(), 1u);
    // Only the last component of the name is kept, inside a numbered folder for this upload, so
    // "../../escape.pdf" is stored as UploadDir/1/escape.pdf.
    EXPECT_EQ(ups[0].StoredFile, server.UploadDir() + "/1/escape.pdf");
    // The other form fields are stored beside the file in fields.json.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(server.UploadDir()) + "/1/fields.json"));
}
