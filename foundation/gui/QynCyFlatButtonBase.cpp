/*
 * Holds the look that the flat push button and the tray button share, with its setters, hover
 * tracking and copy from a template button. Each setter stores its value and calls the virtual
 * LookChanged, passing true when the value can change the size hint, so a subclass can decide
 * whether to update its geometry. MulDiv and FontSize are the helpers the subclasses use for DPI
 * scaling and for fitting fonts.
 */
#include "foundation/gui/QynCyFlatButtonBase.h"

#include <QKeySequence>

#include <cmath>

TQynCyFlatButtonBase::TQynCyFlatButtonBase(QWidget *i_Parent)
    : QAbstractButton(i_Parent)
{
    // Taking no focus means the button is never reached by tab and never shows a focus frame.
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // WA_Hover makes Qt send hover events and repaint the widget on enter and leave.
    setAttribute(Qt::WA_Hover);
    // The colours are read from the palette once, here; later palette changes do not reach them.
    m_FontColor = palette().color(QPalette::ButtonText);
    m_DisabledColor = palette().color(QPalette::Disabled, QPalette::ButtonText);
}

void TQynCyFlatButtonBase::SetCaption(const QString &i_StrCaption, const QString &i_StrHint)
{
    setText(i_StrCaption);
    // setText makes "&x" a keyboard shortcut; captions are shown as they are, "&" included.
    setShortcut(QKeySequence());
    // Assistive technology would read the text with its "&" dropped, as a mnemonic marker.
    setAccessibleName(i_StrCaption);
    // An empty hint falls back to the caption, so the tooltip is never empty while a caption is
    // set.
    setToolTip(i_StrHint.isEmpty() ? i_StrCaption : i_StrHint);
}

void TQynCyFlatButtonBase::SetFlat(bool i_bOn)
{
    m_bFlat = i_bOn;
    LookChanged(false);
}

void TQynCyFlatButtonBase::SetTransparent(bool i_bOn)
{
    m_bTransparent = i_bOn;
    LookChanged(false);
}

void TQynCyFlatButtonBase::SetWordWrap(bool i_bOn)
{
    m_bWordWrap = i_bOn;
    LookChanged(true);
}

void TQynCyFlatButtonBase::SetMargins(const QMargins &i_Margins)
{
    m_Margins = i_Margins;
    LookChanged(true);
}

void TQynCyFlatButtonBase::SetMargin(int i_iMargin)
{
    m_iMargin = i_iMargin;
    LookChanged(false);
}

void TQynCyFlatButtonBase::SetSpacing(int i_iSpacing)
{
    m_iSpacing = i_iSpacing;
    LookChanged(true);
}

void TQynCyFlatButtonBase::SetFontColor(const QColor &i_Color)
{
    m_FontColor = i_Color;
    LookChanged(false);
}

void TQynCyFlatButtonBase::SetDisabledColor(const QColor &i_Color)
{
    m_DisabledColor = i_Color;
    LookChanged(false);
}

void TQynCyFlatButtonBase::SetImagePaintOldMode(bool i_bOn)
{
    m_bImagePaintOldMode = i_bOn;
    LookChanged(false);
}

void TQynCyFlatButtonBase::LookChanged(bool)
{
    update();
}

// Font and cursor go through the Qt setters so the widget reacts to them; no repaint is made here,
// so each caller repaints after copying its own fields.
void TQynCyFlatButtonBase::AssignCommonLook(const TQynCyFlatButtonBase &i_Source)
{
    m_bFlat = i_Source.m_bFlat;
    m_bTransparent = i_Source.m_bTransparent;
    setCursor(i_Source.cursor());
    m_bWordWrap = i_Source.m_bWordWrap;
    m_Margins = i_Source.m_Margins;
    m_iMargin = i_Source.m_iMargin;
    setFont(i_Source.font());
    m_FontColor = i_Source.m_FontColor;
    m_iSpacing = i_Source.m_iSpacing;
    m_bImagePaintOldMode = i_Source.m_bImagePaintOldMode;
}

void TQynCyFlatButtonBase::enterEvent(QEnterEvent *i_Event)
{
    m_bHover = true;
    update();
    QAbstractButton::enterEvent(i_Event);
}

void TQynCyFlatButtonBase::leaveEvent(QEvent *i_Event)
{
    m_bHover = false;
    update();
    QAbstractButton::leaveEvent(i_Event);
}

int TQynCyFlatButtonBase::MulDiv(int i_iValue, int i_M, int i_D)
{
    // A zero divisor returns the value unchanged instead of dividing by zero.
    if (i_D == 0)
        return i_iValue;
    // Rounds half away from zero. Example: 15 x 3 / 2 = 22.5 gives 23.
    return int(std::lround(double(i_iValue) * i_M / i_D));
}

int TQynCyFlatButtonBase::FontSize(const QFont &i_Font)
{
    // Qt reports pixelSize as -1 for a font set in points, so a positive value means pixel units.
    return i_Font.pixelSize() > 0 ? i_Font.pixelSize() : int(std::lround(i_Font.pointSizeF()));
}
