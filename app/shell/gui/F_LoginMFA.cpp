#include "app/shell/gui/F_LoginMFA.h"

#include "app/acquire/DataModuleS.h"
#include "app/shell/gui/NulDropTarget.h"
#include "app/shell/gui/WebBrowserDragDropContainer.h"
#include "foundation/Globals.h"
#include "foundation/QynDialog.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynTranslate.h"
#include "foundation/gui/F_Skin.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynCyPanel.h"
#include "foundation/gui/QynCyProgressionPanel.h"
#include "foundation/gui/SkinFactory.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QNetworkCookie>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

TLoginCookie ToLoginCookie(const QNetworkCookie &i_Cookie)
{
    TLoginCookie cookie;
    cookie.Name = QString::fromUtf8(i_Cookie.name());
    cookie.Value = QString::fromUtf8(i_Cookie.value());
    cookie.Domain = i_Cookie.domain();
    cookie.Path = i_Cookie.path();
    cookie.Secure = i_Cookie.isSecure();
    cookie.HttpOnly = i_Cookie.isHttpOnly();
    return cookie;
}

} // namespace

TFrmLoginMFA::TFrmLoginMFA(TLoginServices i_Services, QWidget *i_Parent)
    : QWidget(i_Parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint)
    , m_Services(std::move(i_Services))
{
    setObjectName(QStringLiteral("FrmLoginMFA"));
    setFont(QFont(QStringLiteral("Segoe UI")));

    // A profile of its own, kept in memory only: its cookies (the token among them) never
    // reach the disk, and clearing them touches nothing else.
    m_Profile = new QWebEngineProfile(this);

    MenuPanel = new TQynCyPanel(this);
    MenuPanel->setObjectName(QStringLiteral("MenuPanel"));
    MenuPanel->setFixedHeight(29);
    btConfigProxy = new TQynCyFlatButton(MenuPanel);
    btConfigProxy->setObjectName(QStringLiteral("btConfigProxy"));
    btConfigProxy->setFixedSize(22, 22);
    btConfigProxy->setCursor(Qt::PointingHandCursor);
    btConfigProxy->setToolTip(qynTr("Paramètres proxy"));
    btDebug = new QPushButton(QStringLiteral("Debug"), MenuPanel);
    btDebug->setObjectName(QStringLiteral("btDebug"));
    auto *menuLayout = new QHBoxLayout(MenuPanel);
    menuLayout->setContentsMargins(4, 3, 4, 3);
    menuLayout->addStretch(1);
    menuLayout->addWidget(btDebug);
    menuLayout->addWidget(btConfigProxy);

    WebPanel = new TQynCyPanel(this);
    WebPanel->setObjectName(QStringLiteral("WebPanel"));
    zeWebBrowser = new QWebEngineView(WebPanel);
    zeWebBrowser->setObjectName(QStringLiteral("zeWebBrowser"));
    cyProgPanTraitement = new TQynCyAdvProgressionPanel(WebPanel);
    cyProgPanTraitement->setObjectName(QStringLiteral("cyProgPanTraitement"));
    cyProgPanTraitement->SetCaption(qynTr("Veuillez patienter durant le traitement..."));
    cyProgPanTraitement->hide();
    auto *webLayout = new QVBoxLayout(WebPanel);
    webLayout->setContentsMargins(0, 0, 0, 0);
    webLayout->addWidget(zeWebBrowser, 1);
    webLayout->addWidget(cyProgPanTraitement, 0, Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(MenuPanel);
    layout->addWidget(WebPanel, 1);
    resize(1018, 632);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    FWebBrowserContainer = std::make_unique<TWebBrowserDragDropContainer>(zeWebBrowser, m_Profile);
    FWebBrowserContainer->SetDropTarget(new TNulDropTarget());
    FWebBrowserContainer->Page()->SetExtraCaCertificates(m_Services.ExtraCaCertificates);

    QString caption = QStringLiteral("%1 version %2")
                          .arg(QCoreApplication::applicationName(), Globals::GetAppVersion());
    const QString context = TLoginController::ServerContextText(m_Services.ServerContext);
    if (!context.trimmed().isEmpty())
        caption = QStringLiteral("%1 (%2)").arg(caption, context);
    setWindowTitle(caption);

    if (const TFrmSkin *skin = QynActiveSkin()) {
        skin->AssignLoginPanels(MenuPanel, WebPanel, nullptr);
        skin->AssignLoginButtons(nullptr, nullptr, nullptr, btConfigProxy);
        skin->AssignProgressionPanel(cyProgPanTraitement);
    }
    btDebug->hide();

    m_Controller.LoadLastLogin(Globals::GetConfigFilename());

    connect(btConfigProxy, &QAbstractButton::clicked, this, [this]() { EditProxySettings(); });
    QWebEngineCookieStore *store = m_Profile->cookieStore();
    m_BrowserConnections
        << connect(store, &QWebEngineCookieStore::cookieAdded, this, &TFrmLoginMFA::OnCookieAdded)
        << connect(store, &QWebEngineCookieStore::cookieRemoved, this,
                   &TFrmLoginMFA::OnCookieRemoved)
        << connect(zeWebBrowser, &QWebEngineView::loadFinished, this, &TFrmLoginMFA::OnLoadFinished)
        << connect(zeWebBrowser->page(), &QWebEnginePage::loadingChanged, this,
                   &TFrmLoginMFA::OnLoadingChanged)
        << connect(zeWebBrowser, &QWebEngineView::loadStarted, this,
                   [this]() { m_bPageLoaded = false; })
        << connect(FWebBrowserContainer->Page(), &TNulWebPage::MainFrameNavigation, this,
                   [this](const QUrl &, bool i_bRedirect) {
                       m_Controller.NavigationRequested(i_bRedirect);
                   })
        << connect(zeWebBrowser, &QWebEngineView::urlChanged, this, [this](const QUrl &i_Url) {
               if (!m_Controller.IsSuccessPage(i_Url))
                   m_bCaptureSuspended = false;
               CheckSuccessPage();
           });

    // "Réessayer" on the program's own page of a failed load: the login page comes again with
    // the login's cookies cleared (a cookie may be what made the platform loop).
    FWebBrowserContainer->Page()->SetNavigationFilter(
        [this](const QUrl &, QWebEnginePage::NavigationType i_eType, bool i_bIsMainFrame) {
            if (!m_bShowingOwnPage || !i_bIsMainFrame ||
                i_eType != QWebEnginePage::NavigationTypeLinkClicked)
                return true;
            QTimer::singleShot(0, this, &TFrmLoginMFA::ShowLoginPage);
            return false;
        });

    // Ctrl+N would open a new browser window: swallowed program-wide until this window hides.
    qApp->installEventFilter(this);
    m_bKeyHookInstalled = true;
}

TFrmLoginMFA::~TFrmLoginMFA()
{
    if (m_bKeyHookInstalled)
        qApp->removeEventFilter(this);
    DisconnectBrowser();
    ClearCookieCache();
    // The view and its page go before the profile they run on.
    delete zeWebBrowser;
    zeWebBrowser = nullptr;
    FWebBrowserContainer.reset();
    delete m_Profile;
    m_Profile = nullptr;
}

void TFrmLoginMFA::Configure(const QString &i_InitialPage, const QString &i_SuccessPage,
                             const QString &i_TokenRoot)
{
    m_Controller.Configure(i_InitialPage, i_SuccessPage, i_TokenRoot);
    // Only the platform's own pages may set the cookie that carries the token: the other ports
    // and schemes of its host may not touch the login's cookies at all (the web engine asks for
    // every response, request and script).
    m_CookieGuard =
        std::make_shared<TLoginCookieGuard>(QList<QUrl>{QUrl(i_InitialPage), QUrl(i_SuccessPage)});
    m_Profile->cookieStore()->setCookieFilter(
        [guard = m_CookieGuard](const QWebEngineCookieStore::FilterRequest &i_Request) {
            return guard->Allows(i_Request.origin);
        });
}

void TFrmLoginMFA::showEvent(QShowEvent *i_Event)
{
    QWidget::showEvent(i_Event);
    if (m_bShownOnce)
        return;
    m_bShownOnce = true;
    // After the window is on screen, so that the update question has a parent to sit on.
    QTimer::singleShot(0, this, &TFrmLoginMFA::FormShow);
}

void TFrmLoginMFA::FormShow()
{
    // The window says what it waits for; it can be closed meanwhile (the check runs aside).
    SetBusy(true, qynTr("Recherche de mises à jour..."));
    int iUpdateResult = 0;
    if (Globals::IsUpdateCheckEnabled() && m_Services.CheckForUpdate) {
        // Whatever the update check throws, the login page still follows.
        bool bFailed = false;
        try {
            iUpdateResult = m_Services.CheckForUpdate();
        } catch (const std::exception &e) {
            QynTraceExc(QStringLiteral("!!!"), e);
            bFailed = true;
        } catch (...) {
            QynTrace(QStringLiteral("!!! Unknown exception during the update check"));
            bFailed = true;
        }
        if (bFailed) {
            TqynDialog::Error(
                qynTr("Une erreur est survenue durant le traitement de mise à jour."));
            iUpdateResult = 0;
        }
    }
    SetBusy(false);
    if (iUpdateResult == 1) {
        m_bDone = true;
        if (m_Services.Host)
            m_Services.Host->Terminate();
        return;
    }
    // Closed during the check: the program is ending.
    if (m_Services.Host && m_Services.Host->IsAppClosing())
        return;
    ShowLoginPage();
}

void TFrmLoginMFA::hideEvent(QHideEvent *i_Event)
{
    QWidget::hideEvent(i_Event);
    if (i_Event->spontaneous() || !m_bDone)
        return;
    // Hidden for good: no further part in the run; the token lives on in the REST clients.
    if (m_bKeyHookInstalled) {
        qApp->removeEventFilter(this);
        m_bKeyHookInstalled = false;
    }
    DisconnectBrowser();
    m_Controller.ForgetToken();
}

void TFrmLoginMFA::closeEvent(QCloseEvent *i_Event)
{
    QWidget::closeEvent(i_Event);
    // The login window is the application's main window: closing it ends the program, also in
    // the middle of an exchange with the platform (which the closing stops).
    if (!i_Event->isAccepted() || m_bDone)
        return;
    QynTrace(QStringLiteral("Login window closed: the program ends"));
    if (m_Services.Host)
        m_Services.Host->Terminate();
    else
        QCoreApplication::exit(0);
}

bool TFrmLoginMFA::eventFilter(QObject *i_Watched, QEvent *i_Event)
{
    if (i_Event->type() == QEvent::KeyPress || i_Event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(i_Event);
        if (key->key() == Qt::Key_N && (key->modifiers() & Qt::ControlModifier)) {
            i_Event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(i_Watched, i_Event);
}

void TFrmLoginMFA::DisconnectBrowser()
{
    for (const QMetaObject::Connection &c : std::as_const(m_BrowserConnections))
        disconnect(c);
    m_BrowserConnections.clear();
}

void TFrmLoginMFA::SetBusy(bool i_bBusy, const QString &i_StrCaption)
{
    if (i_bBusy == m_bBusy)
        return;
    m_bBusy = i_bBusy;
    if (i_bBusy) {
        btConfigProxy->hide();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        zeWebBrowser->hide();
        cyProgPanTraitement->SetCaption(i_StrCaption.isEmpty()
                                            ? qynTr("Veuillez patienter durant le traitement...")
                                            : i_StrCaption);
        cyProgPanTraitement->show();
    } else {
        cyProgPanTraitement->hide();
        zeWebBrowser->show();
        QApplication::restoreOverrideCursor();
        btConfigProxy->show();
    }
}

void TFrmLoginMFA::ClearCookieCache()
{
    // Only this profile's cookies: the user's other browsing data is not ours to clear.
    if (m_Profile)
        m_Profile->cookieStore()->deleteAllCookies();
    m_Controller.Cookies().Clear();
    m_Controller.ForgetToken();
}

void TFrmLoginMFA::ShowLoginPage()
{
    m_bShowingOwnPage = false;
    ClearCookieCache();
    TraceRefusedOrigins();
    // Cookies still on their way from the last success page must not start a login again.
    m_bCaptureSuspended = true;
    if (!m_Controller.IsConfigured()) {
        QynTrace(QStringLiteral("Login page not shown: the platform's addresses are missing"));
        if (!m_Services.bConfigurationErrorShown)
            TqynDialog::Error(m_Controller.ConfigurationError());
        return;
    }
    zeWebBrowser->load(QUrl(m_Controller.InitialPage()));
}

void TFrmLoginMFA::OnLoadFinished(bool i_bOk)
{
    m_bPageLoaded = true;
    const QUrl url = zeWebBrowser->url();
    if (i_bOk && m_Controller.IsInitialPage(url) && !m_Controller.LastConnectedUser().isEmpty())
        zeWebBrowser->page()->runJavaScript(TLoginController::FillInputScript(
            QStringLiteral("_username"), m_Controller.LastConnectedUser()));
    CheckSuccessPage();
}

void TFrmLoginMFA::OnLoadingChanged(const QWebEngineLoadingInfo &i_Info)
{
    if (i_Info.status() != QWebEngineLoadingInfo::LoadFailedStatus || m_bLoginRunning || m_bDone)
        return;
    // An HTTP answer keeps the platform's own page (it says what went wrong); a load stopped
    // for another navigation or by the program is no failure.
    constexpr int kAborted = -3; // net::ERR_ABORTED
    if (i_Info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain ||
        i_Info.errorCode() == kAborted)
        return;
    ShowLoadFailure(i_Info);
}

void TFrmLoginMFA::ShowLoadFailure(const QWebEngineLoadingInfo &i_Info)
{
    // The platform out of reach (no network, name unknown, refused, certificate refused) or
    // giving no usable answer (closed without answering, a redirect loop, a port the browser
    // refuses): the program's own page in place of the web engine's, with a way to try again.
    const QWebEngineLoadingInfo::ErrorDomain domain = i_Info.errorDomain();
    TLoginController::TeLoadFailure failure = TLoginController::TeLoadFailure::NoUsableAnswer;
    if (domain == QWebEngineLoadingInfo::CertificateErrorDomain)
        failure = TLoginController::TeLoadFailure::CertificateRefused;
    else if (domain == QWebEngineLoadingInfo::ConnectionErrorDomain ||
             domain == QWebEngineLoadingInfo::DnsErrorDomain)
        failure = TLoginController::TeLoadFailure::Unreachable;
    QynTrace(QStringLiteral("Login page not loaded (%1, domain %2): %3")
                 .arg(i_Info.errorCode())
                 .arg(int(domain))
                 .arg(i_Info.errorString()));
    m_bShowingOwnPage = true;
    zeWebBrowser->setHtml(TLoginController::LoadFailurePage(m_Controller.InitialPage(), failure,
                                                            i_Info.errorString()));
}

void TFrmLoginMFA::OnCookieAdded(const QNetworkCookie &i_Cookie)
{
    m_Controller.Cookies().Add(ToLoginCookie(i_Cookie));
    CheckSuccessPage();
}

void TFrmLoginMFA::OnCookieRemoved(const QNetworkCookie &i_Cookie)
{
    m_Controller.Cookies().Remove(ToLoginCookie(i_Cookie));
}

void TFrmLoginMFA::CheckSuccessPage()
{
    // Once the success page has loaded: every cookie its answer set has arrived by then.
    if (m_bLoginRunning || m_bDone || m_bCaptureSuspended || !m_bPageLoaded || !zeWebBrowser)
        return;
    const QUrl url = zeWebBrowser->url();
    if (!m_Controller.IsSuccessPage(url))
        return;
    // What other origins of the host tried on the way here goes to the trace, token or not.
    TraceRefusedOrigins();
    const TLoginController::TeTokenCapture capture = m_Controller.CaptureToken(url);
    if (capture == TLoginController::TeTokenCapture::None)
        return;
    m_bLoginRunning = true;
    // Out of the browser's signal: the login shows modal boxes and pumps events.
    QTimer::singleShot(0, this,
                       capture == TLoginController::TeTokenCapture::Captured
                           ? &TFrmLoginMFA::RunCompleteLogin
                           : &TFrmLoginMFA::RefuseLogin);
}

void TFrmLoginMFA::TraceRefusedOrigins()
{
    if (!m_CookieGuard)
        return;
    const QStringList refused = m_CookieGuard->RefusedOrigins();
    if (!refused.isEmpty())
        QynTrace(QStringLiteral("Login cookies refused to other origins of the platform's host "
                                "(%1): %2")
                     .arg(m_CookieGuard->PlatformOrigins().join(QStringLiteral(", ")),
                          refused.join(QStringLiteral(", "))));
    m_CookieGuard->Forget();
}

void TFrmLoginMFA::RefuseLogin()
{
    zeWebBrowser->stop();
    SetBusy(true);
    QynTrace(QStringLiteral("Login refused: %1; the platform's origins: %2")
                 .arg(m_Controller.RefusalReason(),
                      m_CookieGuard ? m_CookieGuard->PlatformOrigins().join(QStringLiteral(", "))
                                    : QString()));
    TraceRefusedOrigins();
    // Every one of them was issued by the platform to someone: none stays valid.
    if (m_Services.Server)
        m_Controller.DropRefusedTokens(*m_Services.Server);
    TqynDialog::Warning(TLoginController::RefusedLoginText());
    if (!(m_Services.Host && m_Services.Host->IsAppClosing()))
        ShowLoginPage();
    SetBusy(false);
    m_bLoginRunning = false;
    emit LoginFinished(TeLoginOutcome::Failed);
}

void TFrmLoginMFA::RunCompleteLogin()
{
    zeWebBrowser->stop();
    SetBusy(true);
    TeLoginOutcome outcome = TeLoginOutcome::Failed;
    TDMS *dms = m_Services.Dms ? m_Services.Dms : DMS;
    if (m_Services.Server && m_Services.Host && dms) {
        try {
            outcome = m_Controller.CompleteLogin(*m_Services.Server, *m_Services.Host, *dms);
        } catch (const std::exception &e) {
            QynTraceExc(QStringLiteral("!!!"), e);
            outcome = TeLoginOutcome::Failed;
        }
    }
    switch (outcome) {
    case TeLoginOutcome::Success:
        m_bDone = true;
        QynTrace(QStringLiteral("Login complete: main window shown"));
        if (m_Services.ShowMainWindow)
            m_Services.ShowMainWindow();
        hide();
        break;
    case TeLoginOutcome::Terminating:
        m_bDone = true;
        break;
    case TeLoginOutcome::Failed:
        if (!(m_Services.Host && m_Services.Host->IsAppClosing()))
            ShowLoginPage();
        break;
    }
    SetBusy(false);
    m_bLoginRunning = false;
    emit LoginFinished(outcome);
}

int TFrmLoginMFA::EditProxySettings()
{
    return m_Services.Host ? m_Services.Host->EditProxySettings() : 0;
}
