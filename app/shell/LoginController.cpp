#include "app/shell/LoginController.h"

#include "app/acquire/DataModuleS.h"
#include "foundation/Globals.h"
#include "foundation/QynDialog.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynIniFile.h"
#include "foundation/QynRunAside.h"
#include "foundation/QynTranslate.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace {
const QString kParamsSection = QStringLiteral("PARAMS");
const QString kLoginKey = QStringLiteral("LOGIN");

// Scheme, host and port of two addresses are the same; a missing port is the scheme's own.
bool SameOrigin(const QUrl &i_A, const QUrl &i_B)
{
    const QString scheme = i_A.scheme().toLower();
    if (scheme != i_B.scheme().toLower())
        return false;
    const int iDefaultPort = scheme == QLatin1String("https")  ? 443
                             : scheme == QLatin1String("http") ? 80
                                                               : -1;
    return i_A.host().compare(i_B.host(), Qt::CaseInsensitive) == 0 &&
           i_A.port(iDefaultPort) == i_B.port(iDefaultPort);
}

// Scheme, host, port and path of two addresses are the same; query and fragment do not count.
// An empty path is "/".
bool SameAddress(const QUrl &i_Page, const QUrl &i_Configured)
{
    if (!i_Page.isValid() || !i_Configured.isValid() || i_Configured.host().isEmpty())
        return false;
    auto path = [](const QUrl &i_Url) {
        const QString p = i_Url.path(QUrl::FullyEncoded);
        return p.isEmpty() ? QStringLiteral("/") : p;
    };
    return SameOrigin(i_Page, i_Configured) && path(i_Page) == path(i_Configured);
}
} // namespace

bool TLoginController::Configure(const QString &i_InitialPage, const QString &i_SuccessPage,
                                 const QString &i_TokenRoot)
{
    FInitialPage = i_InitialPage;
    FSuccessPage = i_SuccessPage;
    FTokenRoot = i_TokenRoot;
    m_StrConfigurationError.clear();
    // A success address without scheme and host could never be matched exactly.
    const QUrl success(FSuccessPage);
    if (FInitialPage.trimmed().isEmpty() || FSuccessPage.trimmed().isEmpty() ||
        FTokenRoot.trimmed().isEmpty() || !success.isValid() || success.scheme().isEmpty() ||
        success.host().isEmpty()) {
        m_StrConfigurationError = qynTr("Impossible de charger les paramètres de configuration.");
        QynTrace(QStringLiteral("Login configuration incomplete: initial page '%1', success "
                                "page '%2', token root %3")
                     .arg(FInitialPage, FSuccessPage,
                          FTokenRoot.isEmpty() ? QStringLiteral("empty") : QStringLiteral("set")));
    }
    return IsConfigured();
}

bool TLoginController::IsInitialPage(const QUrl &i_Url) const
{
    return !FInitialPage.isEmpty() && SameAddress(i_Url, QUrl(FInitialPage));
}

bool TLoginController::IsSuccessPage(const QUrl &i_Url) const
{
    return IsConfigured() && SameAddress(i_Url, QUrl(FSuccessPage));
}

void TLoginController::NavigationRequested(bool i_bRedirect)
{
    if (!i_bRedirect)
        m_iNavigationStart = m_Cookies.NextArrival();
}

TLoginController::TeTokenCapture TLoginController::CaptureToken(const QUrl &i_CurrentUrl)
{
    m_StrRefusalReason.clear();
    if (!IsSuccessPage(i_CurrentUrl))
        return TeTokenCapture::None;
    // The cookies are looked up for the configured address, not the page's: only a cookie set
    // for the success page's own host may carry the token.
    const TTokenChoice choice =
        m_Cookies.ChooseToken(QUrl(FSuccessPage), FTokenRoot, m_iNavigationStart);
    if (choice.Outcome == TTokenChoice::TeOutcome::Ambiguous) {
        QStringList cookies;
        for (const TLoginCookie &c : choice.Candidates)
            cookies << QStringLiteral("%1 (domain %2, path %3%4%5)")
                           .arg(c.Name, c.Domain, c.Path,
                                c.Secure ? QStringLiteral(", Secure") : QString(),
                                c.HttpOnly ? QStringLiteral(", HttpOnly") : QString());
        m_StrRefusalReason = QStringLiteral("%1 token cookies with different values: %2")
                                 .arg(choice.Candidates.size())
                                 .arg(cookies.join(QStringLiteral(", ")));
        m_RefusedTokens = choice.Candidates;
        return TeTokenCapture::Refused;
    }
    if (choice.Outcome != TTokenChoice::TeOutcome::Token)
        return TeTokenCapture::None;
    FTokenKey = choice.Cookie.Name;
    FTokenValue = choice.Cookie.Value;
    return TeTokenCapture::Captured;
}

void TLoginController::ForgetToken()
{
    FTokenKey.clear();
    FTokenValue.clear();
}

void TLoginController::DropRefusedTokens(ILoginServer &i_Server)
{
    QStringList values;
    for (const TLoginCookie &c : std::as_const(m_RefusedTokens)) {
        if (values.contains(c.Value))
            continue;
        values << c.Value;
        i_Server.SetToken(c.Name, c.Value);
        i_Server.DropToken();
    }
    m_RefusedTokens.clear();
}

QString TLoginController::RefusedLoginText()
{
    return qynTr("La connexion n'a pas pu être établie de façon sûre : la plateforme a transmis "
                 "plusieurs jetons de connexion différents.") +
           QLatin1Char('\n') + qynTr("Veuillez vous connecter à nouveau.");
}

void TLoginController::ShowRESTError(const ILoginServer &i_Server)
{
    QString text = i_Server.LastRESTErrorStr();
    // Several requests fail "without text" (an unexpected status); the box still says what
    // failed rather than showing nothing.
    if (text.trimmed().isEmpty())
        text = qynTr("La connexion avec le serveur a été perdue.");
    // The reason of a failed exchange (time-out, reply too large...) is the user's to read.
    const QString reason = i_Server.LastFailureReason();
    if (!reason.isEmpty() && !text.contains(reason))
        text += QLatin1Char('\n') + reason;
    TqynDialog::Error(text);
    const QString detail = i_Server.GetRestErrorDetail();
    if (Globals::IsDebugMode() && !detail.isEmpty())
        TqynDialog::Information(detail);
}

namespace {

// A read of the platform may take long (a slow or stalled server): it runs aside, so that the
// windows stay responsive and a close or a signal ends the program at once. nullopt when the
// program quit meanwhile: the answer, if any, is dropped, and nothing more is asked or shown.
std::optional<bool> ReadAside(const std::function<bool()> &i_Read)
{
    bool bOk = false;
    if (!QynRunAside([&](const std::atomic<bool> &) { bOk = i_Read(); }))
        return std::nullopt;
    return bOk;
}

} // namespace

bool TLoginController::RunPingLoop(ILoginServer &i_Server, ILoginHost &i_Host)
{
    int iProxyWindowResult = 0;
    for (;;) {
        if (i_Host.IsAppClosing())
            return false;
        const std::optional<bool> pinged = ReadAside([&] { return i_Server.Ping(); });
        if (!pinged)
            return false;
        if (*pinged)
            return true;
        if (!i_Server.IsErrorDueToPossibleProxy()) {
            // Any other failure (refused token, server error) ends this login attempt: asking
            // again would bring the same box back with no way out.
            ShowRESTError(i_Server);
            return false;
        }
        const int iAnswer = TqynDialog::WarningDoRetry(
            qynTr("La connexion est impossible, souhaitez-vous utiliser un proxy ?") +
            QLatin1Char('\n') + qynTr("Ces paramètres ne s'appliquent qu'à cette application."));
        if (iAnswer == QynDialogResult::Yes)
            iProxyWindowResult = i_Host.EditProxySettings();
        if (iProxyWindowResult == QynDialogResult::Cancel)
            return false;
    }
}

bool TLoginController::FillFirms(ILoginServer &i_Server, ILoginHost &i_Host,
                                 const TLoginUserFacts &i_User, TDMS &i_Dms)
{
    if (i_User.CanListAccountingFirms) {
        QList<TLoginFirm> firms;
        // Read aside: the window's own loop keeps it alive, the pages need no pumping.
        const std::optional<bool> read = ReadAside([&] {
            return i_Server.GetAccountingFirms(
                firms, [](const TQynProcessMessage *) {},
                [&i_Host]() { return i_Host.IsAppClosing(); }, [](const QString &) { return 3; });
        });
        if (!read)
            return false;
        if (!*read) {
            ShowRESTError(i_Server);
            return false;
        }
        i_Dms.CdsCabinets->Recreate();
        for (const TLoginFirm &firm : firms)
            i_Dms.AppendCabinet(firm.Id, firm.CorporateName,
                                i_Host.FirmRowText(firm.CorporateName));
        return true;
    }
    i_Dms.CdsCabinets->Recreate();
    i_Dms.AppendCabinet(i_User.OwnFirmId, i_User.OwnFirmName,
                        i_Host.FirmRowText(i_User.OwnFirmName));
    return true;
}

TeLoginOutcome TLoginController::CompleteLogin(ILoginServer &i_Server, ILoginHost &i_Host,
                                               TDMS &i_Dms)
{
    i_Server.SetToken(FTokenKey, FTokenValue);
    const TeLoginOutcome outcome = RunLoginSteps(i_Server, i_Host, i_Dms);
    // A token the program will not use stays valid on the platform unless it is logged out.
    if (outcome == TeLoginOutcome::Failed)
        i_Server.DropToken();
    return outcome;
}

TeLoginOutcome TLoginController::RunLoginSteps(ILoginServer &i_Server, ILoginHost &i_Host,
                                               TDMS &i_Dms)
{

    if (!RunPingLoop(i_Server, i_Host))
        return TeLoginOutcome::Failed;

    TLoginUserFacts user;
    const std::optional<bool> read = ReadAside([&] { return i_Server.GetUserInfo(user); });
    if (!read)
        return TeLoginOutcome::Failed;
    if (!*read) {
        ShowRESTError(i_Server);
        return TeLoginOutcome::Failed;
    }

    const QString mail = i_Server.CurrentUserName();
    if (IsMailSized(mail)) {
        FLastConnectedUser = mail;
        SaveLastLogin(Globals::GetConfigFilename());
    } else {
        // The server's text is not written to the settings whatever its size.
        QynTrace(QStringLiteral("The user's e-mail (%1 characters) is not kept as the last login")
                     .arg(mail.size()));
    }

    if (user.IsSalesTermsRequired || user.IsServiceTermsRequired || user.IsMandateRequired) {
        TqynDialog::Warning(qynTr("Votre compte doit être activé pour utiliser cette "
                                  "application. Cliquez sur OK pour continuer."));
        i_Host.OpenInDefaultBrowser(FInitialPage);
        i_Host.Terminate();
        return TeLoginOutcome::Terminating;
    }

    if (!FillFirms(i_Server, i_Host, user, i_Dms))
        return TeLoginOutcome::Failed;
    return TeLoginOutcome::Success;
}

bool TLoginController::IsMailSized(const QString &i_StrMail)
{
    constexpr qsizetype kMaxMailLength = 254; // the longest address mail can deliver to
    if (i_StrMail.isEmpty() || i_StrMail.size() > kMaxMailLength)
        return false;
    return std::none_of(i_StrMail.cbegin(), i_StrMail.cend(),
                        [](QChar c) { return c.category() == QChar::Other_Control; });
}

void TLoginController::LoadLastLogin(const QString &i_StrConfigFile)
{
    const TQynIniFile ini(i_StrConfigFile);
    FLastConnectedUser = ini.ReadString(kParamsSection, kLoginKey, QString());
}

void TLoginController::SaveLastLogin(const QString &i_StrConfigFile) const
{
    TQynIniFile ini(i_StrConfigFile);
    // Only the login form's next default is lost: the login itself goes on.
    if (TOutcome written = ini.WriteString(kParamsSection, kLoginKey, FLastConnectedUser); !written)
        QynTrace(QStringLiteral("!!! last login not written to %1: %2")
                     .arg(i_StrConfigFile, written.TraceText()));
}

QString TLoginController::JsStringLiteral(const QString &i_Str)
{
    QString out;
    out.reserve(i_Str.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : i_Str) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\') + QString(c);
        else if (u < 0x20 || u == 0x2028 || u == 0x2029 || c == QLatin1Char('<') ||
                 c == QLatin1Char('>') || u == 0x7f)
            // Control characters, line separators and angle brackets (so that the text can
            // never close a script element) as \uXXXX escapes.
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    out += QLatin1Char('"');
    return out;
}

QString TLoginController::FillInputScript(const QString &i_StrElementId, const QString &i_StrValue)
{
    return QStringLiteral("(function(){var e=document.getElementById(%1);"
                          "if(e&&e.tagName==='INPUT'){e.value=%2;}})();")
        .arg(JsStringLiteral(i_StrElementId), JsStringLiteral(i_StrValue));
}

QString TLoginController::ServerContextText(int i_iContext)
{
    switch (i_iContext) {
    case 0:
        return qynTr("Serveur de développement");
    case 1:
        return qynTr("Serveur de tests");
    case 2:
        return qynTr("Serveur de démonstration");
    case 3:
        return QString();
    default:
        return qynTr("Serveur indéterminé !");
    }
}

QString TLoginController::LoadFailurePage(const QString &i_StrLoginPage, TeLoadFailure i_Failure,
                                          const QString &i_StrDetail)
{
    QString message, advice;
    switch (i_Failure) {
    case TeLoadFailure::Unreachable:
        message = qynTr("La plateforme ne peut pas être jointe pour le moment.");
        advice = qynTr("Vérifiez votre connexion à Internet et les paramètres du proxy, "
                       "puis réessayez.");
        break;
    case TeLoadFailure::CertificateRefused:
        // Neither the network nor the proxy is at fault: the platform's identity could not be
        // verified, and nothing was sent to it.
        message = qynTr("Le certificat de la plateforme a été refusé.");
        advice = qynTr("Son identité n'a pas pu être vérifiée : la connexion sécurisée n'a pas "
                       "été établie. Contactez le Service Support si le problème persiste.");
        break;
    case TeLoadFailure::NoUsableAnswer:
        message = qynTr("La page de connexion de la plateforme n'a pas pu être chargée.");
        advice = qynTr("La plateforme n'a pas donné de réponse utilisable. Réessayez dans "
                       "quelques instants.");
        break;
    }
    QString detail;
    if (!i_StrDetail.isEmpty())
        detail = QStringLiteral("<p id=\"detail\" style=\"font-size:small;color:#777\">%1</p>")
                     .arg((qynTr("Détail technique : ") + i_StrDetail).toHtmlEscaped());
    return QStringLiteral(
               "<!DOCTYPE html><html lang=\"%6\"><head><meta charset=\"utf-8\"><title>%1</title>"
               "<style>body{font-family:sans-serif;color:#333;margin:15% 10%;text-align:center}"
               "a{display:inline-block;margin-top:24px;padding:10px 24px;background:#2a6ebb;"
               "color:#fff;text-decoration:none;border-radius:4px}</style></head><body>"
               "<h2 id=\"message\">%2</h2><p>%3</p><a id=\"retry\" href=\"%4\">%5</a>%7"
               "</body></html>")
        .arg(qynTr("Connexion impossible").toHtmlEscaped(), message.toHtmlEscaped(),
             advice.toHtmlEscaped(), i_StrLoginPage.toHtmlEscaped(),
             qynTr("Réessayer").toHtmlEscaped(), QynCurrentLanguage().left(2), detail);
}
