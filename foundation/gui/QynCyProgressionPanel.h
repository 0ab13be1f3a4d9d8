#pragma once

// The panel shown while a long task runs: a caption over a gauge. Given a range (SetGauge), the
// gauge shows the position in it, advanced by StepIt; without one it animates on its own while
// the panel is visible (a task of unknown length). Its gradient and font are reachable so that
// the skin can give it the main window's top-band look.

#include "foundation/gui/QynCyPanel.h"

#include <QTimer>

class QPushButton;

class TQynCyProgressionPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TQynCyProgressionPanel(QWidget *i_Parent = nullptr);

    const TQynDegrade &zeDegrade() const { return m_Degrade; }
    void SetzeDegrade(const TQynDegrade &i_Degrade);
    QFont zeFont() const { return font(); }
    QColor zeFontColor() const { return m_FontColor; }
    void SetzeFont(const QFont &i_Font, const QColor &i_Color);

    QString Caption() const { return m_StrCaption; }
    void SetCaption(const QString &i_StrCaption);
    // A gauge from i_iMin to i_iMax (above i_iMin), at i_iMin; i_iMax <= i_iMin: animated.
    void SetGauge(int i_iMin, int i_iMax);
    // One step of the gauge, never past its maximum.
    void StepIt();
    int GaugeMin() const { return m_iMin; }
    int GaugeMax() const { return m_iMax; }
    int GaugePosition() const { return m_iPosition; }
    bool HasGaugeRange() const { return m_iMax > m_iMin; }
    // Steps of the gauge that are lit: the position's share of the range, or the animation's.
    int GaugeSteps() const;
    static constexpr int GaugeStepCount = 12;

    // An "Annuler" button under the gauge, hidden until asked for; a click emits CancelClicked.
    void SetCancelVisible(bool i_bVisible);
    QPushButton *CancelButton() const { return m_Cancel; }

    QSize sizeHint() const override;

signals:
    void CancelClicked();

protected:
    void paintEvent(QPaintEvent *i_Event) override;
    void resizeEvent(QResizeEvent *i_Event) override;
    void showEvent(QShowEvent *i_Event) override;
    void hideEvent(QHideEvent *i_Event) override;

private:
    TQynDegrade m_Degrade;
    QColor m_FontColor = Qt::white;
    QString m_StrCaption;
    QTimer m_Animation;
    QPushButton *m_Cancel = nullptr;
    int m_iSteps = 0;
    int m_iMin = 0;
    int m_iMax = 0;
    int m_iPosition = 0;
};

// The variant used by the login window: the same look, plus the Scaled switch its layout sets.
class TQynCyAdvProgressionPanel : public TQynCyProgressionPanel
{
    Q_OBJECT
public:
    using TQynCyProgressionPanel::TQynCyProgressionPanel;
    bool Scaled() const { return m_bScaled; }
    void SetScaled(bool i_bOn) { m_bScaled = i_bOn; }

private:
    bool m_bScaled = false;
};
