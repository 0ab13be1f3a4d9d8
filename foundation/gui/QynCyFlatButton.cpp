/*
 * Draws a flat push button: a vertical gradient face with an optional tiled wallpaper, a glyph,
 * and a caption laid out together inside the margins. Geometry flows from CaptionFont and
 * GlyphDrawSize through TextSize into LayoutContent, which both paintEvent and GlyphDrawRect call
 * with the same inputs so the reported glyph rectangle matches the painted one. The glyph comes
 * from an image list when one is set, otherwise from m_Glyph, cut from a side-by-side strip or
 * turned into a silhouette when disabled. Every setter stores its value and repaints, and calls
 * updateGeometry when the value can change the size hint.
 */
#include "foundation/gui/QynCyFlatButton.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>

namespace {

// Keeps the font's unit: a pixel-sized font loses one pixel, and a point-sized one (pixelSize is
// -1) loses one point.
QFont ShrinkByOne(const QFont &i_Font)
{
    QFont f = i_Font;
    if (f.pixelSize() > 0)
        f.setPixelSize(f.pixelSize() - 1);
    else
        f.setPointSizeF(f.pointSizeF() - 1);
    return f;
}

// A one-colour silhouette of a picture (its opaque pixels in the given colour).
QPixmap Silhouette(const QPixmap &i_Picture, const QColor &i_Color)
{
    QPixmap result(i_Picture.size());
    result.setDevicePixelRatio(i_Picture.devicePixelRatio());
    result.fill(Qt::transparent);
    QPainter p(&result);
    p.drawPixmap(0, 0, i_Picture);
    // SourceIn keeps each pixel's alpha from the drawn picture and replaces its colour, so
    // transparent areas stay transparent and opaque ones take i_Color.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(result.rect(), i_Color);
    return result;
}

} // namespace

TQynCyFlatButton::TQynCyFlatButton(QWidget *i_Parent)
    : TQynCyFlatButtonBase(i_Parent)
{
    // The default face runs from white at the top to the palette's button colour at the bottom.
    m_Degrade = {Qt::white, palette().color(QPalette::Button), Qt::Vertical};
}

void TQynCyFlatButton::SetAutoAdjustFont(bool i_bOn)
{
    m_bAutoAdjustFont = i_bOn;
    update();
}

void TQynCyFlatButton::SetImageWidth(int i_iWidth)
{
    // The design size is kept apart from the effective size so that ApplyScale always scales from
    // the design value and repeated scaling does not compound.
    m_iMemoImageWidth = i_iWidth;
    m_iImageWidth = i_iWidth;
    updateGeometry();
    update();
}

void TQynCyFlatButton::SetImageHeight(int i_iHeight)
{
    m_iMemoImageHeight = i_iHeight;
    m_iImageHeight = i_iHeight;
    updateGeometry();
    update();
}

void TQynCyFlatButton::ApplyScale(int i_M, int i_D)
{
    // Example: design 16 with M = 144 and D = 96 gives 16 x 144 / 96 = 24; D = 0 leaves 16.
    m_iImageHeight = MulDiv(m_iMemoImageHeight, i_M, i_D);
    m_iImageWidth = MulDiv(m_iMemoImageWidth, i_M, i_D);
    updateGeometry();
    update();
}

void TQynCyFlatButton::SetLayout(TeGlyphLayout i_Layout)
{
    m_Layout = i_Layout;
    updateGeometry();
    update();
}

void TQynCyFlatButton::SetGlyph(const QPixmap &i_Glyph)
{
    m_Glyph = i_Glyph;
    updateGeometry();
    update();
}

void TQynCyFlatButton::SetNumGlyphs(int i_iCount)
{
    // Clamped to at least 1 because GlyphDrawSize and GlyphForState divide the glyph width by this
    // count.
    m_iNumGlyphs = qMax(1, i_iCount);
    update();
}

void TQynCyFlatButton::SetDegrade(const TQynDegrade &i_Degrade)
{
    m_Degrade = i_Degrade;
    update();
}

void TQynCyFlatButton::SetWallpaper(const QPixmap &i_Wallpaper)
{
    m_Wallpaper = i_Wallpaper;
    update();
}

void TQynCyFlatButton::SetImageListOptions(const TQynImageListOptions &i_Options)
{
    m_ImageListOptions = i_Options;
    updateGeometry();
    update();
}

void TQynCyFlatButton::SetMonochromeGlyphColor(const QColor &i_Color)
{
    m_MonochromeColor = i_Color;
    update();
}

void TQynCyFlatButton::SetDisabledGlyphMode(TeDisabledGlyphMode i_Mode)
{
    m_DisabledGlyphMode = i_Mode;
    update();
}

// The pixels-per-inch argument is ignored, and the glyph count, image list options, disabled-glyph
// mode and monochrome colour are not copied; both the design and the effective glyph sizes are
// copied.
void TQynCyFlatButton::AssignSkin(const TQynCyFlatButton *i_Source, int)
{
    if (!i_Source)
        return;
    AssignCommonLook(*i_Source);
    m_Layout = i_Source->m_Layout;
    m_Glyph = i_Source->m_Glyph;
    m_Degrade = i_Source->m_Degrade;
    m_Wallpaper = i_Source->m_Wallpaper;
    m_bAutoAdjustFont = i_Source->m_bAutoAdjustFont;
    m_iMemoImageHeight = i_Source->m_iMemoImageHeight;
    m_iMemoImageWidth = i_Source->m_iMemoImageWidth;
    m_iImageHeight = i_Source->m_iImageHeight;
    m_iImageWidth = i_Source->m_iImageWidth;
    updateGeometry();
    update();
}

void TQynCyFlatButton::LookChanged(bool i_bAffectsSize)
{
    // The base version only repaints; here size-related changes also refresh the layout's size
    // hint.
    if (i_bAffectsSize)
        updateGeometry();
    update();
}

QFont TQynCyFlatButton::CaptionFont() const
{
    QFont f = font();
    if (!m_bAutoAdjustFont || text().isEmpty())
        return f;
    const int glyphWidth = m_Glyph.isNull() ? 0 : m_Glyph.width();
    // Example: width 100, spacing 4 and a 16-pixel glyph leave 80; a caption measuring 95 at size
    // 10 is shrunk one step at a time until it measures 80 or less or the size reaches 6. The
    // available width can be zero or negative, and then the loop always runs down to the minimum.
    const int available = width() - m_iSpacing - glyphWidth;
    const QString caption = text();
    while (QFontMetrics(f).horizontalAdvance(caption) > available &&
           FontSize(f) > MinAdjustedFontSize)
        f = ShrinkByOne(f);
    return f;
}

QSize TQynCyFlatButton::GlyphDrawSize() const
{
    // An image list takes precedence over m_Glyph; a negative index for the up state means no
    // glyph and an empty size.
    if (m_ImageListOptions.ImageList) {
        const int index = m_ImageListOptions.IndexFor(TQynImageListOptions::StateUp);
        return index >= 0 ? m_ImageListOptions.ImageList->Size() : QSize();
    }
    if (m_Glyph.isNull())
        return {};
    // In old mode the glyph is one cell of the strip at its own pixel size; otherwise it is the
    // effective size, whatever the picture's size.
    if (m_bImagePaintOldMode)
        return QSize(m_Glyph.width() / m_iNumGlyphs, m_Glyph.height());
    return QSize(m_iImageWidth, m_iImageHeight);
}

int TQynCyFlatButton::TextFlags() const
{
    // Captions show server texts (firm and company names): an "&" is a character, not a
    // mnemonic marker.
    int flags = Qt::AlignCenter;
    if (m_bWordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

QSize TQynCyFlatButton::TextSize(const QFont &i_Font, int i_iMaxWidth) const
{
    if (text().isEmpty())
        return {};
    const QFontMetrics fm(i_Font);
    // The 10000 height leaves the height unbounded so wrapped text is measured in full; the width
    // is kept at 1 or more so a negative width does not produce an invalid rectangle.
    return fm.boundingRect(QRect(0, 0, qMax(1, i_iMaxWidth), 10000), TextFlags(), text()).size();
}

void TQynCyFlatButton::LayoutContent(const QRect &i_Area, const QSize &i_Glyph, const QSize &i_Text,
                                     QRect &o_Glyph, QRect &o_Text) const
{
    const bool hasGlyph = !i_Glyph.isEmpty();
    const bool horizontal = m_Layout == TeGlyphLayout::Left || m_Layout == TeGlyphLayout::Right;
    // The spacing is added only when both a glyph and text are present.
    const int gap = (hasGlyph && !i_Text.isEmpty()) ? m_iSpacing : 0;
    const QSize glyph = hasGlyph ? i_Glyph : QSize(0, 0);
    const int total =
        horizontal ? glyph.width() + gap + i_Text.width() : glyph.height() + gap + i_Text.height();
    const int extent = horizontal ? i_Area.width() : i_Area.height();
    // A negative margin centres the glyph and text block along the layout axis; otherwise the
    // block starts that many pixels from the area's edge. Example: area width 100 at x 0, glyph
    // 16, gap 4, text 40, margin -1: total 60 and start 20, so Left puts the glyph at 20 and the
    // text at 40, while Right puts the text at 20 and the glyph at 64.
    const int start = (horizontal ? i_Area.left() : i_Area.top()) +
                      (m_iMargin < 0 ? (extent - total) / 2 : m_iMargin);
    const bool glyphFirst = m_Layout == TeGlyphLayout::Left || m_Layout == TeGlyphLayout::Top;
    if (horizontal) {
        const int glyphX = glyphFirst ? start : start + i_Text.width() + gap;
        const int textX = glyphFirst ? start + glyph.width() + gap : start;
        o_Glyph =
            QRect(QPoint(glyphX, i_Area.top() + (i_Area.height() - glyph.height()) / 2), glyph);
        o_Text = QRect(textX, i_Area.top(), i_Text.width(), i_Area.height());
    } else {
        const int glyphY = glyphFirst ? start : start + i_Text.height() + gap;
        const int textY = glyphFirst ? start + glyph.height() + gap : start;
        o_Glyph =
            QRect(QPoint(i_Area.left() + (i_Area.width() - glyph.width()) / 2, glyphY), glyph);
        o_Text = QRect(i_Area.left(), textY, i_Area.width(), i_Text.height());
    }
    // Without a glyph the rectangle is made null, so paintEvent's isValid test skips drawing.
    if (!hasGlyph)
        o_Glyph = QRect();
}

QRect TQynCyFlatButton::GlyphDrawRect() const
{
    QRect glyphRect;
    QRect textRect;
    const QRect area = rect().marginsRemoved(m_Margins);
    const QSize glyph = GlyphDrawSize();
    // Must use the same area, glyph size and text width as paintEvent, or the returned rectangle
    // would not match the drawn glyph.
    LayoutContent(area, glyph, TextSize(CaptionFont(), area.width() - glyph.width()), glyphRect,
                  textRect);
    return glyphRect;
}

TQynCyFlatButton::TeState TQynCyFlatButton::CurrentState() const
{
    // The order sets precedence: disabled beats pressed, and pressed beats checked.
    if (!isEnabled())
        return StateDisabled;
    if (isDown())
        return StatePressed;
    if (isChecked())
        return StateSelected;
    return StateUp;
}

QPixmap TQynCyFlatButton::GlyphForState(TeState i_State) const
{
    if (m_ImageListOptions.ImageList) {
        const int index = m_ImageListOptions.IndexFor(TQynImageListOptions::TeState(int(i_State)));
        return m_ImageListOptions.ImageList->Image(index);
    }
    if (m_Glyph.isNull())
        return {};
    if (m_iNumGlyphs > 1) {
        // Several glyphs side by side: up, disabled, pressed, selected.
        const int part = int(i_State) < m_iNumGlyphs ? int(i_State) : 0;
        const int w = m_Glyph.width() / m_iNumGlyphs;
        return m_Glyph.copy(part * w, 0, w, m_Glyph.height());
    }
    if (i_State == StateDisabled && m_DisabledGlyphMode == TeDisabledGlyphMode::dgDrawMonochrome)
        return Silhouette(m_Glyph, m_MonochromeColor);
    return m_Glyph;
}

void TQynCyFlatButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect r = rect();
    const TeState state = CurrentState();

    // A flat, transparent button paints no face, so its parent shows through.
    if (!(m_bFlat && m_bTransparent)) {
        QLinearGradient gradient(r.topLeft(), r.bottomLeft());
        gradient.setColorAt(0, m_Degrade.FromColor);
        gradient.setColorAt(1, m_Degrade.ToColor);
        painter.fillRect(r, gradient);
        if (!m_Wallpaper.isNull())
            painter.drawTiledPixmap(r, m_Wallpaper);
    }
    // Metro hot and down styles: a light veil when hovered, a darker one when pressed.
    if (state == StatePressed || state == StateSelected)
        painter.fillRect(r, QColor(0, 0, 0, 40));
    else if (IsHovered() && state == StateUp)
        painter.fillRect(r, QColor(255, 255, 255, 40));
    if (!m_bFlat) {
        painter.setPen(m_Degrade.ToColor.darker(150));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }

    const QFont captionFont = CaptionFont();
    const QRect area = r.marginsRemoved(m_Margins);
    const QSize glyphSize = GlyphDrawSize();
    QRect glyphRect;
    QRect textRect;
    LayoutContent(area, glyphSize, TextSize(captionFont, area.width() - glyphSize.width()),
                  glyphRect, textRect);

    // Only the dgDoNotDraw mode hides the glyph, and only while disabled.
    const bool drawGlyph =
        state != StateDisabled || m_DisabledGlyphMode != TeDisabledGlyphMode::dgDoNotDraw;
    if (drawGlyph && glyphRect.isValid()) {
        const QPixmap glyph = GlyphForState(state);
        if (!glyph.isNull())
            painter.drawPixmap(glyphRect, glyph);
    }
    if (!text().isEmpty()) {
        painter.setFont(captionFont);
        painter.setPen(state == StateDisabled ? m_DisabledColor : m_FontColor);
        painter.drawText(textRect, TextFlags(), text());
    }
}

QSize TQynCyFlatButton::sizeHint() const
{
    // The hint measures the caption in the button's own font on one line, not in the shrunk
    // caption font, and adds 24 by 12 pixels of padding beyond the margins, with 28 x 28 as the
    // least result.
    const QFontMetrics fm(font());
    const QSize glyph = GlyphDrawSize();
    const QSize textSize = text().isEmpty() ? QSize() : fm.size(0, text());
    const bool horizontal = m_Layout == TeGlyphLayout::Left || m_Layout == TeGlyphLayout::Right;
    const int gap = (!glyph.isEmpty() && !textSize.isEmpty()) ? m_iSpacing : 0;
    QSize content = horizontal ? QSize(glyph.width() + gap + textSize.width(),
                                       qMax(glyph.height(), textSize.height()))
                               : QSize(qMax(glyph.width(), textSize.width()),
                                       glyph.height() + gap + textSize.height());
    content +=
        QSize(m_Margins.left() + m_Margins.right() + 24, m_Margins.top() + m_Margins.bottom() + 12);
    return content.expandedTo(QSize(28, 28));
}

QSize TQynCyFlatButton::minimumSizeHint() const
{
    return QSize(16, 16);
}
