/*
 * Loads the interface language from the CUSTOM/LANG key of an INI file.
 */
#include "app/shell/Customization.h"

#include "foundation/QynIniFile.h"

bool TCustomization::Load(const QString &i_StrFilename)
{
    const TQynIniFile ini(i_StrFilename);
    // An absent key gives empty text.
    FStrLanguage = ini.ReadString(QStringLiteral("CUSTOM"), QStringLiteral("LANG"), QString());
    return true;
}
