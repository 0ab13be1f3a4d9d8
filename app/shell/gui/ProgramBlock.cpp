#include "app/shell/gui/ProgramBlock.h"

#include "app/acquire/DataModuleS.h"
#include "app/shell/RestClientAdapters.h"
#include "app/shell/RestSendServer.h"
#include "app/shell/ShellGlobals.h"
#include "app/shell/TerminationSignals.h"
#include "app/shell/gui/CloseRequestWatch.h"
#include "app/shell/gui/F_Acquire.h"
#include "app/shell/gui/F_LoginMFA.h"
#include "app/shell/gui/F_PopupTrace.h"
#include "app/shell/gui/F_SelectInTreeView.h"
#include "foundation/Globals.h"
#include "foundation/QynDialog.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynRunAside.h"
#include "foundation/QynTranslate.h"
#include "foundation/gui/F_Skin.h"
#include "foundation/gui/SkinFactory.h"
#include "foundation/qynFile.h"
#include "scanning/ConfigNumerisation.h"
#include "scanning/ScanEngine.h"
#include "scanning/gui/f_Config.h"
#include "server/ConfigProxy.h"
#include "server/EnvironmentManager.h"
#include "server/UpdateManager.h"
#include "server/f_REST.h"
#include "server/gui/F_ConfigProxy.h"
#include "server/gui/F_ServerResponse.h"
#include "server/gui/f_Update.h"

#include <QApplication>
#include <QFileInfo>
#include <QSslCertificate>

#include <atomic>

// What the login asks of the program: the proxy window, the default browser, the end of the
// run, the main window's row texts.
class TShellLoginHost : public ILoginHost
{
public:
    std::function<int()> EditProxy;
    std::atomic<bool> Closing{false}; // read by the login's reads run aside

    int EditProxySettings() override { return EditProxy ? EditProxy() : 2; }
    void OpenInDefaultBrowser(const QString &i_StrUrl) override
    {
        if (!qynSystem::ShellExecuteFile(i_StrUrl))
            QynTrace(QStringLiteral("Could not open the login page in the default browser"));
    }
    void Terminate() override
    {
        Closing = true;
        QCoreApplication::exit(0);
    }
    void ProcessMessages() override { QCoreApplication::processEvents(); }
    bool IsAppClosing() const override { return Closing || QCoreApplication::closingDown(); }
    QString FirmRowText(const QString &i_StrCorporateName) const override
    {
        return FrmAcquire ? FrmAcquire->SetToRTFText(i_StrCorporateName) : i_StrCorporateName;
    }
};

namespace {

const QString kTitle = QStringLiteral("Folianta");

// The platform's private certificate authority named by the environment, if any.
QList<QSslCertificate> ExtraCaCertificates()
{
    if (!gEnvironmentManager || gEnvironmentManager->Current().CAFile().isEmpty())
        return {};
    const QString file = gEnvironmentManager->Current().CAFile();
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(file);
    if (certificates.isEmpty())
        QynTrace(QStringLiteral("No certificate could be read from the CA file %1").arg(file));
    return certificates;
}

} // namespace

TProgramBlock::TProgramBlock(TShellGlobals &i_Globals, std::unique_ptr<TQynFileTracer> &o_Tracer)
    : m_Globals(i_Globals)
    , m_Tracer(o_Tracer)
{}

TProgramBlock::~TProgramBlock()
{
    // Reverse order of creation; every destruction handler can still trace.
    auto destroy = [this](auto &i_Object, const char *i_Name) {
        if (!i_Object)
            return;
        i_Object.reset();
        Step(QStringLiteral("-") + QLatin1String(i_Name));
    };
    destroy(m_Update, "FrmUpdate");
    // The windows still alive must not reach the REST clients destroyed before them.
    if (m_Server)
        m_Server->SetClients(nullptr, nullptr);
    if (m_Acquire)
        m_Acquire->SetSendServers(nullptr, nullptr);
    m_SendServerGED.reset();
    m_SendServer.reset();
    destroy(m_RestGED, "FrmREST_GED");
    destroy(m_PopupMessage, "FrmPopupMessage");
    destroy(m_Rest, "FrmREST");
    if (m_Acquire) {
        m_Acquire.reset();
        FrmAcquire = nullptr;
        Step(QStringLiteral("-FrmAcquire"));
    }
    if (m_Dms) {
        m_Dms.reset();
        DMS = nullptr;
        Step(QStringLiteral("-DMS"));
    }
    destroy(m_Config, "FrmConfig");
    destroy(m_SelectInTreeView, "FrmSelectInTreeView");
    destroy(m_ConfigProxy, "FrmConfigProxy");
    destroy(m_Login, "FrmLoginMFA");
    m_Server.reset();
    m_LoginHost.reset();
    if (m_Skin) {
        gSkinFactory.reset();
        m_Skin.reset();
        Step(QStringLiteral("-FrmSkin_Vexa"));
    }
}

void TProgramBlock::Step(const QString &i_StrStep)
{
    if (OnStep)
        OnStep(i_StrStep);
}

void TProgramBlock::CreateTrace(const QStringList &i_Arguments)
{
    m_Tracer = TShellGlobals::CreateTrace(i_Arguments);
    gFileTracer = m_Tracer.get();
    Step(QStringLiteral("+gFileTracer"));
    QynTrace(QStringLiteral("%1 version %2 starts").arg(kTitle, Globals::GetAppVersion()));
    if (m_Globals.WorkingDirRefused())
        QynTrace(QStringLiteral("path.cfg: WorkingDir would leave the data folder; refused, "
                                "the working folder is %1")
                     .arg(gWorkingDir));
    if (!m_Globals.InsecureAddresses().isEmpty())
        QynTrace(QStringLiteral("env.rest refused: addresses without https: %1")
                     .arg(m_Globals.InsecureAddresses().join(QStringLiteral(", "))));
    else if (!m_Globals.EnvironmentLoaded())
        QynTrace(QStringLiteral("env.rest could not be loaded"));
}

void TProgramBlock::Create(const QStringList &i_Arguments)
{
    // 1. The application's title.
    QCoreApplication::setApplicationName(kTitle);

    // 2. Trace; 3. event log; 4. skin.
    CreateTrace(i_Arguments);
    Globals::CreateEventLog(kTitle);
    Step(QStringLiteral("+gLog"));
    m_Skin = std::make_unique<TFrmSkin>();
    gSkinFactory = std::make_shared<TSkinFactory>(m_Skin.get());
    Step(QStringLiteral("+FrmSkin_Vexa"));

    // 5. and 6. The windows, in their order.
    m_LoginHost = std::make_unique<TShellLoginHost>();
    m_LoginHost->EditProxy = [this]() { return EditProxySettings(); };
    m_Server = std::make_shared<TRestClientAdapter>(nullptr, nullptr, nullptr);
    CreateLogin();
    // The proxy window sits on the login window, which opens it.
    m_ConfigProxy = std::make_unique<TFrmConfigProxy>(m_Login.get());
    Step(QStringLiteral("+FrmConfigProxy"));
    m_SelectInTreeView = std::make_unique<TFrmSelectInTreeView>();
    Step(QStringLiteral("+FrmSelectInTreeView"));
    m_Config = std::make_unique<TFrmConfig>();
    Step(QStringLiteral("+FrmConfig"));
    m_Dms = std::make_unique<TDMS>();
    DMS = m_Dms.get();
    Step(QStringLiteral("+DMS"));
    CreateMainWindow();
    CreateRestClients();
}

void TProgramBlock::CreateLogin()
{
    TLoginServices services;
    services.Server = m_Server.get();
    services.Host = m_LoginHost.get();
    services.Dms = nullptr; // the program's DMS, created after this window
    services.CheckForUpdate = [this]() { return CheckForUpdate(); };
    services.ShowMainWindow = [this]() {
        if (m_Acquire)
            m_Acquire->show();
    };
    services.ExtraCaCertificates = ExtraCaCertificates();
    services.ServerContext = gEnvironmentManager ? gEnvironmentManager->Current().Context() : 0;
    services.bConfigurationErrorShown = !m_Globals.EnvironmentLoaded();
    m_Login = std::make_unique<TFrmLoginMFA>(services);
    if (gEnvironmentManager) {
        const TConfigURL &urls = gEnvironmentManager->URLScan();
        m_Login->Configure(urls.StrInitialLoginPage, urls.StrSuccessLoginPage, urls.StrTokenRoot);
    }
    Step(QStringLiteral("+FrmLoginMFA"));
}

void TProgramBlock::CreateMainWindow()
{
    TAcquireServices services;
    services.Server = m_Server;
    services.Dms = m_Dms.get();
    services.ShowScanConfiguration = [this](QWidget *) {
        return m_Config ? m_Config->ShowModal() : 0;
    };
    services.MakeServerErrorWindow = [](QWidget *i_Owner) -> std::unique_ptr<IServerResponseView> {
        return std::make_unique<TFrmServerResponse>(i_Owner, true);
    };
    m_Acquire = std::make_unique<TFrmAcquire>(services);
    FrmAcquire = m_Acquire.get();
    m_Server->SetConnectedUser(&m_Acquire->ConnectedUser());
    Step(QStringLiteral("+FrmAcquire"));
}

void TProgramBlock::CreateRestClients()
{
    const QString caFile =
        gEnvironmentManager ? gEnvironmentManager->Current().CAFile() : QString();
    auto setUp = [this, &caFile](TFrmREST &i_Rest, const TConfigURL &i_Urls) {
        i_Rest.SetURL(i_Urls);
        i_Rest.SetProxy(gConfigProxy);
        i_Rest.SetExtraCAFile(caFile);
        i_Rest.SetTransferCallbacks(
            [](const TQynProcessMessage *) { QCoreApplication::processEvents(); },
            // A close during a step of the main window cuts its transfer at once.
            [this]() {
                return m_LoginHost->IsAppClosing() || (FrmAcquire && FrmAcquire->IsEndAsked());
            });
    };
    const TConfigURL emptyUrls;
    m_Rest = std::make_unique<TFrmREST>();
    setUp(*m_Rest, gEnvironmentManager ? gEnvironmentManager->URLScan() : emptyUrls);
    Step(QStringLiteral("+FrmREST"));

    m_PopupMessage = std::make_unique<TFrmPopupMessage>();
    Step(QStringLiteral("+FrmPopupMessage"));

    if (Globals::IsGEDEnabled()) {
        m_RestGED = std::make_unique<TFrmREST>();
        setUp(*m_RestGED, gEnvironmentManager ? gEnvironmentManager->URLGED() : emptyUrls);
        // A connection check failed by either client ends the run for both.
        m_RestGED->ShareConnectionState(*m_Rest);
        Step(QStringLiteral("+FrmREST_GED"));
    }
    m_Server->SetClients(m_Rest.get(), m_RestGED.get());
    m_SendServer = std::make_unique<TRestSendServer>(m_Rest.get());
    if (m_RestGED)
        m_SendServerGED = std::make_unique<TRestSendServer>(m_RestGED.get(), m_Rest.get());
    if (m_Acquire)
        m_Acquire->SetSendServers(m_SendServer.get(), m_SendServerGED.get());
}

int TProgramBlock::CheckForUpdate()
{
    // Created when the login window first shows (its creation empties the update folder).
    if (!m_Update) {
        auto manager = std::make_unique<TUpdateManager>(
            TUpdateManager::DefaultUpdateDir(),
            gEnvironmentManager ? gEnvironmentManager->URLManifestFile() : QString());
        if (gEnvironmentManager)
            manager->SetExtraCAFile(gEnvironmentManager->Current().CAFile());
        m_Update = std::make_unique<TFrmUpdate>(nullptr, std::move(manager));
        Step(QStringLiteral("+FrmUpdate"));
    }
    // The main window's notices only while it is on screen; before the login its warnings
    // come as boxes over the login window.
    m_Update->SetUINotifier(m_Acquire && m_Acquire->isVisible() ? m_Acquire->UINotifier()
                                                                : nullptr);
    if (!m_Update->CheckForUdpate())
        return 0;
    const int iAnswer =
        TqynDialog::Question(qynTr("Une nouvelle version de l'application est disponible.") +
                                 QLatin1Char('\n') + qynTr("Voulez-vous l'installer ?"),
                             kTitle, mbYes);
    if (iAnswer != QynDialogResult::Yes)
        return 0;
    return m_Update->ShowModal();
}

int TProgramBlock::EditProxySettings()
{
    if (!m_ConfigProxy)
        return 2;
    m_ConfigProxy->SetObject(gConfigProxy);
    const int iResult = m_ConfigProxy->ShowModal();
    if (iResult != 1)
        return iResult;
    m_Globals.ReplaceConfigProxy(m_ConfigProxy->GetObject());
    // The new settings serve this session in any case; the user learns they will not outlast it.
    if (TOutcome saved = gConfigProxy->SaveToFile(Globals::GetProxyConfigFilename()); !saved) {
        QynTrace(QStringLiteral("!!! proxy.cfg not written: %1").arg(saved.TraceText()));
        TqynDialog::Error(saved.Told(
            qynTr("Les paramètres du proxy n'ont pas pu être enregistrés : ils servent jusqu'à "
                  "la fermeture du programme.")));
    }
    if (m_Rest)
        m_Rest->SetProxy(gConfigProxy);
    if (m_RestGED)
        m_RestGED->SetProxy(gConfigProxy);
    return 1;
}

int TProgramBlock::Run(TTerminationSignals &i_Signals)
{
    if (const int iSignal = TTerminationSignals::FirstReceived()) {
        QynTrace(QStringLiteral("Signal %1 received before the login: the program ends in order")
                     .arg(iSignal));
        return 0;
    }
    // A log-off, a shut-down or an interrupt ends the run the way closing the window does.
    const QObject context;
    QObject::connect(&i_Signals, &TTerminationSignals::Received, &context,
                     [this](int i_iSignal) { EndOnSignal(i_iSignal); });
    // Without the platform's addresses there is nothing to log in to: the user was told at
    // start, and the run ends there.
    if (!m_Globals.EnvironmentLoaded()) {
        QynTrace(QStringLiteral("No usable platform address: the program ends"));
        return 1;
    }
    // Every close request of the window manager is traced, and none is lost.
    const TCloseRequestWatch closeWatch;
    m_Login->show();
    return QApplication::exec();
}

void TProgramBlock::EndOnLostDisplay()
{
    if (m_LoginHost)
        m_LoginHost->Closing = true;
    // A login read under way uses the accounting client on a thread of its own: it stops
    // (within a tenth of a second) before the logout uses that client.
    QynRunAsideStopAndWait();
    if (m_Acquire)
        m_Acquire->SaveCurrentDocumentAtEnd();
    // What the clients' destruction would do: log out when a user is known.
    // A failed logout is traced inside: with the display gone nothing can show it.
    for (TFrmREST *rest : {m_Rest.get(), m_RestGED.get()})
        if (rest && !rest->CurrentUserName().isEmpty())
            (void)rest->REST_Logout();
    // A login under way holds a token no user is known for yet (its ping runs): the platform
    // issued it, so it is logged out too (the document-management client holds the same one).
    if (m_Rest && m_Rest->CurrentUserName().isEmpty() && !m_Rest->TokenValue().isEmpty())
        (void)m_Rest->REST_Logout();
}

void TProgramBlock::EndOnSignal(int i_iSignal)
{
    // The ones that follow (SIGHUP after SIGTERM...) leave the end under way to run its course.
    if (m_bEndingOnSignal) {
        QynTrace(
            QStringLiteral("Signal %1 received: the program is already ending").arg(i_iSignal));
        return;
    }
    m_bEndingOnSignal = true;
    QynTrace(QStringLiteral("Signal %1 received: the program ends in order").arg(i_iSignal));
    // Loops and transfers under way stop; the logout, run by the clients' destruction, does not.
    m_LoginHost->Closing = true;
    if (m_Acquire && m_Acquire->isVisible())
        m_Acquire->CloseWithoutQuestions();
    else
        QCoreApplication::exit(0);
}
