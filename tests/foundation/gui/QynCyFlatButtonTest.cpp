/*
 * Checks how the flat button draws. The caption font shrinks to fit without changing the widget's
 * font, and the glyph is drawn at its own size or at a fixed scaled size. AssignSkin copies the
 * look but not the caption, each disabled-glyph mode draws as expected, and "&" shows as text.
 * Pixel counts on grabbed images compare against solid-colour squares, so each match is exact.
 */
#include "foundation/gui/QynCyFlatButton.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

QPixmap Square(int i_iSize, const QColor &i_Color)
{
    QPixmap pixmap(i_iSize, i_iSize);
    pixmap.fill(i_Color);
    return pixmap;
}

} // namespace

TEST(QynCyFlatButtonTest, CaptionShrinksUntilItFitsButFontStays)
{
    TQynCyFlatButton button;
    QFont font("DejaVu Sans");
    font.setPixelSize(20);
    button.setFont(font);
    button.setText("Sélectionner un dossier");
    button.SetSpacing(4);
    button.resize(400, 30);
    button.SetAutoAdjustFont(true);
    EXPECT_EQ(button.CaptionFont().pixelSize(), 20); // fits: full size

    button.resize(120, 30);
    const QFont fitted = button.CaptionFont();
    EXPECT_LT(fitted.pixelSize(), 20);
    // The fitted size is the largest whose text fits in the width minus the spacing (120 - 4); one
    // pixel more must not fit.
    EXPECT_LE(QFontMetrics(fitted).horizontalAdvance(button.text()), 120 - 4);
    QFont larger = fitted;
    larger.setPixelSize(fitted.pixelSize() + 1);
    EXPECT_GT(QFontMetrics(larger).horizontalAdvance(button.text()), 120 - 4);
    EXPECT_EQ(button.font().pixelSize(), 20);
}

// A caption that can never fit stops at the smallest size instead of looping for ever.
TEST(QynCyFlatButtonTest, CaptionFittingStopsAtSmallestSize)
{
    TQynCyFlatButton button;
    QFont font("DejaVu Sans");
    font.setPixelSize(14);
    button.setFont(font);
    button.setText("Envoyer");
    button.SetGlyph(Square(64, Qt::red));
    button.resize(40, 30); // width minus the glyph is negative
    button.SetAutoAdjustFont(true);
    // The glyph is 64 wide and the button only 40, so the room left for text is negative and
    // fitting must stop at the minimum size.
    EXPECT_EQ(button.CaptionFont().pixelSize(), TQynCyFlatButton::MinAdjustedFontSize);
    button.grab(); // painting terminates too
}

TEST(QynCyFlatButtonTest, GlyphDrawnAtFixedScaledSizeInNewMode)
{
    TQynCyFlatButton button;
    button.SetGlyph(Square(64, Qt::red));
    button.SetImageWidth(16);
    button.SetImageHeight(16);
    button.SetDegrade({Qt::white, Qt::white});
    button.resize(100, 40);
    // A new button starts in old mode, which draws the glyph at its pixmap size.
    EXPECT_EQ(button.GlyphDrawSize(), QSize(64, 64)); // old mode after creation
    button.SetImagePaintOldMode(false);
    EXPECT_EQ(button.GlyphDrawSize(), QSize(16, 16));

    const QImage image = button.grab().toImage();
    const QRect glyph = button.GlyphDrawRect();
    EXPECT_EQ(glyph.size(), QSize(16, 16));
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            red += image.pixelColor(x, y) == QColor(Qt::red);
    // With a white background, exactly 256 red pixels means the 64 by 64 square was scaled to 16
    // by 16 and drawn once.
    EXPECT_EQ(red, 16 * 16);

    // The scale of 3/2 turns 16 into 24 for drawing only; the stored image width stays 16.
    button.ApplyScale(3, 2);
    EXPECT_EQ(button.GlyphDrawSize(), QSize(24, 24));
    EXPECT_EQ(button.ImageWidth(), 16);
}

TEST(QynCyFlatButtonTest, AssignSkinCopiesLookNotCaption)
{
    TQynCyFlatButton skin;
    skin.SetDegrade({QColor("#00408D"), QColor("#00408D")});
    skin.SetFontColor(Qt::white);
    skin.SetLayout(TeGlyphLayout::Right);
    skin.SetImageWidth(14);
    skin.SetImageHeight(9);
    skin.SetAutoAdjustFont(true);
    skin.SetImagePaintOldMode(false);
    skin.setText("template");

    TQynCyFlatButton button;
    button.SetCaption("Envoyer", "");
    EXPECT_EQ(button.toolTip(), "Envoyer");
    // A null skin changes nothing, so the button is still in old mode.
    button.AssignSkin(nullptr);
    EXPECT_TRUE(button.ImagePaintOldMode());
    button.AssignSkin(&skin);
    EXPECT_EQ(button.text(), "Envoyer");
    EXPECT_EQ(button.toolTip(), "Envoyer");
    EXPECT_EQ(button.Degrade(), skin.Degrade());
    EXPECT_EQ(button.Layout(), TeGlyphLayout::Right);
    // The effective width reflects the 14 copied from the skin.
    EXPECT_EQ(button.EffectiveImageWidth(), 14);
    EXPECT_TRUE(button.AutoAdjustFont());
    EXPECT_FALSE(button.ImagePaintOldMode());
}

TEST(QynCyFlatButtonTest, DisabledGlyphModes)
{
    TQynCyFlatButton button;
    button.SetGlyph(Square(16, Qt::red));
    button.SetDegrade({Qt::white, Qt::white});
    button.SetMonochromeGlyphColor(Qt::blue);
    button.resize(40, 40);
    button.setEnabled(false);
    auto countColor = [&](const QColor &c) {
        const QImage image = button.grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == c;
        return n;
    };
    button.SetDisabledGlyphMode(TeDisabledGlyphMode::dgDrawMonochrome);
    // The 16 by 16 glyph covers 256 pixels. Monochrome mode must draw them all in blue, normal
    // mode all in red, and the do-not-draw mode none.
    EXPECT_EQ(countColor(Qt::blue), 256);
    button.SetDisabledGlyphMode(TeDisabledGlyphMode::dgDrawNormal);
    EXPECT_EQ(countColor(Qt::red), 256);
    button.SetDisabledGlyphMode(TeDisabledGlyphMode::dgDoNotDraw);
    EXPECT_EQ(countColor(Qt::red), 0);
}

// Firm and company names come from the server: "Cabinet Bêta & Associés" showed as
// "Cabinet Bêta _Associés" and made Alt+A a shortcut. The "&" is a character of the caption.
TEST(QynCyFlatButtonTest, AmpersandInCaptionIsShownAndMakesNoShortcut)
{
    QFont font("DejaVu Sans");
    font.setPixelSize(14);
    TQynCyFlatButton with, without;
    for (TQynCyFlatButton *b : {&with, &without})
        b->setFont(font);
    with.SetCaption("Cabinet Bêta &Associés");
    without.SetCaption("Cabinet Bêta Associés");
    EXPECT_EQ(with.text(), "Cabinet Bêta &Associés");
    // No mnemonic is taken from the "&", so no shortcut is registered.
    EXPECT_TRUE(with.shortcut().isEmpty());
    EXPECT_EQ(with.toolTip(), "Cabinet Bêta &Associés");
    // The "&" takes room like any character.
    EXPECT_GT(with.sizeHint().width(), without.sizeHint().width());
    // A screen reader reads the caption as it is shown, "&" included (Qt's button would drop
    // it as a mnemonic marker).
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(&with);
    ASSERT_NE(read, nullptr);
    // The name is read through the same interface after the caption changes, so it must follow
    // later captions too.
    EXPECT_EQ(read->text(QAccessible::Name), "Cabinet Bêta &Associés");
    with.SetCaption("Café des Arts & Lettres");
    EXPECT_EQ(read->text(QAccessible::Name), "Café des Arts & Lettres");
}
