#pragma once
// The proxy settings (enabled, server, port, user, enciphered password), stored in section
// "PROXY" of proxy.cfg (readable by its owner only). The clear password is never kept: the
// Password property deciphers and enciphers on the fly. The cipher is bit-compatible with the
// "EPassword" values existing installations hold: AES-256 with a key derived by KDFx/SHA-1 from
// a pass phrase, hexadecimal text. The pass phrase is a setting (SetPassPhrase) whose default
// is the historical built-in one, so existing values stay readable.

#include "foundation/Outcome.h"

#include <QString>

#include <memory>

class TConfigProxy
{
public:
    bool LoadFromFile(const QString &i_Filename);
    // Stops at the first key that cannot be written and answers why.
    TOutcome SaveToFile(const QString &i_Filename) const;
    // Start-up: takes the pass phrase from config.cfg ([CIPHER] PassPhrase=, the default when
    // absent or empty), then loads proxy.cfg when it exists, otherwise config.cfg and moves its
    // PROXY section into proxy.cfg. True when proxy.cfg was read or the migration completed.
    bool LoadWithMigration(const QString &i_ConfigFilename, const QString &i_ProxyFilename);

    std::unique_ptr<TConfigProxy> Clone() const { return std::make_unique<TConfigProxy>(*this); }
    bool IsDefined() const { return !FServer.isEmpty(); }
    bool IsAuthentified() const { return !FUsername.isEmpty(); }

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool i_Value) { FEnabled = i_Value; }
    const QString &Server() const { return FServer; }
    void SetServer(const QString &i_Value) { FServer = i_Value; }
    int Port() const { return FPort; }
    void SetPort(int i_Value) { FPort = i_Value; }
    const QString &Username() const { return FUsername; }
    void SetUsername(const QString &i_Value) { FUsername = i_Value; }
    QString Password() const { return GetPassword(); }
    void SetPassword(const QString &i_Value);
    const QString &EncryptedPassword() const { return FEncryptedPassword; }

    QString GetPassword() const { return Decipher(FEncryptedPassword); }
    // The cipher itself: clear text <-> upper-case hexadecimal. Text outside the Windows-1252
    // code page does not survive (as with the historical format); "" gives "".
    static QString Encipher(const QString &i_Clear);
    static QString Decipher(const QString &i_Hex);

    static QString DefaultPassPhrase();
    static QString PassPhrase();
    // Process-wide; an empty text restores the default.
    static void SetPassPhrase(const QString &i_PassPhrase);

    static inline const QString Section = QStringLiteral("PROXY");
    static inline const QString PassPhraseSection = QStringLiteral("CIPHER");
    static inline const QString PassPhraseKey = QStringLiteral("PassPhrase");

private:
    enum class TeLoadOutcome
    {
        ProxyFile,
        ConfigFile,
        Failure
    };
    TeLoadOutcome LoadFirstFound(const QString &i_ConfigFilename, const QString &i_ProxyFilename);
    static bool MigrateSection(const QString &i_ConfigFilename, const QString &i_ProxyFilename);

    bool FEnabled = false;
    QString FServer;
    int FPort = 0;
    QString FUsername;
    QString FEncryptedPassword;
    // Why the last password given could not be enciphered; empty when it was.
    QString FCipherFailure;
};

// Created and loaded at start-up by the shell; nullptr before.
extern TConfigProxy *gConfigProxy;
