#include "server/ConfigProxy.h"

#include "foundation/QynFileTracer.h"
#include "foundation/QynIniFile.h"
#include "foundation/QynTranslate.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringDecoder>
#include <QStringEncoder>

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <array>
#include <memory>
#include <stdexcept>

TConfigProxy *gConfigProxy = nullptr;

namespace {

using TBlock = std::array<unsigned char, 16>;
using TKey = std::array<unsigned char, 32>;

QMutex gPassPhraseMutex;
QString gPassPhrase;

const char *kCodePage = "windows-1252";

QByteArray ToAnsi(const QString &i_Text)
{
    QStringEncoder encoder(kCodePage);
    if (!encoder.isValid())
        return i_Text.toLatin1();
    return encoder.encode(i_Text);
}

QString FromAnsi(const QByteArray &i_Bytes)
{
    QStringDecoder decoder(kCodePage);
    if (!decoder.isValid())
        return QString::fromLatin1(i_Bytes);
    return decoder.decode(i_Bytes);
}

void PutBE32(QByteArray &o_Data, quint32 i_Value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        o_Data.append(char((i_Value >> shift) & 0xFF));
}

// KDFx over SHA-1, empty seed, index 1: byte i is the XOR of the digest of
// (i, bytes 0..i-1, index, seed length, seed, pass-phrase length, pass phrase).
TKey DeriveKey(const QByteArray &i_PassPhrase)
{
    TKey key{};
    for (quint32 i = 0; i < key.size(); ++i) {
        QByteArray input;
        PutBE32(input, i);
        input.append(reinterpret_cast<const char *>(key.data()), qsizetype(i));
        PutBE32(input, 1);
        PutBE32(input, 0);
        PutBE32(input, quint32(i_PassPhrase.size()));
        input.append(i_PassPhrase);
        unsigned char digest[SHA_DIGEST_LENGTH];
        SHA1(reinterpret_cast<const unsigned char *>(input.constData()), size_t(input.size()),
             digest);
        unsigned char b = 0;
        for (unsigned char d : digest)
            b ^= d;
        key[i] = b;
    }
    return key;
}

// One AES-256 block operation (encrypt or decrypt) without padding.
class TBlockCipher
{
public:
    TBlockCipher(const TKey &i_Key, bool i_Encrypt)
        : m_Ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free)
    {
        if (!m_Ctx || EVP_CipherInit_ex(m_Ctx.get(), EVP_aes_256_ecb(), nullptr, i_Key.data(),
                                        nullptr, i_Encrypt ? 1 : 0) != 1)
            throw std::runtime_error("AES initialisation failed");
        EVP_CIPHER_CTX_set_padding(m_Ctx.get(), 0);
    }

    TBlock Run(const TBlock &i_In)
    {
        TBlock out{};
        int len = 0;
        if (EVP_CipherUpdate(m_Ctx.get(), out.data(), &len, i_In.data(), int(i_In.size())) != 1 ||
            len != int(out.size()))
            throw std::runtime_error("AES block operation failed");
        return out;
    }

private:
    // Owned from the start: a constructor that throws frees it too.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> m_Ctx;
};

// Shared by both directions: full blocks chain as C = E(P ^ F), F := C ^ F; the tail is a
// byte-wise feedback mode over E(F).
QByteArray Transform(const QByteArray &i_In, bool i_Encrypt)
{
    const TKey key = DeriveKey(ToAnsi(TConfigProxy::PassPhrase()));
    TBlockCipher enc(key, true);
    TBlock ones;
    ones.fill(0xFF);
    TBlock feedback = enc.Run(ones);

    QByteArray out;
    out.reserve(i_In.size());
    const qsizetype full = i_In.size() / 16 * 16;
    if (full > 0) {
        std::unique_ptr<TBlockCipher> dec;
        if (!i_Encrypt)
            dec = std::make_unique<TBlockCipher>(key, false);
        for (qsizetype pos = 0; pos < full; pos += 16) {
            TBlock in;
            std::copy_n(reinterpret_cast<const unsigned char *>(i_In.constData()) + pos, 16,
                        in.begin());
            TBlock c, p;
            if (i_Encrypt) {
                for (int k = 0; k < 16; ++k)
                    in[k] ^= feedback[k];
                c = enc.Run(in);
                p = c;
            } else {
                c = in;
                p = dec->Run(c);
                for (int k = 0; k < 16; ++k)
                    p[k] ^= feedback[k];
            }
            for (int k = 0; k < 16; ++k)
                feedback[k] ^= c[k];
            out.append(reinterpret_cast<const char *>(i_Encrypt ? c.data() : p.data()), 16);
        }
    }
    for (qsizetype pos = full; pos < i_In.size(); ++pos) {
        const TBlock s = enc.Run(feedback);
        const unsigned char in = static_cast<unsigned char>(i_In[pos]);
        const unsigned char result = in ^ s[0];
        const unsigned char cipherByte = i_Encrypt ? result : in;
        const unsigned char last = feedback[15];
        std::copy(feedback.begin() + 1, feedback.end(), feedback.begin());
        feedback[15] = last ^ cipherByte;
        out.append(char(result));
    }
    return out;
}

} // namespace

QString TConfigProxy::DefaultPassPhrase()
{
    return QStringLiteral("Dusk lurks by quiet docks, ready & wary!");
}

QString TConfigProxy::PassPhrase()
{
    QMutexLocker lock(&gPassPhraseMutex);
    return gPassPhrase.isEmpty() ? DefaultPassPhrase() : gPassPhrase;
}

void TConfigProxy::SetPassPhrase(const QString &i_PassPhrase)
{
    QMutexLocker lock(&gPassPhraseMutex);
    gPassPhrase = i_PassPhrase;
}

QString TConfigProxy::Encipher(const QString &i_Clear)
{
    if (i_Clear.isEmpty())
        return {};
    try {
        return QString::fromLatin1(Transform(ToAnsi(i_Clear), true).toHex().toUpper());
    } catch (const std::exception &e) {
        // Answered empty; the settings' own password goes through SetPassword, whose failure
        // stops the save.
        QynTraceExc("!!! text not enciphered", e);
        return {};
    }
}

QString TConfigProxy::Decipher(const QString &i_Hex)
{
    if (i_Hex.isEmpty())
        return {};
    try {
        return FromAnsi(Transform(QByteArray::fromHex(i_Hex.toLatin1()), false));
    } catch (const std::exception &e) {
        // Answered empty: the proxy then refuses the connection, and that refusal is told.
        QynTraceExc("!!! proxy password not deciphered", e);
        return {};
    }
}

void TConfigProxy::SetPassword(const QString &i_Value)
{
    FCipherFailure.clear();
    FEncryptedPassword.clear();
    if (i_Value.isEmpty())
        return;
    try {
        FEncryptedPassword =
            QString::fromLatin1(Transform(ToAnsi(i_Value), true).toHex().toUpper());
    } catch (const std::exception &e) {
        // Told by the save, which refuses to write the settings without the password.
        QynTraceExc(QStringLiteral("!!! proxy password not enciphered"), e);
        FCipherFailure = QString::fromUtf8(e.what());
    }
}

bool TConfigProxy::LoadFromFile(const QString &i_Filename)
{
    const TQynIniFile ini(i_Filename);
    FEnabled = ini.ReadString(Section, "Enabled", "0") == QLatin1String("1");
    FServer = ini.ReadString(Section, "Server", "");
    bool ok = false;
    const int port = ini.ReadString(Section, "Port", "0").trimmed().toInt(&ok);
    FPort = ok ? port : 0;
    FUsername = ini.ReadString(Section, "Username", "");
    if (ini.ValueExists(Section, "EPassword"))
        FEncryptedPassword = ini.ReadString(Section, "EPassword", "");
    else if (ini.ValueExists(Section, "Password"))
        SetPassword(ini.ReadString(Section, "Password", ""));
    return true;
}

TOutcome TConfigProxy::SaveToFile(const QString &i_Filename) const
{
    // An empty EPassword written for a password that could not be enciphered would lose it and
    // report the settings saved.
    if (!FCipherFailure.isEmpty())
        return TFailure::Of(
            TeFailureKind::Other,
            qynTr("le mot de passe du proxy n'a pas pu être chiffré (%1)").arg(FCipherFailure));
    TQynIniFile ini(i_Filename);
    ini.SetPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Every key is its own write: the first that fails stops the save and answers why.
    const QList<QPair<const char *, QString>> values{
        {"Enabled", FEnabled ? "1" : "0"}, {"Server", FServer},
        {"Port", QString::number(FPort)},  {"Username", FUsername},
        {"EPassword", FEncryptedPassword},
    };
    for (const auto &[key, value] : values) {
        if (TOutcome written = ini.WriteString(Section, key, value); !written)
            return written;
    }
    if (ini.ValueExists(Section, "Password")) {
        if (TOutcome deleted = ini.DeleteKey(Section, "Password"); !deleted)
            return deleted;
    }
    // A file written by an older version may still be readable by others.
    if (!QFile::setPermissions(i_Filename, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        QynTrace(QStringLiteral("!!! %1: permissions not restricted to the owner").arg(i_Filename));
    return {};
}

TConfigProxy::TeLoadOutcome TConfigProxy::LoadFirstFound(const QString &i_ConfigFilename,
                                                         const QString &i_ProxyFilename)
{
    if (QFileInfo::exists(i_ProxyFilename))
        return LoadFromFile(i_ProxyFilename) ? TeLoadOutcome::ProxyFile : TeLoadOutcome::Failure;
    return LoadFromFile(i_ConfigFilename) ? TeLoadOutcome::ConfigFile : TeLoadOutcome::Failure;
}

bool TConfigProxy::MigrateSection(const QString &i_ConfigFilename, const QString &i_ProxyFilename)
{
    if (!QFileInfo::exists(i_ConfigFilename))
        return false;
    TQynIniFile config(i_ConfigFilename);
    if (!config.SectionExists(Section))
        return false;
    TConfigProxy moved;
    if (!moved.LoadFromFile(i_ConfigFilename))
        return false;
    if (TOutcome saved = moved.SaveToFile(i_ProxyFilename); !saved) {
        // The section stays in config.cfg, read from there until a later start moves it.
        QynTrace(QStringLiteral("!!! proxy settings not moved to %1: %2")
                     .arg(i_ProxyFilename, saved.TraceText()));
        return false;
    }
    // The section (and any clear password in it) leaves config.cfg only once proxy.cfg holds it.
    if (TOutcome erased = config.EraseSection(Section); !erased) {
        QynTrace(QStringLiteral("!!! proxy settings not removed from %1: %2")
                     .arg(i_ConfigFilename, erased.TraceText()));
        return false;
    }
    return true;
}

bool TConfigProxy::LoadWithMigration(const QString &i_ConfigFilename,
                                     const QString &i_ProxyFilename)
{
    // An installation may name its own pass phrase; without one the historical phrase keeps
    // the stored passwords readable.
    SetPassPhrase(
        TQynIniFile(i_ConfigFilename).ReadString(PassPhraseSection, PassPhraseKey, QString()));
    switch (LoadFirstFound(i_ConfigFilename, i_ProxyFilename)) {
    case TeLoadOutcome::ProxyFile:
        return true;
    case TeLoadOutcome::Failure:
        return false;
    case TeLoadOutcome::ConfigFile:
        break;
    }
    return MigrateSection(i_ConfigFilename, i_ProxyFilename);
}
