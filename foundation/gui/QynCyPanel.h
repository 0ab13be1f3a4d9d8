#pragma once

// The panel every skinned window is built from: a flat or two-colour gradient background
// (its "Degrade"), optional bevel lines on chosen sides, an optional caption, and a font with
// its colour that child labels inherit. The skin copies its templates onto these panels.

#include <QColor>
#include <QFrame>
#include <QList>

struct TQynDegrade
{
    QColor FromColor = Qt::white;
    QColor ToColor = Qt::white;
    Qt::Orientation Orientation = Qt::Vertical;

    bool operator==(const TQynDegrade &) const = default;
};

struct TQynBevel
{
    bool DrawLeft = true;
    bool DrawTop = true;
    bool DrawRight = true;
    bool DrawBottom = true;
    QColor HighlightColor = Qt::white;
    QColor ShadowColor = Qt::gray;
    bool Lowered = false; // style: highlight on the bottom-right instead of the top-left
    int Width = 1;

    bool operator==(const TQynBevel &) const = default;
};

class TQynCyPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TQynCyPanel(QWidget *i_Parent = nullptr);

    const TQynDegrade &Degrade() const { return m_Degrade; }
    virtual void SetDegrade(const TQynDegrade &i_Degrade);
    // Both gradient colours at once (the skin's flat panels).
    void SetColor(const QColor &i_Color);

    const QList<TQynBevel> &Bevels() const { return m_Bevels; }
    void SetBevels(const QList<TQynBevel> &i_Bevels);
    void ClearBevels() { SetBevels({}); }
    void AddBevel(const TQynBevel &i_Bevel);
    // Writes bevel i, adding bevels up to it when needed.
    void SetBevel(int i_Index, const TQynBevel &i_Bevel);

    // With the switch on, the panel paints its parent panel's gradient instead of its own.
    bool ParentBackground() const { return m_bParentBackground; }
    void SetParentBackground(bool i_bOn);

    int BorderWidth() const { return m_iBorderWidth; }
    void SetBorderWidth(int i_iWidth);

    QString Caption() const { return m_StrCaption; }
    void SetCaption(const QString &i_StrCaption);
    Qt::Alignment CaptionAlignment() const { return m_CaptionAlignment; }
    void SetCaptionAlignment(Qt::Alignment i_Alignment);
    // Horizontal distance of the caption from the panel's sides, in pixels.
    void SetCaptionIndent(int i_iIndent);

    QColor FontColor() const;
    void SetFontColor(const QColor &i_Color);

    // The gradient actually painted (the parent panel's one when ParentBackground is on).
    TQynDegrade EffectiveDegrade() const;

protected:
    void paintEvent(QPaintEvent *i_Event) override;

private:
    TQynDegrade m_Degrade;
    QList<TQynBevel> m_Bevels;
    bool m_bParentBackground = false;
    int m_iBorderWidth = 0;
    QString m_StrCaption;
    Qt::Alignment m_CaptionAlignment = Qt::AlignCenter;
    int m_iCaptionIndent = 6;
};
