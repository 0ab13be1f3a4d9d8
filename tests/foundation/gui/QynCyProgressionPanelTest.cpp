#include "foundation/gui/QynCyProgressionPanel.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// Whether the gauge block of index i_iBlock is painted in the font colour (lit).
bool BlockLit(const QImage &i_Image, int i_iBlock, const QColor &i_Lit)
{
    const int width = i_Image.width();
    const int gap = 4;
    const int blockWidth = (width - 48 - gap * (TQynCyProgressionPanel::GaugeStepCount - 1)) /
                           TQynCyProgressionPanel::GaugeStepCount;
    const int left = (width - (blockWidth * TQynCyProgressionPanel::GaugeStepCount +
                               gap * (TQynCyProgressionPanel::GaugeStepCount - 1))) /
                     2;
    const int x = left + i_iBlock * (blockWidth + gap) + blockWidth / 2;
    const int y = i_Image.height() / 2 + 8 + 5;
    return i_Image.pixelColor(x, y) == i_Lit;
}

} // namespace

// A gauge from 1 to n + 1 stepped once per file shows the share of files reached, full at the
// last one, and stays full past it; a panel whose gauge ignored its range would animate instead.
TEST(QynCyProgressionPanelTest, GaugeShowsTheShareOfStepsDone)
{
    TQynCyProgressionPanel panel;
    panel.SetzeDegrade({Qt::black, Qt::black});
    panel.SetzeFont(panel.font(), Qt::white);
    panel.resize(360, 90);
    panel.SetGauge(1, 5); // four files
    panel.show();
    const struct
    {
        int iSteps;
        int iLitBlocks;
    } cases[] = {{0, 0}, {1, 3}, {2, 6}, {4, 12}, {6, 12}};
    int done = 0;
    for (const auto &c : cases) {
        while (done < c.iSteps) {
            panel.StepIt();
            ++done;
        }
        const QImage image = panel.grab().toImage();
        for (int b = 0; b < TQynCyProgressionPanel::GaugeStepCount; ++b)
            EXPECT_EQ(BlockLit(image, b, Qt::white), b < c.iLitBlocks)
                << "block " << b << " after " << c.iSteps << " steps";
    }
    EXPECT_EQ(panel.GaugePosition(), 5);
    // A new range starts again from its minimum.
    panel.SetGauge(1, 3);
    EXPECT_EQ(panel.GaugePosition(), 1);
    EXPECT_EQ(panel.GaugeSteps(), 0);
}
