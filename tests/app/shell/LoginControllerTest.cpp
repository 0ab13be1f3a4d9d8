// The login's decisions over fakes: which cookie is the token, the ping loop with its proxy
// question, the account-terms gate, the firms table, the last login, the page script.

#include "app/shell/LoginController.h"
#include "app/acquire/DataModuleS.h"
#include "app/shell/LoginCookieGuard.h"
#include "foundation/Globals.h"
#include "foundation/QynDialog.h"
#include "foundation/QynIniFile.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr auto kCaptured = TLoginController::TeTokenCapture::Captured;
constexpr auto kNone = TLoginController::TeTokenCapture::None;
constexpr auto kRefused = TLoginController::TeTokenCapture::Refused;

TLoginCookie Cookie(const char *i_Name, const char *i_Value, const char *i_Domain,
                    const char *i_Path = "/", bool i_Secure = false)
{
    TLoginCookie c;
    c.Name = QString::fromUtf8(i_Name);
    c.Value = QString::fromUtf8(i_Value);
    c.Domain = QString::fromUtf8(i_Domain);
    c.Path = QString::fromUtf8(i_Path);
    c.Secure = i_Secure;
    c.HttpOnly = true;
    return c;
}

class TFakeServer : public ILoginServer
{
public:
    QList<int> PingResults; // per ping: 200 success, -1/407/502 proxy-like, other failure
    int PingCount = 0;
    bool UserOk = true;
    TLoginUserFacts User;
    QString Mail = QStringLiteral("anna@example.test");
    bool FirmsOk = true;
    QList<TLoginFirm> Firms;
    int FirmCalls = 0;
    QString TokenKey, TokenValue;
    QString ErrorText = QStringLiteral("Erreur du serveur");
    QString FailureReason; // of a failed exchange
    int LastCode = 0;
    QStringList LoggedOut; // tokens dropped with a logout, in order

    void SetToken(const QString &k, const QString &v) override
    {
        TokenKey = k;
        TokenValue = v;
    }
    bool Ping() override
    {
        LastCode = PingCount < PingResults.size() ? PingResults.at(PingCount) : 200;
        ++PingCount;
        return LastCode == 200;
    }
    bool IsErrorDueToPossibleProxy() const override
    {
        return LastCode == -1 || LastCode == 407 || LastCode == 502;
    }
    bool GetUserInfo(TLoginUserFacts &o) override
    {
        o = User;
        return UserOk;
    }
    QString CurrentUserName() const override { return Mail; }
    bool GetAccountingFirms(QList<TLoginFirm> &o, const TFuncParameterizedProcessMessage &p,
                            const TFuncAppClosing &, const TFuncOnError &) override
    {
        ++FirmCalls;
        if (p)
            p(nullptr);
        o = Firms;
        return FirmsOk;
    }
    QString LastRESTErrorStr() const override { return ErrorText; }
    QString GetRestErrorDetail() const override { return QStringLiteral("Code : 500"); }
    QString LastFailureReason() const override { return FailureReason; }
    void DropToken() override
    {
        if (!TokenValue.isEmpty())
            LoggedOut << TokenValue;
        TokenKey.clear();
        TokenValue.clear();
    }
};

class TFakeHost : public ILoginHost
{
public:
    QList<int> ProxyWindowResults;
    int ProxyWindowCount = 0;
    QStringList Opened;
    bool Terminated = false;
    int Pumps = 0;
    bool Closing = false;

    int EditProxySettings() override
    {
        const int r = ProxyWindowCount < ProxyWindowResults.size()
                          ? ProxyWindowResults.at(ProxyWindowCount)
                          : 2;
        ++ProxyWindowCount;
        return r;
    }
    void OpenInDefaultBrowser(const QString &u) override { Opened << u; }
    void Terminate() override { Terminated = true; }
    void ProcessMessages() override { ++Pumps; }
    bool IsAppClosing() const override { return Closing; }
    QString FirmRowText(const QString &n) const override { return QStringLiteral("<b>") + n; }
};

class LoginFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.isValid());
        m_SavedWorkingDir = gWorkingDir;
        gWorkingDir = m_Dir.path();
        m_Login.Configure("https://auth.test/login", "https://auth.test/login/success", "TOKEN");
        m_Login.Cookies().Add(Cookie("AUTH_TOKEN", "tok123", "auth.test"));
        ASSERT_EQ(m_Login.CaptureToken(QUrl("https://auth.test/login/success")), kCaptured);
    }
    void TearDown() override { gWorkingDir = m_SavedWorkingDir; }

    TeLoginOutcome Run() { return m_Login.CompleteLogin(m_Server, m_Host, m_Dms); }

    QTemporaryDir m_Dir;
    QString m_SavedWorkingDir;
    std::shared_ptr<TQynRecordingDialog> m_Dialogs = std::make_shared<TQynRecordingDialog>();
    TQynDialogScope m_Scope{m_Dialogs};
    TLoginController m_Login;
    TFakeServer m_Server;
    TFakeHost m_Host;
    TDMS m_Dms;
};

} // namespace

// The token must come from a host-only cookie of the success page's own host; candidates with
// different values give no token at all, whatever their flags (a planter sets Secure and
// HttpOnly as easily as the platform).
TEST(LoginCookies, TokenChoice)
{
    using TeOutcome = TTokenChoice::TeOutcome;
    const QUrl success("https://auth.test/login/success?x=1");
    struct Case
    {
        const char *what;
        QList<TLoginCookie> cookies;
        const char *root;
        TeOutcome outcome;
        const char *name = "";
        const char *value = "";
    };
    const QList<Case> cases = {
        {"one candidate among other names",
         {Cookie("SESSION", "s", "auth.test"), Cookie("A_TOKEN", "one", "auth.test")},
         "TOKEN",
         TeOutcome::Token,
         "A_TOKEN",
         "one"},
        {"two candidates with different values",
         {Cookie("A_TOKEN", "one", "auth.test"), Cookie("B_TOKEN", "two", "auth.test", "/login")},
         "TOKEN",
         TeOutcome::Ambiguous},
        {"two candidates with the same value: the first",
         {Cookie("A_TOKEN", "same", "auth.test"), Cookie("B_TOKEN", "same", "auth.test")},
         "TOKEN",
         TeOutcome::Token,
         "A_TOKEN",
         "same"},
        {"no preference for Secure and HttpOnly over the platform's plain one",
         {Cookie("A_TOKEN", "plain", "auth.test"),
          Cookie("B_TOKEN", "hard", "auth.test", "/", true)},
         "TOKEN",
         TeOutcome::Ambiguous},
        {"two Secure and HttpOnly candidates with different values",
         {Cookie("A_TOKEN", "x", "auth.test", "/", true),
          Cookie("B_TOKEN", "y", "auth.test", "/", true), Cookie("C_TOKEN", "z", "auth.test")},
         "TOKEN",
         TeOutcome::Ambiguous},
        {"another host's cookie never qualifies",
         {Cookie("X_TOKEN", "evil", "other.test"), Cookie("Y_TOKEN", "good", "auth.test")},
         "TOKEN",
         TeOutcome::Token,
         "Y_TOKEN",
         "good"},
        {"a Domain= cookie of the host itself (a sub-host may set it) does not qualify",
         {Cookie("TOKEN", "d", ".auth.test")},
         "TOKEN",
         TeOutcome::None},
        {"nor does it make the host-only one ambiguous",
         {Cookie("TOKEN", "planted", ".auth.test"), Cookie("TOKEN", "real", "auth.test")},
         "TOKEN",
         TeOutcome::Token,
         "TOKEN",
         "real"},
        {"parent-domain cookie does not qualify",
         {Cookie("TOKEN", "d", ".test")},
         "TOKEN",
         TeOutcome::None},
        {"host-only cookie of a sub-host does not match",
         {Cookie("TOKEN", "s", "sub.auth.test")},
         "TOKEN",
         TeOutcome::None},
        {"path outside the page",
         {Cookie("TOKEN", "p", "auth.test", "/other")},
         "TOKEN",
         TeOutcome::None},
        {"path prefix not on a segment boundary",
         {Cookie("TOKEN", "p1", "auth.test", "/log"), Cookie("TOKEN", "p2", "auth.test", "/login")},
         "TOKEN",
         TeOutcome::Token,
         "TOKEN",
         "p2"},
        {"name match is case-sensitive",
         {Cookie("auth_token", "v", "auth.test")},
         "TOKEN",
         TeOutcome::None},
        {"value cut at its first blank",
         {Cookie("TOKEN", "abc def", "auth.test")},
         "TOKEN",
         TeOutcome::Token,
         "TOKEN",
         "abc"},
        {"a value empty once cut is no candidate",
         {Cookie("A_TOKEN", " x", "auth.test"), Cookie("B_TOKEN", "v", "auth.test")},
         "TOKEN",
         TeOutcome::Token,
         "B_TOKEN",
         "v"},
        {"empty root matches nothing", {Cookie("TOKEN", "v", "auth.test")}, "", TeOutcome::None},
    };
    for (const Case &c : cases) {
        TTokenCookieStore store;
        for (const TLoginCookie &k : c.cookies)
            store.Add(k);
        const TTokenChoice choice = store.ChooseToken(success, QString::fromUtf8(c.root));
        EXPECT_EQ(choice.Outcome, c.outcome) << c.what;
        if (c.outcome == TeOutcome::Ambiguous) {
            EXPECT_GE(choice.Candidates.size(), 2) << c.what;
        }
        if (c.outcome == TeOutcome::Token) {
            EXPECT_EQ(choice.Cookie.Name, QString::fromUtf8(c.name)) << c.what;
            EXPECT_EQ(choice.Cookie.Value, QString::fromUtf8(c.value)) << c.what;
        }
    }
}

// Cookies come again with each response: same name/domain/path replaces and counts as a new
// arrival; only arrivals from the given rank on are candidates.
TEST(LoginCookies, RepeatedCookieReplacesArrivalsCountAndSecureNeedsHttps)
{
    TTokenCookieStore store;
    store.Add(Cookie("A_TOKEN", "old", "auth.test"));
    const quint64 since = store.NextArrival();
    store.Add(Cookie("B_TOKEN", "b", "auth.test", "/login"));
    EXPECT_EQ(store.ChooseToken(QUrl("https://auth.test/login"), "TOKEN", since).Cookie.Name,
              "B_TOKEN");
    store.Add(Cookie("A_TOKEN", "new", "AUTH.test"));
    ASSERT_EQ(store.Cookies().size(), 2);
    EXPECT_EQ(store.ChooseToken(QUrl("https://auth.test/"), "TOKEN", since).Cookie.Value, "new");
    EXPECT_EQ(store.ChooseToken(QUrl("https://auth.test/login"), "TOKEN", since).Outcome,
              TTokenChoice::TeOutcome::Ambiguous);
    store.Remove(Cookie("A_TOKEN", "", "auth.test"));
    EXPECT_EQ(store.ChooseToken(QUrl("https://auth.test/login"), "TOKEN").Cookie.Name, "B_TOKEN");

    TTokenCookieStore secure;
    secure.Add(Cookie("TOKEN", "s", "auth.test", "/", true));
    EXPECT_EQ(secure.ChooseToken(QUrl("http://auth.test/"), "TOKEN").Outcome,
              TTokenChoice::TeOutcome::None);
    EXPECT_EQ(secure.ChooseToken(QUrl("https://auth.test/"), "TOKEN").Outcome,
              TTokenChoice::TeOutcome::Token);
}

// A cookie planted before the login (a page on another port of the host, a script there) is
// not the token of the navigation that ends on the success page; the hosts and ports that
// navigation passed through do not matter (the cookie guard keeps their cookies out); two token
// cookies with different values give none, and are kept to be logged out.
TEST(LoginCookies, OnlyTheSuccessNavigationsCookiesCount)
{
    TLoginController login;
    ASSERT_TRUE(login.Configure("https://auth.test/", "https://auth.test/login/success", "TOK"));
    const QUrl success("https://auth.test/login/success?ticket=1");

    login.NavigationRequested(false);
    login.Cookies().Add(Cookie("TOK_x", "planted", "auth.test"));
    login.NavigationRequested(false);
    login.Cookies().Add(Cookie("TOK_session", "planted-too", "auth.test", "/login/success"));
    login.NavigationRequested(false);
    login.NavigationRequested(true);
    EXPECT_EQ(login.CaptureToken(success), kNone);
    login.Cookies().Add(Cookie("TOK_session", "mine", "auth.test"));
    ASSERT_EQ(login.CaptureToken(success), kCaptured);
    EXPECT_EQ(login.TokenValue(), "mine");

    login.Cookies().Clear();
    login.NavigationRequested(false);
    login.Cookies().Add(Cookie("TOK_a", "one", "auth.test"));
    login.Cookies().Add(Cookie("TOK_b", "two", "auth.test", "/", true));
    login.Cookies().Add(Cookie("TOK_c", "one", "auth.test", "/login"));
    EXPECT_EQ(login.CaptureToken(success), kRefused);
    EXPECT_TRUE(login.RefusalReason().contains("3 token cookies"));
    EXPECT_FALSE(login.RefusalReason().contains("one")) << "no token value in the trace";

    // Both values were issued to someone: each is logged out once, and forgotten.
    TFakeServer server;
    login.DropRefusedTokens(server);
    EXPECT_EQ(server.LoggedOut, (QStringList{"one", "two"}));
    server.LoggedOut.clear();
    login.DropRefusedTokens(server);
    EXPECT_TRUE(server.LoggedOut.isEmpty());
}

// Only the platform's own origins may use the cookies of its host; other ports and schemes of
// that host may not; other hosts are not the guard's concern.
TEST(LoginCookies, GuardRefusesOtherOriginsOfThePlatformsHost)
{
    TLoginCookieGuard guard(
        {QUrl("https://auth.test/login"), QUrl("https://auth.test:443/login/success"), QUrl()});
    const struct
    {
        const char *origin;
        bool allowed;
    } cases[] = {
        {"https://auth.test/plant", true},       {"https://AUTH.test:443/", true},
        {"https://auth.test:8443/plant", false}, {"http://auth.test/plant", false},
        {"http://auth.test:443/", false},        {"https://localhost:8443/slow", true},
        {"https://sub.auth.test/", true},        {"https://sso.elsewhere.test/", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(guard.Allows(QUrl(QString::fromUtf8(c.origin))), c.allowed) << c.origin;
    guard.Allows(QUrl("https://auth.test:8443/again"));
    EXPECT_EQ(guard.RefusedOrigins(), (QStringList{"https://auth.test:8443", "http://auth.test:80",
                                                   "http://auth.test:443"}));
    EXPECT_EQ(guard.PlatformOrigins(), QStringList{"https://auth.test:443"});
    guard.Forget();
    EXPECT_TRUE(guard.RefusedOrigins().isEmpty());
}

// An empty or relative success address, or an empty token root, would accept any cookie of
// any page.
TEST(LoginCookies, ConfigurationAndSuccessPage)
{
    TLoginController login;
    EXPECT_FALSE(login.Configure("https://a/login", "", "TOKEN"));
    EXPECT_FALSE(login.ConfigurationError().isEmpty());
    EXPECT_FALSE(login.IsSuccessPage(QUrl("https://a/anything")));
    EXPECT_FALSE(login.Configure("https://a/login", "https://a/ok", ""));
    login.Cookies().Add(Cookie("X", "v", "a"));
    EXPECT_EQ(login.CaptureToken(QUrl("https://a/ok")), kNone);
    EXPECT_FALSE(login.Configure("https://a/login", "/ok", "TOK"));

    ASSERT_TRUE(login.Configure("https://a/login", "https://a/ok", "TOK"));
    EXPECT_TRUE(login.IsSuccessPage(QUrl("https://a/ok?next=1")));
    EXPECT_FALSE(login.IsSuccessPage(QUrl("https://a/login")));
    // On another page, a token cookie is not taken.
    login.Cookies().Add(Cookie("TOK", "v", "a"));
    EXPECT_EQ(login.CaptureToken(QUrl("https://a/login")), kNone);
    // On the success page but with an empty value: not yet.
    login.Cookies().Add(Cookie("TOK", "", "a"));
    EXPECT_EQ(login.CaptureToken(QUrl("https://a/ok")), kNone);
    login.Cookies().Add(Cookie("TOK", "v2", "a"));
    EXPECT_EQ(login.CaptureToken(QUrl("https://a/ok")), kCaptured);
    EXPECT_EQ(login.TokenValue(), "v2");
}

// Only the configured address itself is the success or the login page: a page elsewhere that
// quotes it (a link or redirect target) is neither.
TEST(LoginCookies, PagesMatchSchemeHostPortAndPathExactly)
{
    TLoginController login;
    ASSERT_TRUE(login.Configure("https://auth.test", "https://auth.test/login/success", "TOK"));
    const struct
    {
        const char *url;
        bool success;
    } successCases[] = {
        {"https://auth.test/login/success", true},
        {"https://AUTH.test:443/login/success?ticket=1#top", true},
        {"https://elsewhere.test/x?next=https://auth.test/login/success", false},
        {"https://auth.test/x?next=https://auth.test/login/success", false},
        {"https://auth.test.elsewhere.test/login/success", false},
        {"http://auth.test/login/success", false},
        {"https://auth.test:8443/login/success", false},
        {"https://auth.test/login/success/more", false},
        {"https://auth.test/login/succes", false},
    };
    for (const auto &c : successCases)
        EXPECT_EQ(login.IsSuccessPage(QUrl(QString::fromUtf8(c.url))), c.success) << c.url;

    EXPECT_TRUE(login.IsInitialPage(QUrl("https://auth.test/")));
    EXPECT_TRUE(login.IsInitialPage(QUrl("https://auth.test/?lang=fr")));
    EXPECT_FALSE(login.IsInitialPage(QUrl("https://elsewhere.test/?u=https://auth.test")));
    EXPECT_FALSE(login.IsInitialPage(QUrl("https://auth.test/other")));

    // A lure page elsewhere, reached with the success address in its query, sets a cookie
    // named after the token root: neither the page nor its cookie gives a token.
    login.Cookies().Add(Cookie("TOK_session", "other-account", "elsewhere.test"));
    EXPECT_EQ(
        login.CaptureToken(QUrl("https://elsewhere.test/x?next=https://auth.test/login/success")),
        kNone);
    // Nor does that cookie count once the real success page is reached.
    EXPECT_EQ(login.CaptureToken(QUrl("https://auth.test/login/success")), kNone);
    login.Cookies().Add(Cookie("TOK_session", "mine", "auth.test"));
    ASSERT_EQ(login.CaptureToken(QUrl("https://auth.test/login/success?ticket=2")), kCaptured);
    EXPECT_EQ(login.TokenValue(), "mine");
}

TEST_F(LoginFlow, SuccessGivesTokenSavesLoginAndFillsOwnFirm)
{
    m_Server.User.OwnFirmId = "12";
    m_Server.User.OwnFirmName = "Cabinet Martin";
    m_Server.Firms = {{"1", "Other"}, {"2", "Another"}};
    EXPECT_EQ(Run(), TeLoginOutcome::Success);
    EXPECT_EQ(m_Server.TokenKey, "AUTH_TOKEN");
    EXPECT_EQ(m_Server.TokenValue, "tok123");
    EXPECT_EQ(m_Server.PingCount, 1);
    // A user who may not list firms gets exactly the own firm, never asks the server.
    EXPECT_EQ(m_Server.FirmCalls, 0);
    ASSERT_EQ(m_Dms.CdsCabinets->RecordCount(), 1);
    EXPECT_EQ(m_Dms.CdsCabinets->Value(0, "ID"), "12");
    EXPECT_EQ(m_Dms.CdsCabinets->Value(0, "TOSTRING"), "<b>Cabinet Martin");
    EXPECT_EQ(TQynIniFile(Globals::GetConfigFilename()).ReadString("PARAMS", "LOGIN", ""),
              "anna@example.test");
    EXPECT_TRUE(m_Dialogs->Requests().isEmpty());
}

TEST_F(LoginFlow, FirmsListedWhenRolesAllowAndTableRefilled)
{
    m_Dms.AppendCabinet("99", "Stale", "");
    m_Server.User.CanListAccountingFirms = true;
    m_Server.Firms = {{"3", "Zeta"}, {"1", "alpha"}, {"2", "Beta"}};
    EXPECT_EQ(Run(), TeLoginOutcome::Success);
    EXPECT_EQ(m_Server.FirmCalls, 1);
    // Read aside: the window's own loop keeps it alive meanwhile, nothing pumps.
    EXPECT_EQ(m_Host.Pumps, 0);
    ASSERT_EQ(m_Dms.CdsCabinets->RecordCount(), 3);
    EXPECT_EQ(m_Dms.CdsCabinets->Locate("ID", "99"), -1);
    // The view's source lists them by name.
    EXPECT_EQ(m_Dms.dsCabinets->index(0, 1).data().toString(), "alpha");
    EXPECT_EQ(m_Dms.dsCabinets->index(2, 1).data().toString(), "Zeta");
}

TEST_F(LoginFlow, FirmListFailureShowsErrorAndFails)
{
    m_Server.User.CanListAccountingFirms = true;
    m_Server.FirmsOk = false;
    EXPECT_EQ(Run(), TeLoginOutcome::Failed);
    ASSERT_EQ(m_Dialogs->Requests().size(), 1);
    EXPECT_EQ(m_Dialogs->Requests().at(0).Kind, TeQynDialogKind::Error);
    EXPECT_EQ(m_Dialogs->Requests().at(0).Message, "Erreur du serveur");
}

// Pending terms: warning, login page in the default browser, program ends; no firms.
TEST_F(LoginFlow, AccountTermsGateEndsTheProgram)
{
    for (int which = 0; which < 3; ++which) {
        m_Host = TFakeHost();
        m_Dialogs->Clear();
        m_Server.User = TLoginUserFacts();
        m_Server.User.IsSalesTermsRequired = which == 0;
        m_Server.User.IsServiceTermsRequired = which == 1;
        m_Server.User.IsMandateRequired = which == 2;
        EXPECT_EQ(Run(), TeLoginOutcome::Terminating) << which;
        EXPECT_TRUE(m_Host.Terminated);
        EXPECT_EQ(m_Host.Opened, QStringList{"https://auth.test/login"});
        ASSERT_EQ(m_Dialogs->Requests().size(), 1);
        EXPECT_EQ(m_Dialogs->Requests().at(0).Kind, TeQynDialogKind::Warning);
        EXPECT_TRUE(m_Dialogs->Requests().at(0).Message.contains("activé"));
        EXPECT_EQ(m_Dms.CdsCabinets->RecordCount(), 0);
    }
    // The login is saved before the gate, as the profile was read.
    EXPECT_EQ(m_Login.LastConnectedUser(), "anna@example.test");
}

// Proxy-like failures (-1, 407, 502) ask; Yes opens the proxy window; OK pings again,
// Cancel gives up; No pings again.
TEST_F(LoginFlow, PingLoopProxyQuestion)
{
    struct Case
    {
        const char *what;
        QList<int> pings;
        QList<int> answers;      // to the proxy question
        QList<int> proxyWindows; // proxy window results
        TeLoginOutcome outcome;
        int pingCount;
        int questions;
        int windows;
    };
    const int Y = QynDialogResult::Yes, N = QynDialogResult::No;
    const QList<Case> cases = {
        {"no answer, yes, OK, then success", {-1, 200}, {Y}, {1}, TeLoginOutcome::Success, 2, 1, 1},
        {"407, yes, cancel: give up", {407}, {Y}, {2}, TeLoginOutcome::Failed, 1, 1, 1},
        {"502, no, then success", {502, 200}, {N}, {}, TeLoginOutcome::Success, 2, 1, 0},
        {"twice no, then success", {-1, -1, 200}, {N, N}, {}, TeLoginOutcome::Success, 3, 2, 0},
        {"OK first, cancel the second time",
         {-1, -1},
         {Y, Y},
         {1, 2},
         TeLoginOutcome::Failed,
         2,
         2,
         2},
        {"OK, then no: keeps pinging",
         {-1, -1, 200},
         {Y, N},
         {1},
         TeLoginOutcome::Success,
         3,
         2,
         1},
    };
    for (const Case &c : cases) {
        m_Dialogs->Clear();
        m_Server.PingResults = c.pings;
        m_Server.PingCount = 0;
        m_Host = TFakeHost();
        m_Host.ProxyWindowResults = c.proxyWindows;
        for (int a : c.answers)
            m_Dialogs->QueueAnswer(a);
        EXPECT_EQ(Run(), c.outcome) << c.what;
        EXPECT_EQ(m_Server.PingCount, c.pingCount) << c.what;
        EXPECT_EQ(m_Host.ProxyWindowCount, c.windows) << c.what;
        int questions = 0;
        for (const auto &r : m_Dialogs->Requests())
            if (r.Kind == TeQynDialogKind::WarningDoRetry) {
                ++questions;
                EXPECT_TRUE(r.Message.contains("proxy")) << c.what;
                EXPECT_TRUE(r.Message.contains('\n')) << c.what;
            }
        EXPECT_EQ(questions, c.questions) << c.what;
    }
}

// Another failure (refused token, server error) shows the error once and ends the attempt.
TEST_F(LoginFlow, OtherPingFailureEndsThisAttempt)
{
    for (int code : {401, 403, 500}) {
        m_Dialogs->Clear();
        m_Server.PingResults = {code, 200};
        m_Server.PingCount = 0;
        EXPECT_EQ(Run(), TeLoginOutcome::Failed) << code;
        EXPECT_EQ(m_Server.PingCount, 1) << code;
        ASSERT_EQ(m_Dialogs->Requests().size(), 1) << code;
        EXPECT_EQ(m_Dialogs->Requests().at(0).Kind, TeQynDialogKind::Error);
    }
    // A failure without text still says something.
    m_Dialogs->Clear();
    m_Server.ErrorText.clear();
    m_Server.PingResults = {401};
    m_Server.PingCount = 0;
    EXPECT_EQ(Run(), TeLoginOutcome::Failed);
    ASSERT_EQ(m_Dialogs->Requests().size(), 1);
    EXPECT_FALSE(m_Dialogs->Requests().at(0).Message.trimmed().isEmpty());
}

TEST_F(LoginFlow, ProfileFailureFailsWithoutSavingLogin)
{
    m_Server.UserOk = false;
    EXPECT_EQ(Run(), TeLoginOutcome::Failed);
    EXPECT_FALSE(TQynIniFile(Globals::GetConfigFilename()).ValueExists("PARAMS", "LOGIN"));
    ASSERT_EQ(m_Dialogs->Requests().size(), 1);
    EXPECT_EQ(m_Dialogs->Requests().at(0).Kind, TeQynDialogKind::Error);
}

TEST_F(LoginFlow, ClosingApplicationStopsThePingLoop)
{
    m_Host.Closing = true;
    EXPECT_EQ(Run(), TeLoginOutcome::Failed);
    EXPECT_EQ(m_Server.PingCount, 0);
}

// Every attempt that does not go on with its token logs it out (a failed ping, a cancelled
// proxy window, a failed profile or firm read, a program closing meanwhile); a successful
// login and the account-terms gate keep it (the program logs out at its end).
TEST_F(LoginFlow, ATokenTheProgramDropsIsLoggedOut)
{
    const struct
    {
        const char *what;
        std::function<void(TFakeServer &, TFakeHost &)> arrange;
        TeLoginOutcome outcome;
    } cases[] = {
        {"ping refused", [](TFakeServer &s, TFakeHost &) { s.PingResults = {401}; },
         TeLoginOutcome::Failed},
        {"proxy window cancelled", [](TFakeServer &s, TFakeHost &) { s.PingResults = {-1}; },
         TeLoginOutcome::Failed},
        {"profile read failed", [](TFakeServer &s, TFakeHost &) { s.UserOk = false; },
         TeLoginOutcome::Failed},
        {"firm list failed",
         [](TFakeServer &s, TFakeHost &) {
             s.User.CanListAccountingFirms = true;
             s.FirmsOk = false;
         },
         TeLoginOutcome::Failed},
        {"program closing", [](TFakeServer &, TFakeHost &h) { h.Closing = true; },
         TeLoginOutcome::Failed},
        {"success", [](TFakeServer &, TFakeHost &) {}, TeLoginOutcome::Success},
        {"account terms", [](TFakeServer &s, TFakeHost &) { s.User.IsMandateRequired = true; },
         TeLoginOutcome::Terminating},
    };
    for (const auto &c : cases) {
        m_Server = TFakeServer();
        m_Host = TFakeHost();
        m_Dialogs->Clear();
        m_Dialogs->QueueAnswer(QynDialogResult::Yes);
        c.arrange(m_Server, m_Host);
        EXPECT_EQ(Run(), c.outcome) << c.what;
        const bool bDropped = c.outcome == TeLoginOutcome::Failed;
        EXPECT_EQ(m_Server.LoggedOut, bDropped ? QStringList{"tok123"} : QStringList()) << c.what;
        EXPECT_EQ(m_Server.TokenValue.isEmpty(), bDropped) << c.what;
    }
}

// A failed exchange tells its reason (a reply too large to read, a time-out) after the
// request's own text.
TEST_F(LoginFlow, AFailedExchangeGivesItsReason)
{
    m_Server.UserOk = false;
    m_Server.ErrorText =
        QString::fromUtf8("Erreur lors du téléchargement des informations utilisateur !");
    m_Server.FailureReason =
        QString::fromUtf8("La réponse du serveur est trop volumineuse pour être lue.");
    EXPECT_EQ(Run(), TeLoginOutcome::Failed);
    ASSERT_EQ(m_Dialogs->Requests().size(), 1);
    EXPECT_EQ(m_Dialogs->Requests().at(0).Message,
              m_Server.ErrorText + QLatin1Char('\n') + m_Server.FailureReason);
}

TEST_F(LoginFlow, LastLoginRoundTripKeepsOtherSettings)
{
    TQynIniFile ini(Globals::GetConfigFilename());
    ASSERT_TRUE(ini.WriteString("Configuration", "Resolution", "300"));
    TLoginController login;
    login.LoadLastLogin(Globals::GetConfigFilename());
    EXPECT_TRUE(login.LastConnectedUser().isEmpty());
    ASSERT_EQ(Run(), TeLoginOutcome::Success);
    login.LoadLastLogin(Globals::GetConfigFilename());
    EXPECT_EQ(login.LastConnectedUser(), "anna@example.test");
    EXPECT_EQ(
        TQynIniFile(Globals::GetConfigFilename()).ReadString("Configuration", "Resolution", ""),
        "300");
}

// Catches the server's e-mail written to the settings whatever it holds (a 30 MB "email" made
// config.cfg 30 MB): only an e-mail-sized value becomes the last login, otherwise the previous
// one stays.
TEST_F(LoginFlow, OnlyAnEmailSizedValueBecomesTheLastLogin)
{
    const QString domain = QStringLiteral("@example.test");
    const struct
    {
        const char *Name;
        QString Mail;
        bool Kept;
    } cases[] = {
        {"254 characters", QString(254 - domain.size(), u'a') + domain, true},
        {"255 characters", QString(255 - domain.size(), u'a') + domain, false},
        {"30 MB", QString(30 * 1024 * 1024, u'a') + domain, false},
        {"a line break", QStringLiteral("anna@example.test\n[PARAMS]"), false},
    };
    const QString previous = QStringLiteral("previous@example.test");
    for (const auto &c : cases) {
        ASSERT_TRUE(
            TQynIniFile(Globals::GetConfigFilename()).WriteString("PARAMS", "LOGIN", previous));
        m_Server.Mail = c.Mail;
        ASSERT_EQ(Run(), TeLoginOutcome::Success) << c.Name;
        EXPECT_EQ(TQynIniFile(Globals::GetConfigFilename()).ReadString("PARAMS", "LOGIN", ""),
                  c.Kept ? c.Mail : previous)
            << c.Name;
        EXPECT_LT(QFileInfo(Globals::GetConfigFilename()).size(), 1000) << c.Name;
    }
}

// The last login goes into the page as a string literal, never as script text.
TEST(LoginScript, ValueIsAnEscapedLiteral)
{
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"anna@example.test", "\"anna@example.test\""},
        {"a\"b", "\"a\\\"b\""},
        {"a\\b", "\"a\\\\b\""},
        {"x\";alert(1);//", "\"x\\\";alert(1);//\""},
        {"l1\nl2\r", "\"l1\\u000al2\\u000d\""},
        {"</script>", "\"\\u003c/script\\u003e\""},
        {"é", "\"é\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TLoginController::JsStringLiteral(QString::fromUtf8(c.in)),
                  QString::fromUtf8(c.out))
            << c.in;
    const QString script = TLoginController::FillInputScript("_username", "a'b\"c");
    EXPECT_TRUE(script.contains("getElementById(\"_username\")"));
    EXPECT_TRUE(script.contains("e.value=\"a'b\\\"c\""));
}
