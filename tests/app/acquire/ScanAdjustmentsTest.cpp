// The next scan's brightness and contrast as the model holds them.

#include "app/acquire/ScanAdjustments.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Catches a position outside the device's range, a value sent for a setting the device lacks,
// and a position that survives a change of device.
TEST(ScanAdjustments, PositionsStayWithinTheDevicesBarsAndGoBackToNeutralWithANewDevice)
{
    struct Case
    {
        const char *Name;
        TScanTrackBar Bar;
        int iMoved;
        int iHeld;
        std::optional<double> Sent;
        int iNeutral;
    };
    const TScanTrackBar symmetric{true, -100, 100, 1};
    const TScanTrackBar above{true, 10, 50, 5};
    const QList<Case> cases{
        {"within", symmetric, 35, 35, 0.35, 0},
        {"past the end", symmetric, 250, 100, 1.0, 0},
        {"below the start", above, -20, 10, 0.1, 10},
        {"no such setting", TScanTrackBar{}, 7, 0, std::nullopt, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TScanAdjustments adjustments;
        QSignalSpy changed(&adjustments, &TScanAdjustments::Changed);
        adjustments.SetBars(c.Bar, c.Bar);
        EXPECT_EQ(adjustments.Brightness(), c.iNeutral);
        adjustments.SetBrightness(c.iMoved);
        adjustments.SetContrast(c.iMoved);
        EXPECT_EQ(adjustments.Brightness(), c.iHeld);
        EXPECT_EQ(adjustments.Contrast(), c.iHeld);
        EXPECT_EQ(adjustments.BrightnessValue(), c.Sent);
        EXPECT_EQ(adjustments.ContrastValue(), c.Sent);
        EXPECT_EQ(changed.count(), c.iHeld == c.iNeutral ? 1 : 3);

        adjustments.SetBars(c.Bar, TScanTrackBar{});
        EXPECT_EQ(adjustments.Brightness(), c.iNeutral);
        EXPECT_EQ(adjustments.Contrast(), 0);
        EXPECT_EQ(adjustments.ContrastValue(), std::nullopt);
    }
}

} // namespace
