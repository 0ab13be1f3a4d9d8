#pragma once

// The rule that drops blank pages of a feeder scan. The page is judged with four white bands
// painted over its borders (each page width div 20 thick, the same thickness for the top and
// bottom bands), so that the shadow a sheet leaves on its edges does not count. The dominant
// exact colour of that picture and its share of the pixels decide:
//   - with blank pages ignored and a dominant pure white: dropped when its share is strictly
//     above the threshold; an unexpected palette setting keeps the page and is reported;
//   - with blank pages ignored and a dominant pure black: dropped when its share is above 80 %;
//   - with blank pages kept, every page stays.
// Pure functions: nothing here paints the page itself or shows a message.

#include <QImage>
#include <QRgb>
#include <QString>

struct TDominantColour
{
    QRgb Colour = qRgb(255, 255, 255);
    double Share_Prct = 0; // of every pixel of the page, the bands included
};

struct TBlankPageSettings
{
    bool bIgnorerPageBlanche = true;
    double fParamBlanc_Prct = 99.3;
    int ePaletteCouleur = 0; // 0..2 are the known palettes
};

enum class TeBlankVerdict
{
    Keep,
    DropBlank,         // dominant white above the threshold
    DropBlack,         // dominant black above 80 %
    UnexpectedPalette, // kept; the palette value has to be reported
};

class TBlankPageRule
{
public:
    static constexpr double BlackShare_Prct = 80.0;

    // The dominant exact colour of the page with its four white bands. A 1-bit page is counted
    // word by word over its packed bits; other pages by exact colour. A null page gives white
    // at 0 %.
    static TDominantColour DominantColourWithWhiteBands(const QImage &i_Page);
    static TeBlankVerdict Judge(const QImage &i_Page, const TBlankPageSettings &i_Settings);
    static TeBlankVerdict Judge(const TDominantColour &i_Dominant,
                                const TBlankPageSettings &i_Settings);
    static bool IsDropped(TeBlankVerdict i_Verdict)
    {
        return i_Verdict == TeBlankVerdict::DropBlank || i_Verdict == TeBlankVerdict::DropBlack;
    }
    // "La palette de couleurs est imprévue (%d)." filled with the palette value.
    static QString UnexpectedPaletteMessage(int i_ePaletteCouleur);
};
