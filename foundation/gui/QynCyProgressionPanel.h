#pragma once

// The panel shown while a long task runs: a caption over a stepping gauge (the gauge animates
// on its own while the panel is visible). Its gradient and font are reachable so that the skin
// can give it the main window's top-band look.

#include "foundation/gui/QynCyPanel.h"

#include <QTimer>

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
    // Steps of the gauge that are lit (cycling while the panel is visible).
    int GaugeSteps() const { return m_iSteps; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *i_Event) override;
    void showEvent(QShowEvent *i_Event) override;
    void hideEvent(QHideEvent *i_Event) override;

private:
    static constexpr int GaugeStepCount = 12;
    TQynDegrade m_Degrade;
    QColor m_FontColor = Qt::white;
    QString m_StrCaption;
    QTimer m_Animation;
    int m_iSteps = 0;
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
