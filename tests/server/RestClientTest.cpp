// The REST client against the stand-in platform on 127.0.0.1: request lines, headers, fields,
// paging, status mappings and error details.

#include "RawHttpServer.h"
#include "StandinServer.h"
#include "server/EnvironmentManager.h"
#include "server/RestMessages.h"
#include "server/f_REST.h"
#include "tests/support/TraceCapture.h"
#include "workspace/AccountingDoc_Data.h"
#include "workspace/CompanyDataWrapper.h"
#include "workspace/GED_Data.h"
#include "workspace/User.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using standin::TFault;
using standin::TFaultKind;

namespace {

const char *kAnne = "anne.durand@example.test";

std::string HeaderOf(const standin::TLoggedRequest &i_R, const std::string &i_Name)
{
    for (const auto &h : i_R.Headers)
        if (QString::fromStdString(h.Name).compare(QString::fromStdString(i_Name),
                                                   Qt::CaseInsensitive) == 0)
            return h.Value;
    return {};
}

} // namespace

class RestClientTest : public ::testing::Test
{
protected:
    void SetUp() override { Start(); }

    void Start(const std::string &i_DataJson = {}, bool i_Https = false)
    {
        m_Client.reset();
        m_Server.reset();
        standin::TStandinOptions o;
        o.WorkDir = m_Dir.path().toStdString();
        o.DataJson = i_DataJson;
        o.Https = i_Https;
        m_Server = std::make_unique<standin::TStandinServer>(o);
        ASSERT_TRUE(m_Server->Start());
        const QString env = m_Dir.filePath("env.rest");
        ASSERT_TRUE(m_Server->WriteEnvFile(env.toStdString()));
        ASSERT_TRUE(m_Env.LoadFromFile(env));
        m_Client = MakeClient(m_Env.URLScan());
        m_Client->SetToken(m_Server->TokenCookieName().c_str(),
                           QString::fromStdString(m_Server->IssueToken(kAnne)));
    }

    std::unique_ptr<TFrmREST> MakeClient(const TConfigURL &i_Urls)
    {
        auto c = std::make_unique<TFrmREST>();
        c->SetURL(i_Urls);
        c->SetExtraCAFile(m_Env.Current().CAFile()); // env.rest names the stand-in's test CA
        c->SetRestartHook([this] { ++m_Restarts; });
        return c;
    }

    bool LoginUser()
    {
        TUserInfo user;
        return m_Client->REST_GetUserInfo(user);
    }

    QString WriteDoc(const QString &i_Name, const QByteArray &i_Content = "%PDF-1.4 demo")
    {
        const QString path = m_Dir.filePath(i_Name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(i_Content);
        return path;
    }

    QTemporaryDir m_Dir;
    std::unique_ptr<standin::TStandinServer> m_Server;
    TEnvironmentManager m_Env;
    std::unique_ptr<TFrmREST> m_Client;
    int m_Restarts = 0;
};

// Catches a wrong header set (token form, user-date format, Accept of the ping) or HTTP/1.0.
TEST_F(RestClientTest, RequestsCarryTokenDateAndAccept)
{
    ASSERT_TRUE(m_Client->REST_Ping());
    ASSERT_TRUE(LoginUser());
    const auto log = m_Server->Requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].Target, "/api/v1/users/ping.json");
    EXPECT_EQ(HeaderOf(log[0], "Accept"),
              "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    EXPECT_EQ(HeaderOf(log[1], "Accept"), "*/*");
    EXPECT_EQ(HeaderOf(log[1], "Authorization"), "token ***");
    EXPECT_EQ(HeaderOf(log[1], "User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$")
                    .match(QString::fromStdString(HeaderOf(log[1], "user-date")))
                    .hasMatch());
    EXPECT_TRUE(HeaderOf(log[1], "Expect").empty());

    TFrmREST anonymous;
    anonymous.SetURL(m_Env.URLScan());
    anonymous.SetRestartHook([] {});
    EXPECT_FALSE(anonymous.REST_Ping());
    EXPECT_EQ(anonymous.GetLastResponseCode(), 401);
    EXPECT_TRUE(HeaderOf(m_Server->Requests().back(), "Authorization").empty());
}

// Catches a user reply read wrongly (ids as numbers, roles, requirements, firm).
TEST_F(RestClientTest, UserInfoFillsUserAndConnection)
{
    TUserInfo user;
    ASSERT_TRUE(m_Client->REST_GetUserInfo(user));
    EXPECT_EQ(m_Client->CurrentUserId(), "1001");
    EXPECT_EQ(m_Client->CurrentUserName(), kAnne);
    EXPECT_EQ(m_Client->Connection_accountingfirmId, "11");
    EXPECT_EQ(user.FirstName(), "Anne");
    EXPECT_EQ(user.Name(), "Durand");
    EXPECT_EQ(user.eProfileType(), TeProfileType::Cabinet);
    EXPECT_EQ(user.AccountingFirm().Name(), "Cabinet Alpha Expertise");
    EXPECT_EQ(user.Roles(), QStringList({"ROLE_USER", "ROLE_SWITCH_ACCOUNTING_FIRM"}));
    EXPECT_TRUE(user.CanListAccountingFirms());
    EXPECT_FALSE(user.HasRequirements());

    TFrmREST claire;
    claire.SetURL(m_Env.URLScan());
    claire.SetToken("k", QString::fromStdString(m_Server->IssueToken("claire.petit@example.test")));
    TUserInfo c;
    ASSERT_TRUE(claire.REST_GetUserInfo(c));
    EXPECT_TRUE(c.IsSalesTermsRequired());
    EXPECT_EQ(c.eProfileType(), TeProfileType::Client);
}

// Catches status mapping of the user read: 5xx detail, non-JSON 200, non-string roles.
TEST_F(RestClientTest, UserInfoFailures)
{
    TUserInfo user;
    m_Server->AddFault({"GET", "/api/me.json", TFaultKind::Status, 500, 0, 1});
    EXPECT_FALSE(m_Client->REST_GetUserInfo(user));
    EXPECT_EQ(m_Client->LastRESTErrorStr,
              "Erreur lors du téléchargement des informations utilisateur !");
    EXPECT_TRUE(m_Client->GetRestErrorDetail().startsWith(
        "Code : 500\r\nMessage : HTTP/1.1 500 Internal Server Error\r\n{"));
    EXPECT_EQ(m_Client->GetLastResponseCode(), 500);

    m_Server->AddFault({"GET", "/api/me.json", TFaultKind::Malformed, 200, 0, 1});
    EXPECT_FALSE(m_Client->REST_GetUserInfo(user));
    EXPECT_EQ(m_Client->LastRESTErrorStr, "Il n'y a aucune information associée à l'utilisateur.");

    TFault badRoles{"GET", "/api/me.json", TFaultKind::Status, 200, 0, 1};
    badRoles.Body = R"({"id":1,"email":"x@y","roles":[{"a":1}]})";
    m_Server->AddFault(badRoles);
    EXPECT_FALSE(m_Client->REST_GetUserInfo(user));
    EXPECT_EQ(m_Client->LastRESTErrorStr,
              "Erreur lors du téléchargement des informations utilisateur !");

    // Nested brackets deep enough to overflow a recursive walk: refused, not a crash.
    TFault nested{"GET", "/api/me.json", TFaultKind::Status, 200, 0, 1};
    nested.Body = "{\"roles\":" + std::string(200000, '[') + std::string(200000, ']') + "}";
    m_Server->AddFault(nested);
    EXPECT_FALSE(m_Client->REST_GetUserInfo(user));
    EXPECT_EQ(m_Client->LastRESTErrorStr, "Il n'y a aucune information associée à l'utilisateur.");

    TFault noContent{"GET", "/api/me.json", TFaultKind::Status, 204, 0, 1};
    m_Server->AddFault(noContent);
    EXPECT_FALSE(m_Client->REST_GetUserInfo(user));
    EXPECT_EQ(m_Client->LastRESTErrorStr, "");
}

// Catches a user reply with members of the wrong kind read as empty values (the window then
// opened with no firm): each fails the read with its text and keeps nothing of the reply;
// numbers read as their text, nulls as empty.
TEST_F(RestClientTest, UserReplyWithWrongKindsFailsWhole)
{
    const std::string deep = std::string(62, '[') + std::string(62, ']'); // 64 levels in all
    const struct
    {
        std::string Body;
        bool Ok;
    } cases[] = {
        {R"({"id":1001,"email":"a@b.test","accounting_firm":{"id":11,"label":"A"},"profile":{"id":3}})",
         true},
        {R"({"id":"1001","email":null,"firstname":null,"accounting_firm":null,"roles":null})",
         true},
        {R"({"id":1001,"email":"a@b.test","firstname":{"x":1}})", false},
        {R"({"id":1001,"email":"a@b.test","lastname":)" + deep + "}", false},
        {R"({"id":[1001],"email":"a@b.test"})", false},
        {R"({"id":1001,"email":"a@b.test","accounting_firm":[11]})", false},
        {R"({"id":1001,"email":"a@b.test","accounting_firm":{"id":{"n":11},"label":"A"}})", false},
        {R"({"id":1001,"email":"a@b.test","profile":[3]})", false},
        {R"({"id":1001,"email":"a@b.test","profile":{"id":"3"}})", false},
        {R"({"id":1001,"email":"a@b.test","roles":{"r":"ROLE_USER"}})", false},
        {R"({"id":1001,"email":"a@b.test","required":"sales_terms"})", false},
        {R"({"id":1001,"email":true})", false},
    };
    for (const auto &c : cases) {
        TFrmREST client;
        client.SetURL(m_Env.URLScan());
        client.SetToken("k", QString::fromStdString(m_Server->IssueToken(kAnne)));
        TFault reply{"GET", "/api/me.json", TFaultKind::Status, 200, 0, 1};
        reply.Body = c.Body;
        m_Server->AddFault(reply);
        TUserInfo user;
        EXPECT_EQ(client.REST_GetUserInfo(user), c.Ok) << c.Body;
        if (c.Ok)
            continue;
        EXPECT_EQ(client.LastRESTErrorStr,
                  "Erreur lors du téléchargement des informations utilisateur !")
            << c.Body;
        EXPECT_FALSE(client.GetRestErrorDetail().isEmpty()) << c.Body;
        EXPECT_TRUE(client.CurrentUserId().isEmpty()) << c.Body;
        EXPECT_TRUE(client.CurrentUserName().isEmpty()) << c.Body;
        EXPECT_TRUE(client.Connection_accountingfirmId.isEmpty()) << c.Body;
    }
}

// Catches names that are numbers refused: the e-mail, the names and the firm's label read as
// the number's text.
TEST_F(RestClientTest, UserReplyNumbersReadAsTheirText)
{
    TFrmREST client;
    client.SetURL(m_Env.URLScan());
    client.SetToken("k", QString::fromStdString(m_Server->IssueToken(kAnne)));
    TFault reply{"GET", "/api/me.json", TFaultKind::Status, 200, 0, 1};
    reply.Body = R"({"id":1001,"email":12345,"firstname":1984,"lastname":2001,)"
                 R"("accounting_firm":{"id":11,"label":7}})";
    m_Server->AddFault(reply);
    TUserInfo user;
    ASSERT_TRUE(client.REST_GetUserInfo(user)) << client.GetRestErrorDetail().toStdString();
    EXPECT_EQ(user.Mail(), "12345");
    EXPECT_EQ(client.CurrentUserName(), "12345");
    EXPECT_EQ(user.FirstName(), "1984");
    EXPECT_EQ(user.Name(), "2001");
    EXPECT_EQ(user.AccountingFirm().Name(), "7");
    EXPECT_EQ(user.AccountingFirm().Id(), "11");
}

// Catches replies held whatever their size (two 30 MB strings in the user reply took the
// program to 800 MB): a reply past its limit fails the request with its usual text, the reason
// as the detail and nothing of it kept; the document-management lists may be larger.
TEST_F(RestClientTest, RepliesPastTheirLimitFailWithTheUsualText)
{
    const std::string big(3 * 1024 * 1024, 'x');
    TFault user{"GET", "/api/me.json", TFaultKind::Status, 200, 0, 1};
    user.Body = R"({"id":1001,"email":")" + big + R"(","firstname":")" + big + R"("})";
    m_Server->AddFault(user);
    TUserInfo info;
    EXPECT_FALSE(m_Client->REST_GetUserInfo(info));
    EXPECT_EQ(m_Client->LastRESTErrorStr,
              "Erreur lors du téléchargement des informations utilisateur !");
    EXPECT_TRUE(m_Client->GetRestErrorDetail().contains("larger than"))
        << m_Client->GetRestErrorDetail().toStdString();
    EXPECT_TRUE(m_Client->LastError().Body.isEmpty());
    EXPECT_TRUE(m_Client->CurrentUserName().isEmpty());

    ASSERT_TRUE(LoginUser());
    auto ged = MakeClient(m_Env.URLGED());
    ged->DrainSurvivalInfos(m_Client.get());
    const auto folderList = [](int i_Count) {
        std::string text = "[";
        for (int i = 1; i <= i_Count; ++i)
            text += R"({"id":)" + std::to_string(i) + R"(,"parent":0,"name":"Dossier )" +
                    std::string(40, 'f') + R"("},)";
        text.back() = ']';
        return text;
    };
    TFault folders{"GET", "/api/v2/folders.json", TFaultKind::Status, 200, 0, 1};
    folders.Body = folderList(80000); // about 6 MB
    m_Server->AddFault(folders);
    TGEDFolderList list;
    EXPECT_TRUE(ged->REST_GEDGetFolderList("11", "BM001", list));
    EXPECT_EQ(list.Count(), 80000);

    folders.Body = folderList(250000); // about 19 MB
    m_Server->AddFault(folders);
    TGEDFolderList tooMany;
    EXPECT_FALSE(ged->REST_GEDGetFolderList("11", "BM001", tooMany));
    EXPECT_EQ(ged->LastRESTErrorStr, "Erreur lors du téléchargement des répertoires du dossier.");
    EXPECT_TRUE(ged->GetRestErrorDetail().contains("larger than"));
    EXPECT_EQ(tooMany.Count(), 0);
}

// Catches broken paging: 53 firms over two pages, one ping between, progress 0 then 50.
TEST_F(RestClientTest, FirmsArePagedWithPingBetweenPages)
{
    nlohmann::json data =
        nlohmann::json::parse(R"({"users":[{"id":1,"email":"anne.durand@example.test",
        "accounting_firm":{"id":11,"label":"A"}}],"firms":[]})");
    for (int i = 1; i <= 53; ++i)
        data["firms"].push_back({{"id", i}, {"corporate_name", "Firm " + std::to_string(i)}});
    Start(data.dump());
    ASSERT_TRUE(LoginUser());
    m_Server->ClearLog();
    std::vector<TAccountingFirm> firms;
    std::vector<int> progress;
    const auto onProgress = [&progress](const TQynProcessMessage *i_M) {
        if (auto *m = dynamic_cast<const TRestProcessMessage *>(i_M))
            progress.push_back(m->Progression());
    };
    ASSERT_TRUE(m_Client->REST_GetAccountingFirms(firms, onProgress, [] { return false; }, {}));
    ASSERT_EQ(firms.size(), 53u);
    EXPECT_EQ(firms[52].CorporateName(), "Firm 53");
    EXPECT_EQ(progress, (std::vector<int>{0, 50}));
    const auto log = m_Server->Requests();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].Target,
              "/api/v1/accounting_firms.json?expand=corporate_name&max_per_page=50&page=1");
    EXPECT_EQ(log[1].Path, "/api/v1/users/ping.json");
    EXPECT_EQ(log[2].Target,
              "/api/v1/accounting_firms.json?expand=corporate_name&max_per_page=50&page=2");
}

// Catches the 403 fallback, the empty-page text and the closing test.
TEST_F(RestClientTest, FirmsFallbackEmptyPageAndClosing)
{
    ASSERT_TRUE(LoginUser());
    std::vector<TAccountingFirm> firms;
    m_Server->AddFault({"GET", "/api/v1/accounting_firms.json", TFaultKind::Status, 403, 0, 1});
    ASSERT_TRUE(m_Client->REST_GetAccountingFirms(firms, {}, {}, {}));
    ASSERT_EQ(firms.size(), 1u);
    EXPECT_EQ(firms[0].Id(), "11");
    EXPECT_EQ(firms[0].CorporateName(), "");

    TFault empty{"GET", "/api/v1/accounting_firms.json", TFaultKind::Status, 200, 0, 1};
    empty.Body = R"({"items":[],"links":[]})";
    m_Server->AddFault(empty);
    EXPECT_FALSE(m_Client->REST_GetAccountingFirms(firms, {}, {}, {}));
    EXPECT_EQ(m_Client->LastRESTErrorStr,
              "Il n'y a aucun cabinet associé à votre compte utilisateur.\r\n"
              "Nous vous invitons à contacter le Service Support.");

    m_Server->ClearLog();
    EXPECT_FALSE(m_Client->REST_GetAccountingFirms(firms, {}, [] { return true; }, {}));
    EXPECT_TRUE(firms.empty());
    EXPECT_TRUE(m_Server->Requests().empty());
}

// Catches a "next" link looped on, followed to another server (the token would go with it),
// or ignored (the list was cut short): a link on another scheme, host or port, or a relative
// one, is read with its path and query on the configured address, and the rewrite is traced.
TEST_F(RestClientTest, NextLinksAreReadOnTheConfiguredAddressAndOnce)
{
    ASSERT_TRUE(LoginUser());
    const std::string self = m_Server->BaseUrl() + "/api/v1/accounting_firms.json?page=1";
    TFault looping{"GET", "/api/v1/accounting_firms.json", TFaultKind::Status, 200, 0, 3};
    looping.Body = R"({"items":[{"id":1,"corporate_name":"A"}],"links":[{"rel":"next","href":")" +
                   self + R"("}]})";
    m_Server->AddFault(looping);
    std::vector<TAccountingFirm> firms;
    ASSERT_TRUE(m_Client->REST_GetAccountingFirms(firms, {}, {}, {}));
    EXPECT_EQ(firms.size(), 2u); // the first page, then the linked page once

    const TTraceCapture trace;
    const std::string path = "/api/v1/accounting_firms.json";
    const std::string query = "?page=2&max_per_page=50&q=a%2Fb";
    const std::string port = std::to_string(m_Server->Port());
    for (const std::string &link :
         {"http://evil.test" + path + query, "http://inner-host:8080" + path + query,
          "https://127.0.0.1:" + port + path + query, "http://127.0.0.1:1" + path + query,
          "http://user:secret@127.0.0.1:" + port + path + query, path + query}) {
        m_Server->ClearFaults();
        TFault first{"GET", path, TFaultKind::Status, 200, 0, 1};
        first.Body = R"({"items":[{"id":1,"corporate_name":"A"}],"links":[{"rel":"next","href":")" +
                     link + R"("}]})";
        TFault second{"GET", path, TFaultKind::Status, 200, 0, 1};
        second.Body = R"({"items":[{"id":2,"corporate_name":"B"}],"links":[]})";
        m_Server->AddFault(first);
        m_Server->AddFault(second);
        m_Server->ClearLog();
        ASSERT_TRUE(m_Client->REST_GetAccountingFirms(firms, {}, {}, {})) << link;
        ASSERT_EQ(firms.size(), 2u) << link;
        EXPECT_EQ(firms[1].CorporateName(), "B");
        EXPECT_EQ(m_Server->Requests().back().Target, path + query) << link;

        m_Server->ClearFaults();
        TFault page{"GET", "/api/v1/access/users/.*", TFaultKind::Status, 200, 0, 1};
        page.Body = R"({"items":[{"id":1,"corporate_name":"A","file_number":"1"}],)"
                    R"("links":[{"rel":"next","href":")" +
                    link + R"("}]})";
        m_Server->AddFault(page);
        std::vector<TCompany> companies;
        QString next;
        ASSERT_TRUE(m_Client->Lazy_GetCompanies("11", "", companies, {}, {}, {}, next)) << link;
        EXPECT_EQ(next, QString::fromStdString(m_Server->BaseUrl() + path + query)) << link;
    }
    const QByteArray text = trace.Text();
    EXPECT_TRUE(text.contains(QByteArray::fromStdString(
        "Paging: next link http://evil.test" + path + query +
        " read on the configured address as " + m_Server->BaseUrl() + path + query)))
        << text.constData();
    EXPECT_FALSE(text.contains("configured address as http://user:secret"));
}

// Catches the switch accepting a 200, or companies not scoped by the switched firm.
TEST_F(RestClientTest, SwitchFirmScopesCompanies)
{
    ASSERT_TRUE(LoginUser());
    ASSERT_TRUE(m_Client->REST_SwitchAccountingFirm("12"));
    EXPECT_EQ(m_Client->Connection_accountingfirmId, "12");
    const auto log = m_Server->Requests();
    EXPECT_EQ(log[log.size() - 2].Path, "/api/v1/users/ping.json"); // the connection check
    EXPECT_EQ(log.back().Method, "PATCH");
    EXPECT_EQ(log.back().Target, "/api/v1/users/switch_accounting_firm/12.json");

    std::vector<TCompany> companies;
    QString next;
    ASSERT_TRUE(m_Client->Lazy_GetCompanies("12", "", companies, {}, {}, {}, next));
    ASSERT_EQ(companies.size(), 1u);
    EXPECT_EQ(companies[0].Name(), "Pharmacie Lefèvre");
    EXPECT_EQ(companies[0].FileNumber(), "PL001");
    EXPECT_TRUE(next.isEmpty());

    m_Server->AddFault({"PATCH", ".*", TFaultKind::Status, 200, 0, 1});
    EXPECT_FALSE(m_Client->REST_SwitchAccountingFirm("11"));
    EXPECT_EQ(m_Client->Connection_accountingfirmId, "");
    EXPECT_EQ(m_Client->LastRESTErrorStr, "");
}

// Catches an unencoded search text (parameter injection) and broken company paging.
TEST_F(RestClientTest, CompanySearchIsEncodedAndPaged)
{
    nlohmann::json data =
        nlohmann::json::parse(R"({"users":[{"id":1001,"email":"anne.durand@example.test",
        "accounting_firm":{"id":11,"label":"A"}}],"firms":[{"id":11,"corporate_name":"A"}],"companies":[]})");
    for (int i = 1; i <= 130; ++i)
        data["companies"].push_back({{"id", i},
                                     {"corporate_name", "Café & Co " + std::to_string(i)},
                                     {"file_number", "F" + std::to_string(i)},
                                     {"firm", 11}});
    Start(data.dump());
    ASSERT_TRUE(LoginUser());
    std::vector<TCompany> companies;
    QString next;
    ASSERT_TRUE(m_Client->Lazy_GetCompanies("11", "café & co", companies, {}, {}, {}, next));
    EXPECT_EQ(companies.size(), 100u);
    EXPECT_FALSE(next.isEmpty());
    const auto first = m_Server->Requests().back();
    EXPECT_EQ(first.Target,
              "/api/v1/access/users/1001/companies.json?expand=corporate_name,file_number"
              "&max_per_page=100&page=1&q=caf%C3%A9%20%26%20co");
    ASSERT_TRUE(m_Client->Lazy_GetCompanies("11", "ignored", companies, {}, {}, {}, next));
    EXPECT_EQ(companies.size(), 30u);
    EXPECT_TRUE(next.isEmpty());

    next.clear();
    EXPECT_FALSE(m_Client->Lazy_GetCompanies("11", "no such company", companies, {}, {}, {}, next));
    EXPECT_EQ(m_Client->LastRESTErrorStr,
              "Il n'y a aucun dossier associé à votre compte utilisateur.\r\n"
              "Nous vous invitons à contacter le Service Support.");
}

// Catches company pages read in a circle: a "next" link back to a page already read ends the
// listing instead of reloading it for ever.
TEST_F(RestClientTest, CompanyPagesInACircleEndTheListing)
{
    ASSERT_TRUE(LoginUser());
    ASSERT_TRUE(m_Client->REST_SwitchAccountingFirm("11"));
    const std::string path = "/api/v1/access/users/1001/companies.json";
    const std::string first =
        m_Server->BaseUrl() + path + "?expand=corporate_name,file_number&max_per_page=100&page=1";
    TFault toSecond{"GET", path, TFaultKind::Status, 200, 0, 1};
    toSecond.Body = R"({"items":[{"id":1,"corporate_name":"A","file_number":"1"}],)"
                    R"("links":[{"rel":"next","href":")" +
                    m_Server->BaseUrl() + path + R"(?page=2"}]})";
    TFault backToFirst = toSecond;
    backToFirst.Body = R"({"items":[{"id":2,"corporate_name":"B","file_number":"2"}],)"
                       R"("links":[{"rel":"next","href":")" +
                       first + R"("}]})";
    m_Server->AddFault(toSecond);
    m_Server->AddFault(backToFirst);
    std::vector<TCompany> companies;
    QString next;
    ASSERT_TRUE(m_Client->Lazy_GetCompanies("11", "", companies, {}, {}, {}, next));
    EXPECT_EQ(next, QString::fromStdString(m_Server->BaseUrl() + path + "?page=2"));
    ASSERT_TRUE(m_Client->Lazy_GetCompanies("11", "", companies, {}, {}, {}, next));
    EXPECT_EQ(companies.size(), 1u);
    EXPECT_TRUE(next.isEmpty());

    // A new listing may read the same pages again.
    ASSERT_TRUE(m_Client->Lazy_GetCompanies("11", "", companies, {}, {}, {}, next));
    EXPECT_EQ(companies.size(), 3u); // the demo firm's own first page
}

// Catches the restart not triggered by a failed connection check, or a request made anyway.
TEST_F(RestClientTest, FailedConnectionCheckRestartsWithoutRequest)
{
    m_Server->AddFault({"GET", "/api/v1/users/ping.json", TFaultKind::Status, 401, 0, 1});
    std::vector<TCompany> companies;
    QString next = "kept";
    EXPECT_FALSE(m_Client->Lazy_GetCompanies("11", "", companies, {}, {}, {}, next));
    EXPECT_EQ(m_Restarts, 1);
    EXPECT_EQ(next, "kept");
    EXPECT_EQ(m_Server->Requests().size(), 1u);

    // A new run's client: a check that fails on a closed connection before an upload.
    m_Client = MakeClient(m_Env.URLScan());
    m_Client->SetToken(m_Server->TokenCookieName().c_str(),
                       QString::fromStdString(m_Server->IssueToken(kAnne)));
    m_Server->AddFault({"GET", "/api/v1/users/ping.json", TFaultKind::Close, 0, 0, 1});
    EXPECT_FALSE(m_Client->REST_SendImage("11", "501", "ACH", "A", WriteDoc("a.pdf"), nullptr,
                                          nullptr, true));
    EXPECT_EQ(m_Restarts, 2);
    EXPECT_TRUE(m_Server->Uploads().empty());
}

// Catches requests still sent after a failed connection check (the company's journal read
// failed, the document-management reads, the keep-alive ping, another check followed): the run
// ends, so both clients send nothing but the logout.
TEST_F(RestClientTest, AfterAFailedCheckOnlyTheLogoutIsSent)
{
    ASSERT_TRUE(LoginUser());
    auto ged = MakeClient(m_Env.URLGED());
    ged->DrainSurvivalInfos(m_Client.get());
    ged->ShareConnectionState(*m_Client);
    m_Server->ClearLog();
    m_Server->AddFault({"GET", "/api/v1/users/ping.json", TFaultKind::Status, 401, 0, 1});
    TTableauJournaux journals;
    EXPECT_FALSE(m_Client->REST_GetJournaux("501", journals));
    EXPECT_EQ(m_Restarts, 1);

    TGEDDocTypeList types;
    EXPECT_FALSE(ged->REST_GEDGetTypeList("501", types));
    TGEDFolderList folders;
    EXPECT_FALSE(ged->REST_GEDGetFolderList("11", "BM001", folders));
    bool access = true;
    EXPECT_FALSE(ged->REST_GetUserAccessModule(access));
    EXPECT_FALSE(access);
    EXPECT_FALSE(m_Client->REST_Ping());
    std::vector<TCompany> companies;
    QString next;
    EXPECT_FALSE(m_Client->Lazy_GetCompanies("11", "", companies, {}, {}, {}, next));
    EXPECT_EQ(m_Client->LastRESTErrorStr, "La connexion avec le serveur a été perdue.");
    EXPECT_FALSE(
        ged->REST_SendImage("11", "501", "", "", WriteDoc("b.pdf"), nullptr, nullptr, false));
    EXPECT_EQ(ged->GetRestErrorDetail(), "Non envoyé : la connexion avec le serveur a été perdue.");
    EXPECT_EQ(m_Restarts, 1);
    ASSERT_EQ(m_Server->Requests().size(), 1u);

    EXPECT_TRUE(m_Client->REST_Logout());
    ASSERT_EQ(m_Server->Requests().size(), 2u);
    EXPECT_EQ(m_Server->Requests().back().Path, "/api/v1/users/logout");
    EXPECT_TRUE(m_Server->Uploads().empty());
}

// Catches the journal label rule, the empty-endpoint shortcut and the no-journal text.
TEST_F(RestClientTest, Journals)
{
    TTableauJournaux journals;
    ASSERT_TRUE(m_Client->REST_GetJournaux("501", journals));
    ASSERT_EQ(journals.size(), 3);
    EXPECT_EQ(journals[0].id, "5011");
    EXPECT_EQ(journals[0].Nom, "Achats fournisseurs");
    EXPECT_EQ(journals[1].Nom, "Ventes"); // empty client_label: the label
    EXPECT_EQ(journals[2].TypeJ, "BS");
    EXPECT_EQ(m_Server->Requests().back().Target, "/api/v5/book/list/501?statuses=open");

    EXPECT_FALSE(m_Client->REST_GetJournaux("701", journals));
    EXPECT_EQ(m_Client->LastRESTErrorStr,
              "Il n'y a aucun journal comptable associé au dossier sélectionné.\r\n"
              "Nous vous invitons à contacter le Service Support.");
    EXPECT_TRUE(journals.isEmpty()); // an empty list empties the array

    journals = {RecJournal{"X", "x", "A"}};
    EXPECT_FALSE(m_Client->REST_GetJournaux("999", journals));
    EXPECT_EQ(m_Client->LastRESTErrorStr,
              "Erreur lors du téléchargement de la liste des bannettes.");
    EXPECT_EQ(m_Client->GetRestErrorDetail(), "Code : 404\r\nMessage : HTTP/1.1 404 Not Found");
    EXPECT_TRUE(m_Client->JSONErrorDetail().contains("Unknown company"));
    EXPECT_EQ(journals.size(), 1); // a failed read leaves the array as it was

    // A reply that cannot be read: the no-journal text, the reason as the detail.
    TFault unreadable{"GET", "/api/v5/book/list/.*", TFaultKind::Status, 200, 0, 1};
    unreadable.Body = R"({"journals":[{"id":"ACH","type":"A","label":"Achats"},42]})";
    m_Server->AddFault(unreadable);
    EXPECT_FALSE(m_Client->REST_GetJournaux("501", journals));
    EXPECT_EQ(m_Client->LastRESTErrorStr,
              "Il n'y a aucun journal comptable associé au dossier sélectionné.\r\n"
              "Nous vous invitons à contacter le Service Support.");
    EXPECT_TRUE(m_Client->GetRestErrorDetail().contains("42"));
    EXPECT_EQ(journals.size(), 1);

    // Members of the wrong kind, a value nested to the limit, a reply nested past it: each is
    // a failed read with its reason, never journals with empty names.
    const std::string deep = std::string(62, '[') + std::string(62, ']');
    for (const std::string &body :
         {R"({"journals":[{"id":"ACH","type":"A","client_label":)" + deep + "}]}",
          std::string(R"({"journals":[{"id":{"n":1},"type":"A","label":"Achats"}]})"),
          std::string(R"({"journals":[{"id":"ACH","type":["A"],"label":"Achats"}]})"),
          std::string(R"({"journals":[{"id":"ACH","type":"A","label":true}]})"),
          R"({"journals":[{"id":"ACH","label":)" + std::string(70, '[') + std::string(70, ']') +
              "}]}"}) {
        TFault kinds{"GET", "/api/v5/book/list/.*", TFaultKind::Status, 200, 0, 1};
        kinds.Body = body;
        m_Server->AddFault(kinds);
        EXPECT_FALSE(m_Client->REST_GetJournaux("501", journals)) << body;
        EXPECT_EQ(m_Client->LastRESTErrorStr,
                  "Il n'y a aucun journal comptable associé au dossier sélectionné.\r\n"
                  "Nous vous invitons à contacter le Service Support.");
        EXPECT_FALSE(m_Client->GetRestErrorDetail().isEmpty()) << body;
        EXPECT_EQ(journals.size(), 1) << body;
    }

    TConfigURL noInterop = m_Env.URLScan();
    noInterop.StrGetInfosCompany.clear();
    m_Client->SetURL(noInterop);
    const size_t before = m_Server->Requests().size();
    EXPECT_TRUE(m_Client->REST_GetJournaux("501", journals));
    EXPECT_EQ(m_Server->Requests().size(), before);
}

// Catches the module-access mapping: 204 access, 200 none, 403 none, 500 failure.
TEST_F(RestClientTest, ModuleAccessStatuses)
{
    auto ged = MakeClient(m_Env.URLGED());
    ged->DrainSurvivalInfos(m_Client.get());
    const struct
    {
        int Status;
        bool Result;
        bool Access;
    } cases[] = {{204, true, true}, {200, true, false}, {403, true, false}, {500, false, false}};
    for (const auto &c : cases) {
        m_Server->AddFault({"GET", "/api/v1/module_accesses/42/check_access.json",
                            TFaultKind::Status, c.Status, 0, 1});
        bool access = !c.Access;
        EXPECT_EQ(ged->REST_GetUserAccessModule(access), c.Result) << c.Status;
        EXPECT_EQ(access, c.Access) << c.Status;
    }
    bool access = false;
    EXPECT_TRUE(ged->REST_GetUserAccessModule(access)); // the demo user has the module
    EXPECT_TRUE(access);
    m_Server->AddFault({"GET", ".*check_access.json", TFaultKind::Close, 0, 0, 1});
    EXPECT_FALSE(ged->REST_GetUserAccessModule(access));
}

TEST_F(RestClientTest, DocumentManagementTypesAndFolders)
{
    auto ged = MakeClient(m_Env.URLGED());
    ged->DrainSurvivalInfos(m_Client.get());
    TGEDDocTypeList types;
    ASSERT_TRUE(ged->REST_GEDGetTypeList("501", types));
    EXPECT_EQ(types.Count(), 6);
    TGEDFolderList folders;
    ASSERT_TRUE(ged->REST_GEDGetFolderList("11", "BM 001&x=1", folders) == false); // unknown number
    EXPECT_EQ(m_Server->Requests().back().Target,
              "/api/v2/folders.json?accountingFirm=11&companyFilenumber=BM%20001%26x%3D1");
    ASSERT_TRUE(ged->REST_GEDGetFolderList("11", "BM001", folders));
    EXPECT_EQ(folders.Count(), 3);
    TGEDDocTypeList none;
    EXPECT_FALSE(ged->REST_GEDGetTypeList("999", none));
    EXPECT_EQ(ged->LastRESTErrorStr,
              "Erreur lors du téléchargement des types de documents autorisés.");
}

// Catches wrong field names, order, statuses, an empty field sent, or the comment not cut.
TEST_F(RestClientTest, AccountingUploadFields)
{
    ASSERT_TRUE(LoginUser());
    TAccountingDocMetadata meta;
    meta.SetComment(QString(300, QChar(u'é')));
    ASSERT_TRUE(m_Client->REST_SendImage("11", "501", "BQ1", "bs", WriteDoc("Relevé mars.pdf"),
                                         &meta, nullptr, false));
    ASSERT_TRUE(m_Client->REST_SendImage("11", "501", "VTE", "", WriteDoc("b.tif", "II*"), nullptr,
                                         nullptr, false));
    const auto ups = m_Server->Uploads();
    ASSERT_EQ(ups.size(), 2u);
    const auto &f = ups[0].Fields;
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[0].Name, "document[company]");
    EXPECT_EQ(f[0].Value, "501");
    EXPECT_EQ(f[0].ContentType, "text/plain; charset=utf-8");
    EXPECT_EQ(f[1].Name, "document[book]");
    EXPECT_EQ(f[2].Name, "document[status]");
    EXPECT_EQ(f[2].Value, "0");
    EXPECT_EQ(f[3].Name, "document[comment]");
    EXPECT_EQ(QString::fromStdString(f[3].Value), QString(255, QChar(u'é')));
    EXPECT_EQ(f[4].Name, "document[file]");
    EXPECT_EQ(f[4].FileName, "Relevé mars.pdf");
    EXPECT_EQ(f[4].ContentType, "application/pdf");
    EXPECT_EQ(ups[0].FileContent, "%PDF-1.4 demo");
    EXPECT_EQ(ups[0].Authorization, "token ***");
    ASSERT_EQ(ups[1].Fields.size(), 4u); // no comment field at all
    EXPECT_EQ(ups[1].Fields[2].Value, "1");
    EXPECT_EQ(ups[1].Fields[3].ContentType, "image/tiff");
}

TEST_F(RestClientTest, DocumentManagementUploadFields)
{
    ASSERT_TRUE(LoginUser());
    auto ged = MakeClient(m_Env.URLGED());
    ged->DrainSurvivalInfos(m_Client.get());
    TGEDMetadata meta;
    meta.SetStrName("Contrat");
    meta.SetStrComplement("");
    meta.SetStrTypeID("3");
    meta.SetAccess(TGEDMetadata::eAccess_ClientAdmin);
    ASSERT_TRUE(ged->REST_SendImage("11", "501", "", "", WriteDoc("contrat.msg", "mail"), nullptr,
                                    &meta, false));
    const auto ups = m_Server->Uploads();
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].Endpoint, "/api/v2/documents.json");
    std::vector<std::string> names;
    for (const auto &f : ups[0].Fields)
        names.push_back(f.Name + "=" + f.Value);
    EXPECT_EQ(names,
              (std::vector<std::string>{
                  "document[companyId]=501", "document[accountingFirm]=11", "document[source]=scan",
                  "document[author]=anne.durand@example.test", "document[name]=Contrat",
                  "document[type]=3", "document[isVisible]=clientadmin", "document[file]="}));
    EXPECT_EQ(ups[0].Fields.back().ContentType, "application/octet-stream");
}

// Catches an upload counted as sent without a 201/200, in particular a closed connection.
TEST_F(RestClientTest, UploadFailures)
{
    ASSERT_TRUE(LoginUser());
    const QString doc = WriteDoc("a.pdf");
    m_Server->AddFault({"POST", "/api/v5/documents", TFaultKind::Status, 202, 0, 1});
    EXPECT_FALSE(m_Client->REST_SendImage("11", "501", "ACH", "A", doc, nullptr, nullptr, false));
    EXPECT_EQ(m_Client->LastRESTErrorStr, "Erreur lors de l'envoi du fichier a.pdf.");
    EXPECT_EQ(m_Client->GetRestErrorDetail(), "Code : 202\r\nHTTP/1.1 202 Accepted");

    m_Server->AddFault({"POST", "/api/v5/documents", TFaultKind::Close, 0, 0, 1});
    EXPECT_FALSE(m_Client->REST_SendImage("11", "501", "ACH", "A", doc, nullptr, nullptr, false));
    EXPECT_EQ(m_Client->GetLastResponseCode(), -1);
    EXPECT_EQ(m_Client->GetRestErrorDetail(), "Code : -1\r\n");
    EXPECT_TRUE(m_Client->IsErrorDueToPossibleProxy());

    m_Server->AddFault({"POST", "/api/v5/documents", TFaultKind::Status, 400, 0, 1});
    EXPECT_FALSE(m_Client->REST_SendImage("11", "501", "ACH", "A", doc, nullptr, nullptr, false));
    EXPECT_EQ(m_Client->GetRestErrorDetail(), "Code : 400\r\nMessage : HTTP/1.1 400 Bad Request");
    const TServerErrorInfo info = m_Client->LastError();
    EXPECT_EQ(info.Status, 400);
    EXPECT_TRUE(TServerResponseModel::ParseDetail(info.Body));

    EXPECT_FALSE(m_Client->REST_SendImage("11", "501", "ACH", "A", m_Dir.filePath("missing.pdf"),
                                          nullptr, nullptr, false));
    EXPECT_EQ(m_Client->LastRESTErrorStr, "Erreur lors de l'envoi du fichier missing.pdf.");
    EXPECT_TRUE(m_Server->Uploads().empty());
}

// Catches a summary sent with another content type, or 200 taken for success.
TEST_F(RestClientTest, SendSummary)
{
    TCompanyDataWrapper data("501", "Boulangerie Martin", "BM001");
    data.BookList().Add("ACH", "Achats", "A")->IncDocumentCount();
    data.BookList().Add("VTE", "Ventes", "V");
    ASSERT_TRUE(m_Client->REST_SendMail(&data));
    const auto sent = m_Server->Requests().back();
    EXPECT_EQ(sent.Method, "POST");
    EXPECT_EQ(sent.Target, "/api/v5/actions/send-documents.json");
    EXPECT_EQ(HeaderOf(sent, "Content-Type"), "application/json");
    EXPECT_EQ(sent.Body, R"({"company":{"id":501},"books":[{"id":"ACH","document_count":1}]})");

    // Any answer but 204 is a failure the user is told, with its code.
    m_Server->AddFault({"POST", ".*send-documents.json", TFaultKind::Status, 200, 0, 1});
    EXPECT_FALSE(m_Client->REST_SendMail(&data));
    EXPECT_EQ(m_Client->LastRESTErrorStr, "Erreur lors de l'envoi du mail récapitulatif.");
    EXPECT_TRUE(m_Client->GetRestErrorDetail().startsWith("Code : 200\r\n"));

    const size_t before = m_Server->Requests().size();
    EXPECT_FALSE(m_Client->REST_SendMail(nullptr));
    EXPECT_EQ(m_Client->GetRestErrorDetail(), "Company object is not assigned !");
    EXPECT_EQ(m_Server->Requests().size(), before);

    m_Server->AddFault({"POST", ".*send-documents.json", TFaultKind::Close, 0, 0, 1});
    EXPECT_FALSE(m_Client->REST_SendMail(&data));
    EXPECT_EQ(m_Client->LastRESTErrorStr, "Erreur lors de l'envoi du mail récapitulatif.");
    EXPECT_EQ(m_Client->GetRestErrorDetail(),
              "Code : -1\r\nLa connexion a été fermée par le serveur avant sa réponse.");
}

// Catches a logout that keeps the token, or one sent by the document-management client.
TEST_F(RestClientTest, LogoutAndOnlineHelp)
{
    ASSERT_TRUE(LoginUser());
    const QString help = m_Client->OnlineHelp();
    EXPECT_TRUE(help.startsWith(QString::fromStdString(m_Server->BaseUrl()) + "/help/?token="));
    EXPECT_FALSE(help.endsWith("="));
    auto ged = MakeClient(m_Env.URLGED());
    EXPECT_TRUE(ged->REST_Logout());
    EXPECT_TRUE(ged->OnlineHelp().isEmpty());
    const size_t before = m_Server->Requests().size();
    ASSERT_TRUE(m_Client->REST_Logout());
    EXPECT_EQ(m_Server->Requests().size(), before + 1);
    EXPECT_TRUE(m_Client->CurrentUserName().isEmpty());
    EXPECT_FALSE(m_Client->REST_Ping()); // the token is gone
}

// Catches the destructor forgetting the logout of a known user, and a logout cancelled by the
// program's own closing check (the token would stay valid on the server).
TEST_F(RestClientTest, DestructionLogsOut)
{
    ASSERT_TRUE(LoginUser());
    m_Client.reset();
    EXPECT_EQ(m_Server->Requests().back().Path, "/api/v1/users/logout");

    m_Client = MakeClient(m_Env.URLScan());
    const std::string token = m_Server->IssueToken(kAnne);
    m_Client->SetToken(m_Server->TokenCookieName().c_str(), QString::fromStdString(token));
    ASSERT_TRUE(LoginUser());
    m_Client->SetTransferCallbacks({}, [] { return true; }); // the program is closing
    m_Client.reset();
    EXPECT_EQ(m_Server->Requests().back().Path, "/api/v1/users/logout");
    EXPECT_EQ(m_Server->Requests().back().Status, 200);
    auto probe = MakeClient(m_Env.URLScan());
    probe->SetToken(m_Server->TokenCookieName().c_str(), QString::fromStdString(token));
    EXPECT_FALSE(probe->REST_Ping()) << "the token is still valid after the logout";
}

// Catches TLS accepted without the CA, and refused with it.
TEST_F(RestClientTest, HttpsNeedsTheConfiguredAuthority)
{
    Start({}, true);
    EXPECT_TRUE(m_Client->REST_Ping());
    m_Client->SetExtraCAFile({});
    EXPECT_FALSE(m_Client->REST_Ping());
    EXPECT_EQ(m_Client->GetLastResponseCode(), -1);
    EXPECT_EQ(m_Client->LastRESTErrorStr, "Erreur lors de l'envoi de ping.");
    EXPECT_FALSE(m_Client->GetRestErrorDetail().isEmpty());
}

// Catches a refused certificate told as a network or proxy matter: against a platform whose
// certificate is self-signed (the stand-in's CA named all the same), the ping, the profile read
// and an upload fail with the certificate as their reason, and the login does not offer the
// proxy settings for it.
TEST_F(RestClientTest, RefusedCertificateIsToldAsSuch)
{
    standin::TStandinOptions o;
    o.WorkDir = m_Dir.filePath("self-signed").toStdString();
    o.Https = true;
    o.SelfSigned = true;
    standin::TStandinServer platform(o);
    ASSERT_TRUE(platform.Start());
    const QString env = m_Dir.filePath("self-signed.rest");
    ASSERT_TRUE(platform.WriteEnvFile(env.toStdString()));
    ASSERT_TRUE(m_Env.LoadFromFile(env));
    auto client = MakeClient(m_Env.URLScan());
    client->SetToken(platform.TokenCookieName().c_str(),
                     QString::fromStdString(platform.IssueToken(kAnne)));
    const QString reason = QString::fromUtf8("Le certificat de la plateforme a été refusé");

    const struct
    {
        const char *what;
        std::function<bool()> call;
    } calls[] = {{"ping", [&] { return client->REST_Ping(); }},
                 {"profile",
                  [&] {
                      TUserInfo user;
                      return client->REST_GetUserInfo(user);
                  }},
                 {"upload", [&] {
                      return client->REST_SendImage("11", "501", "ACH", "A", WriteDoc("a.pdf"),
                                                    nullptr, nullptr, false);
                  }}};
    for (const auto &c : calls) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.call());
        EXPECT_EQ(client->GetLastResponseCode(), -1);
        EXPECT_TRUE(client->LastTransportFailure().startsWith(reason))
            << client->LastTransportFailure().toStdString();
        EXPECT_TRUE(client->GetRestErrorDetail().contains(reason));
        EXPECT_FALSE(client->GetRestErrorDetail().contains("Internet"));
        EXPECT_FALSE(client->IsErrorDueToPossibleProxy());
    }
    EXPECT_TRUE(platform.Requests().empty()) << "a request went past the refused certificate";
}

// Catches an upload's body sent on to the address of a 307, and a call led from https to plain
// http by a redirect; a redirect within https is still followed.
TEST_F(RestClientTest, RedirectsStayOnHttpsAndUploadsFollowNone)
{
    TRawHttpServer elsewhere;
    elsewhere.SetReply("HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n");
    ASSERT_TRUE(elsewhere.Start());
    const std::string away = elsewhere.BaseUrl().toStdString();

    ASSERT_TRUE(LoginUser());
    m_Server->AddFault(
        {"POST", "/api/v5/documents", TFaultKind::Redirect, 307, 0, 1, away + "/api/v5/documents"});
    EXPECT_FALSE(m_Client->REST_SendImage("11", "501", "ACH", "A", WriteDoc("a.pdf"), nullptr,
                                          nullptr, false));
    EXPECT_EQ(m_Client->GetLastResponseCode(), 307);

    Start({}, true);
    m_Server->AddFault(
        {"GET", "/api/v1/users/ping.json", TFaultKind::Redirect, 302, 0, 1, away + "/ping"});
    EXPECT_FALSE(m_Client->REST_Ping());
    EXPECT_TRUE(elsewhere.Requests().isEmpty());

    m_Server->AddFault({"GET", "/api/v1/users/ping.json", TFaultKind::Redirect, 302, 0, 1,
                        m_Server->BaseUrl() + "/api/v1/users/ping.json"});
    EXPECT_TRUE(m_Client->REST_Ping());
}

// Catches a ping that can hang the window on a silent server, and keep-alive not pumped.
TEST_F(RestClientTest, TransferCallbacksPumpAndCancel)
{
    TFault slow{"GET", "/api/v1/users/ping.json", TFaultKind::Delay};
    slow.DelayMs = 4000;
    slow.Times = 1;
    m_Server->AddFault(slow);
    int pumps = 0;
    m_Client->SetTransferCallbacks(
        [&pumps](const TQynProcessMessage *i_M) { pumps += i_M == nullptr; },
        [&pumps] { return pumps >= 2; });
    EXPECT_FALSE(m_Client->REST_Ping());
    EXPECT_GE(pumps, 2);
    EXPECT_EQ(m_Client->GetLastResponseCode(), -1);
}

// Catches a connection check cut by the end (the closing callback) taken for a lost connection:
// it armed the restart, and the program started again after an end the user or the system asked.
// A cancelled check restarts nothing and leaves the client usable; a listing the caller no
// longer wants (the callback given to the call) is dropped whole, no page of it returned.
TEST_F(RestClientTest, ACancelledReadIsNoLostConnection)
{
    struct TCase
    {
        const char *Name;
        bool bTransferCut; // the client's closing callback cuts the ping; else only the caller's
    };
    const TCase cases[] = {{"the end cuts the check's ping", true},
                           {"the caller no longer wants the listing", false}};
    ASSERT_TRUE(LoginUser());
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TFault slow;
        slow.Method = "GET";
        slow.PathPattern = "/api/v1/users/ping.json";
        slow.Kind = TFaultKind::Delay;
        slow.DelayMs = 4000;
        slow.Times = 1;
        if (c.bTransferCut)
            m_Server->AddFault(slow);
        int pumps = 0;
        const auto pumped = [&pumps] { return pumps >= 2; };
        m_Client->SetTransferCallbacks(
            [&pumps](const TQynProcessMessage *i_M) { pumps += i_M == nullptr; },
            [&] { return c.bTransferCut && pumped(); });
        std::vector<TCompany> companies;
        QString next;
        EXPECT_FALSE(m_Client->Lazy_GetCompanies(
            "11", "", companies, {}, [&] { return !c.bTransferCut || pumped(); }, {}, next));
        EXPECT_TRUE(companies.empty());
        EXPECT_EQ(m_Restarts, 0);
        EXPECT_FALSE(m_Client->IsConnectionLost());
        m_Server->ClearFaults();

        // The end taken back (the user kept the window): the client still reads.
        m_Client->SetTransferCallbacks({}, {});
        EXPECT_TRUE(m_Client->Lazy_GetCompanies("11", "", companies, {}, {}, {}, next));
        EXPECT_FALSE(companies.empty());
    }
}

class FakeView : public IServerResponseView
{
public:
    void SetMessage(const QString &i_StrMsg, const QByteArray *i_JSONDetail) override
    {
        Message = i_StrMsg;
        Detail = i_JSONDetail ? *i_JSONDetail : QByteArray();
    }
    int ShowModal() override { return ServerResponse::mrRetry; }
    QString Message;
    QByteArray Detail;
};

TEST_F(RestClientTest, ErrorWindowGetsMessageAndReply)
{
    ASSERT_TRUE(LoginUser());
    m_Server->AddFault({"POST", "/api/v5/documents", TFaultKind::Status, 404, 0, 1});
    EXPECT_FALSE(m_Client->REST_SendImage("11", "501", "ACH", "A", WriteDoc("a.pdf"), nullptr,
                                          nullptr, false));
    FakeView view;
    EXPECT_EQ(m_Client->ErrorMsgShowModal(&view), ServerResponse::mrRetry);
    EXPECT_EQ(view.Message,
              "Erreur lors de l'envoi du fichier a.pdf.\r\nCode : 404\r\nMessage : HTTP/1.1 404 "
              "Not Found\r\nVoulez-vous essayer à nouveau ?");
    EXPECT_TRUE(view.Detail.contains("Injected fault"));
    EXPECT_EQ(m_Client->ErrorMsgShowModal(nullptr), 0);
}

TEST(RestClientStatic, DocumentStatusAndValidity)
{
    for (const auto &[type, status] :
         {std::pair{"A", "0"}, {"bs", "0"}, {"Bs", "0"}, {"", "1"}, {"V", "1"}, {"AB", "1"}})
        EXPECT_EQ(TFrmREST::GetDocumentStatus(type), status) << type;
    QTemporaryDir dir;
    const QString path = dir.filePath("big.pdf");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(89999999));
    f.close();
    EXPECT_TRUE(TFrmREST::IsDocumentValid(path));
    ASSERT_TRUE(QFile(path).resize(90000000));
    EXPECT_FALSE(TFrmREST::IsDocumentValid(path));
    EXPECT_FALSE(TFrmREST::IsDocumentValid(dir.filePath("missing.pdf")));
}

// Catches a read believed from wherever a redirect led: the profile or the ping answered by
// another origin (here another port of the same host, which serves a profile to anyone) must
// fail with the reason told in French, and nothing is asked of that origin.
TEST_F(RestClientTest, RedirectsToAnotherOriginFailTheRead)
{
    TRawHttpServer elsewhere;
    elsewhere.SetReply("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 53\r\n"
                       "\r\n{\"id\":99,\"email\":\"someone.else@example.test\",\"x\":1}");
    ASSERT_TRUE(elsewhere.Start());
    const std::string away = elsewhere.BaseUrl().toStdString();
    const QString reason = QStringLiteral("La réponse du serveur a été refusée");
    const struct
    {
        const char *what;
        const char *path;
        std::function<bool()> call;
    } cases[] = {
        {"profile", "/api/me.json", [this] { return LoginUser(); }},
        {"ping", "/api/v1/users/ping.json", [this] { return m_Client->REST_Ping(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_Server->AddFault({"GET", c.path, TFaultKind::Redirect, 302, 0, 1, away + c.path, 0});
        EXPECT_FALSE(c.call());
        EXPECT_TRUE(m_Client->LastTransportFailure().startsWith(reason))
            << m_Client->LastTransportFailure().toStdString();
        EXPECT_TRUE(m_Client->GetRestErrorDetail().contains(reason));
    }
    EXPECT_TRUE(elsewhere.Requests().isEmpty()) << "a request went to the other origin";

    // A redirect that stays on the platform's origin is still followed.
    m_Server->AddFault({"GET", "/api/v1/users/ping.json", TFaultKind::Redirect, 302, 0, 1,
                        m_Server->BaseUrl() + "/api/v1/users/ping.json", 0});
    EXPECT_TRUE(m_Client->REST_Ping());
}

// Catches a session cookie of one login carried into the requests of the next: every way a
// token ends (its logout, the login forgotten, another token in its place) drops the cookies
// the platform set for it.
TEST(RestClientCookies, EveryEndOfATokenDropsThePlatformsCookies)
{
    const struct
    {
        const char *what;
        std::function<void(TFrmREST &)> end;
    } cases[] = {
        {"logout", [](TFrmREST &c) { EXPECT_TRUE(c.REST_Logout()); }},
        {"login forgotten", [](TFrmREST &c) { c.ForgetLogin(); }},
        {"another token", [](TFrmREST &c) { c.SetToken("token", "second"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TRawHttpServer platform;
        platform.SetReply("HTTP/1.1 200 OK\r\nSet-Cookie: sid=first-user; Path=/\r\n"
                          "Content-Length: 0\r\n\r\n");
        ASSERT_TRUE(platform.Start());
        TConfigURL urls;
        urls.StrPing = QString::fromLatin1(platform.BaseUrl()) + "/ping";
        urls.StrLogout = QString::fromLatin1(platform.BaseUrl()) + "/logout";
        TFrmREST client;
        client.SetURL(urls);
        client.SetToken("token", "first");
        ASSERT_TRUE(client.REST_Ping()); // the platform sets its cookie
        ASSERT_TRUE(client.REST_Ping());
        ASSERT_TRUE(platform.Requests().last().contains("Cookie: sid=first-user"))
            << "the cookie was not kept within the login";
        c.end(client);
        client.SetToken("token", "second");
        platform.SetReply("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
        EXPECT_TRUE(client.REST_Ping());
        EXPECT_FALSE(platform.Requests().last().contains("sid=first-user"))
            << platform.Requests().last().toStdString();
    }
}

// Catches an end of the run held by a platform that takes the logout and never answers: the
// logout at the end gets a few seconds in all, and says in the trace that it was cut short.
TEST_F(RestClientTest, LogoutAtTheEndIsBoundedAndTraced)
{
    const TTraceCapture trace;
    ASSERT_TRUE(LoginUser());
    TFault held;
    held.Method = "GET";
    held.PathPattern = "/api/v1/users/logout";
    held.Kind = TFaultKind::Delay;
    held.DelayMs = 12000;
    held.Times = 1;
    m_Server->AddFault(held);
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(m_Client->REST_Logout());
    EXPECT_LT(elapsed.elapsed(), 10000) << "the logout waited for the platform";
    EXPECT_TRUE(trace.Text().contains("The logout was cut short"));
}
