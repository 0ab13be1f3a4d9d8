/*
 * Tests the black-and-white threshold window, where the slider position runs opposite to the
 * threshold (position = 255 − threshold). The picture is recomputed from the original page only
 * after a sand-glass delay shows the slider has rested. The window also restores the initial
 * threshold, zooms on click, thresholds a strip of further pages, and shows itself modally over
 * another widget. The fixture drives time by hand: the sand glass reads a counter that Tick
 * advances, and Tick calls the timer slot directly. Only the deadline test waits on a real timer.
 */
#include "scanning/gui/F_ImageProcessing.h"
#include "GuiTestSupport.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynImageView.h"

#include <QSlider>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// A grey ramp: each threshold gives a different black-and-white picture.
QImage Ramp()
{
    // A Grayscale8 image has one byte per pixel, so column x holds grey level x. Its 16 rows make
    // the quarter-turned strip page 16 x 256.
    QImage image(256, 16, QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.scanLine(y)[x] = uchar(x);
    return image;
}

struct ThresholdWindow : testing::Test
{
    ThresholdWindow()
    {
        // A controllable tick counter: the sand glass sees time pass only when told.
        window.SandglassThreshold().SetTickSource([this] { return ticks; });
        // The starting picture is the original at threshold 170, the initial value most tests
        // pass.
        current = TImageProcessing::ApplyThreshold(original, 170);
    }
    // The timer fires once the slider rested.
    void Tick()
    {
        // One Tick is enough for the sand glass to treat the slider as rested. Calling the slot
        // without advancing ticks does not recompute.
        ticks += 600;
        window.TimScrollThresholdTimer();
    }
    quint32 ticks = 1000;
    QImage original = Ramp();
    QImage current;
    TFImageProcessing window;
};

} // namespace

TEST_F(ThresholdWindow, TrackBarRunsTheOtherWayFromTheThreshold)
{
    ASSERT_TRUE(window.SetCurrentImage(&current, 0, 170));
    ASSERT_TRUE(window.SetOriginalImage(&original));
    // 255 − 170 = 85.
    EXPECT_EQ(window.TrackbBWThreshold()->value(), 85);
    Tick();
    EXPECT_EQ(window.CurrentThreshold(), 170);
    window.TrackbBWThreshold()->setValue(100);
    Tick();
    // Slider 100 gives threshold 255 − 100 = 155.
    EXPECT_EQ(window.CurrentThreshold(), 155);
    // Rebuilt from original, not from current.
    EXPECT_EQ(window.GetNewImage(), TImageProcessing::ApplyThreshold(original, 155));
    EXPECT_EQ(window.InitialThreshold(), 170);
}

TEST_F(ThresholdWindow, OutOfRangeThresholdIsLimitedByTheTrackBar)
{
    // −1 would put the slider at 256. The slider stops at 255, which gives threshold 0.
    window.SetCurrentImage(&current, 0, -1);
    window.SetOriginalImage(&original);
    EXPECT_EQ(window.TrackbBWThreshold()->value(), 255);
    Tick();
    EXPECT_EQ(window.CurrentThreshold(), 0);
}

// The result waits for the slider to rest (the sand glass) and comes from the source page.
TEST_F(ThresholdWindow, RecomputesOnlyAfterTheRestAndAlwaysFromTheSource)
{
    window.SetCurrentImage(&current, 0, 170);
    window.SetOriginalImage(&original);
    window.TrackbBWThreshold()->setValue(50);
    // Ticks are unchanged, so the slider has not rested: nothing is recomputed and the timer keeps
    // running.
    window.TimScrollThresholdTimer(); // no time passed since the change
    EXPECT_EQ(window.RecomputeCount(), 0);
    EXPECT_TRUE(window.TimScrollThreshold().isActive());
    Tick();
    EXPECT_EQ(window.RecomputeCount(), 1);
    EXPECT_FALSE(window.TimScrollThreshold().isActive());
    Tick(); // nothing moved since
    EXPECT_EQ(window.RecomputeCount(), 1);
    window.TrackbBWThreshold()->setValue(200);
    Tick();
    // Slider 200 gives 55, applied to the original.
    EXPECT_EQ(window.GetNewImage(), TImageProcessing::ApplyThreshold(original, 55));
}

// A change while the timer runs must not push its deadline back.
TEST_F(ThresholdWindow, MovingAgainDoesNotRestartTheTimer)
{
    window.TrackbBWThreshold()->setValue(10);
    ASSERT_TRUE(window.TimScrollThreshold().isActive());
    QThread::msleep(150);
    window.TrackbBWThreshold()->setValue(20);
    EXPECT_TRUE(window.TimScrollThreshold().isActive());
    // After 150 ms, the second change must leave the first deadline in place. The bound of delay −
    // 100 ms allows 50 ms of slack.
    EXPECT_LE(window.TimScrollThreshold().remainingTime(),
              TFImageProcessing::ThresholdDelay_ms - 100);
}

TEST_F(ThresholdWindow, RestorePictureBringsBackTheInitialThreshold)
{
    window.SetCurrentImage(&current, 0, 170);
    window.SetOriginalImage(&original);
    // The positions give thresholds 245, 195, then 15.
    for (int position : {10, 60, 240}) {
        window.TrackbBWThreshold()->setValue(position);
        Tick();
    }
    EXPECT_EQ(window.CurrentThreshold(), 15);
    // Puts the slider back at 85, the position for the initial 170.
    window.ImgContrastClick();
    EXPECT_EQ(window.TrackbBWThreshold()->value(), 85);
    Tick();
    EXPECT_EQ(window.CurrentThreshold(), 170);
}

TEST_F(ThresholdWindow, LeftClickZoomsRightClickFitsBack)
{
    TQynImageView *view = window.ImageEnOriginal();
    emit view->MousePressed(Qt::LeftButton);
    EXPECT_FALSE(view->AutoFit());
    view->SetZoom(300);
    emit view->MousePressed(Qt::RightButton);
    EXPECT_TRUE(view->AutoFit());
    EXPECT_DOUBLE_EQ(view->Zoom(), 100);
}

TEST_F(ThresholdWindow, StripOfFurtherPages)
{
    EXPECT_FALSE(window.SetCurrentImage(nullptr, 0, 1));
    EXPECT_FALSE(window.SetOriginalImage(nullptr));
    int calls = 0;
    const auto count = [&calls](const TQynProcessMessage *) { ++calls; };
    window.ApplyThresholdOnImages(100, 0, -1, count);
    EXPECT_EQ(calls, 0);

    window.AddAImage(3, &original, 0, 170);
    // A null image is not stored, so the count is 2.
    window.AddAImage(4, nullptr, 0, 170);
    window.AddAImage(7, &original, 90, 170);
    EXPECT_EQ(window.GetImageCount(), 2);
    EXPECT_FALSE(window.ApplyThresholdOnImages(100, 0, -1, count));
    // One message for each stored page.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(window.GetImage(3), TImageProcessing::ApplyThreshold(original, 100));
    EXPECT_EQ(window.GetImage(7).size(), QSize(16, 256)); // rotated a quarter turn
    EXPECT_TRUE(window.GetImage(4).isNull());
    window.ClearImages();
    EXPECT_EQ(window.GetImageCount(), 0);
}

TEST_F(ThresholdWindow, ShownOverAComponentTakesItsPlaceAndReturnsTheButton)
{
    QWidget area;
    area.setGeometry(100, 80, 500, 400);
    area.show();
    // Over an area, the window takes the area's size without a frame, and OK returns 1. Shown over
    // nothing, it keeps its frame, and Cancel returns 2.
    OnNextModal([this](QWidget *w) {
        EXPECT_EQ(w->size(), QSize(500, 400));
        EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
        window.BtOk()->click();
    });
    EXPECT_EQ(window.ShowModalOverAComponent(&area), 1);

    TFImageProcessing second;
    OnNextModal([&second](QWidget *) { second.BtCancel()->click(); });
    EXPECT_EQ(second.ShowModalOverAComponent(nullptr), 2);
    EXPECT_FALSE(second.windowFlags() & Qt::FramelessWindowHint);
}
