/*
 * Checks that TQynDPI::GetFontHeightAtDPI scales a font's height with the resolution, returns 0
 * for a null font, and gives the same height with sample text Ab.
 */
#include "foundation/gui/qynDPI.h"

#include <QFont>
#include <gtest/gtest.h>

TEST(qynDPITest, HeightFollowsTheResolution)
{
    QFont font;
    font.setFamily("DejaVu Sans");
    const int at96 = TQynDPI::GetFontHeightAtDPI(&font, 9, 96);
    const int at192 = TQynDPI::GetFontHeightAtDPI(&font, 9, 192);
    EXPECT_GT(at96, 8);
    EXPECT_NEAR(at192, 2 * at96, 2);
    EXPECT_EQ(TQynDPI::GetFontHeightAtDPI(nullptr, 9, 96), 0);
    EXPECT_EQ(TQynDPI::GetFontHeightAtDPI(&font, 9, 96, "Ab"), at96);
}
