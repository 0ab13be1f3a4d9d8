#pragma once

// The brightness and contrast of the next scan, as the model holds them: the scan's track bars
// show them and hand the user's moves here; a scan reads them here.
//
// What callers may rely on:
// - SetBars takes a device's ranges (a hidden bar for a setting the device lacks); both
//   settings go back to their neutral position, 0 held within the range.
// - A position is always within its visible bar's range; a hidden bar's is 0.
// - The values sent to the scanner are none for a hidden bar.
// - Changed follows every change of a position or of the bars.

#include "app/acquire/ScanPlan.h"

#include <QObject>
#include <optional>

class TScanAdjustments : public QObject
{
    Q_OBJECT
public:
    explicit TScanAdjustments(QObject *i_Parent = nullptr);
    ~TScanAdjustments() override;

    void SetBars(const TScanTrackBar &i_Brightness, const TScanTrackBar &i_Contrast);
    const TScanTrackBar &BrightnessBar() const { return m_BrightnessBar; }
    const TScanTrackBar &ContrastBar() const { return m_ContrastBar; }

    int Brightness() const { return m_iBrightness; }
    int Contrast() const { return m_iContrast; }
    void SetBrightness(int i_iPosition);
    void SetContrast(int i_iPosition);

    std::optional<double> BrightnessValue() const;
    std::optional<double> ContrastValue() const;

signals:
    void Changed();

private:
    static int Held(const TScanTrackBar &i_Bar, int i_iPosition);
    void Move(int &io_iPosition, const TScanTrackBar &i_Bar, int i_iPosition);

    TScanTrackBar m_BrightnessBar;
    TScanTrackBar m_ContrastBar;
    int m_iBrightness = 0;
    int m_iContrast = 0;
};
