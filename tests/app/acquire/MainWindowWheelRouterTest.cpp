#include "app/acquire/MainWindowWheelRouter.h"

#include <gtest/gtest.h>

// Amounts: 30 pixels per notch on the tray column, half the delta on a view, truncated toward
// zero; a wrong sign scrolls the wrong way.
TEST(MainWindowWheelRouter, Amounts)
{
    EXPECT_EQ(MainWindowWheelRouter::TrayColumnStep(120), -30);
    EXPECT_EQ(MainWindowWheelRouter::TrayColumnStep(-120), 30);
    EXPECT_EQ(MainWindowWheelRouter::TrayColumnStep(-7), 1);
    EXPECT_EQ(MainWindowWheelRouter::TrayColumnStep(3), 0);
    EXPECT_EQ(MainWindowWheelRouter::ViewStep(120), -60);
    EXPECT_EQ(MainWindowWheelRouter::ViewStep(-15), 7);
    EXPECT_EQ(MainWindowWheelRouter::LineStep(120), -1);
    EXPECT_EQ(MainWindowWheelRouter::LineStep(-120), 1);
}

TEST(MainWindowWheelRouter, Places)
{
    MainWheelFacts f;
    f.delta = -120;
    EXPECT_FALSE(MainWindowWheelRouter::Plan(f).handled);

    f.overTrayColumn = true;
    MainWheelPlan p = MainWindowWheelRouter::Plan(f);
    EXPECT_TRUE(p.handled);
    EXPECT_EQ(p.trayColumnScrollBy, 30);

    // The popup only takes the focus when it is visible.
    f = {};
    f.delta = 120;
    f.overSelectionPopup = true;
    EXPECT_FALSE(MainWindowWheelRouter::Plan(f).focusSelectionGrid);
    f.selectionPopupVisible = true;
    EXPECT_TRUE(MainWindowWheelRouter::Plan(f).focusSelectionGrid);

    // Over the image panel: the unfocused document view first, else the tray view.
    f = {};
    f.delta = 120;
    f.overImagePanel = true;
    f.documentViewVisible = true;
    f.trayViewVisible = true;
    p = MainWindowWheelRouter::Plan(f);
    EXPECT_EQ(p.documentViewScrollBy, -60);
    EXPECT_EQ(p.trayViewScrollBy, 0);
    f.documentViewFocused = true; // a focused view scrolls by itself
    p = MainWindowWheelRouter::Plan(f);
    EXPECT_EQ(p.documentViewScrollBy, 0);
    EXPECT_EQ(p.trayViewScrollBy, -60);
    f.trayViewFocused = true;
    EXPECT_FALSE(MainWindowWheelRouter::Plan(f).handled);

    // The tree only when the mouse is not over the image panel.
    f = {};
    f.delta = -240;
    f.overTree = true;
    EXPECT_EQ(MainWindowWheelRouter::Plan(f).treeLines, 1);
    f.overImagePanel = true;
    EXPECT_EQ(MainWindowWheelRouter::Plan(f).treeLines, 0);

    f = {};
    f.delta = 120;
    f.overChooserTree = true;
    EXPECT_EQ(MainWindowWheelRouter::Plan(f).chooserTreeLines, 0);
    f.chooserVisible = true;
    EXPECT_EQ(MainWindowWheelRouter::Plan(f).chooserTreeLines, -1);
}

// A horizontal tilt (no vertical delta) scrolls nothing instead of a line down.
TEST(MainWindowWheelRouter, NoVerticalDelta)
{
    MainWheelFacts f;
    f.delta = 0;
    f.overTree = f.overTrayColumn = true;
    EXPECT_FALSE(MainWindowWheelRouter::Plan(f).handled);
}
