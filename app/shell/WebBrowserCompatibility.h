#pragma once

// Emulation mode of the hosted browser. The engine this program embeds (Qt WebEngine, a
// current Chromium) has no per-executable emulation setting, so nothing is ever written: the
// mode table is kept so that callers and logs speak of the same modes, and EmbeddedWBMode
// answers the value that mode stands for.

#include <QString>

enum class TIEMode
{
    iemUnknown,
    iemIE7,
    iemIE8,
    iemIE9,
    iemIE10
};

class TWebBrowserCompatibility
{
public:
    // The emulation value of a mode: 7000, 8888, 9999, 10001 (any mode beyond IE9); 0 for
    // iemUnknown.
    static int EmulationValue(TIEMode i_Mode);

    // With i_bSet: the value the mode stands for (0 for iemUnknown); nothing is stored.
    // Without i_bSet: 0 (there is no stored value to read).
    static int EmbeddedWBMode(bool i_bSet, TIEMode i_Mode, const QString &i_AppName);

    // True when the mode stands for a value above 0. Called once at start-up.
    static bool SetEmbeddedWBMode(TIEMode i_Mode, const QString &i_AppName = QString());
};
