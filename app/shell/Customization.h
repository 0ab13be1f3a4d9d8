#pragma once

// Reads lang.cfg (program folder): section CUSTOM, key LANG, the interface language handed to
// the translation layer. Only read, never written; missing file, section or key: empty text.

#include <QString>

class TCustomization
{
public:
    // Reads CUSTOM/LANG; a missing file is no failure. Always true.
    bool Load(const QString &i_StrFilename);

    QString StrLanguage() const { return FStrLanguage; }
    void SetStrLanguage(const QString &i_StrLanguage) { FStrLanguage = i_StrLanguage; }

private:
    QString FStrLanguage;
};
