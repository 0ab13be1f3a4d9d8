/*
 * Maps each emulation mode to its number and stores nothing: SetEmbeddedWBMode asks EmbeddedWBMode
 * with i_bSet true, which answers EmulationValue of the mode, so it returns true for every mode
 * except iemUnknown.
 */
#include "app/shell/WebBrowserCompatibility.h"

int TWebBrowserCompatibility::EmulationValue(TIEMode i_Mode)
{
    switch (i_Mode) {
    case TIEMode::iemUnknown:
        return 0;
    case TIEMode::iemIE7:
        return 7000;
    case TIEMode::iemIE8:
        return 8888;
    case TIEMode::iemIE9:
        return 9999;
    default:
        return 10001;
    }
}

int TWebBrowserCompatibility::EmbeddedWBMode(bool i_bSet, TIEMode i_Mode,
                                             const QString & /*i_AppName*/)
{
    if (!i_bSet)
        return 0;
    return EmulationValue(i_Mode);
}

bool TWebBrowserCompatibility::SetEmbeddedWBMode(TIEMode i_Mode, const QString &i_AppName)
{
    return EmbeddedWBMode(true, i_Mode, i_AppName) > 0;
}
