/*
 * Builds the program's global objects in a fixed order and frees them again. Each object is owned
 * by a unique_ptr member and published through a global pointer, and each creation or release is
 * reported through OnStep. Initialize and Finalize are both guarded by m_bInitialized, so repeated
 * calls do nothing and the destructor only finalizes a run that is still initialized. Later steps
 * read globals set by earlier ones: the working folder needs gPathManager's setting, and the
 * language needs gCustomization. CreateTrace uses gWorkingDir, so it belongs after Initialize.
 */
#include "app/shell/ShellGlobals.h"

#include "app/acquire/RunLeftovers.h"
#include "app/shell/Customization.h"
#include "app/shell/PathManager.h"
#include "app/shell/ShellStartup.h"
#include "foundation/Globals.h"
#include "foundation/QynDialog.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynSecretFilter.h"
#include "foundation/QynTranslate.h"
#include "foundation/qynLog.h"
#include "scanning/ConfigNumerisation.h"
#include "scanning/ScanEngine.h"
#include "server/ConfigProxy.h"
#include "server/EnvironmentManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

TPathManager *gPathManager = nullptr;
TCustomization *gCustomization = nullptr;

TShellGlobals::TShellGlobals() = default;

TShellGlobals::~TShellGlobals()
{
    Finalize();
}

TShellStartupInputs TShellGlobals::RunningInputs()
{
    TShellStartupInputs inputs;
    inputs.ExecutablePath = QCoreApplication::applicationFilePath();
    inputs.AppDataBase = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    inputs.ProgramFolder = Globals::GetProgramFolder();
    return inputs;
}

void TShellGlobals::Step(const QString &i_StrStep)
{
    if (OnStep)
        OnStep(i_StrStep);
}

void TShellGlobals::Initialize(const TShellStartupInputs &i_Inputs)
{
    // The flag is set before any step, so a second call returns at once even when an earlier step
    // showed an error box.
    if (m_bInitialized)
        return;
    m_bInitialized = true;
    // Qt's own warnings go to standard error; some quote addresses that carry the token.
    TQynSecretFilter::InstallQtMessageFilter();

    // Until the program block names the application, its title is the executable's name:
    // the working folder and the edition follow it.
    const QString earlyTitle = ShellStartup::EarlyTitle(i_Inputs.ExecutablePath);
    QCoreApplication::setApplicationName(earlyTitle);

    m_PathManager = std::make_unique<TPathManager>();
    // Published at once because WorkingFolder below reads gPathManager->WorkingDir().
    gPathManager = m_PathManager.get();
    gPathManager->LoadFromFile(i_Inputs.ProgramFolder + QStringLiteral("path.cfg"));
    Step(QStringLiteral("+gPathManager"));

    // An unsafe WorkingDir setting falls back to the early title and sets m_bWorkingDirRefused,
    // which WorkingDirRefused() passes on to the caller.
    gWorkingDir = ShellStartup::WorkingFolder(i_Inputs.AppDataBase, gPathManager->WorkingDir(),
                                              earlyTitle, &m_bWorkingDirRefused);
    // No trace exists yet: the program block writes a refusal into it once it is created.
    // The folder holds the user's accounting documents: the owner's only, also when an earlier
    // run created it with wider rights.
    QDir().mkpath(gWorkingDir);
    QFile::setPermissions(gWorkingDir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // What runs that ended abruptly left (partial renderings, conversion folders).
    RunLeftovers::CleanAtStart(gWorkingDir, QDir::tempPath(), RunLeftovers::RunStart());
    Step(QStringLiteral("+gWorkingDir"));

    m_EnvironmentManager = std::make_unique<TEnvironmentManager>();
    gEnvironmentManager = m_EnvironmentManager.get();
    Step(QStringLiteral("+gEnvironmentManager"));
    // Either failure leaves m_bEnvironmentLoaded false, yet the remaining steps still run;
    // EnvironmentLoaded() tells the caller.
    m_bEnvironmentLoaded =
        gEnvironmentManager->LoadFromFile(i_Inputs.ProgramFolder + QStringLiteral("env.rest"));
    if (!m_bEnvironmentLoaded) {
        TqynDialog::Error(qynTr("Impossible de charger les paramètres de configuration."));
    } else if (const QStringList insecure = gEnvironmentManager->InsecureAddresses();
               !insecure.isEmpty()) {
        // Over plain http the login form, the token and the documents would travel in clear.
        m_bEnvironmentLoaded = false;
        // Only the first refused address appears in the box; all of them stay available through
        // InsecureAddresses().
        m_InsecureAddresses = insecure;
        TqynDialog::Error(qynTr("L'adresse de la plateforme n'est pas sécurisée : elle doit "
                                "commencer par https://.") +
                          QLatin1Char('\n') + insecure.first() + QLatin1Char('\n') +
                          qynTr("Le programme ne peut pas s'y connecter. Faites corriger le "
                                "fichier env.rest du dossier du programme."));
    }

    gConfigNumerisation.LoadConfig(Globals::GetConfigFilename());
    Step(QStringLiteral("+gConfigNumerisation"));

    m_Customization = std::make_unique<TCustomization>();
    gCustomization = m_Customization.get();
    gCustomization->Load(i_Inputs.ProgramFolder + QStringLiteral("lang.cfg"));
    // Language keeps a configured value and otherwise picks the edition's default, so the language
    // loaded below is never empty.
    gCustomization->SetStrLanguage(
        ShellStartup::Language(gCustomization->StrLanguage(), Globals::IsEnglishEdition()));
    Step(QStringLiteral("+gCustomization"));

    QynLoadLanguage(gCustomization->StrLanguage());
    Step(QStringLiteral("language ") + gCustomization->StrLanguage());

    m_ScanEngine = std::make_unique<TScanEngine>(TeMode_TWAIN);
    gScanEngine = m_ScanEngine.get();
    Step(QStringLiteral("+gScanEngine"));

    m_ConfigProxy = std::make_unique<TConfigProxy>();
    gConfigProxy = m_ConfigProxy.get();
    // LoadWithMigration is given both the general configuration file and the proxy file, so proxy
    // settings still found in the former can be carried over.
    gConfigProxy->LoadWithMigration(Globals::GetConfigFilename(),
                                    Globals::GetProxyConfigFilename());
    Step(QStringLiteral("+gConfigProxy"));
}

std::unique_ptr<TQynFileTracer> TShellGlobals::CreateTrace(const QStringList &i_Arguments)
{
    // The file lies in gWorkingDir, so this must follow Initialize. Cleanup runs whether or not
    // tracing is then switched on.
    auto tracer = std::make_unique<TQynFileTracer>(gWorkingDir + QStringLiteral("/trace.log"));
    tracer->Cleanup();
    tracer->SetEnabled(Globals::IsTraceSwitchSet(i_Arguments));
    return tracer;
}

void TShellGlobals::ReplaceConfigProxy(std::unique_ptr<TConfigProxy> i_Proxy)
{
    // The assignment frees the old settings, and gConfigProxy is repointed right after; a null
    // argument keeps the current ones.
    if (!i_Proxy)
        return;
    m_ConfigProxy = std::move(i_Proxy);
    gConfigProxy = m_ConfigProxy.get();
}

void TShellGlobals::Finalize()
{
    // Clearing the flag first makes the destructor's call a no-op after an explicit Finalize, and
    // lets Initialize run again.
    if (!m_bInitialized)
        return;
    m_bInitialized = false;

    // Objects are released roughly in reverse order of creation, and each global pointer is
    // cleared right after its object is freed, so no global is left pointing at a freed object.
    m_ConfigProxy.reset();
    gConfigProxy = nullptr;
    Step(QStringLiteral("-gConfigProxy"));

    m_Customization.reset();
    gCustomization = nullptr;
    Step(QStringLiteral("-gCustomization"));

    m_ScanEngine.reset();
    gScanEngine = nullptr;
    Step(QStringLiteral("-gScanEngine"));
    // The scanner drivers end here, on this thread, before the application object goes.
    TScanEngine::EndScanners();

    m_EnvironmentManager.reset();
    gEnvironmentManager = nullptr;
    Step(QStringLiteral("-gEnvironmentManager"));

    m_PathManager.reset();
    gPathManager = nullptr;
    Step(QStringLiteral("-gPathManager"));

    // gLog is not created here; it is freed only when it is set.
    if (gLog) {
        gLog.reset();
        Step(QStringLiteral("-gLog"));
    }

    // The scan settings are a value, not a pointer, so they are reset to a default-constructed
    // object.
    gConfigNumerisation = TSConfigNumerisation();
    Step(QStringLiteral("-gConfigNumerisation"));
    gWorkingDir.clear();
    Step(QStringLiteral("-gWorkingDir"));
}
