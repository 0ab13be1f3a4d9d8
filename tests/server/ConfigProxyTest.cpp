// Proxy settings: the password cipher (against a vector computed with the openssl command
// line), proxy.cfg reading and writing, and the migration out of config.cfg.

#include "server/ConfigProxy.h"
#include "foundation/QynIniFile.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Flushes still to fail, as a disk that loses a write does (EIO).
std::atomic<int> gSyncsToFail{0};
// While set, the cipher cannot be set up, as a crypto library without AES would answer.
std::atomic<bool> gCipherFails{false};

QString WriteFile(const QTemporaryDir &i_Dir, const QString &i_Name, const QByteArray &i_Text)
{
    const QString path = i_Dir.filePath(i_Name);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(i_Text);
    return path;
}

QByteArray ReadFile(const QString &i_Path)
{
    QFile f(i_Path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

// This test program's fsync stands in for the C library's (the code under test is linked into
// it): it fails the next gSyncsToFail calls, and forwards every other one to the kernel.
extern "C" int fsync(int i_Fd)
{
    int left = gSyncsToFail.load();
    while (left > 0) {
        if (gSyncsToFail.compare_exchange_weak(left, left - 1)) {
            errno = EIO;
            return -1;
        }
    }
    return static_cast<int>(::syscall(SYS_fsync, i_Fd));
}

// This test program's EVP_CipherInit_ex stands in for libcrypto's in the same way: it fails
// while gCipherFails is set and forwards every other call.
extern "C" int EVP_CipherInit_ex(EVP_CIPHER_CTX *i_Ctx, const EVP_CIPHER *i_Cipher,
                                 ENGINE *i_Engine, const unsigned char *i_Key,
                                 const unsigned char *i_Iv, int i_Enc)
{
    if (gCipherFails.load())
        return 0;
    using TInit = int (*)(EVP_CIPHER_CTX *, const EVP_CIPHER *, ENGINE *, const unsigned char *,
                          const unsigned char *, int);
    static const auto real = reinterpret_cast<TInit>(::dlsym(RTLD_NEXT, "EVP_CipherInit_ex"));
    return real(i_Ctx, i_Cipher, i_Engine, i_Key, i_Iv, i_Enc);
}

// Known answers from tests/server/data/proxy_cipher_vector.sh (openssl enc/dgst only).
TEST(ProxyCipher, MatchesIndependentlyComputedVectors)
{
    const struct
    {
        const char *Clear;
        const char *Hex;
    } cases[] = {
        {"Secret-Proxy#2024", "7B16625EF2D94A0C2719018FA3AE379B36"}, // one block and one byte
        {"abc", "E60F6D"},                                           // tail only
        {"Passwort16Zeich!", "A688423726B4E2EF144DBC19B167D921"},    // exactly one block
        {"caf\xC3\xA9\xE2\x82\xAC", "E4246C51A5"},                   // Windows-1252 bytes (é, €)
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TConfigProxy::Encipher(QString::fromUtf8(c.Clear)), c.Hex) << c.Clear;
        EXPECT_EQ(TConfigProxy::Decipher(c.Hex), QString::fromUtf8(c.Clear)) << c.Clear;
    }
    EXPECT_EQ(TConfigProxy::Encipher(""), "");
    EXPECT_EQ(TConfigProxy::Decipher(""), "");
}

// Catches the vector script and the code drifting apart (runs the script when openssl is there).
TEST(ProxyCipher, VectorScriptAgreesForAnotherPassword)
{
    if (QStandardPaths::findExecutable("openssl").isEmpty())
        GTEST_SKIP() << "openssl command line not available";
    QProcess p;
    p.start("bash", {QYN_CIPHER_VECTOR_SCRIPT, "longer password of 37 characters!!!!"});
    // The script runs one openssl command a block: a minute on an idle machine is plenty, a
    // busy one takes several.
    ASSERT_TRUE(p.waitForFinished(240000));
    ASSERT_EQ(p.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(TConfigProxy::Encipher("longer password of 37 characters!!!!"),
              QString::fromLatin1(p.readAllStandardOutput().trimmed()));
}

// Catches a pass phrase setting that is ignored or that changes the default.
TEST(ProxyCipher, PassPhraseSettingDefaultsToTheHistoricalOne)
{
    EXPECT_EQ(TConfigProxy::PassPhrase(), TConfigProxy::DefaultPassPhrase());
    TConfigProxy::SetPassPhrase("another phrase");
    const QString other = TConfigProxy::Encipher("abc");
    EXPECT_NE(other, "E60F6D");
    EXPECT_EQ(TConfigProxy::Decipher(other), "abc");
    TConfigProxy::SetPassPhrase("");
    EXPECT_EQ(TConfigProxy::Encipher("abc"), "E60F6D");
}

// Catches the pass phrase setting of config.cfg ignored at start-up, or kept after it was
// removed (the historical phrase must come back, or stored passwords become unreadable).
TEST(ProxyCipher, StartUpTakesThePassPhraseFromTheConfiguration)
{
    QTemporaryDir dir;
    const QString proxy = WriteFile(dir, "proxy.cfg", "[PROXY]\r\nEPassword=E60F6D\r\n");
    const QString config =
        WriteFile(dir, "config.cfg", "[CIPHER]\r\nPassPhrase=our own phrase\r\n");
    TConfigProxy p;
    EXPECT_TRUE(p.LoadWithMigration(config, proxy));
    EXPECT_EQ(TConfigProxy::PassPhrase(), "our own phrase");
    EXPECT_NE(p.Password(), "abc");

    WriteFile(dir, "config.cfg", "[Configuration]\r\nArchive=30\r\n");
    EXPECT_TRUE(p.LoadWithMigration(config, proxy));
    EXPECT_EQ(TConfigProxy::PassPhrase(), TConfigProxy::DefaultPassPhrase());
    EXPECT_EQ(p.Password(), "abc");
}

// Catches lenient "Enabled"/"Port" parsing and a clear password surviving a save.
TEST(ConfigProxy, LoadsWithDefaultsAndSavesOwnerOnly)
{
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "proxy.cfg",
                                   "[PROXY]\r\nEnabled=01\r\nServer=proxy.local\r\nPort=80a\r\n"
                                   "Username=bob\r\nPassword=Secret-Proxy#2024\r\n");
    TConfigProxy p;
    ASSERT_TRUE(p.LoadFromFile(path));
    EXPECT_FALSE(p.Enabled());
    EXPECT_EQ(p.Port(), 0);
    EXPECT_EQ(p.EncryptedPassword(), "7B16625EF2D94A0C2719018FA3AE379B36");
    EXPECT_EQ(p.Password(), "Secret-Proxy#2024");
    EXPECT_TRUE(p.IsDefined());
    EXPECT_TRUE(p.IsAuthentified());

    p.SetEnabled(true);
    ASSERT_TRUE(p.SaveToFile(path));
    const QByteArray text = ReadFile(path);
    EXPECT_FALSE(text.contains("Password=Secret"));
    EXPECT_TRUE(text.contains("EPassword=7B16625EF2D94A0C2719018FA3AE379B36"));
    EXPECT_TRUE(text.contains("Enabled=1"));
    EXPECT_TRUE(text.contains("Port=0"));
    EXPECT_EQ(QFile::permissions(path) &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());

    TConfigProxy back;
    ASSERT_TRUE(back.LoadFromFile(path));
    EXPECT_TRUE(back.Enabled());
    EXPECT_EQ(back.Password(), "Secret-Proxy#2024");
}

// Catches the clear password winning over the enciphered one.
TEST(ConfigProxy, EPasswordWinsOverPassword)
{
    QTemporaryDir dir;
    const QString path = WriteFile(
        dir, "proxy.cfg", "[PROXY]\r\nEnabled=1\r\nPassword=ignored\r\nEPassword=E60F6D\r\n");
    TConfigProxy p;
    p.LoadFromFile(path);
    EXPECT_EQ(p.Password(), "abc");
    EXPECT_TRUE(p.Enabled());
    const auto clone = p.Clone();
    EXPECT_EQ(clone->EncryptedPassword(), "E60F6D");
}

// Catches a migration that loses the section, leaves the clear password behind, or reads
// config.cfg although proxy.cfg exists.
TEST(ConfigProxy, MigrationMovesTheSectionOnce)
{
    QTemporaryDir dir;
    const QString config =
        WriteFile(dir, "config.cfg",
                  "[Configuration]\r\nArchive=30\r\n[PROXY]\r\nEnabled=1\r\nServer=p.local\r\n"
                  "Port=3128\r\nUsername=bob\r\nPassword=abc\r\n");
    const QString proxy = dir.filePath("proxy.cfg");
    TConfigProxy p;
    EXPECT_TRUE(p.LoadWithMigration(config, proxy));
    EXPECT_EQ(p.Server(), "p.local");
    EXPECT_EQ(p.Port(), 3128);
    const QByteArray configText = ReadFile(config);
    EXPECT_FALSE(configText.contains("PROXY"));
    EXPECT_TRUE(configText.contains("Archive=30"));
    EXPECT_TRUE(ReadFile(proxy).contains("EPassword=E60F6D"));

    WriteFile(dir, "config.cfg", "[PROXY]\r\nServer=stale\r\n");
    TConfigProxy again;
    EXPECT_TRUE(again.LoadWithMigration(config, proxy));
    EXPECT_EQ(again.Server(), "p.local");
}

TEST(ConfigProxy, NoSectionCreatesNoProxyFile)
{
    QTemporaryDir dir;
    const QString config = WriteFile(dir, "config.cfg", "[Configuration]\r\nArchive=30\r\n");
    TConfigProxy p;
    EXPECT_FALSE(p.LoadWithMigration(config, dir.filePath("proxy.cfg")));
    EXPECT_FALSE(QFile::exists(dir.filePath("proxy.cfg")));
    EXPECT_FALSE(p.Enabled());
    EXPECT_EQ(p.Server(), "");
}

// Catches a save that goes on past a lost write and answers with its last write: the settings
// would be half written and reported saved. The first failure stops it, with its reason, and
// the file keeps what it held.
TEST(ConfigProxy, SaveStopsAtTheFirstFailedWriteAndSaysWhy)
{
    QTemporaryDir dir;
    const QByteArray before = "[PROXY]\r\nEnabled=0\r\nServer=old.local\r\nPassword=abc\r\n";
    const QString path = WriteFile(dir, "proxy.cfg", before);
    TConfigProxy p;
    ASSERT_TRUE(p.LoadFromFile(path));
    p.SetEnabled(true);
    p.SetServer("new.local");

    gSyncsToFail = 1;
    const TOutcome saved = p.SaveToFile(path);
    gSyncsToFail = 0;
    ASSERT_FALSE(saved) << "a lost write was reported as saved";
    EXPECT_TRUE(saved.Failed()->Detail.contains(QString::fromLocal8Bit(std::strerror(EIO))))
        << saved.TraceText().toStdString();
    EXPECT_EQ(ReadFile(path), before) << "the save went on after its first failed write";

    ASSERT_TRUE(p.SaveToFile(path)) << "the next save, on a sound disk, is not refused";
    EXPECT_TRUE(ReadFile(path).contains("Server=new.local"));
}

// Catches a save that writes an empty EPassword for a password the cipher could not take: the
// user's password would be lost and the settings reported saved. The save is refused with a
// French reason, the file keeps its password, and a password that enciphers is saved again.
TEST(ConfigProxy, PasswordTheCipherCannotTakeStopsTheSave)
{
    QTemporaryDir dir;
    const QByteArray before = "[PROXY]\r\nEnabled=1\r\nServer=old.local\r\nEPassword=0A1B\r\n";
    const QString path = WriteFile(dir, "proxy.cfg", before);
    TConfigProxy p;
    ASSERT_TRUE(p.LoadFromFile(path));

    gCipherFails = true;
    p.SetPassword("nouveau secret");
    gCipherFails = false;
    p.SetServer("new.local");
    const TOutcome saved = p.SaveToFile(path);
    ASSERT_FALSE(saved) << "an empty password was written and reported saved";
    EXPECT_TRUE(saved.Told("x").contains(QStringLiteral("chiffré")))
        << saved.TraceText().toStdString();
    EXPECT_EQ(ReadFile(path), before) << "the refused save changed the file";

    p.SetPassword("nouveau secret");
    ASSERT_TRUE(p.SaveToFile(path));
    TConfigProxy read;
    ASSERT_TRUE(read.LoadFromFile(path));
    EXPECT_EQ(read.Password(), "nouveau secret");
}
