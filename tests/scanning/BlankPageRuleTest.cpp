// The blank-page rule on small pictures whose white share is known exactly.

#include "scanning/BlankPageRule.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// A white page with black pixels set at the given points, in the given format.
QImage page(int i_Width, int i_Height, const QList<QPoint> &i_Black,
            QImage::Format i_Format = QImage::Format_Mono)
{
    QImage rgb(i_Width, i_Height, QImage::Format_RGB32);
    rgb.fill(Qt::white);
    for (const QPoint &p : i_Black) {
        rgb.setPixel(p, qRgb(0, 0, 0));
    }
    return rgb.convertToFormat(i_Format, Qt::ThresholdDither);
}

// n black pixels inside the unpainted area of a 100 x 100 page (bands 5 pixels thick).
QList<QPoint> innerBlack(int i_Count)
{
    QList<QPoint> points;
    for (int i = 0; i < i_Count; ++i) {
        points.append(QPoint(5 + i % 90, 5 + i / 90));
    }
    return points;
}

TBlankPageSettings settings(bool i_bIgnore = true, double i_Threshold = 99.3, int i_Palette = 0)
{
    return {i_bIgnore, i_Threshold, i_Palette};
}

} // namespace

// Catches a test that is not strict, a share computed over the inner area only, and a format
// counted differently from the others.
TEST(BlankPageRuleTest, ThresholdIsStrictInEveryFormat)
{
    struct Case
    {
        int black;
        double share;
        TeBlankVerdict verdict;
    };
    const Case cases[] = {
        {70, 99.3, TeBlankVerdict::Keep},       // exactly the threshold: kept
        {69, 99.31, TeBlankVerdict::DropBlank}, // just above: dropped
        {0, 100.0, TeBlankVerdict::DropBlank},
        {500, 95.0, TeBlankVerdict::Keep},
    };
    for (const QImage::Format format :
         {QImage::Format_Mono, QImage::Format_MonoLSB, QImage::Format_Grayscale8,
          QImage::Format_Indexed8, QImage::Format_RGB32, QImage::Format_RGB888}) {
        for (const Case &c : cases) {
            const QImage p = page(100, 100, innerBlack(c.black), format);
            const TDominantColour dominant = TBlankPageRule::DominantColourWithWhiteBands(p);
            EXPECT_EQ(qRgb(255, 255, 255), dominant.Colour) << format << " " << c.black;
            EXPECT_DOUBLE_EQ(c.share, dominant.Share_Prct) << format << " " << c.black;
            EXPECT_EQ(c.verdict, TBlankPageRule::Judge(p, settings())) << format << " " << c.black;
        }
    }
}

// Catches bands of the wrong thickness or side: marks under the bands do not count, marks
// one pixel inside them do.
TEST(BlankPageRuleTest, BandsHideTheBordersOnly)
{
    QList<QPoint> underBands;
    for (int i = 0; i < 100; ++i) {
        underBands << QPoint(i, 0) << QPoint(i, 4) << QPoint(i, 95) << QPoint(i, 99) << QPoint(0, i)
                   << QPoint(4, i) << QPoint(95, i) << QPoint(99, i);
    }
    EXPECT_DOUBLE_EQ(
        100.0, TBlankPageRule::DominantColourWithWhiteBands(page(100, 100, underBands)).Share_Prct);

    const QList<QPoint> justInside{{5, 50}, {94, 50}, {50, 5}, {50, 94}};
    EXPECT_DOUBLE_EQ(
        99.96, TBlankPageRule::DominantColourWithWhiteBands(page(100, 100, justInside)).Share_Prct);

    // Top and bottom bands take the width's thickness too: on a 100 x 200 page, row 5 counts.
    EXPECT_DOUBLE_EQ(
        99.995,
        TBlankPageRule::DominantColourWithWhiteBands(page(100, 200, {QPoint(50, 5)})).Share_Prct);
}

// Catches a wrong mask at the unaligned ends of a packed row: the packed count must equal a
// plain per-pixel count for every width and bit order.
TEST(BlankPageRuleTest, PackedCountMatchesPixelCount)
{
    QRandomGenerator random(17);
    for (int width = 1; width <= 140; ++width) {
        QList<QPoint> black;
        for (int i = 0; i < width * 3; ++i) {
            black.append(QPoint(random.bounded(width), random.bounded(30)));
        }
        const QImage rgb = page(width, 30, black, QImage::Format_RGB32);
        const TDominantColour expected = TBlankPageRule::DominantColourWithWhiteBands(rgb);
        for (const QImage::Format format : {QImage::Format_Mono, QImage::Format_MonoLSB}) {
            const TDominantColour packed =
                TBlankPageRule::DominantColourWithWhiteBands(rgb.convertToFormat(format));
            EXPECT_EQ(expected.Colour, packed.Colour) << width << " " << format;
            EXPECT_DOUBLE_EQ(expected.Share_Prct, packed.Share_Prct) << width << " " << format;
        }
    }
}

// Catches a black page dropped although the user keeps blank pages, and a dark page dropped
// at 80 % or below.
TEST(BlankPageRuleTest, BlackPagesAreDroppedOnlyWithTheOption)
{
    // 100 x 100, inner area all black: 81 % black.
    QList<QPoint> all;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            all.append(QPoint(x, y));
        }
    }
    const QImage black = page(100, 100, all);
    const TDominantColour dominant = TBlankPageRule::DominantColourWithWhiteBands(black);
    EXPECT_EQ(qRgb(0, 0, 0), dominant.Colour);
    EXPECT_DOUBLE_EQ(81.0, dominant.Share_Prct);
    EXPECT_EQ(TeBlankVerdict::DropBlack, TBlankPageRule::Judge(black, settings(true)));
    EXPECT_EQ(TeBlankVerdict::Keep, TBlankPageRule::Judge(black, settings(false)));
    // A palette the rule does not know does not save a black page.
    EXPECT_EQ(TeBlankVerdict::DropBlack, TBlankPageRule::Judge(black, settings(true, 99.3, 7)));

    const TDominantColour eighty{qRgb(0, 0, 0), 80.0};
    EXPECT_EQ(TeBlankVerdict::Keep, TBlankPageRule::Judge(eighty, settings()));
    const TDominantColour grey{qRgb(1, 1, 1), 100.0};
    EXPECT_EQ(TeBlankVerdict::Keep, TBlankPageRule::Judge(grey, settings()));
    // Off-white paper is not pure white.
    const TDominantColour cream{qRgb(254, 254, 254), 100.0};
    EXPECT_EQ(TeBlankVerdict::Keep, TBlankPageRule::Judge(cream, settings()));
}

// Catches the palette check applied to kept pages or the message losing its value.
TEST(BlankPageRuleTest, UnexpectedPaletteKeepsTheWhitePage)
{
    const QImage white = page(100, 100, {});
    for (const int palette : {3, -1}) {
        EXPECT_EQ(TeBlankVerdict::UnexpectedPalette,
                  TBlankPageRule::Judge(white, settings(true, 99.3, palette)));
    }
    EXPECT_FALSE(TBlankPageRule::IsDropped(TeBlankVerdict::UnexpectedPalette));
    EXPECT_EQ(TeBlankVerdict::Keep, TBlankPageRule::Judge(white, settings(false, 99.3, 3)));
    EXPECT_EQ(QStringLiteral("La palette de couleurs est imprévue (3)."),
              TBlankPageRule::UnexpectedPaletteMessage(3));
}

// Catches a division by zero or a band wider than a tiny page.
TEST(BlankPageRuleTest, TinyAndNullPages)
{
    EXPECT_DOUBLE_EQ(0.0, TBlankPageRule::DominantColourWithWhiteBands(QImage()).Share_Prct);
    EXPECT_EQ(TeBlankVerdict::Keep, TBlankPageRule::Judge(QImage(), settings()));
    // 19 pixels wide: no band at all, one black pixel of 19 counts.
    const TDominantColour narrow =
        TBlankPageRule::DominantColourWithWhiteBands(page(19, 1, {QPoint(3, 0)}));
    EXPECT_DOUBLE_EQ(100.0 * 18 / 19, narrow.Share_Prct);
    // 40 x 2: the 2-pixel bands cover every row.
    EXPECT_DOUBLE_EQ(100.0, TBlankPageRule::DominantColourWithWhiteBands(
                                page(40, 2, {QPoint(20, 0), QPoint(20, 1)}))
                                .Share_Prct);
}
