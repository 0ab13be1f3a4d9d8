/*
 * Draws a gradient background with a one-pixel border, a wrapped caption, and a row of
 * GaugeStepCount blocks lit from the left, all inside the top kBodyHeight pixels. With a range
 * (max above min), the lit count is the position's share of that range. Without one, a 120 ms
 * timer cycles the count while the panel is shown. showEvent and hideEvent start and stop that
 * timer. A child cancel button sits in an extra kCancelRow strip below the body, and sizeHint adds
 * that strip only while the button is shown.
 */
#include "foundation/gui/QynCyProgressionPanel.h"

#include "foundation/QynTranslate.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

namespace {

// Height of the caption and gauge; the cancel button, when shown, comes below.
constexpr int kBodyHeight = 90;
constexpr int kCancelRow = 34;

} // namespace

TQynCyProgressionPanel::TQynCyProgressionPanel(QWidget *i_Parent)
    : QFrame(i_Parent)
{
    // The degrade starts flat in the palette's window colour, until the skin calls SetzeDegrade.
    m_Degrade = {palette().color(QPalette::Window), palette().color(QPalette::Window)};
    m_FontColor = palette().color(QPalette::WindowText);
    m_Animation.setInterval(120);
    connect(&m_Animation, &QTimer::timeout, this, [this] {
        // The count runs 0, 1, … 12 and back to 0, so one cycle is 13 ticks, about 1.56 s, with a
        // fully lit frame included.
        m_iSteps = (m_iSteps + 1) % (GaugeStepCount + 1);
        update();
    });
    m_Cancel = new QPushButton(qynTr("Annuler"), this);
    m_Cancel->setObjectName(QStringLiteral("BtCancel"));
    m_Cancel->hide();
    connect(m_Cancel, &QPushButton::clicked, this, &TQynCyProgressionPanel::CancelClicked);
}

void TQynCyProgressionPanel::SetCancelVisible(bool i_bVisible)
{
    m_Cancel->setVisible(i_bVisible);
    // Showing or hiding the button changes sizeHint from 90 to 124 pixels high or back, so layouts
    // must be told to ask again.
    updateGeometry();
}

void TQynCyProgressionPanel::resizeEvent(QResizeEvent *i_Event)
{
    const QSize button = m_Cancel->sizeHint();
    // The button is centred horizontally and placed vertically inside the strip that starts at the
    // bottom of the body.
    m_Cancel->setGeometry((width() - button.width()) / 2,
                          kBodyHeight + (kCancelRow - button.height()) / 2 - 4, button.width(),
                          button.height());
    QFrame::resizeEvent(i_Event);
}

void TQynCyProgressionPanel::SetzeDegrade(const TQynDegrade &i_Degrade)
{
    m_Degrade = i_Degrade;
    update();
}

void TQynCyProgressionPanel::SetzeFont(const QFont &i_Font, const QColor &i_Color)
{
    setFont(i_Font);
    m_FontColor = i_Color;
    update();
}

void TQynCyProgressionPanel::SetCaption(const QString &i_StrCaption)
{
    m_StrCaption = i_StrCaption;
    update();
}

void TQynCyProgressionPanel::SetGauge(int i_iMin, int i_iMax)
{
    m_iMin = i_iMin;
    m_iMax = i_iMax;
    m_iPosition = i_iMin;
    // When the panel is hidden, the timer is not started here, because showEvent starts it once
    // the panel appears. A valid range stops the animation, and the position goes back to the
    // minimum.
    if (HasGaugeRange())
        m_Animation.stop();
    else if (isVisible())
        m_Animation.start();
    update();
}

void TQynCyProgressionPanel::StepIt()
{
    if (!HasGaugeRange())
        return;
    m_iPosition = qMin(m_iPosition + 1, m_iMax);
    update();
}

int TQynCyProgressionPanel::GaugeSteps() const
{
    // For example, a range of 0 to 5 at position 2 gives 12*2/5 = 4 lit blocks. The qint64 product
    // keeps 12 times a wide range from overflowing int.
    if (!HasGaugeRange())
        return m_iSteps;
    // Rounded down: the gauge is full only at the last step.
    return static_cast<int>(qint64(GaugeStepCount) * (m_iPosition - m_iMin) / (m_iMax - m_iMin));
}

QSize TQynCyProgressionPanel::sizeHint() const
{
    return QSize(360, kBodyHeight + (m_Cancel->isHidden() ? 0 : kCancelRow));
}

void TQynCyProgressionPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomLeft());
    gradient.setColorAt(0, m_Degrade.FromColor);
    gradient.setColorAt(1, m_Degrade.ToColor);
    painter.fillRect(rect(), gradient);
    painter.setPen(m_FontColor);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // Caption and gauge keep their place above the cancel button.
    const QRect r(0, 0, width(), std::min(height(), kBodyHeight));

    const QRect textRect(r.left() + 12, r.top() + 8, r.width() - 24, r.height() / 2 - 4);
    painter.setFont(font());
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap, m_StrCaption);

    // The gauge: a row of blocks in the font colour, lit one after the other.
    const int gaugeTop = r.top() + r.height() / 2 + 8;
    const int blockGap = 4;
    const int gaugeWidth = r.width() - 48;
    // For example, at the 360-pixel hint width the gauge area is 312 wide, so each block is
    // (312-44)/12 = 22 wide. The row then spans 308, and left = (360-308)/2 = 26 keeps it centred.
    const int blockWidth = (gaugeWidth - blockGap * (GaugeStepCount - 1)) / GaugeStepCount;
    const int left =
        r.left() +
        (r.width() - (blockWidth * GaugeStepCount + blockGap * (GaugeStepCount - 1))) / 2;
    QColor dim = m_FontColor;
    dim.setAlpha(60);
    const int lit = GaugeSteps();
    for (int i = 0; i < GaugeStepCount; ++i) {
        const QRect block(left + i * (blockWidth + blockGap), gaugeTop, blockWidth, 10);
        painter.fillRect(block, i < lit ? m_FontColor : dim);
    }
}

void TQynCyProgressionPanel::showEvent(QShowEvent *i_Event)
{
    // Each showing restarts the animation from no lit block.
    m_iSteps = 0;
    if (!HasGaugeRange())
        m_Animation.start();
    QFrame::showEvent(i_Event);
}

void TQynCyProgressionPanel::hideEvent(QHideEvent *i_Event)
{
    // With the panel hidden, the timer stops so nothing repaints invisibly.
    m_Animation.stop();
    QFrame::hideEvent(i_Event);
}
