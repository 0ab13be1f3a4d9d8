#pragma once

// Answers the threshold window as a user would, once it is shown modally: the track bar moved
// to a threshold, the window's own computation waited for, then "Ok". o_bShown tells whether it
// was shown. A window that never shows leaves the watch running, harmlessly, until the
// application ends.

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
    // The window shows when the click reaches the program (at once for a click sent within it,
    // later for the X server's): it is looked for until it is there.
    auto *poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, i_Threshold, o_bShown] {
        auto *window = qobject_cast<TFImageProcessing *>(QApplication::activeModalWidget());
        if (!window || !window->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        *o_bShown = true;
        window->TrackbBWThreshold()->setValue(255 - i_Threshold);
        // The window computes the result on its own timer, as the thumb rests.
        ASSERT_TRUE(Eventually([window] { return window->CurrentThreshold(); }, i_Threshold));
        window->BtOk()->click();
    });
    poll->start();
}
