/*
 * Tests the update window TFrmUpdate over an in-memory FakeTransport given to a TUpdateManager.
 * The fixture replaces the desktop URL opener with one that records each file it is asked to open,
 * and collects warnings in a recording notifier. CheckForUdpate reads the manifest and reports
 * whether it names a newer version. ShowModal then downloads the installer, checks its MD5 against
 * the manifest and opens it. It returns 1 once the installer is opened; otherwise it returns 2 and
 * warns through the notifier, or through a dialog box when no notifier is set.
 */
#include "server/gui/f_Update.h"
#include "GuiTestSupport.h"
#include "foundation/QynNotifier.h"
#include "foundation/qynFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// 64 KiB of one byte: GoodMd5 hashes this same array, so the digest and the body served always
// agree.
const QByteArray Installer = QByteArray(64 * 1024, 'x');

// Serves a manifest and an installer from memory, reporting progress in steps.
class FakeTransport : public IHttpTransport
{
public:
    // Served for a URL ending in "update.ini"; every other URL gets Installer.
    QByteArray Manifest;
    // When false, each progress report gives -1 as the total, which the window turns into a
    // marquee bar with a maximum of 0.
    bool SendLength = true;
    // Not Completed: the installer's download fails so in transport.
    THttpOutcome InstallerFailure = THttpOutcome::Completed;
    // Runs just before the second of the four progress reports, so a test can act in the middle of
    // a download.
    std::function<void()> OnFirstProgress;

    bool Perform(const THttpRequest &i_Request, THttpResponse &o_Response) override
    {
        const bool manifest = i_Request.Url.endsWith("update.ini");
        // The failure hits only the installer, so the manifest still loads and CheckForUdpate can
        // succeed.
        if (!manifest && InstallerFailure != THttpOutcome::Completed) {
            o_Response.Outcome = InstallerFailure;
            return false;
        }
        const QByteArray body = manifest ? Manifest : Installer;
        // Four reports at quarters of the body. For the 64 KiB installer these are 16384, 32768,
        // 49152 and 65536 bytes.
        for (int step = 1; step <= 4; ++step) {
            if (step == 2 && OnFirstProgress)
                OnFirstProgress();
            // A progress callback that returns false stops the download, and the outcome is
            // Aborted.
            if (i_Request.Progress &&
                !i_Request.Progress(body.size() * step / 4, SendLength ? body.size() : -1)) {
                o_Response.Outcome = THttpOutcome::Aborted;
                return false;
            }
        }
        // The body reaches DownloadFile only after all four reports passed, so an aborted download
        // leaves no file.
        QFile file(i_Request.DownloadFile);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(body);
        o_Response.Outcome = THttpOutcome::Completed;
        o_Response.StatusCode = 200;
        return true;
    }
    void ClearCookies() override {}
};

struct UpdateFixture : testing::Test
{
    UpdateFixture()
    {
        // The opener reads bHandler at call time through this, so a test can change it after the
        // window exists.
        qynSystem::SetUrlOpener([this](const QUrl &i_Url) {
            opened << i_Url.toLocalFile();
            return bHandler;
        });
        transport = std::make_shared<FakeTransport>();
    }
    // Restores the default opener so that later tests do not record into a destroyed fixture.
    ~UpdateFixture() override { qynSystem::SetUrlOpener({}); }

    std::unique_ptr<TFrmUpdate> MakeWindow(const QByteArray &i_Md5)
    {
        // The manifest uses CRLF lines. Its version 99.0.0 is above the program's 1.0.0, so an
        // update is always offered.
        transport->Manifest =
            "VERSION=99.0.0\r\nMD5=" + i_Md5 + "\r\nFILE=http://127.0.0.1/setup.exe\r\n";
        auto manager = std::make_unique<TUpdateManager>(dir.path() + "/",
                                                        "http://127.0.0.1/update.ini", transport);
        manager->SetProgramVersion("1.0.0");
        // Both the manifest and installer URLs here are plain http on 127.0.0.1.
        manager->SetPlainHttpAllowed(true);
        auto window = std::make_unique<TFrmUpdate>(nullptr, std::move(manager));
        window->SetUINotifier(&notices);
        return window;
    }
    static QByteArray GoodMd5()
    {
        // Hex digest in lower case, which the first test uses to show lower-case digests match.
        return QCryptographicHash::hash(Installer, QCryptographicHash::Md5).toHex().toLower();
    }

    QTemporaryDir dir;
    std::shared_ptr<FakeTransport> transport;
    TQynRecordingNotifier notices;
    QStringList opened;
    bool bHandler = true; // the desktop has a program for the installer
};

} // namespace

TEST_F(UpdateFixture, VerifiedInstallerIsStartedAndEndsWithOne)
{
    auto window = MakeWindow(GoodMd5()); // a lower-case digest is accepted
    ASSERT_TRUE(window->CheckForUdpate());
    EXPECT_EQ(window->ShowModal(), 1);
    // The opener received exactly one path, the installer file the manager downloaded.
    EXPECT_EQ(opened, QStringList({window->Manager().InstallerFile()}));
    EXPECT_TRUE(notices.Notices().isEmpty());
    EXPECT_EQ(window->PBar()->value(), 100);
}

TEST_F(UpdateFixture, CorruptedInstallerWarnsThroughTheNotifier)
{
    // A well-formed digest that does not match the installer's bytes.
    auto window = MakeWindow("0123456789ABCDEF0123456789ABCDEF");
    ASSERT_TRUE(window->CheckForUdpate());
    EXPECT_EQ(window->ShowModal(), 2);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(notices.Notices().size(), 1);
    EXPECT_EQ(notices.Notices()[0].Type, TeQynNotificationType::Warning);
    EXPECT_EQ(notices.Notices()[0].Title, "Recherche de mises à jour");
    EXPECT_TRUE(
        notices.Notices()[0].Message.startsWith("Le paquetage d'installation semble corrompu."));
}

// An installer download that fails in transport is told to the user with its reason (a refused
// connection, a refused certificate) and never started.
TEST_F(UpdateFixture, FailedDownloadWarnsToRetryLater)
{
    const struct
    {
        THttpOutcome Failure;
        QString Reason;
    } cases[] = {
        {THttpOutcome::ConnectFailed,
         "Le serveur n'a pas pu être joint : la connexion a été refusée. Vérifiez votre connexion "
         "à Internet et les réglages du proxy."},
        {THttpOutcome::TlsFailed,
         "Le certificat de la plateforme a été refusé : son identité n'a pas pu être vérifiée, "
         "la connexion sécurisée n'a pas été établie."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Reason.toStdString());
        notices.Clear();
        auto window = MakeWindow(GoodMd5());
        // Set after MakeWindow, which only writes the manifest, so this case's failure applies to
        // the installer download.
        transport->InstallerFailure = c.Failure;
        ASSERT_TRUE(window->CheckForUdpate());
        EXPECT_EQ(window->ShowModal(), 2);
        EXPECT_TRUE(opened.isEmpty());
        ASSERT_EQ(notices.Notices().size(), 1);
        EXPECT_EQ(notices.Notices()[0].Title, "Recherche de mises à jour");
        EXPECT_EQ(
            notices.Notices()[0].Message,
            "Une erreur est survenue lors du téléchargement du paquetage d'installation.\r\n" +
                c.Reason + "\r\nIl est recommandé de réessayer ultérieurement.");
    }
}

// A verified installer that the desktop cannot open: the user is told that it was downloaded,
// where, and that it could not be opened (not that the download failed).
TEST_F(UpdateFixture, InstallerWithoutAHandlerSaysWhereItWasDownloaded)
{
    auto window = MakeWindow(GoodMd5());
    // The installer verifies, but the recorded opener reports failure, so the window returns 2
    // while the file stays on disk.
    bHandler = false;
    ASSERT_TRUE(window->CheckForUdpate());
    EXPECT_EQ(window->ShowModal(), 2);
    const QString installer = window->Manager().InstallerFile();
    EXPECT_EQ(opened, QStringList({installer}));
    EXPECT_TRUE(QFileInfo(installer).isFile());
    ASSERT_EQ(notices.Notices().size(), 1);
    EXPECT_EQ(notices.Notices()[0].Title, "Recherche de mises à jour");
    const QString message = notices.Notices()[0].Message;
    EXPECT_TRUE(message.startsWith("Le paquetage d'installation a été téléchargé dans « " +
                                   QDir::toNativeSeparators(installer) + " »"))
        << message.toStdString();
    EXPECT_TRUE(message.contains("n'a pas pu être ouvert")) << message.toStdString();
    EXPECT_FALSE(message.contains("erreur est survenue lors du téléchargement"));
}

TEST_F(UpdateFixture, ClosingDuringDownloadAbandonsWithoutWarning)
{
    auto window = MakeWindow(GoodMd5());
    ASSERT_TRUE(window->CheckForUdpate());
    TFrmUpdate *raw = window.get();
    // SBCloseClick runs inside the download, before the second progress report, like a user
    // closing the window mid-transfer.
    transport->OnFirstProgress = [raw] { raw->SBCloseClick(); };
    EXPECT_EQ(window->ShowModal(), 2);
    EXPECT_EQ(window->LblInfo()->text(), "Processus abandonné.");
    EXPECT_TRUE(notices.Notices().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(UpdateFixture, UnknownLengthTurnsTheBarToMarqueeAndWarningsFallBackToBoxes)
{
    auto window = MakeWindow("0123456789ABCDEF0123456789ABCDEF");
    // With no notifier, warnings go to dialog boxes, which TDialogCapture records instead of
    // showing.
    window->SetUINotifier(nullptr);
    TDialogCapture dialogs;
    transport->SendLength = false;
    ASSERT_TRUE(window->CheckForUdpate());
    EXPECT_EQ(window->ShowModal(), 2);
    EXPECT_EQ(window->PBar()->maximum(), 0);
    ASSERT_EQ(dialogs.Recorder().Requests().size(), 1);
    EXPECT_EQ(dialogs.Recorder().Requests()[0].Kind, TeQynDialogKind::Warning);
}

TEST_F(UpdateFixture, NoNewerVersionMeansNoQuestion)
{
    auto window = MakeWindow(GoodMd5());
    // The manifest names the program's own version, so CheckForUdpate returns false and the window
    // is left with result 2 without ever being shown.
    transport->Manifest = "VERSION=1.0.0\r\nMD5=x\r\nFILE=http://127.0.0.1/setup.exe\r\n";
    EXPECT_FALSE(window->CheckForUdpate());
    EXPECT_EQ(window->result(), 2);
}
