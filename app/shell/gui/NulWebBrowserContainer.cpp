/*
 * Gives the hosted view a TNulWebPage and removes it on destruction. A navigation goes first
 * through the optional filter, then main-frame loads are reported, then the base class decides.
 * For a certificate error, both chains are turned into DER and judged by PrivateCaTrust.
 */
#include "app/shell/gui/NulWebBrowserContainer.h"

#include "server/PrivateCaTrust.h"

#include <QWebEngineCertificateError>
#include <QWebEngineProfile>
#include <QWebEngineView>

TNulWebPage::TNulWebPage(QWebEngineProfile *i_Profile, QObject *i_Parent)
    : QWebEnginePage(i_Profile, i_Parent)
{
    connect(this, &QWebEnginePage::certificateError, this, &TNulWebPage::OnCertificateError);
}

void TNulWebPage::SetExtraCaCertificates(const QList<QSslCertificate> &i_Certificates)
{
    m_ExtraCa = i_Certificates;
}

bool TNulWebPage::acceptNavigationRequest(const QUrl &i_Url, NavigationType i_eType,
                                          bool i_bIsMainFrame)
{
    // With no filter set, every navigation goes on. A refused one returns before the signal, so it
    // is never reported.
    if (m_NavigationFilter && !m_NavigationFilter(i_Url, i_eType, i_bIsMainFrame))
        return false;
    if (i_bIsMainFrame)
        emit MainFrameNavigation(i_Url, i_eType == NavigationTypeRedirect);
    return QWebEnginePage::acceptNavigationRequest(i_Url, i_eType, i_bIsMainFrame);
}

QWebEnginePage *TNulWebPage::createWindow(WebWindowType /*i_eType*/)
{
    return nullptr;
}

void TNulWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int,
                                           const QString &)
{
    // Script errors and console lines are neither shown nor traced (they may quote form
    // values).
}

bool TNulWebPage::IsChainTrusted(const QList<QSslCertificate> &i_Chain, const QString &i_StrHost,
                                 const QList<QSslCertificate> &i_ExtraCa)
{
    auto der = [](const QList<QSslCertificate> &i_Certificates) {
        QList<QByteArray> out;
        for (const QSslCertificate &c : i_Certificates)
            out << c.toDer();
        return out;
    };
    return PrivateCaTrust::IsChainTrusted(der(i_Chain), i_StrHost, der(i_ExtraCa));
}

void TNulWebPage::OnCertificateError(const QWebEngineCertificateError &i_Error)
{
    // The error is copied because accepting or rejecting it needs a non-const object. An error
    // that cannot be overridden is rejected whatever its chain.
    QWebEngineCertificateError error = i_Error;
    if (error.isOverridable() &&
        IsChainTrusted(error.certificateChain(), error.url().host(), m_ExtraCa))
        error.acceptCertificate();
    else
        error.rejectCertificate();
}

TNulWebBrowserContainer::TNulWebBrowserContainer(QWebEngineView *i_HostedBrowser,
                                                 QWebEngineProfile *i_Profile)
    : FHostedBrowser(i_HostedBrowser)
{
    Q_ASSERT(i_HostedBrowser);
    // The page has no QObject parent, so the container deletes it itself.
    m_Page = new TNulWebPage(i_Profile, nullptr);
    i_HostedBrowser->setPage(m_Page);
}

TNulWebBrowserContainer::~TNulWebBrowserContainer()
{
    // A QPointer reads null once the view is gone. The page is taken off the view only while the
    // view still shows it.
    if (FHostedBrowser && FHostedBrowser->page() == m_Page)
        FHostedBrowser->setPage(nullptr);
    delete m_Page;
}
