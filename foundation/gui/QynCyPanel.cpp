/*
 * Paints a background, a stack of bevels and a caption for a QFrame that has no frame of its own.
 * The background is one flat colour or a two-colour linear gradient. When ParentBackground is on,
 * it is taken from the nearest parent panel whose switch is off. Each setter stores its value and
 * calls update(), so the next paintEvent shows the change. The font colour is kept in the palette
 * rather than in a field, so child widgets that inherit the palette pick it up.
 */
#include "foundation/gui/QynCyPanel.h"

#include <QLinearGradient>
#include <QPainter>

TQynCyPanel::TQynCyPanel(QWidget *i_Parent)
    : QFrame(i_Parent)
{
    // NoFrame gives a frame width of zero, so contentsRect() equals rect() and only paintEvent
    // draws the edges.
    setFrameShape(QFrame::NoFrame);
}

void TQynCyPanel::SetDegrade(const TQynDegrade &i_Degrade)
{
    m_Degrade = i_Degrade;
    update();
}

void TQynCyPanel::SetColor(const QColor &i_Color)
{
    // Equal colours make paintEvent take the flat fillRect path, and the current orientation is
    // kept for a later two-colour degrade.
    SetDegrade({i_Color, i_Color, m_Degrade.Orientation});
}

void TQynCyPanel::SetBevels(const QList<TQynBevel> &i_Bevels)
{
    m_Bevels = i_Bevels;
    update();
}

void TQynCyPanel::AddBevel(const TQynBevel &i_Bevel)
{
    m_Bevels.append(i_Bevel);
    update();
}

void TQynCyPanel::SetBevel(int i_Index, const TQynBevel &i_Bevel)
{
    if (i_Index < 0)
        return;
    // The padding bevels are default ones (all four sides, white over gray, width 1), so they are
    // painted too. For example, SetBevel(2, b) on an empty list also draws two default bevels
    // outside b.
    while (m_Bevels.size() <= i_Index)
        m_Bevels.append(TQynBevel());
    m_Bevels[i_Index] = i_Bevel;
    update();
}

void TQynCyPanel::SetParentBackground(bool i_bOn)
{
    m_bParentBackground = i_bOn;
    update();
}

void TQynCyPanel::SetBorderWidth(int i_iWidth)
{
    m_iBorderWidth = qMax(0, i_iWidth);
    update();
}

void TQynCyPanel::SetCaption(const QString &i_StrCaption)
{
    m_StrCaption = i_StrCaption;
    update();
}

void TQynCyPanel::SetCaptionAlignment(Qt::Alignment i_Alignment)
{
    m_CaptionAlignment = i_Alignment;
    update();
}

void TQynCyPanel::SetCaptionIndent(int i_iIndent)
{
    m_iCaptionIndent = i_iIndent;
    update();
}

QColor TQynCyPanel::FontColor() const
{
    return palette().color(QPalette::WindowText);
}

void TQynCyPanel::SetFontColor(const QColor &i_Color)
{
    QPalette pal = palette();
    // Setting Text and ButtonText as well as WindowText lets child labels, edits and buttons that
    // inherit the palette use the same colour. FontColor reads WindowText back.
    pal.setColor(QPalette::WindowText, i_Color);
    pal.setColor(QPalette::Text, i_Color);
    pal.setColor(QPalette::ButtonText, i_Color);
    setPalette(pal);
}

TQynDegrade TQynCyPanel::EffectiveDegrade() const
{
    // The lookup recurses while each parent is a panel with the switch on. A parent that is not a
    // TQynCyPanel ends the climb, and the panel's own degrade is used.
    if (m_bParentBackground) {
        if (const auto *parentPanel = qobject_cast<const TQynCyPanel *>(parentWidget()))
            return parentPanel->EffectiveDegrade();
    }
    return m_Degrade;
}

void TQynCyPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect r = rect();
    const TQynDegrade degrade = EffectiveDegrade();
    if (degrade.FromColor == degrade.ToColor) {
        painter.fillRect(r, degrade.FromColor);
    } else {
        // A vertical gradient runs from the top to the bottom edge, a horizontal one from the left
        // to the right edge.
        QLinearGradient gradient(r.topLeft(), degrade.Orientation == Qt::Vertical
                                                  ? QPointF(r.left(), r.bottom())
                                                  : QPointF(r.right(), r.top()));
        gradient.setColorAt(0, degrade.FromColor);
        gradient.setColorAt(1, degrade.ToColor);
        painter.fillRect(r, gradient);
    }

    QRect inner = r;
    // Bevels nest from the outside in, each drawn inside the rectangle left by the previous ones.
    // For example, on a 100x40 panel two width-1 bevels on all sides put the second one on a 98x38
    // rectangle and leave 96x36 for the caption.
    for (const TQynBevel &bevel : m_Bevels) {
        const QColor topLeft = bevel.Lowered ? bevel.ShadowColor : bevel.HighlightColor;
        const QColor bottomRight = bevel.Lowered ? bevel.HighlightColor : bevel.ShadowColor;
        // A width of zero or less is still drawn one pixel wide, so the inner rectangle always
        // shrinks on the drawn sides.
        const int w = qMax(1, bevel.Width);
        if (bevel.DrawTop)
            painter.fillRect(QRect(inner.left(), inner.top(), inner.width(), w), topLeft);
        if (bevel.DrawLeft)
            painter.fillRect(QRect(inner.left(), inner.top(), w, inner.height()), topLeft);
        if (bevel.DrawBottom)
            painter.fillRect(QRect(inner.left(), inner.bottom() - w + 1, inner.width(), w),
                             bottomRight);
        if (bevel.DrawRight)
            painter.fillRect(QRect(inner.right() - w + 1, inner.top(), w, inner.height()),
                             bottomRight);
        inner.adjust(bevel.DrawLeft ? w : 0, bevel.DrawTop ? w : 0, bevel.DrawRight ? -w : 0,
                     bevel.DrawBottom ? -w : 0);
    }

    if (!m_StrCaption.isEmpty()) {
        painter.setPen(FontColor());
        painter.setFont(font());
        // The caption sits in the rectangle left inside the bevels, moved in by the indent on both
        // the left and the right, and wraps at word boundaries.
        painter.drawText(inner.adjusted(m_iCaptionIndent, 0, -m_iCaptionIndent, 0),
                         int(m_CaptionAlignment) | Qt::TextWordWrap, m_StrCaption);
    }
}
