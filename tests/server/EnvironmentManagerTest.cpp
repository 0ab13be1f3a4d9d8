// env.rest reading and the endpoint tables built from it.

#include "server/EnvironmentManager.h"
#include "foundation/QynJSON.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Always writes to env.rest in the given directory, truncating it, so each later load in the same
// test replaces the previous content.
QString Write(const QTemporaryDir &i_Dir, const QByteArray &i_Text)
{
    const QString path = i_Dir.filePath("env.rest");
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(i_Text);
    return path;
}

// Every key is set. Context 1 maps to tsPreprod, and ged_module_id 7 ends up in the GED
// access-module path.
const QByteArray kFull =
    R"({"env":{"context":1,"special_login":"x","auth":"https://auth.test","cred":"https://cred.test",
"buro":"https://buro.test","marketplace":"https://mk.test","interop":"https://interop.test",
"interop_upload":"https://up.test","ged":"https://ged.test","ged_module_id":7,"help":"https://help.test",
"manifest_file":"https://upd.test/update.ini","online_store":"https://shop.test",
"success_login":"https://auth.test/ok","token_root":"BEARER"}})";

} // namespace

// Catches a wrong path, a missing guard or a field copied from the wrong base.
TEST(EnvironmentManager, BuildsBothEndpointSets)
{
    QTemporaryDir dir;
    TEnvironmentManager m;
    ASSERT_TRUE(m.LoadFromFile(Write(dir, kFull)));
    EXPECT_EQ(m.Current().Context(), tsPreprod);
    EXPECT_EQ(m.Current().SpecialLogin(), "x");
    // Each scan endpoint is one base from env.rest followed by a fixed path; for example, auth +
    // "/api/user/login" gives the login URL, and document sending uses interop_upload rather than
    // interop.
    const TConfigURL &s = m.URLScan();
    EXPECT_EQ(s.StrLogin, "https://auth.test/api/user/login");
    EXPECT_EQ(s.StrLogout, "https://auth.test/api/v1/users/logout");
    EXPECT_EQ(s.StrGetCabinets,
              "https://buro.test/api/v1/accounting_firms.json?expand=corporate_name");
    EXPECT_EQ(s.StrSwitchCabinet,
              "https://buro.test/api/v1/users/switch_accounting_firm/{accountingfirmId}.json");
    EXPECT_EQ(s.StrGetCompanies, "https://cred.test/api/v1/access/users/{userId}/"
                                 "companies.json?expand=corporate_name,file_number");
    EXPECT_EQ(s.StrGetInfosCompany,
              "https://interop.test/api/v5/book/list/{companyId}?statuses=open");
    EXPECT_EQ(s.StrSendDocument, "https://up.test/api/v5/documents");
    EXPECT_EQ(s.StrSendAccuse, "https://interop.test/api/v5/actions/send-documents.json");
    EXPECT_EQ(s.StrPing, "https://auth.test/api/v1/users/ping.json");
    EXPECT_EQ(s.StrGetUserInfo, "https://auth.test/api/me.json");
    // The scan set has no access-module URL. The GED set has no logout or help URLs, but it reuses
    // the scan set's login and ping.
    EXPECT_EQ(s.StrGetAccessModule, "");
    EXPECT_EQ(s.StrOnlineHelp, "https://help.test");
    EXPECT_EQ(s.StrOnlineStore, "https://shop.test");
    EXPECT_EQ(s.StrInitialLoginPage, "https://auth.test");
    EXPECT_EQ(s.StrSuccessLoginPage, "https://auth.test/ok");
    EXPECT_EQ(s.StrTokenRoot, "BEARER");
    const TConfigURL &g = m.URLGED();
    EXPECT_EQ(g.StrLogin, s.StrLogin);
    EXPECT_EQ(g.StrLogout, "");
    EXPECT_EQ(g.StrGetInfosCompany, "https://ged.test/api/v2/company/{companyId}/types.json");
    EXPECT_EQ(g.StrSendDocument, "https://ged.test/api/v2/documents.json");
    EXPECT_EQ(g.StrPing, s.StrPing);
    // The marketplace base and ged_module_id 7 build this URL.
    EXPECT_EQ(g.StrGetAccessModule, "https://mk.test/api/v1/module_accesses/7/check_access.json");
    EXPECT_EQ(g.StrGetCompanyFolders, "https://ged.test/api/v2/folders.json");
    EXPECT_EQ(g.StrOnlineHelp, "");
    EXPECT_EQ(m.URLManifestFile(), "https://upd.test/update.ini");
}

// Catches defaults applied wrongly or bases "normalised".
TEST(EnvironmentManager, DefaultsAndBarePaths)
{
    QTemporaryDir dir;
    TEnvironmentManager m;
    // Context "2" is a string rather than a number, so the default tsProd is used. Help 5 is kept
    // as the text "5". The trailing slash of auth is concatenated as it stands, which gives
    // "//api". With interop missing, its endpoints stay empty; buro and a null ged give bare paths
    // instead.
    ASSERT_TRUE(m.LoadFromFile(
        Write(dir, R"({"env":{"context":"2","auth":"https://a.test/","ged":null,"help":5}})")));
    EXPECT_EQ(m.Current().Context(), tsProd); // a string is no number: default
    EXPECT_EQ(m.Current().Help(), "5");
    EXPECT_EQ(m.URLScan().StrPing, "https://a.test//api/v1/users/ping.json");
    EXPECT_EQ(m.URLScan().StrGetInfosCompany, "");
    EXPECT_EQ(m.URLScan().StrSendDocument, "");
    EXPECT_EQ(m.URLScan().StrSendAccuse, "");
    EXPECT_EQ(m.URLScan().StrGetCabinets, "/api/v1/accounting_firms.json?expand=corporate_name");
    EXPECT_EQ(m.URLGED().StrGetInfosCompany, "/api/v2/company/{companyId}/types.json");
    EXPECT_EQ(m.URLGED().StrGetAccessModule, "/api/v1/module_accesses/0/check_access.json");

    ASSERT_TRUE(m.LoadFromFile(Write(dir, R"({"env":{"context":7}})")));
    // 7 is accepted even though it is none of the named contexts.
    EXPECT_EQ(m.Current().Context(), 7);

    // Numbers beyond 32 bits take the default instead of wrapping round.
    ASSERT_TRUE(
        m.LoadFromFile(Write(dir, R"({"env":{"context":4294967298,"ged_module_id":1e12}})")));
    EXPECT_EQ(m.Current().Context(), tsProd);
    EXPECT_EQ(m.Current().GEDModuleId(), 0);
}

// Catches a bad file changing the sets or being reported as loaded.
TEST(EnvironmentManager, RefusesBadFilesAndKeepsPreviousSets)
{
    QTemporaryDir dir;
    TEnvironmentManager m;
    // A missing file and an empty path both fail. A manager that never loaded keeps context tsDev
    // and empty endpoints, whereas a loaded file without a context gives tsProd.
    EXPECT_FALSE(m.LoadFromFile(dir.filePath("missing.rest")));
    EXPECT_FALSE(m.LoadFromFile(""));
    EXPECT_EQ(m.Current().Context(), tsDev);
    EXPECT_EQ(m.URLScan().StrPing, "");
    ASSERT_TRUE(m.LoadFromFile(Write(dir, kFull)));
    // The file is not JSON, or has an array root, or a null env, or no env, or a string env. Each
    // one is refused, and the endpoints loaded from kFull survive.
    for (const QByteArray &bad :
         {QByteArray("{not json"), QByteArray("[]"), QByteArray(R"({"env":null})"),
          QByteArray(R"({"other":{}})"), QByteArray(R"({"env":"x"})")}) {
        EXPECT_FALSE(m.LoadFromFile(Write(dir, bad))) << bad.constData();
        EXPECT_EQ(m.URLScan().StrPing, "https://auth.test/api/v1/users/ping.json");
    }
}

// A relative certificate file is the one next to env.rest, not one of the current folder.
TEST(EnvironmentManager, RelativeCaFileLiesNextToTheEnvironmentFile)
{
    QTemporaryDir dir;
    TEnvironmentManager m;
    // "certs/../ca.pem" is resolved against the folder of env.rest and normalised to dir/ca.pem.
    // An absolute path is kept as it is, and an absent key gives an empty path.
    ASSERT_TRUE(m.LoadFromFile(Write(dir, R"({"env":{"ca_file":"certs/../ca.pem"}})")));
    EXPECT_EQ(m.Current().CAFile(), QDir(dir.path()).filePath("ca.pem"));
    ASSERT_TRUE(m.LoadFromFile(Write(dir, R"({"env":{"ca_file":"/etc/x/ca.pem"}})")));
    EXPECT_EQ(m.Current().CAFile(), "/etc/x/ca.pem");
    ASSERT_TRUE(m.LoadFromFile(Write(dir, R"({"env":{"context":3}})")));
    EXPECT_EQ(m.Current().CAFile(), "");
}

// Catches "special_login" written, a wrong member order or a lost value on a round trip.
// Every server address must be https; plain http is accepted for a loopback host only (a
// platform run on the same machine for testing).
TEST(EnvironmentManager, InsecureAddressesAreTheNonHttpsOnes)
{
    QTemporaryDir dir;
    TEnvironmentManager m;
    ASSERT_TRUE(m.LoadFromFile(Write(dir, kFull)));
    // Every address in kFull is https, so nothing is flagged.
    EXPECT_TRUE(m.InsecureAddresses().isEmpty());
    const struct
    {
        const char *json;
        QStringList insecure;
    } cases[] = {
        {R"({"env":{"auth":"http://auth.test","ged":"https://ged.test"}})", {"http://auth.test"}},
        {R"({"env":{"auth":"https://a.test","help":"HTTP://help.test","manifest_file":"ftp://u.test/x"}})",
         {"HTTP://help.test", "ftp://u.test/x"}},
        {R"({"env":{"auth":"https://a.test","success_login":"http://a.test/ok"}})",
         {"http://a.test/ok"}},
        {R"({"env":{"auth":"http://127.0.0.1:8080","buro":"http://localhost:1","ged":"http://[::1]:2","cred":"http://127.9.8.7"}})",
         {}},
        {R"({"env":{"auth":"http://127.0.0.1.evil.test","buro":"http://localhost.evil.test"}})",
         {"http://127.0.0.1.evil.test", "http://localhost.evil.test"}},
        {R"({"env":{"auth":"auth.test"}})", {"auth.test"}},
        {R"({"env":{"context":3}})", {}},
    };
    // Any scheme other than https is flagged, whatever its case, as is an address with no scheme.
    // Plain http is accepted only for 127.x.x.x, localhost and [::1]; a host that merely begins
    // with one of them is still flagged.
    for (const auto &c : cases) {
        ASSERT_TRUE(m.LoadFromFile(Write(dir, c.json))) << c.json;
        EXPECT_EQ(m.InsecureAddresses(), c.insecure) << c.json;
    }
}

TEST(EnvironmentManager, SaveWritesMembersInOrderWithoutSpecialLogin)
{
    QTemporaryDir dir;
    TEnvironmentManager m;
    ASSERT_TRUE(m.LoadFromFile(Write(dir, kFull)));
    // The sub/dir folders do not exist yet, and SaveToFile creates them.
    const QString out = dir.filePath("sub/dir/env.rest");
    ASSERT_TRUE(m.SaveToFile(out));
    const auto json = TqynJSON::FromFile(out);
    ASSERT_TRUE(json);
    std::vector<std::string> keys;
    for (auto it = (*json)["env"].begin(); it != (*json)["env"].end(); ++it)
        keys.push_back(it.key());
    // special_login is absent from the expected keys even though kFull sets it.
    EXPECT_EQ(keys, (std::vector<std::string>{"context", "auth", "cred", "buro", "marketplace",
                                              "interop", "interop_upload", "ged", "ged_module_id",
                                              "help", "manifest_file", "online_store",
                                              "success_login", "token_root"}));
    TEnvironmentManager back;
    ASSERT_TRUE(back.LoadFromFile(out));
    // special_login was not written, so it reads back empty, while ged_module_id survives the
    // round trip through the access-module URL.
    EXPECT_EQ(back.Current().SpecialLogin(), "");
    EXPECT_EQ(back.URLGED().StrGetAccessModule, m.URLGED().StrGetAccessModule);
}

TEST(ConfigURL, ToStringListsFourteenLines)
{
    TConfigURL u;
    u.StrLogin = "L";
    u.StrTokenRoot = "T";
    u.StrGetCompanyFolders = "not listed";
    const QString text = u.ToString();
    EXPECT_TRUE(text.startsWith("URL in use :\r\nLogin=L\r\nLogout=\r\n"));
    EXPECT_TRUE(text.endsWith("SuccessLoginPage=\r\nTokenRoot=T"));
    // 14 separators: one after the header, then one between each pair of the listed entries from
    // Login to TokenRoot, with none after the last; StrGetCompanyFolders is not among them.
    EXPECT_EQ(text.count("\r\n"), 14);
    EXPECT_FALSE(text.contains("not listed"));
}
