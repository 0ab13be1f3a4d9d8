// Update check and installer download against the stand-in: versions, manifest, digest.

#include "server/UpdateManager.h"
#include "StandinServer.h"
#include "foundation/Globals.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Catches packed comparisons (a field above 255 spilling into the next) and bad fields.
TEST(UpdateVersion, ComparesFieldByField)
{
    const struct
    {
        const char *Server;
        const char *Program;
        bool Newer;
    } cases[] = {
        {"2.10.0", "2.9.5", true},    {"2.9.5", "2.9.5", false},    {"2.9.4", "2.9.5", false},
        {"1.256.0", "2.0.0", false},  {"1.0.300", "1.1.0", false},  {"128.0.0", "1.0.0", true},
        {"2.0", "1.0.0", false},      {"", "1.0.0", false},         {"a.b.c", "0.0.0", false},
        {"1.2.3.99", "1.2.3", false}, {"89.0.0", "88.88.88", true}, {"1.-1.0", "0.0.0", false},
    };
    for (const auto &c : cases) {
        const TVersionNumber s = ParseVersionNumber(c.Server), p = ParseVersionNumber(c.Program);
        EXPECT_EQ(s.Valid && s > p, c.Newer) << c.Server << " vs " << c.Program;
    }
}

TEST(UpdateManifest, FirstNameWinsCaseIgnoredNothingTrimmed)
{
    const TSManifest m = TUpdateManager::ParseManifest(
        "version=1.2.3\r\nMD5=abc\r\nVERSION=9.9.9\r\nnoise\r\nFILE=https://x.test/a=b.exe\r\n");
    EXPECT_EQ(m.StrVersion, "1.2.3");
    EXPECT_EQ(m.StrMD5, "abc");
    EXPECT_EQ(m.StrSetupFileName, "https://x.test/a=b.exe");

    // A manifest saved with a byte-order mark still names its first line.
    EXPECT_EQ(TUpdateManager::ParseManifest("\xEF\xBB\xBFVERSION=2.0.0\r\n").StrVersion, "2.0.0");
}

// Catches updates kept in a second folder beside the working folder (named after the title
// rather than the working folder's own name).
TEST(UpdateFolder, IsInsideTheWorkingFolder)
{
    QTemporaryDir dir;
    const QString saved = gWorkingDir;
    gWorkingDir = dir.filePath("folianta");
    EXPECT_EQ(TUpdateManager::DefaultUpdateDir(), dir.filePath("folianta/Update/"));
    gWorkingDir = saved;
}

class UpdateManagerTest : public ::testing::Test
{
protected:
    void StartServer(const std::string &i_Version, const std::string &i_MD5 = {})
    {
        standin::TStandinOptions o;
        o.Https = true;
        o.WorkDir = m_Dir.filePath("server").toStdString();
        o.UpdateVersion = i_Version;
        o.UpdateMD5 = i_MD5;
        m_Server = std::make_unique<standin::TStandinServer>(o);
        ASSERT_TRUE(m_Server->Start());
    }
    std::unique_ptr<TUpdateManager> Manager()
    {
        auto m = std::make_unique<TUpdateManager>(m_Dir.filePath("Update"),
                                                  QString::fromStdString(m_Server->BaseUrl()) +
                                                      "/update/update.ini");
        m->SetExtraCAFile(QString::fromStdString(m_Server->CAFile()));
        m->SetProgramVersion("1.0.0");
        return m;
    }
    QTemporaryDir m_Dir;
    std::unique_ptr<standin::TStandinServer> m_Server;
};

// Catches an installer kept without digest check or a digest compared with case.
TEST_F(UpdateManagerTest, DownloadsAndVerifiesTheInstaller)
{
    ASSERT_NO_FATAL_FAILURE(StartServer("1.0.1"));
    auto m = Manager();
    ASSERT_TRUE(m->PrepareFolder());
    ASSERT_TRUE(m->CheckForUdpate());
    EXPECT_TRUE(QFile::exists(m->ManifestFile()));
    std::vector<int> percents;
    const auto result =
        m->DownloadSetup([&](int p) { percents.push_back(p); }, [] { return false; });
    EXPECT_EQ(result, TUpdateManager::TeDownloadResult::Downloaded);
    EXPECT_EQ(GetFileMD5(m->InstallerFile()),
              QString::fromStdString(m_Server->InstallerMD5()).toUpper());
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);

    // A new window deletes what the previous run left.
    ASSERT_TRUE(m->PrepareFolder());
    EXPECT_FALSE(QFile::exists(m->InstallerFile()));
    EXPECT_FALSE(QFile::exists(m->ManifestFile()));
}

// Catches a corrupted installer kept on disk, or a lower-case digest refused.
TEST_F(UpdateManagerTest, DigestMismatchDeletesTheFileAndCaseIsIgnored)
{
    ASSERT_NO_FATAL_FAILURE(StartServer("2.0.0", "0123456789abcdef0123456789abcdef"));
    auto m = Manager();
    m->PrepareFolder();
    ASSERT_TRUE(m->CheckForUdpate());
    EXPECT_EQ(m->DownloadSetup({}, {}), TUpdateManager::TeDownloadResult::DigestMismatch);
    EXPECT_FALSE(QFile::exists(m->InstallerFile()));
    EXPECT_TRUE(
        QDir(m_Dir.filePath("Update")).entryList(QDir::Files).filter("update.exe").isEmpty());

    // A manifest without digest never validates an installer.
    TSManifest noDigest = m->ServerManifest();
    noDigest.StrMD5.clear();
    m->SetServerManifest(noDigest);
    EXPECT_EQ(m->DownloadSetup({}, {}), TUpdateManager::TeDownloadResult::DigestMismatch);

    const std::string lower = standin::TStandinServer().InstallerMD5();
    m_Server.reset();
    ASSERT_NO_FATAL_FAILURE(StartServer("2.0.0", lower));
    auto again = Manager();
    ASSERT_TRUE(again->CheckForUdpate());
    EXPECT_EQ(again->ServerManifest().StrMD5, QString::fromStdString(lower));
    EXPECT_EQ(again->DownloadSetup({}, {}), TUpdateManager::TeDownloadResult::Downloaded);
}

TEST_F(UpdateManagerTest, NoUpdateForSameVersionOrUnreachableServer)
{
    ASSERT_NO_FATAL_FAILURE(StartServer("1.0.0"));
    auto m = Manager();
    m->PrepareFolder();
    EXPECT_FALSE(m->CheckForUdpate());
    standin::TFault missing;
    missing.Method = "GET";
    missing.PathPattern = "/update/update.ini";
    missing.Status = 404;
    m_Server->AddFault(missing);
    EXPECT_FALSE(m->CheckForUdpate());
    // A manifest padded beyond its size limit is refused, however valid its first lines.
    standin::TFault huge;
    huge.Method = "GET";
    huge.PathPattern = "/update/update.ini";
    huge.Status = 200;
    huge.Body = "VERSION=9.9.9\r\nFILE=setup.exe\r\n" +
                std::string(size_t(TUpdateManager::MaxManifestBytes) * 4, 'x');
    m_Server->AddFault(huge);
    EXPECT_FALSE(m->CheckForUdpate());
    m_Server->ClearFaults();
    TUpdateManager unreachable(m_Dir.filePath("Update"), "https://127.0.0.1:9/update.ini");
    EXPECT_FALSE(unreachable.CheckForUdpate());
    TUpdateManager untrusted(m_Dir.filePath("Update"),
                             QString::fromStdString(m_Server->BaseUrl()) + "/update/update.ini");
    untrusted.SetProgramVersion("0.0.1");
    m_Server->ClearFaults();
    EXPECT_FALSE(untrusted.CheckForUdpate()); // no CA given: the certificate is refused
}

// Catches an installer download refused for its server's certificate told as an unexplained
// error: the warning gives the refused certificate as its reason, and nothing is kept.
TEST_F(UpdateManagerTest, InstallerBehindARefusedCertificateIsToldWithItsReason)
{
    ASSERT_NO_FATAL_FAILURE(StartServer("1.0.1"));
    standin::TStandinOptions o;
    o.Https = true;
    o.SelfSigned = true;
    o.WorkDir = m_Dir.filePath("self-signed").toStdString();
    standin::TStandinServer selfSigned(o);
    ASSERT_TRUE(selfSigned.Start());
    standin::TFault elsewhere;
    elsewhere.Method = "GET";
    elsewhere.PathPattern = "/update/setup.exe";
    elsewhere.Kind = standin::TFaultKind::Redirect;
    elsewhere.Status = 302;
    elsewhere.Body = selfSigned.BaseUrl() + "/update/setup.exe";
    m_Server->AddFault(elsewhere);

    auto m = Manager();
    ASSERT_TRUE(m->PrepareFolder());
    ASSERT_TRUE(m->CheckForUdpate());
    EXPECT_TRUE(m->LastFailureReason().isEmpty());
    EXPECT_EQ(m->DownloadSetup({}, {}), TUpdateManager::TeDownloadResult::Failed);
    EXPECT_FALSE(QFile::exists(m->InstallerFile()));
    const QString warning = TUpdateManager::WarnDownloadFailed(m->LastFailureReason());
    EXPECT_TRUE(warning.contains(QString::fromUtf8("Le certificat de la plateforme a été refusé")))
        << warning.toStdString();
    EXPECT_TRUE(selfSigned.Requests().empty());
}

// Catches a download written through a symbolic link planted at the partial file or at the
// installer's name (another local user's file overwritten with the installer), and a link
// handed to the desktop's handler as the installer.
TEST_F(UpdateManagerTest, PlantedLinksAreNeverWrittenThroughNorHandedOver)
{
    ASSERT_NO_FATAL_FAILURE(StartServer("1.0.1"));
    auto m = Manager();
    ASSERT_TRUE(m->PrepareFolder());
    ASSERT_TRUE(m->CheckForUdpate());
    const QString victim = m_Dir.filePath("victim.txt");
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("untouched");
    v.close();
    for (const QString &planted : {m->InstallerFile() + ".part", m->InstallerFile()}) {
        SCOPED_TRACE(planted.toStdString());
        QFile::remove(planted);
        ASSERT_TRUE(QFile::link(victim, planted));
        EXPECT_EQ(m->DownloadSetup({}, {}), TUpdateManager::TeDownloadResult::Downloaded);
        ASSERT_TRUE(v.open(QIODevice::ReadOnly));
        EXPECT_EQ(v.readAll(), "untouched");
        v.close();
        const QFileInfo installer(m->InstallerFile());
        EXPECT_FALSE(installer.isSymLink());
        EXPECT_EQ(GetFileMD5(m->InstallerFile()),
                  QString::fromStdString(m_Server->InstallerMD5()).toUpper());
        EXPECT_EQ(installer.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    }

    // A link put in the installer's place after the download is not started.
    QFile::remove(m->InstallerFile());
    ASSERT_TRUE(QFile::link(victim, m->InstallerFile()));
    EXPECT_FALSE(m->StartInstaller());
}

// Catches a cancel that still keeps a file or warns like a failure.
TEST_F(UpdateManagerTest, CancelStopsTheDownload)
{
    ASSERT_NO_FATAL_FAILURE(StartServer("3.0.0"));
    standin::TFault slow;
    slow.Method = "GET";
    slow.PathPattern = "/update/setup.exe";
    slow.Kind = standin::TFaultKind::Delay;
    slow.DelayMs = 3000;
    m_Server->AddFault(slow);
    auto m = Manager();
    m->PrepareFolder();
    ASSERT_TRUE(m->CheckForUdpate());
    int calls = 0;
    EXPECT_EQ(m->DownloadSetup({}, [&calls] { return ++calls > 1; }),
              TUpdateManager::TeDownloadResult::Cancelled);
    EXPECT_FALSE(QFile::exists(m->InstallerFile()));
}

// Catches a manifest or an installer fetched over plain http (anyone on the path could supply
// both the installer and its digest) unless a test allows it, and an installer over plain http
// while the manifest came over https.
TEST(UpdateManagerPolicy, RefusesPlainHttpUnlessAllowed)
{
    QTemporaryDir dir;
    standin::TStandinOptions o;
    o.WorkDir = dir.path().toStdString();
    o.UpdateVersion = "5.0.0";
    standin::TStandinServer plain(o);
    ASSERT_TRUE(plain.Start());
    const QString plainManifest = QString::fromStdString(plain.BaseUrl()) + "/update/update.ini";
    TUpdateManager refused(dir.filePath("Update"), plainManifest);
    refused.SetProgramVersion("1.0.0");
    refused.PrepareFolder();
    EXPECT_FALSE(refused.CheckForUdpate());
    EXPECT_TRUE(plain.Requests().empty()) << "the manifest was asked for over plain http";
    TSManifest named;
    named.Init("5.0.0", QString::fromStdString(plain.InstallerMD5()),
               QString::fromStdString(plain.BaseUrl()) + "/update/setup.exe");
    refused.SetServerManifest(named);
    EXPECT_EQ(refused.DownloadSetup({}, {}), TUpdateManager::TeDownloadResult::Failed);
    EXPECT_TRUE(plain.Requests().empty()) << "the installer was fetched over plain http";

    // Allowed (a local test platform): a manifest over plain http may name a plain http
    // installer.
    TUpdateManager m(dir.filePath("Update"), plainManifest);
    m.SetPlainHttpAllowed(true);
    m.SetProgramVersion("1.0.0");
    m.PrepareFolder();
    ASSERT_TRUE(m.CheckForUdpate());
    EXPECT_EQ(m.DownloadSetup({}, {}), TUpdateManager::TeDownloadResult::Downloaded);

    o.Https = true;
    o.WorkDir = dir.filePath("tls").toStdString();
    standin::TStandinServer tls(o);
    ASSERT_TRUE(tls.Start());
    TUpdateManager secure(dir.filePath("Update2"),
                          QString::fromStdString(tls.BaseUrl()) + "/update/update.ini");
    secure.SetExtraCAFile(QString::fromStdString(tls.CAFile()));
    secure.SetPlainHttpAllowed(true);
    secure.SetProgramVersion("1.0.0");
    secure.PrepareFolder();
    ASSERT_TRUE(secure.CheckForUdpate());
    // Point the manifest at the plain server: refused.
    TSManifest manifest = secure.ServerManifest();
    manifest.StrSetupFileName = QString::fromStdString(plain.BaseUrl()) + "/update/setup.exe";
    secure.SetServerManifest(manifest);
    EXPECT_EQ(secure.DownloadSetup({}, {}), TUpdateManager::TeDownloadResult::Failed);
}
