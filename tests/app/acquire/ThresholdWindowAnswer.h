#pragma once

// Answers the threshold window as a user would, once it is shown modally: the track bar moved
// to a threshold, the window's own computation waited for, then "Ok". o_bShown tells whether it
// was shown.

#include "foundation/gui/QynCyFlatButton.h"
#include "scanning/gui/F_ImageProcessing.h"
#include "tests/support/Eventually.h"

#include <QApplication>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

inline void AnswerThresholdWindow(int i_Threshold, bool *o_bShown)
{
    QTimer::singleShot(0, [i_Threshold, o_bShown] {
        auto *window = qobject_cast<TFImageProcessing *>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        *o_bShown = true;
        window->TrackbBWThreshold()->setValue(255 - i_Threshold);
        // The window computes the result on its own timer, as the thumb rests.
        ASSERT_TRUE(Eventually([window] { return window->CurrentThreshold(); }, i_Threshold));
        window->BtOk()->click();
    });
}
