/*
 * Checks TQynCyFlatGriddedButton through its public setters and by grabbing its painted image. A
 * shared TQyncyFGButtonStateManager turns buttons with a group index into one radio group, even
 * when they sit under different parents. Counter writes raise a signal and captions set the
 * tooltip, while the caption rectangles follow the margins. Frame, fill and glyph pixels follow
 * the hover, down and enabled state. The pixel checks sample fixed points of the grab, so they
 * depend on the sizes set just before.
 */
#include "foundation/gui/QynCyFlatGriddedButton.h"
#include "foundation/gui/QyncyFGButtonStateManager.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

TEST(QynCyFlatGriddedButtonTest, ManagerMakesButtonsOneRadioGroupAcrossParents)
{
    QWidget panelA;
    QWidget panelB;
    auto manager = std::make_shared<TQyncyFGButtonStateManager>();
    auto *a = new TQynCyFlatGriddedButton(&panelA);
    auto *b = new TQynCyFlatGriddedButton(&panelB);
    // Both buttons share group 1 and one manager, and the test expects that pair to turn on
    // AllowAllUp, unlike the button with no manager further down.
    for (auto *button : {a, b}) {
        button->SetGroupIndex(1);
        button->SetButtonStateManager(manager);
        EXPECT_TRUE(button->AllowAllUp());
    }
    int clicks = 0;
    QObject::connect(a, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    a->click();
    EXPECT_TRUE(a->Down());
    EXPECT_EQ(clicks, 1);
    a->click(); // clicking the button that is down leaves it down
    EXPECT_TRUE(a->Down());
    // Pressing b releases a even though they sit in different panels, so the grouping comes from
    // the manager, not from the parent widget.
    b->click();
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down());
    EXPECT_EQ(manager->GetNotifiedButton(), b);
    delete b; // a destroyed button is forgotten, not dereferenced
    // The manager had last notified b, and after b is deleted the test expects that record to read
    // null rather than keep the old address.
    EXPECT_EQ(manager->GetNotifiedObject(), nullptr);
    a->click();
    EXPECT_TRUE(a->Down());
}

TEST(QynCyFlatGriddedButtonTest, WithoutManagerEveryClickEndsDown)
{
    // With no manager, a second click does not raise the button, so every click ends down and
    // AllowAllUp stays false.
    TQynCyFlatGriddedButton button;
    button.click();
    button.click();
    EXPECT_TRUE(button.Down());
    EXPECT_FALSE(button.AllowAllUp());
}

TEST(QynCyFlatGriddedButtonTest, EveryCounterWriteFiresTheChange)
{
    TQynCyFlatGriddedButton button;
    int changes = 0;
    QObject::connect(&button, &TQynCyFlatGriddedButton::CounterChanged,
                     [&changes](TQynCyFlatGriddedButton *) { ++changes; });
    // Writing the same value 3 twice still emits CounterChanged twice, because the signal is not
    // filtered on a change of value.
    button.SetCounter(3);
    button.SetCounter(3);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(button.Counter(), 3);
    // With an empty second argument, the tooltip is expected to equal the first caption.
    button.SetCaption("Achats", "");
    EXPECT_EQ(button.toolTip(), "Achats");
}

TEST(QynCyFlatGriddedButtonTest, CaptionAndSubCaptionRects)
{
    TQynCyFlatGriddedButton button;
    button.SetMargins(QMargins(3, 3, 3, 3));
    const QRect r(0, 0, 200, 50);
    QRect caption;
    QRect sub;
    // Worked numbers: the 200 by 50 rectangle less 3-pixel margins spans rows 3 to 47. With the
    // flag true, the caption takes rows 3 to 31 and the second rectangle takes rows 28 to 47, so
    // they overlap by 3 rows.
    button.ComputeCaptionRects(r, QRect(0, 0, 0, 0), QRect(0, 0, 0, 0), true, caption, sub);
    EXPECT_EQ(caption.top(), 3);
    EXPECT_EQ(caption.bottom() + 1, 31);
    EXPECT_EQ(sub.top(), 28);
    EXPECT_EQ(sub.bottom() + 1, 47);
    // With the flag false, the caption reaches the bottom margin at 47 and the second rectangle
    // comes back as QRect(0, 0, 0, 0).
    button.ComputeCaptionRects(r, QRect(), QRect(), false, caption, sub);
    EXPECT_EQ(caption.bottom() + 1, 47);
    EXPECT_EQ(sub, QRect(0, 0, 0, 0));
}

TEST(QynCyFlatGriddedButtonTest, FrameColoursByState)
{
    TQynCyFlatGriddedButton button;
    button.SetColorIdle(QColor("#FFFFFF"));
    button.SetColorSelected(QColor("#D6E0EE"));
    button.SetMetroFrameWidth(2);
    button.SetShowGlyphLeft(false);
    button.SetGroupIndex(1);
    button.resize(120, 40);

    // Entering the widget gives the hover look: a frame two pixels wide in the selected colour, so
    // pixels (0,0) and (1,1) take it while (2,2), just inside, shows the idle fill.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&button, &enter);
    QImage image = button.grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 0), QColor("#D6E0EE"));
    EXPECT_EQ(image.pixelColor(1, 1), QColor("#D6E0EE"));
    EXPECT_EQ(image.pixelColor(2, 2), QColor("#FFFFFF"));

    // When down, the centre point (60, 20) shows the selected colour, and disabling the button
    // itself switches that point to the disabled fill.
    button.SetDown(true);
    image = button.grab().toImage();
    EXPECT_EQ(image.pixelColor(60, 20), QColor("#D6E0EE"));

    button.setEnabled(false);
    image = button.grab().toImage();
    EXPECT_EQ(image.pixelColor(60, 20), QColor("#FF00FF"));
}

// A tray button inside a disabled panel (the window busy) keeps its look, its input blocked;
// the disabled fill is for a button disabled itself.
TEST(QynCyFlatGriddedButtonTest, DisabledParentKeepsTheLook)
{
    QWidget panel;
    auto *button = new TQynCyFlatGriddedButton(&panel);
    button->SetColorIdle(QColor("#FFFFFF"));
    button->SetColorSelected(QColor("#D6E0EE"));
    button->SetShowGlyphLeft(false);
    button->SetGroupIndex(1);
    button->SetDown(true);
    button->resize(120, 40);
    // Disabling the parent makes isEnabled false, yet the state stays StateSelected and the paint
    // keeps the selected colour. Only setEnabled(false) on the button itself, checked after the
    // panel is enabled again, gives the disabled fill.
    panel.setEnabled(false);
    ASSERT_FALSE(button->isEnabled());
    EXPECT_EQ(button->CurrentState(), TQynCyFlatGriddedButton::StateSelected);
    EXPECT_EQ(button->grab().toImage().pixelColor(60, 20), QColor("#D6E0EE"));
    button->setEnabled(false);
    panel.setEnabled(true);
    EXPECT_EQ(button->grab().toImage().pixelColor(60, 20), QColor("#FF00FF"));
}

TEST(QynCyFlatGriddedButtonTest, GlyphStretchedToEffectiveSize)
{
    auto list = std::make_shared<TQynImageList>(16, 16);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    list->Add(red);
    TQynCyFlatGriddedButton button;
    TQynImageListOptions options;
    options.ImageList = list;
    button.SetImageListGlyphLeft(options);
    button.SetImagePaintOldMode(false);
    button.SetLeftImageSize(22, 18);
    button.resize(120, 40);
    // With the old paint mode off, the 16 by 16 red image is drawn at the size set by
    // SetLeftImageSize, 22 by 18.
    const QRect glyph = button.ComputeGlyphRect(true, button.rect(), true);
    EXPECT_EQ(glyph.size(), QSize(22, 18));
    const QImage image = button.grab().toImage();
    int reds = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            reds += image.pixelColor(x, y) == QColor(Qt::red);
    // Exactly 22 * 18 = 396 red pixels are expected: the stretched glyph fills its rectangle, and
    // no other painting is red.
    EXPECT_EQ(reds, 22 * 18);
}
