#pragma once

// What the flat push button and the tray button share: the flat/transparent face switches,
// caption colours, margins and spacing, the glyph painting mode, the hover tracking and the
// copy of that common look from a template button.

#include <QAbstractButton>
#include <QColor>
#include <QMargins>
#include <QVariant>

class TQynCyFlatButtonBase : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TQynCyFlatButtonBase(QWidget *i_Parent = nullptr);

    QVariant Data; // free for the owner

    // Caption and hint (the caption when the hint is empty). The caption is shown as it is: an
    // "&" (in a firm's name) is no mnemonic and makes no shortcut.
    void SetCaption(const QString &i_StrCaption, const QString &i_StrHint = QString());

    bool Flat() const { return m_bFlat; }
    void SetFlat(bool i_bOn);
    bool Transparent() const { return m_bTransparent; }
    void SetTransparent(bool i_bOn);
    bool WordWrap() const { return m_bWordWrap; }
    void SetWordWrap(bool i_bOn);
    QMargins Margins() const { return m_Margins; }
    void SetMargins(const QMargins &i_Margins);
    // Distance of the glyph from the edge; -1 centres glyph and caption together.
    int Margin() const { return m_iMargin; }
    void SetMargin(int i_iMargin);
    int Spacing() const { return m_iSpacing; }
    void SetSpacing(int i_iSpacing);
    QColor FontColor() const { return m_FontColor; }
    void SetFontColor(const QColor &i_Color);
    QColor DisabledColor() const { return m_DisabledColor; }
    void SetDisabledColor(const QColor &i_Color);
    // True: glyphs are drawn at their own size; False: at the effective glyph size.
    bool ImagePaintOldMode() const { return m_bImagePaintOldMode; }
    void SetImagePaintOldMode(bool i_bOn);

protected:
    // A look property changed; i_bAffectsSize when it may change the size hint.
    virtual void LookChanged(bool i_bAffectsSize);
    // Copies the shared look (face, cursor, font, colours but the disabled one, spacing).
    void AssignCommonLook(const TQynCyFlatButtonBase &i_Source);
    bool IsHovered() const { return m_bHover; }

    void enterEvent(QEnterEvent *i_Event) override;
    void leaveEvent(QEvent *i_Event) override;

    // i_iValue x M / D, rounded; unchanged when D is 0.
    static int MulDiv(int i_iValue, int i_M, int i_D);
    // The font's size in pixels, or in points when it is set in points.
    static int FontSize(const QFont &i_Font);

    bool m_bFlat = true;
    bool m_bTransparent = false;
    bool m_bWordWrap = false;
    QMargins m_Margins;
    int m_iMargin = -1;
    int m_iSpacing = 4;
    QColor m_FontColor = Qt::black;
    QColor m_DisabledColor = Qt::gray;
    bool m_bImagePaintOldMode = true;

private:
    bool m_bHover = false;
};
