/*
 * Keeps the brightness and contrast positions of the next scan inside their track bars and turns
 * them into scanner values. SetBars stores both bars and resets each position through Held. Both
 * setters go through Move, which clamps the position and emits Changed only when the held position
 * differs.
 */
#include "app/acquire/ScanAdjustments.h"

#include <algorithm>

TScanAdjustments::TScanAdjustments(QObject *i_Parent)
    : QObject(i_Parent)
{}

TScanAdjustments::~TScanAdjustments() = default;

int TScanAdjustments::Held(const TScanTrackBar &i_Bar, int i_iPosition)
{
    // A hidden bar pins any position to 0. A visible bar from -100 to 100 holds 250 as 100. A bar
    // from 20 to 80 holds the neutral 0 as 20.
    return i_Bar.bVisible ? std::clamp(i_iPosition, i_Bar.iMin, i_Bar.iMax) : 0;
}

void TScanAdjustments::SetBars(const TScanTrackBar &i_Brightness, const TScanTrackBar &i_Contrast)
{
    m_BrightnessBar = i_Brightness;
    m_ContrastBar = i_Contrast;
    m_iBrightness = Held(m_BrightnessBar, 0);
    m_iContrast = Held(m_ContrastBar, 0);
    // Emitted even when neither position moved, since the bars themselves changed.
    emit Changed();
}

void TScanAdjustments::Move(int &io_iPosition, const TScanTrackBar &i_Bar, int i_iPosition)
{
    const int position = Held(i_Bar, i_iPosition);
    if (position == io_iPosition)
        return;
    io_iPosition = position;
    emit Changed();
}

void TScanAdjustments::SetBrightness(int i_iPosition)
{
    Move(m_iBrightness, m_BrightnessBar, i_iPosition);
}

void TScanAdjustments::SetContrast(int i_iPosition)
{
    Move(m_iContrast, m_ContrastBar, i_iPosition);
}

std::optional<double> TScanAdjustments::BrightnessValue() const
{
    return TScanPlanner::TrackBarValue(m_BrightnessBar, m_iBrightness);
}

std::optional<double> TScanAdjustments::ContrastValue() const
{
    return TScanPlanner::TrackBarValue(m_ContrastBar, m_iContrast);
}
