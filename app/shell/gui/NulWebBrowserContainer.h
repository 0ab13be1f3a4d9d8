#pragma once

// Makes a hosted web view behave as a neutral page view inside the program: the container
// gives the view a page of its own kind on the caller's profile. That page opens no new
// windows (links and scripts that ask for one get nothing), keeps its scripts' errors and
// console output to itself, shows the browser's own context menu and leaves every address and
// key as the browser handles them. A certificate the browser refuses is accepted only when its
// chain ends at one of the extra authorities (the platform's private CA) and is valid for the
// host; the system's store never overrides a refusal.
//
// The container must be destroyed before the profile: it deletes its page.

#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>

class QWebEngineProfile;
class QWebEngineCertificateError;

class TNulWebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    TNulWebPage(QWebEngineProfile *i_Profile, QObject *i_Parent);

    // The platform's private authorities, the only ones that may override a refusal.
    void SetExtraCaCertificates(const QList<QSslCertificate> &i_Certificates);

    // Asked before every navigation the browser would accept: false refuses it.
    using TNavigationFilter =
        std::function<bool(const QUrl &i_Url, NavigationType i_eType, bool i_bIsMainFrame)>;
    void SetNavigationFilter(TNavigationFilter i_Filter)
    {
        m_NavigationFilter = std::move(i_Filter);
    }

    // Whether a chain is valid for a host and ends at one of the extra authorities.
    static bool IsChainTrusted(const QList<QSslCertificate> &i_Chain, const QString &i_StrHost,
                               const QList<QSslCertificate> &i_ExtraCa);

signals:
    // Every address the page itself is about to load: a new navigation, or a redirect of the
    // current one. Frames inside the page are not reported.
    void MainFrameNavigation(const QUrl &i_Url, bool i_bRedirect);

protected:
    bool acceptNavigationRequest(const QUrl &i_Url, NavigationType i_eType,
                                 bool i_bIsMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType i_eType) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel i_eLevel,
                                  const QString &i_StrMessage, int i_iLine,
                                  const QString &i_StrSource) override;

private:
    void OnCertificateError(const QWebEngineCertificateError &i_Error);
    QList<QSslCertificate> m_ExtraCa;
    TNavigationFilter m_NavigationFilter;
};

class TNulWebBrowserContainer
{
public:
    // i_HostedBrowser must not be null. The view shows this container's page from now on.
    TNulWebBrowserContainer(QWebEngineView *i_HostedBrowser, QWebEngineProfile *i_Profile);
    virtual ~TNulWebBrowserContainer();
    TNulWebBrowserContainer(const TNulWebBrowserContainer &) = delete;
    TNulWebBrowserContainer &operator=(const TNulWebBrowserContainer &) = delete;

    QWebEngineView *HostedBrowser() const { return FHostedBrowser; }
    TNulWebPage *Page() const { return m_Page; }

private:
    QPointer<QWebEngineView> FHostedBrowser;
    TNulWebPage *m_Page = nullptr;
};
