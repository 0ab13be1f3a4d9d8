/*
 * Draws a checkable tray button with an optional image-list glyph at each side, a caption, and an
 * optional sub-caption in the lower third. paintEvent computes the glyph rectangles first, derives
 * the caption rectangles from them, then paints the frame, the glyphs and the texts in that order,
 * so text lies over the face. A click does not toggle the checked state; it notifies an optional
 * shared manager and then calls SetDown(true). Design sizes (the m_iMemo fields) are kept apart
 * from effective sizes, and ApplyScale recomputes the effective ones from them.
 */
#include "foundation/gui/QynCyFlatGriddedButton.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// Zero or negative heights are ignored, and the font keeps its unit, pixels or points.
void SetFontHeight(QFont &io_Font, int i_iHeight)
{
    if (i_iHeight <= 0)
        return;
    if (io_Font.pixelSize() > 0)
        io_Font.setPixelSize(i_iHeight);
    else
        io_Font.setPointSize(i_iHeight);
}

// The colour a disabled tray button is filled with.
const QColor DisabledFill(0xFF, 0x00, 0xFF);

} // namespace

TQynCyFlatGriddedButton::TQynCyFlatGriddedButton(QWidget *i_Parent)
    : TQynCyFlatButtonBase(i_Parent)
{
    // Checkable but not auto-exclusive: exclusivity among buttons is not handled by Qt here.
    setCheckable(true);
    setAutoExclusive(false);
    m_SubCaptionFont = font();
    // The design sub-caption size is read from the starting font, in that font's unit.
    m_iMemoSubCaptionFontHeight = FontSize(m_SubCaptionFont);
    m_SubCaptionColor = m_FontColor;
}

void TQynCyFlatGriddedButton::SetCounter(int i_iValue)
{
    m_iCounter = i_iValue;
    // Emits on every call, even when the value does not change.
    emit CounterChanged(this);
}

void TQynCyFlatGriddedButton::SetButtonStateManager(std::shared_ptr<INotifierManager> i_Manager)
{
    m_Manager = std::move(i_Manager);
    // m_bAllowAllUp is true exactly while a manager is set.
    m_bAllowAllUp = m_Manager != nullptr;
}

void TQynCyFlatGriddedButton::SetGroupIndex(int i_iIndex)
{
    m_iGroupIndex = i_iIndex;
    update();
}

// Each generated setter stores the value and repaints; none calls updateGeometry, since sizeHint
// is fixed.
#define QYN_SETTER(Name, Type, Member)                                                             \
    void TQynCyFlatGriddedButton::Name(Type i_Value)                                               \
    {                                                                                              \
        Member = i_Value;                                                                          \
        update();                                                                                  \
    }

QYN_SETTER(SetMetroFrameWidth, int, m_iMetroFrameWidth)
QYN_SETTER(SetColorIdle, const QColor &, m_ColorIdle)
QYN_SETTER(SetColorSelected, const QColor &, m_ColorSelected)
QYN_SETTER(SetCaptionForceBoldWhenSelected, bool, m_bCaptionForceBoldWhenSelected)
QYN_SETTER(SetCaptionAlignment, Qt::Alignment, m_CaptionAlignment)
QYN_SETTER(SetShowGlyphLeft, bool, m_bShowGlyphLeft)
QYN_SETTER(SetShowGlyphRight, bool, m_bShowGlyphRight)
QYN_SETTER(SetShowSubCaption, bool, m_bShowSubCaption)
QYN_SETTER(SetDrawGlyphsWhenDisabled, bool, m_bDrawGlyphsWhenDisabled)
QYN_SETTER(SetImageListGlyphLeft, const TQynImageListOptions &, m_GlyphLeft)
QYN_SETTER(SetImageListGlyphRight, const TQynImageListOptions &, m_GlyphRight)
QYN_SETTER(SetSubCaption, const QString &, m_StrSubCaption)
QYN_SETTER(SetSubCaptionFontColor, const QColor &, m_SubCaptionColor)
QYN_SETTER(SetSubCaptionAlignment, Qt::Alignment, m_SubCaptionAlignment)
QYN_SETTER(SetSubCaptionSpacing, int, m_iSubCaptionSpacing)

#undef QYN_SETTER

void TQynCyFlatGriddedButton::SetSubCaptionFont(const QFont &i_Font)
{
    m_SubCaptionFont = i_Font;
    // Setting the font also makes its current size the new design size for later scaling.
    m_iMemoSubCaptionFontHeight = FontSize(i_Font);
    update();
}

void TQynCyFlatGriddedButton::SetLeftImageSize(int i_iWidth, int i_iHeight)
{
    m_iMemoLeftImageWidth = m_iLeftImageWidth = i_iWidth;
    m_iMemoLeftImageHeight = m_iLeftImageHeight = i_iHeight;
    update();
}

void TQynCyFlatGriddedButton::SetRightImageSize(int i_iWidth, int i_iHeight)
{
    m_iMemoRightImageWidth = m_iRightImageWidth = i_iWidth;
    m_iMemoRightImageHeight = m_iRightImageHeight = i_iHeight;
    update();
}

// Example: a design height of 16 with M = 3 and D = 2 gives 24; since the memo values are the
// source, scaling again with 1 / 1 restores 16.
void TQynCyFlatGriddedButton::ApplyScale(int i_M, int i_D)
{
    SetFontHeight(m_SubCaptionFont, MulDiv(m_iMemoSubCaptionFontHeight, i_M, i_D));
    m_iLeftImageHeight = MulDiv(m_iMemoLeftImageHeight, i_M, i_D);
    m_iRightImageHeight = MulDiv(m_iMemoRightImageHeight, i_M, i_D);
    m_iLeftImageWidth = MulDiv(m_iMemoLeftImageWidth, i_M, i_D);
    m_iRightImageWidth = MulDiv(m_iMemoRightImageWidth, i_M, i_D);
    update();
}

void TQynCyFlatGriddedButton::AssignSkin(const TQynCyFlatGriddedButton *i_Source)
{
    if (!i_Source)
        return;
    AssignCommonLook(*i_Source);
    m_iMetroFrameWidth = i_Source->m_iMetroFrameWidth;
    m_ColorIdle = i_Source->m_ColorIdle;
    m_ColorSelected = i_Source->m_ColorSelected;
    m_bCaptionForceBoldWhenSelected = i_Source->m_bCaptionForceBoldWhenSelected;
    m_CaptionAlignment = i_Source->m_CaptionAlignment;
    m_bShowGlyphLeft = i_Source->m_bShowGlyphLeft;
    m_GlyphLeft = i_Source->m_GlyphLeft;
    m_bShowGlyphRight = i_Source->m_bShowGlyphRight;
    m_GlyphRight = i_Source->m_GlyphRight;
    m_bShowSubCaption = i_Source->m_bShowSubCaption;
    // SetSubCaptionFont overwrites the design height from the font's current size; the next line
    // must come after it to restore the source's unscaled design height.
    SetSubCaptionFont(i_Source->m_SubCaptionFont);
    m_iMemoSubCaptionFontHeight = i_Source->m_iMemoSubCaptionFontHeight;
    m_SubCaptionColor = i_Source->m_SubCaptionColor;
    m_SubCaptionAlignment = i_Source->m_SubCaptionAlignment;
    m_iSubCaptionSpacing = i_Source->m_iSubCaptionSpacing;
    m_iMemoLeftImageHeight = i_Source->m_iMemoLeftImageHeight;
    m_iMemoLeftImageWidth = i_Source->m_iMemoLeftImageWidth;
    m_iMemoRightImageHeight = i_Source->m_iMemoRightImageHeight;
    m_iMemoRightImageWidth = i_Source->m_iMemoRightImageWidth;
    m_iLeftImageHeight = i_Source->m_iLeftImageHeight;
    m_iLeftImageWidth = i_Source->m_iLeftImageWidth;
    m_iRightImageHeight = i_Source->m_iRightImageHeight;
    m_iRightImageWidth = i_Source->m_iRightImageWidth;
    update();
}

// This replaces QAbstractButton's default toggle, so a click never changes the checked state here.
void TQynCyFlatGriddedButton::nextCheckState()
{
    // Keep a reference: the manager may be replaced from a slot while it notifies.
    if (const std::shared_ptr<INotifierManager> manager = m_Manager)
        manager->Notify(this);
    SetDown(true);
}

TQynCyFlatGriddedButton::TeState TQynCyFlatGriddedButton::CurrentState() const
{
    // Only a button disabled itself looks disabled: inside a disabled panel (a busy window) it
    // keeps its look while the panel blocks its input.
    if (testAttribute(Qt::WA_ForceDisabled))
        return StateDisabled;
    // A checked button in group 0 looks pressed; only in a non-zero group does it look selected.
    if (isChecked() && m_iGroupIndex != 0)
        return StateSelected;
    if (isDown() || isChecked())
        return StatePressed;
    return StateUp;
}

QRect TQynCyFlatGriddedButton::ComputeGlyphRect(bool i_bDraw, const QRect &i_R,
                                                bool i_bLeftSide) const
{
    const TQynImageListOptions &options = i_bLeftSide ? m_GlyphLeft : m_GlyphRight;
    if (!i_bDraw || !options.ImageList)
        return QRect(0, 0, 0, 0);
    int w = 0;
    int h = 0;
    if (m_bImagePaintOldMode) {
        w = options.ImageList->Width();
        h = options.ImageList->Height();
    } else {
        w = i_bLeftSide ? m_iLeftImageWidth : m_iRightImageWidth;
        h = i_bLeftSide ? m_iLeftImageHeight : m_iRightImageHeight;
    }
    // The glyph is centred vertically. Example: a 52-pixel-high button and a 24-pixel glyph give
    // top 14; a right glyph of width 24 on a 180-wide button with no right margin starts at 156.
    const int top = (i_R.height() - h) / 2;
    const int left = i_bLeftSide ? m_Margins.left() : i_R.width() - w - m_Margins.right();
    return QRect(left, top, w, h);
}

void TQynCyFlatGriddedButton::ComputeCaptionRects(const QRect &i_R, const QRect &i_GlyphLeft,
                                                  const QRect &i_GlyphRight, bool i_bDrawSubCaption,
                                                  QRect &o_Caption, QRect &o_SubCaption) const
{
    // Rectangles are handled as (left, top, right, bottom) with exclusive right/bottom edges.
    const int s = i_bDrawSubCaption ? i_R.height() / 3 : 0;
    const int glyphLeftRight = i_GlyphLeft.isNull() ? 0 : i_GlyphLeft.x() + i_GlyphLeft.width();
    const int capLeft = glyphLeftRight + m_iSpacing + 1;
    const int capTop = i_R.top() + m_Margins.top();
    const int capRight = i_R.x() + i_R.width() - i_GlyphRight.width() - m_Margins.right() - 1;
    const int capBottom = i_R.height() - s - m_Margins.bottom();
    // The QPoint form of QRect takes inclusive corners, hence the -1 on the exclusive right and
    // bottom edges. Example: 180 x 52, no margins, spacing 4, a left glyph at 0 width 24, no right
    // glyph and a sub-caption: s 17, capLeft 29, capRight 179, capBottom 35, so the caption spans
    // (29,0) to (178,34).
    o_Caption = QRect(QPoint(capLeft, capTop), QPoint(capRight - 1, capBottom - 1));
    if (!i_bDrawSubCaption) {
        o_SubCaption = QRect(0, 0, 0, 0);
        return;
    }
    const int subLeft = glyphLeftRight + m_iSubCaptionSpacing + 1;
    const int subTop = capBottom - capTop; // the caption's height, not its bottom
    // Continuing the example with a sub-caption spacing of 4: subLeft 29, subTop 35 and subBottom
    // 52, so the sub-caption spans (29,35) to (178,51).
    const int subBottom = i_R.y() + i_R.height() - m_Margins.bottom();
    o_SubCaption = QRect(QPoint(subLeft, subTop), QPoint(capRight - 1, subBottom - 1));
}

int TQynCyFlatGriddedButton::MeasureCaptionWidth(const QRect &i_R, int i_iGlyphWidth) const
{
    if (text().isEmpty())
        return 0;
    const QFontMetrics fm(font());
    if (!m_bWordWrap)
        return fm.horizontalAdvance(text());
    // With wrapping, the width left after the glyph and spacing bounds the wrapped text, and the
    // widest wrapped line is returned.
    QRect r = i_R;
    if (i_iGlyphWidth > 0)
        r.setRight(r.right() - m_iSpacing - i_iGlyphWidth);
    return fm.boundingRect(r, Qt::TextWordWrap, text()).width();
}

void TQynCyFlatGriddedButton::DrawFrame(QPainter &io_Painter, QRect i_R, TeState i_State,
                                        bool i_bMouseOver, bool i_bBackground) const
{
    // Idle colour by default; the hovered up state, pressed and selected use the selected colour
    // for the frame, and selected also fills with it.
    QColor background = m_ColorIdle;
    QColor frame = m_ColorIdle;
    switch (i_State) {
    case StateUp:
        frame = i_bMouseOver ? m_ColorSelected : m_ColorIdle;
        break;
    case StateDisabled:
        background = frame = DisabledFill;
        break;
    case StatePressed:
        frame = m_ColorSelected;
        break;
    case StateSelected:
        background = frame = m_ColorSelected;
        break;
    }
    if (i_bBackground)
        io_Painter.fillRect(i_R, background);
    const bool metro =
        (i_State == StateUp && i_bMouseOver) || i_State == StatePressed || i_State == StateSelected;
    if (m_bFlat && metro) {
        // The frame is drawn as nested one-pixel rectangles, shrinking by one pixel on each side
        // per pass; at least one pass is drawn, and it stops early once the rectangle collapses.
        const int width = qMax(1, m_iMetroFrameWidth);
        for (int i = 0; i < width && i_R.width() > 0 && i_R.height() > 0; ++i) {
            io_Painter.setPen(frame);
            io_Painter.setBrush(Qt::NoBrush);
            io_Painter.drawRect(i_R.adjusted(0, 0, -1, -1));
            i_R.adjust(1, 1, -1, -1);
        }
    } else if (!m_bFlat) {
        // A raised button always gets a thin border a little darker than the state's frame colour.
        io_Painter.setPen(frame.darker(130));
        io_Painter.drawRect(i_R.adjusted(0, 0, -1, -1));
    }
}

void TQynCyFlatGriddedButton::DrawGlyph(QPainter &io_Painter, TeState i_State, const QRect &i_Rect,
                                        const TQynImageListOptions &i_Options) const
{
    if (!i_Options.ImageList || i_Options.ImageList->Count() == 0 || i_Rect.isEmpty())
        return;
    const QPixmap image =
        i_Options.ImageList->Image(i_Options.IndexFor(TQynImageListOptions::TeState(int(i_State))));
    if (image.isNull())
        return;
    // In old mode the image is drawn at its own size from the top-left corner; otherwise it is
    // scaled to fill the rectangle.
    if (m_bImagePaintOldMode)
        io_Painter.drawPixmap(i_Rect.topLeft(), image);
    else
        io_Painter.drawPixmap(i_Rect, image);
}

void TQynCyFlatGriddedButton::DrawTextInRect(QPainter &io_Painter, const QString &i_Text,
                                             const QRect &i_Rect, const QFont &i_Font,
                                             const QColor &i_Color, Qt::Alignment i_Alignment,
                                             bool i_bWordWrap) const
{
    if (i_Text.isEmpty())
        return;
    io_Painter.setFont(i_Font);
    io_Painter.setPen(i_Color);
    // Only the caller's horizontal alignment is kept; the text is always centred vertically.
    int flags = int(i_Alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    flags |= i_bWordWrap ? Qt::TextWordWrap : Qt::TextSingleLine;
    io_Painter.drawText(i_Rect, flags, i_Text);
}

void TQynCyFlatGriddedButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const TeState state = CurrentState();
    const bool enabled = state != StateDisabled;
    const bool drawBackground = !(m_bFlat && m_bTransparent);
    // A disabled button draws its glyphs only when m_bDrawGlyphsWhenDisabled is set.
    const bool glyphsAllowed = enabled || m_bDrawGlyphsWhenDisabled;
    const bool drawLeft = m_bShowGlyphLeft && glyphsAllowed;
    const bool drawRight = m_bShowGlyphRight && glyphsAllowed;

    const QRect r = rect();
    const QRect glyphLeft = ComputeGlyphRect(drawLeft, r, true);
    const QRect glyphRight = ComputeGlyphRect(drawRight, r, false);
    QRect caption;
    QRect subCaption;
    // The caption rectangles depend on the glyph rectangles, so the glyphs must be computed first.
    ComputeCaptionRects(r, glyphLeft, glyphRight, m_bShowSubCaption, caption, subCaption);

    DrawFrame(painter, r, state, IsHovered(), drawBackground);
    if (drawLeft)
        DrawGlyph(painter, state, glyphLeft, m_GlyphLeft);
    if (drawRight)
        DrawGlyph(painter, state, glyphRight, m_GlyphRight);

    QFont captionFont = font();
    // Bold is applied to a copy of the font only while selected, so the widget's font is left as
    // it is.
    if (m_bCaptionForceBoldWhenSelected && state == StateSelected)
        captionFont.setBold(true);
    DrawTextInRect(painter, text(), caption, captionFont, enabled ? m_FontColor : m_DisabledColor,
                   m_CaptionAlignment, m_bWordWrap);
    if (m_bShowSubCaption)
        DrawTextInRect(painter, m_StrSubCaption, subCaption, m_SubCaptionFont,
                       enabled ? m_SubCaptionColor : m_DisabledColor, m_SubCaptionAlignment, false);
}

QSize TQynCyFlatGriddedButton::sizeHint() const
{
    // A fixed hint, independent of caption, glyphs and fonts.
    return QSize(180, 52);
}
