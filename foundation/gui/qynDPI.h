#pragma once

// The pixel height of a font at a given resolution.

#include <QString>

class QFont;

class TQynDPI
{
public:
    // Height in pixels of i_TextSample ("0" when empty) in a copy of i_Font set to i_FontSize
    // points at i_DPI dots per inch; 0 for a null font.
    static int GetFontHeightAtDPI(const QFont *i_Font, int i_FontSize, int i_DPI,
                                  const QString &i_TextSample = QString());
};
