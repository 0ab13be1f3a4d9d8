#pragma once

// The flat push button of every window: a gradient face, a glyph picture drawn at a fixed
// (DPI-scaled) size whatever the picture's own size, an optional shrinking of the caption font
// until the caption fits, and AssignSkin, which copies the look of a skin template button.

#include "foundation/gui/QynCyFlatButtonBase.h"
#include "foundation/gui/QynCyPanel.h"
#include "foundation/gui/QynImageList.h"

#include <QPixmap>

enum class TeGlyphLayout
{
    Left,
    Right,
    Top,
    Bottom
};

enum class TeDisabledGlyphMode
{
    dgDoNotDraw,
    dgDrawNormal,
    dgDrawMonochrome
};

class TQynCyFlatButton : public TQynCyFlatButtonBase
{
    Q_OBJECT
public:
    // The smallest caption font size (pixels or points, as the font is set) the fitting uses.
    static constexpr int MinAdjustedFontSize = 6;

    explicit TQynCyFlatButton(QWidget *i_Parent = nullptr);

    bool AutoAdjustFont() const { return m_bAutoAdjustFont; }
    void SetAutoAdjustFont(bool i_bOn);

    // Design glyph size as laid out; setting it also sets the effective size (unscaled).
    int ImageWidth() const { return m_iMemoImageWidth; }
    int ImageHeight() const { return m_iMemoImageHeight; }
    void SetImageWidth(int i_iWidth);
    void SetImageHeight(int i_iHeight);
    int EffectiveImageWidth() const { return m_iImageWidth; }
    int EffectiveImageHeight() const { return m_iImageHeight; }
    // The platform scaled the button by M / D: effective glyph size := design x M / D.
    void ApplyScale(int i_M, int i_D);

    TeGlyphLayout Layout() const { return m_Layout; }
    void SetLayout(TeGlyphLayout i_Layout);

    QPixmap Glyph() const { return m_Glyph; }
    void SetGlyph(const QPixmap &i_Glyph);
    int NumGlyphs() const { return m_iNumGlyphs; }
    void SetNumGlyphs(int i_iCount);
    const TQynDegrade &Degrade() const { return m_Degrade; }
    void SetDegrade(const TQynDegrade &i_Degrade);
    QPixmap Wallpaper() const { return m_Wallpaper; }
    void SetWallpaper(const QPixmap &i_Wallpaper);
    const TQynImageListOptions &ImageListOptions() const { return m_ImageListOptions; }
    void SetImageListOptions(const TQynImageListOptions &i_Options);
    QColor MonochromeGlyphColor() const { return m_MonochromeColor; }
    void SetMonochromeGlyphColor(const QColor &i_Color);
    TeDisabledGlyphMode DisabledGlyphMode() const { return m_DisabledGlyphMode; }
    void SetDisabledGlyphMode(TeDisabledGlyphMode i_Mode);

    // Copies the look of a template button (not its caption, hint, size or position).
    void AssignSkin(const TQynCyFlatButton *i_Source, int i_PixelsPerInch = 96);

    // The font the caption is drawn with: the button's font, shrunk when AutoAdjustFont is on
    // until the caption fits (never below MinAdjustedFontSize).
    QFont CaptionFont() const;
    // The glyph's drawing size for the current mode (0 x 0 without a glyph).
    QSize GlyphDrawSize() const;
    // Where the glyph is drawn for the current geometry (empty without a glyph).
    QRect GlyphDrawRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *i_Event) override;
    void LookChanged(bool i_bAffectsSize) override;

private:
    enum TeState
    {
        StateUp,
        StateDisabled,
        StatePressed,
        StateSelected
    };
    TeState CurrentState() const;
    QPixmap GlyphForState(TeState i_State) const;
    void LayoutContent(const QRect &i_Area, const QSize &i_Glyph, const QSize &i_Text,
                       QRect &o_Glyph, QRect &o_Text) const;
    QSize TextSize(const QFont &i_Font, int i_iMaxWidth) const;
    int TextFlags() const;

    bool m_bAutoAdjustFont = false;
    int m_iMemoImageHeight = 0;
    int m_iMemoImageWidth = 0;
    int m_iImageHeight = 16;
    int m_iImageWidth = 16;
    TeGlyphLayout m_Layout = TeGlyphLayout::Left;
    QPixmap m_Glyph;
    int m_iNumGlyphs = 1;
    TQynDegrade m_Degrade;
    QPixmap m_Wallpaper;
    TQynImageListOptions m_ImageListOptions;
    QColor m_MonochromeColor = Qt::gray;
    TeDisabledGlyphMode m_DisabledGlyphMode = TeDisabledGlyphMode::dgDrawMonochrome;
};
