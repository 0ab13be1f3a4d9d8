#pragma once

// The first window of the program and its main one (closing it ends the program): it checks
// for an update, shows the platform's web login (with its one-time code step) in an embedded
// browser on a profile of its own, takes the login token from the success page's cookies,
// completes the login (TLoginController) and then shows the main window and hides for good.
//
// What lies outside the window comes in through TLoginServices, filled by the program block:
// the REST clients, the proxy window and the main window (ILoginServer, ILoginHost), the data
// module, the update check and the hand-over to the main window.

#include "app/shell/LoginController.h"
#include "app/shell/LoginCookieGuard.h"

#include <QList>
#include <QSslCertificate>
#include <QWebEngineLoadingInfo>
#include <QWidget>
#include <functional>
#include <memory>

class QWebEngineView;
class QWebEngineProfile;
class QNetworkCookie;
class TDMS;
class TQynCyPanel;
class TQynCyFlatButton;
class TQynCyAdvProgressionPanel;
class TWebBrowserDragDropContainer;
class QPushButton;

struct TLoginServices
{
    ILoginServer *Server = nullptr;
    ILoginHost *Host = nullptr;
    TDMS *Dms = nullptr; // nullptr: the program's DMS
    // Runs the update check and answers the update window's modal result (1: the installer
    // was started, the program ends), else 0.
    std::function<int()> CheckForUpdate;
    // Shows the main window once the login is complete.
    std::function<void()> ShowMainWindow;
    // Extra certificate authorities trusted for the login pages (the platform's private CA).
    QList<QSslCertificate> ExtraCaCertificates;
    // The server context of the environment, for the caption (3: production, no text).
    int ServerContext = 3;
    // The configuration error was already shown at start (env.rest unreadable): not again.
    bool bConfigurationErrorShown = false;
};

class TFrmLoginMFA : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmLoginMFA(TLoginServices i_Services, QWidget *i_Parent = nullptr);
    ~TFrmLoginMFA() override;

    // The login page, the success address and the token root (from the environment).
    void Configure(const QString &i_InitialPage, const QString &i_SuccessPage,
                   const QString &i_TokenRoot);

    TLoginController &Controller() { return m_Controller; }
    QWebEngineView *WebBrowser() const { return zeWebBrowser; }
    QWebEngineProfile *Profile() const { return m_Profile; }
    bool IsBusy() const { return m_bBusy; }

    // Opens the proxy window (also from the proxy button); its modal result.
    int EditProxySettings();

signals:
    // The login attempt ended: Success (main window shown), Failed (login page again) or
    // Terminating.
    void LoginFinished(TeLoginOutcome i_eOutcome);

protected:
    void showEvent(QShowEvent *i_Event) override;
    void hideEvent(QHideEvent *i_Event) override;
    void closeEvent(QCloseEvent *i_Event) override;
    bool eventFilter(QObject *i_Watched, QEvent *i_Event) override;

private:
    void FormShow();
    void SetBusy(bool i_bBusy, const QString &i_StrCaption = QString());
    void ShowLoginPage();
    void ClearCookieCache();
    void OnLoadFinished(bool i_bOk);
    void OnLoadingChanged(const QWebEngineLoadingInfo &i_Info);
    void OnCookieAdded(const QNetworkCookie &i_Cookie);
    void OnCookieRemoved(const QNetworkCookie &i_Cookie);
    void CheckSuccessPage();
    void RunCompleteLogin();
    void RefuseLogin();
    void TraceRefusedOrigins();
    void ShowLoadFailure(const QWebEngineLoadingInfo &i_Info);
    void DisconnectBrowser();

    TLoginServices m_Services;
    TLoginController m_Controller;
    // Shared with the web engine's cookie filter, which runs on its network thread.
    std::shared_ptr<TLoginCookieGuard> m_CookieGuard;
    QWebEngineProfile *m_Profile = nullptr;
    std::unique_ptr<TWebBrowserDragDropContainer> FWebBrowserContainer;

    TQynCyPanel *MenuPanel = nullptr;
    TQynCyFlatButton *btConfigProxy = nullptr;
    QPushButton *btDebug = nullptr;
    TQynCyPanel *WebPanel = nullptr;
    QWebEngineView *zeWebBrowser = nullptr;
    TQynCyAdvProgressionPanel *cyProgPanTraitement = nullptr;

    bool m_bShownOnce = false;
    bool m_bBusy = false;
    bool m_bLoginRunning = false;
    bool m_bKeyHookInstalled = false;
    bool m_bDone = false;             // hidden for good or terminating
    bool m_bCaptureSuspended = false; // until the browser leaves the success page
    bool m_bPageLoaded = false;       // the current page has finished loading
    bool m_bShowingOwnPage = false;   // the program's own page of a failed load is shown
    QList<QMetaObject::Connection> m_BrowserConnections;
};
