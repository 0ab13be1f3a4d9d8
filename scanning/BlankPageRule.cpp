/*
 * Finds the most frequent exact RGB colour of a scanned page as if a white band, one twentieth of
 * the page width thick, covered each border, and turns that colour and its share into a
 * keep-or-drop verdict. The band pixels are counted as white first. A helper chosen by pixel
 * format then counts only the inner rectangle into one shared TTally, which keeps its running best
 * as counts arrive, so no second pass is needed. The Judge that takes an image returns Keep before
 * reading any pixel when blank pages are kept.
 */
#include "scanning/BlankPageRule.h"

#include "foundation/MessageFormat.h"
#include "foundation/QynTranslate.h"

#include <QHash>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr QRgb kWhite = 0xffffff;
constexpr QRgb kBlack = 0x000000;

QRgb rgbOf(QRgb i_Colour)
{
    return i_Colour & 0xffffff;
}

// The inner rectangle that the four bands leave unpainted (empty when they cover the page).
struct TInner
{
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    qint64 area() const
    {
        // Zero whenever the bands meet or cross.
        return x1 > x0 && y1 > y0 ? static_cast<qint64>(x1 - x0) * (y1 - y0) : 0;
    }
};

TInner innerOf(const QImage &i_Page)
{
    // The thickness comes from the width alone and serves all four sides. A 2480 x 3508 page gives
    // band 124 and inner x 124..2356, y 124..3384; a page narrower than 20 pixels gets band 0 and
    // is counted whole.
    const int band = i_Page.width() / 20;
    return {band, i_Page.width() - band, band, i_Page.height() - band};
}

// Set bits of pixels [i_X0, i_X1) of one packed 1-bit row.
qint64 countRowBits(const uchar *i_Row, int i_X0, int i_X1, bool i_bMsbFirst)
{
    // Mask of bit positions s..e (0 = first pixel of the byte) in the row's bit order.
    const auto mask = [i_bMsbFirst](int s, int e) -> unsigned {
        const unsigned span = (0xFFu >> (7 - (e - s))) & 0xFFu; // e - s + 1 low bits
        // In MSB-first rows the first pixel is bit 7: s = 2, e = 4 gives 0b111 << 3 = 0x38, while
        // LSB-first gives 0b111 << 2 = 0x1C.
        return i_bMsbFirst ? (span << (7 - e)) & 0xFFu : (span << s) & 0xFFu;
    };
    const int firstByte = i_X0 / 8;
    const int lastByte = (i_X1 - 1) / 8;
    if (firstByte == lastByte) {
        return std::popcount(i_Row[firstByte] & mask(i_X0 % 8, (i_X1 - 1) % 8));
    }
    qint64 count = std::popcount(i_Row[firstByte] & mask(i_X0 % 8, 7));
    int byte = firstByte + 1;
    // Whole bytes between the two end bytes need no mask and are counted eight at a time; memcpy
    // reads the word with no alignment need, and the bit count does not depend on byte order.
    for (; byte + 8 <= lastByte; byte += 8) {
        std::uint64_t word;
        std::memcpy(&word, i_Row + byte, sizeof word);
        count += std::popcount(word);
    }
    for (; byte < lastByte; ++byte) {
        count += std::popcount(static_cast<unsigned>(i_Row[byte]));
    }
    // Example: pixels 3..29 mask bits 3..7 of byte 0, count bytes 1 and 2 in the byte loop, and
    // mask bits 0..5 of byte 3, so padding bits past the rectangle never count.
    return count + std::popcount(i_Row[lastByte] & mask(0, (i_X1 - 1) % 8));
}

// Adds i_Count pixels of i_Colour, keeping the most frequent colour.
class TTally
{
public:
    void Add(QRgb i_Colour, qint64 i_Count)
    {
        if (i_Count <= 0) {
            return;
        }
        const qint64 total = (m_Counts[rgbOf(i_Colour)] += i_Count);
        // Strictly greater, so on a tie the colour that first reached that total stays.
        if (total > m_Best) {
            m_Best = total;
            m_BestColour = rgbOf(i_Colour);
        }
    }
    TDominantColour Result(qint64 i_Pixels) const
    {
        TDominantColour result;
        result.Colour = m_BestColour | 0xff000000;
        result.Share_Prct = i_Pixels > 0 ? 100.0 * static_cast<double>(m_Best) / i_Pixels : 0;
        return result;
    }

private:
    QHash<QRgb, qint64> m_Counts;
    qint64 m_Best = 0;
    QRgb m_BestColour = kWhite;
};

void tallyMono(const QImage &i_Page, const TInner &i_Inner, TTally &io_Tally)
{
    const bool msbFirst = i_Page.format() == QImage::Format_Mono;
    qint64 ones = 0;
    for (int y = i_Inner.y0; y < i_Inner.y1; ++y) {
        // Only set bits are counted; the clear ones are the rest of the inner area.
        ones += countRowBits(i_Page.constScanLine(y), i_Inner.x0, i_Inner.x1, msbFirst);
    }
    // Qt's own table for a 1-bit image without one: 0 white, 1 black.
    const QList<QRgb> table = i_Page.colorTable();
    const QRgb zero = table.size() >= 2 ? table.at(0) : kWhite;
    const QRgb one = table.size() >= 2 ? table.at(1) : kBlack;
    io_Tally.Add(zero, i_Inner.area() - ones);
    io_Tally.Add(one, ones);
}

void tallyIndexed(const QImage &i_Page, const TInner &i_Inner, TTally &io_Tally)
{
    // One count per byte value, then one Add per value that occurs, so the tally hash holds at
    // most 256 colours.
    std::array<qint64, 256> histogram{};
    for (int y = i_Inner.y0; y < i_Inner.y1; ++y) {
        const uchar *row = i_Page.constScanLine(y);
        for (int x = i_Inner.x0; x < i_Inner.x1; ++x) {
            ++histogram[row[x]];
        }
    }
    const bool grey = i_Page.format() == QImage::Format_Grayscale8;
    const QList<QRgb> table = i_Page.colorTable();
    for (int index = 0; index < 256; ++index) {
        if (histogram[index] == 0) {
            continue;
        }
        // An index past the end of the colour table counts as black.
        const QRgb colour = grey                   ? qRgb(index, index, index)
                            : index < table.size() ? table.at(index)
                                                   : kBlack;
        io_Tally.Add(colour, histogram[index]);
    }
}

void tallyColour(const QImage &i_Page, const TInner &i_Inner, TTally &io_Tally)
{
    const QImage rgb = i_Page.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, qint64> counts;
    for (int y = i_Inner.y0; y < i_Inner.y1; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = i_Inner.x0; x < i_Inner.x1; ++x) {
            ++counts[rgbOf(row[x])];
        }
    }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        io_Tally.Add(it.key(), it.value());
    }
}

} // namespace

TDominantColour TBlankPageRule::DominantColourWithWhiteBands(const QImage &i_Page)
{
    const qint64 pixels = static_cast<qint64>(i_Page.width()) * i_Page.height();
    if (i_Page.isNull() || pixels == 0) {
        return {};
    }
    const TInner inner = innerOf(i_Page);
    TTally tally;
    // The bands are white whatever the page holds there.
    tally.Add(kWhite, pixels - inner.area());
    // With no inner rectangle the page is all band, giving white at 100 %.
    if (inner.area() > 0) {
        switch (i_Page.format()) {
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
            tallyMono(i_Page, inner, tally);
            break;
        case QImage::Format_Grayscale8:
        case QImage::Format_Indexed8:
            tallyIndexed(i_Page, inner, tally);
            break;
        default:
            tallyColour(i_Page, inner, tally);
            break;
        }
    }
    return tally.Result(pixels);
}

TeBlankVerdict TBlankPageRule::Judge(const QImage &i_Page, const TBlankPageSettings &i_Settings)
{
    if (!i_Settings.bIgnorerPageBlanche) {
        return TeBlankVerdict::Keep;
    }
    return Judge(DominantColourWithWhiteBands(i_Page), i_Settings);
}

TeBlankVerdict TBlankPageRule::Judge(const TDominantColour &i_Dominant,
                                     const TBlankPageSettings &i_Settings)
{
    // A page the user asked to keep is never dropped, however dark it is.
    if (!i_Settings.bIgnorerPageBlanche) {
        return TeBlankVerdict::Keep;
    }
    const QRgb colour = rgbOf(i_Dominant.Colour);
    if (colour == kWhite) {
        // The palette setting is checked only on a white page; values outside 0..2 give
        // UnexpectedPalette instead of a drop.
        if (i_Settings.ePaletteCouleur < 0 || i_Settings.ePaletteCouleur > 2) {
            return TeBlankVerdict::UnexpectedPalette;
        }
        // Strictly above: with the default 99.3, a share of exactly 99.3 keeps the page.
        return i_Dominant.Share_Prct > i_Settings.fParamBlanc_Prct ? TeBlankVerdict::DropBlank
                                                                   : TeBlankVerdict::Keep;
    }
    if (colour == kBlack && i_Dominant.Share_Prct > BlackShare_Prct) {
        return TeBlankVerdict::DropBlack;
    }
    return TeBlankVerdict::Keep;
}

QString TBlankPageRule::UnexpectedPaletteMessage(int i_ePaletteCouleur)
{
    return TMessageFormat::Fill(qynTr("La palette de couleurs est imprévue (%d)."),
                                {QString::number(i_ePaletteCouleur)});
}
