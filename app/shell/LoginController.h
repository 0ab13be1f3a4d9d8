#pragma once

// What the login window decides, without the window: its configuration check, the success
// page and token detection, and the steps that follow a captured token (token to the REST
// clients, ping loop with the proxy question, user profile, last login, account-terms gate,
// firms table). The window supplies the browser and the boxes; the REST clients are reached
// through ILoginServer so that the steps can be run against a fake.

#include "app/shell/TokenCookieStore.h"
#include "foundation/QynCallbacks.h"

#include <QList>
#include <QString>
#include <QUrl>

class TDMS;

// What the login needs to know of the connected user once the profile was read.
struct TLoginUserFacts
{
    QString Mail;
    bool IsSalesTermsRequired = false;
    bool IsServiceTermsRequired = false;
    bool IsMandateRequired = false;
    bool CanListAccountingFirms = false;
    QString OwnFirmId;
    QString OwnFirmName;
};

struct TLoginFirm
{
    QString Id;
    QString CorporateName;
};

// The accounting REST client (and, for the token and proxy, the document-management one).
class ILoginServer
{
public:
    virtual ~ILoginServer() = default;
    // Gives the token to both REST clients.
    virtual void SetToken(const QString &i_StrKey, const QString &i_StrValue) = 0;
    virtual bool Ping() = 0;
    // No answer at all, 407 or 502 on the last request.
    virtual bool IsErrorDueToPossibleProxy() const = 0;
    // Reads /api/me.json into the main window's user and answers the facts the login needs.
    virtual bool GetUserInfo(TLoginUserFacts &o_User) = 0;
    // The e-mail the client recorded from the profile.
    virtual QString CurrentUserName() const = 0;
    virtual bool GetAccountingFirms(QList<TLoginFirm> &o_Firms,
                                    const TFuncParameterizedProcessMessage &i_Progress,
                                    const TFuncAppClosing &i_AppClosing,
                                    const TFuncOnError &i_OnError) = 0;
    virtual QString LastRESTErrorStr() const = 0;
    virtual QString GetRestErrorDetail() const = 0;
    // Why the last request got no usable answer when the exchange itself failed (no answer,
    // time-out, certificate refused, reply too large), in French; empty after an answer.
    virtual QString LastFailureReason() const = 0;
    // Logs the token given with SetToken out on the platform (when one is held) and forgets it
    // in both clients, with whatever login data came with it.
    virtual void DropToken() = 0;
};

// What the login asks of the program around it.
class ILoginHost
{
public:
    virtual ~ILoginHost() = default;
    // Shows the proxy window; its modal result (1 OK, 2 cancel). On OK the host has replaced,
    // saved and applied the proxy settings.
    virtual int EditProxySettings() = 0;
    // Opens an address in the user's default browser.
    virtual void OpenInDefaultBrowser(const QString &i_StrUrl) = 0;
    // Asks the application to end when its message loop next turns.
    virtual void Terminate() = 0;
    // Keeps the window alive during long reads.
    virtual void ProcessMessages() = 0;
    virtual bool IsAppClosing() const = 0;
    // The text of a firm row in the firm chooser (the main window's format).
    virtual QString FirmRowText(const QString &i_StrCorporateName) const = 0;
};

enum class TeLoginOutcome
{
    Success,    // the main window may be shown
    Failed,     // back to the login page with cleared cookies
    Terminating // the program ends (account to activate)
};

class TLoginController
{
public:
    // Stores the three addresses; false, with ConfigurationError() set, when the success page
    // or the token root is empty (such a configuration would take any cookie of any page) or
    // the success page is no absolute address (it could never be matched).
    bool Configure(const QString &i_InitialPage, const QString &i_SuccessPage,
                   const QString &i_TokenRoot);
    QString ConfigurationError() const { return m_StrConfigurationError; }
    bool IsConfigured() const { return m_StrConfigurationError.isEmpty(); }

    QString InitialPage() const { return FInitialPage; }
    QString SuccessPage() const { return FSuccessPage; }
    QString TokenRoot() const { return FTokenRoot; }

    // The login page and the success page: scheme, host, port and path equal the configured
    // address (query and fragment ignored). A link or redirect that merely quotes the address
    // is neither.
    bool IsInitialPage(const QUrl &i_Url) const;
    bool IsSuccessPage(const QUrl &i_Url) const;

    TTokenCookieStore &Cookies() { return m_Cookies; }

    // A main-frame navigation of the login's browser asked for an address: a new navigation
    // (link, form, script, reload) or one of its redirects. Only cookies that arrive from the
    // start of the navigation that ends on the success page may carry the token.
    void NavigationRequested(bool i_bRedirect);

    enum class TeTokenCapture
    {
        None,     // not the success page, or no token cookie yet
        Captured, // TokenKey()/TokenValue() hold the token
        Refused   // the success page was reached, but no token can be trusted: log nothing in
                  // (RefusalReason() says why)
    };
    // On the success page, the token among the cookies of the current navigation (see
    // TTokenCookieStore::ChooseToken). Refused when candidates with different values remain:
    // taking either could log in someone else.
    TeTokenCapture CaptureToken(const QUrl &i_CurrentUrl);
    QString RefusalReason() const { return m_StrRefusalReason; }
    QString TokenKey() const { return FTokenKey; }
    QString TokenValue() const { return FTokenValue; }
    void ForgetToken();
    // Logs out every token value of the last refused capture (each was issued to someone) and
    // forgets them.
    void DropRefusedTokens(ILoginServer &i_Server);
    // What the user is told when a capture was refused.
    static QString RefusedLoginText();

    // The steps after a captured token. Dialogs go through TqynDialog. Any outcome but Success
    // and Terminating logs the token out (DropToken): the program no longer uses it.
    TeLoginOutcome CompleteLogin(ILoginServer &i_Server, ILoginHost &i_Host, TDMS &i_Dms);

    // The last login, PARAMS/LOGIN of config.cfg.
    QString LastConnectedUser() const { return FLastConnectedUser; }
    void LoadLastLogin(const QString &i_StrConfigFile);
    void SaveLastLogin(const QString &i_StrConfigFile) const;
    // Whether the user reply's e-mail may become the last login: at most 254 characters (the
    // longest deliverable address), no control character.
    static bool IsMailSized(const QString &i_StrMail);

    // A JavaScript statement that puts a value into the input element of the given id, the
    // value written as an escaped string literal; it does nothing without such an element.
    static QString FillInputScript(const QString &i_StrElementId, const QString &i_StrValue);
    // Why the login page could not be loaded.
    enum class TeLoadFailure
    {
        Unreachable,        // no connection could be made (network, name, refusal)
        CertificateRefused, // the platform's certificate failed verification
        NoUsableAnswer      // closed without answering, a redirect loop, a refused port
    };
    // The program's own page when the login page could not be loaded: what happened, in
    // French, and a "Réessayer" link to the login page, with the browser's error name as
    // technical detail.
    static QString LoadFailurePage(const QString &i_StrLoginPage, TeLoadFailure i_Failure,
                                   const QString &i_StrDetail);
    // A JavaScript string literal (double quotes) that stands for the text exactly.
    static QString JsStringLiteral(const QString &i_Str);

    // The caption suffix for a server context (0 dev, 1 preprod, 2 demo, 3 prod, other).
    static QString ServerContextText(int i_iContext);

private:
    TeLoginOutcome RunLoginSteps(ILoginServer &i_Server, ILoginHost &i_Host, TDMS &i_Dms);
    bool RunPingLoop(ILoginServer &i_Server, ILoginHost &i_Host);
    bool FillFirms(ILoginServer &i_Server, ILoginHost &i_Host, const TLoginUserFacts &i_User,
                   TDMS &i_Dms);
    static void ShowRESTError(const ILoginServer &i_Server);

    QString FInitialPage;
    QString FSuccessPage;
    QString FTokenRoot;
    QString FTokenKey;
    QString FTokenValue;
    QString FLastConnectedUser;
    QString m_StrConfigurationError;
    TTokenCookieStore m_Cookies;
    quint64 m_iNavigationStart = 0; // arrival rank of the first cookie of the navigation
    QString m_StrRefusalReason;
    QList<TLoginCookie> m_RefusedTokens; // the candidates of the last refused capture
};
