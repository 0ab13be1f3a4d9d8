// The shell's global section run against temporary program and data folders: order of the
// global objects, working folder creation, env.rest missing or present, language choice,
// proxy migration, and the release of everything.

#include "app/shell/ShellGlobals.h"
#include "app/shell/Customization.h"
#include "app/shell/PathManager.h"
#include "foundation/Globals.h"
#include "foundation/QynDialog.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynTranslate.h"
#include "scanning/ScanEngine.h"
#include "server/ConfigProxy.h"
#include "server/EnvironmentManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

int FileMode(const QString &i_Path)
{
    struct stat st;
    return ::stat(QFile::encodeName(i_Path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

void WriteFile(const QString &i_Path, const QByteArray &i_Bytes)
{
    QDir().mkpath(QFileInfo(i_Path).path());
    QFile f(i_Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(i_Bytes);
}

class ShellGlobalsRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.isValid());
        m_Inputs.ExecutablePath = m_Dir.filePath("prog/Folianta");
        m_Inputs.AppDataBase = m_Dir.filePath("data");
        m_Inputs.ProgramFolder = m_Dir.filePath("prog") + "/";
        QDir().mkpath(m_Inputs.ProgramFolder);
        m_SavedName = QCoreApplication::applicationName();
        m_Globals.OnStep = [this](const QString &i_Step) { m_Steps << i_Step; };
    }
    void TearDown() override
    {
        m_Globals.Finalize();
        QCoreApplication::setApplicationName(m_SavedName);
        QynLoadLanguage("fr_FR");
    }

    QTemporaryDir m_Dir;
    TShellStartupInputs m_Inputs;
    QString m_SavedName;
    QStringList m_Steps;
    std::shared_ptr<TQynRecordingDialog> m_Dialogs = std::make_shared<TQynRecordingDialog>();
    TQynDialogScope m_Scope{m_Dialogs};
    TShellGlobals m_Globals;
};

} // namespace

// Missing env.rest: one error box, empty endpoints, and start-up still makes the globals in
// their order (each one needs the ones made before it).
TEST_F(ShellGlobalsRun, OrderAndMissingEnvironment)
{
    m_Globals.Initialize(m_Inputs);
    EXPECT_EQ(m_Steps, (QStringList{"+gPathManager", "+gWorkingDir", "+gEnvironmentManager",
                                    "+gConfigNumerisation", "+gCustomization", "language fr_FR",
                                    "+gScanEngine", "+gConfigProxy"}));
    ASSERT_EQ(m_Dialogs->Requests().size(), 1);
    EXPECT_EQ(m_Dialogs->Requests().at(0).Kind, TeQynDialogKind::Error);
    EXPECT_EQ(m_Dialogs->Requests().at(0).Message,
              QString::fromUtf8("Impossible de charger les paramètres de configuration."));
    EXPECT_FALSE(m_Globals.EnvironmentLoaded());
    ASSERT_NE(gEnvironmentManager, nullptr);
    EXPECT_TRUE(gEnvironmentManager->URLScan().StrInitialLoginPage.isEmpty());
    EXPECT_TRUE(gEnvironmentManager->URLScan().StrPing.isEmpty());
    EXPECT_TRUE(gEnvironmentManager->URLGED().StrSendDocument.isEmpty());

    // Working folder from the executable's name, created for its owner only.
    EXPECT_EQ(gWorkingDir, m_Dir.filePath("data/Folianta"));
    EXPECT_TRUE(QFileInfo(gWorkingDir).isDir());
    EXPECT_EQ(FileMode(gWorkingDir), 0700);
    ASSERT_NE(gScanEngine, nullptr);
    EXPECT_EQ(gScanEngine->GetModeScanner(), TeMode_TWAIN);
    ASSERT_NE(gConfigProxy, nullptr);

    m_Steps.clear();
    m_Globals.Finalize();
    EXPECT_EQ(m_Steps, (QStringList{"-gConfigProxy", "-gCustomization", "-gScanEngine",
                                    "-gEnvironmentManager", "-gPathManager", "-gConfigNumerisation",
                                    "-gWorkingDir"}));
    EXPECT_EQ(gEnvironmentManager, nullptr);
    EXPECT_EQ(gScanEngine, nullptr);
    EXPECT_EQ(gConfigProxy, nullptr);
    EXPECT_EQ(gPathManager, nullptr);
    EXPECT_TRUE(gWorkingDir.isEmpty());
}

// A platform address without https is refused with a box that names it; the environment
// counts as not loaded, so that the program ends after the box.
TEST_F(ShellGlobalsRun, PlainHttpPlatformIsRefused)
{
    WriteFile(
        m_Inputs.ProgramFolder + "env.rest",
        R"({"env":{"auth":"http://auth.test","success_login":"http://auth.test/ok","token_root":"TOK"}})");
    m_Globals.Initialize(m_Inputs);
    ASSERT_EQ(m_Dialogs->Requests().size(), 1);
    EXPECT_EQ(m_Dialogs->Requests().at(0).Kind, TeQynDialogKind::Error);
    EXPECT_TRUE(m_Dialogs->Requests().at(0).Message.contains("https://"));
    EXPECT_TRUE(m_Dialogs->Requests().at(0).Message.contains("http://auth.test"));
    EXPECT_FALSE(m_Globals.EnvironmentLoaded());
    EXPECT_EQ(m_Globals.InsecureAddresses(),
              (QStringList{"http://auth.test", "http://auth.test/ok"}));
}

TEST_F(ShellGlobalsRun, EnvironmentPathAndProxyMigration)
{
    WriteFile(
        m_Inputs.ProgramFolder + "env.rest",
        R"({"env":{"context":2,"auth":"https://auth.test","success_login":"https://auth.test/ok","token_root":"TOK"}})");
    WriteFile(m_Inputs.ProgramFolder + "path.cfg", "[PATH]\r\nWorkingDir=Outer\\Inner\r\n");
    WriteFile(m_Dir.filePath("data/Outer/Inner/config.cfg"),
              "[PROXY]\r\nEnabled=1\r\nServer=proxy.test\r\nPort=3128\r\n");
    m_Globals.Initialize(m_Inputs);
    EXPECT_TRUE(m_Dialogs->Requests().isEmpty());
    EXPECT_TRUE(m_Globals.EnvironmentLoaded());
    EXPECT_EQ(gEnvironmentManager->URLScan().StrInitialLoginPage, "https://auth.test");
    EXPECT_EQ(gEnvironmentManager->URLScan().StrTokenRoot, "TOK");
    // Both levels created below the data folder; the working folder, made by an earlier run
    // with wider rights, is the owner's only now.
    EXPECT_EQ(gWorkingDir, m_Dir.filePath("data/Outer/Inner"));
    EXPECT_TRUE(QFileInfo(gWorkingDir).isDir());
    EXPECT_EQ(FileMode(gWorkingDir), 0700);
    // The proxy section moved from config.cfg to proxy.cfg.
    EXPECT_TRUE(gConfigProxy->Enabled());
    EXPECT_EQ(gConfigProxy->Server(), "proxy.test");
    EXPECT_TRUE(QFileInfo::exists(Globals::GetProxyConfigFilename()));
}

// Qt's own warnings (printed on standard error) never show a token: with no browser to open
// the help address, Qt quotes it whole.
QStringList gQtMessages;
TEST_F(ShellGlobalsRun, QtMessagesAreMaskedLikeTraceLines)
{
    gQtMessages.clear();
    const QtMessageHandler saved =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &i_Text) {
            gQtMessages << i_Text;
        });
    m_Globals.Initialize(m_Inputs);
    qWarning("Unable to open https://help.test/?token=sEcReT-42 in a browser");
    qInstallMessageHandler(saved);
    ASSERT_EQ(gQtMessages.size(), 1);
    EXPECT_EQ(gQtMessages.first(), "Unable to open https://help.test/?token=*** in a browser");
}

// A WorkingDir that leaves the data folder is refused; the default is used.
TEST_F(ShellGlobalsRun, EscapingWorkingDirIsRefused)
{
    // Two levels up from the data folder, then back into this test's folder: the folder that
    // an accepted setting would create is one this test can look for.
    const QString escape = "..\\..\\" + QFileInfo(m_Dir.path()).fileName() + "\\escaped";
    WriteFile(m_Inputs.ProgramFolder + "path.cfg", "[PATH]\nWorkingDir=" + escape.toUtf8() + "\n");
    m_Globals.Initialize(m_Inputs);
    EXPECT_TRUE(m_Globals.WorkingDirRefused());
    EXPECT_EQ(gWorkingDir, m_Dir.filePath("data/Folianta"));
    EXPECT_FALSE(QFileInfo::exists(m_Dir.filePath("escaped")));
}

// The language: lang.cfg wins; else the edition read from the executable's early name.
TEST_F(ShellGlobalsRun, LanguageFromEditionOrFile)
{
    m_Inputs.ExecutablePath = m_Dir.filePath("prog/Myscan.exe");
    m_Globals.Initialize(m_Inputs);
    EXPECT_EQ(gCustomization->StrLanguage(), "en_GB");
    EXPECT_TRUE(m_Steps.contains("language en_GB"));
    EXPECT_EQ(gWorkingDir, m_Dir.filePath("data/Myscan"));
    m_Globals.Finalize();

    WriteFile(m_Inputs.ProgramFolder + "lang.cfg", "[CUSTOM]\nLANG=fr_FR\n");
    m_Steps.clear();
    m_Globals.Initialize(m_Inputs);
    EXPECT_EQ(gCustomization->StrLanguage(), "fr_FR");
}

TEST_F(ShellGlobalsRun, ReplacedProxyIsTheGlobalOne)
{
    m_Globals.Initialize(m_Inputs);
    auto edited = std::make_unique<TConfigProxy>();
    edited->SetServer("edited.test");
    m_Globals.ReplaceConfigProxy(std::move(edited));
    EXPECT_EQ(gConfigProxy->Server(), "edited.test");
    m_Globals.ReplaceConfigProxy(nullptr);
    EXPECT_EQ(gConfigProxy->Server(), "edited.test");
}

// The previous run's trace goes at every start; a new one is written only with the switch.
TEST_F(ShellGlobalsRun, TraceOnlyWithTheSwitch)
{
    m_Globals.Initialize(m_Inputs);
    const QString file = gWorkingDir + "/trace.log";
    const struct
    {
        QStringList args;
        bool written;
    } cases[] = {
        {{"folianta"}, false},
        {{"folianta", "trace"}, false},
        {{"folianta", "/traces"}, false},
        {{"folianta", "-trace"}, true},
        {{"folianta", "/TRACE"}, true},
    };
    for (const auto &c : cases) {
        WriteFile(file, "previous run\r\n");
        auto tracer = TShellGlobals::CreateTrace(c.args);
        EXPECT_FALSE(QFileInfo::exists(file)) << c.args.join(' ').toStdString();
        tracer->Add("started");
        EXPECT_EQ(QFileInfo::exists(file), c.written) << c.args.join(' ').toStdString();
    }
}
