#pragma once

// The tray button of the main window's tray column (and the trash): left glyph, optional right
// glyph, caption, optional sub-caption under it (the tray's document count), a counter with a
// change signal, idle and selected colours and a metro frame, all painted by the button.
// Given a state manager, the buttons behave as one radio group across parents.

#include "foundation/gui/QynCyFlatButtonBase.h"
#include "foundation/gui/QynINotifierManager.h"
#include "foundation/gui/QynImageList.h"

#include <memory>

class TQynCyFlatGriddedButton : public TQynCyFlatButtonBase
{
    Q_OBJECT
public:
    enum TeState
    {
        StateUp,
        StateDisabled,
        StatePressed,
        StateSelected
    };

    explicit TQynCyFlatGriddedButton(QWidget *i_Parent = nullptr);

    QString DataString; // free for the owner (the tray's folder name)

    int Counter() const { return m_iCounter; }
    // Stores the value and emits CounterChanged, even when the value did not change.
    void SetCounter(int i_iValue);

    std::shared_ptr<INotifierManager> ButtonStateManager() const { return m_Manager; }
    void SetButtonStateManager(std::shared_ptr<INotifierManager> i_Manager);

    bool Down() const { return isChecked(); }
    void SetDown(bool i_bDown) { setChecked(i_bDown); }
    int GroupIndex() const { return m_iGroupIndex; }
    void SetGroupIndex(int i_iIndex);
    bool AllowAllUp() const { return m_bAllowAllUp; }
    void SetAllowAllUp(bool i_bOn) { m_bAllowAllUp = i_bOn; }

    int MetroFrameWidth() const { return m_iMetroFrameWidth; }
    void SetMetroFrameWidth(int i_iWidth);
    QColor ColorIdle() const { return m_ColorIdle; }
    void SetColorIdle(const QColor &i_Color);
    QColor ColorSelected() const { return m_ColorSelected; }
    void SetColorSelected(const QColor &i_Color);
    bool CaptionForceBoldWhenSelected() const { return m_bCaptionForceBoldWhenSelected; }
    void SetCaptionForceBoldWhenSelected(bool i_bOn);
    Qt::Alignment CaptionAlignment() const { return m_CaptionAlignment; }
    void SetCaptionAlignment(Qt::Alignment i_Alignment);
    bool ShowGlyphLeft() const { return m_bShowGlyphLeft; }
    void SetShowGlyphLeft(bool i_bOn);
    bool ShowGlyphRight() const { return m_bShowGlyphRight; }
    void SetShowGlyphRight(bool i_bOn);
    bool ShowSubCaption() const { return m_bShowSubCaption; }
    void SetShowSubCaption(bool i_bOn);
    bool DrawGlyphsWhenDisabled() const { return m_bDrawGlyphsWhenDisabled; }
    void SetDrawGlyphsWhenDisabled(bool i_bOn);
    const TQynImageListOptions &ImageListGlyphLeft() const { return m_GlyphLeft; }
    void SetImageListGlyphLeft(const TQynImageListOptions &i_Options);
    const TQynImageListOptions &ImageListGlyphRight() const { return m_GlyphRight; }
    void SetImageListGlyphRight(const TQynImageListOptions &i_Options);
    QString SubCaption() const { return m_StrSubCaption; }
    void SetSubCaption(const QString &i_StrText);
    QFont SubCaptionFont() const { return m_SubCaptionFont; }
    // Copies the font and stores its height as the design height.
    void SetSubCaptionFont(const QFont &i_Font);
    QColor SubCaptionFontColor() const { return m_SubCaptionColor; }
    void SetSubCaptionFontColor(const QColor &i_Color);
    Qt::Alignment SubCaptionAlignment() const { return m_SubCaptionAlignment; }
    void SetSubCaptionAlignment(Qt::Alignment i_Alignment);
    int SubCaptionSpacing() const { return m_iSubCaptionSpacing; }
    void SetSubCaptionSpacing(int i_iSpacing);

    // Design glyph sizes (setting one also sets its effective size, unscaled).
    int LeftImageWidth() const { return m_iMemoLeftImageWidth; }
    int LeftImageHeight() const { return m_iMemoLeftImageHeight; }
    int RightImageWidth() const { return m_iMemoRightImageWidth; }
    int RightImageHeight() const { return m_iMemoRightImageHeight; }
    void SetLeftImageSize(int i_iWidth, int i_iHeight);
    void SetRightImageSize(int i_iWidth, int i_iHeight);
    QSize EffectiveLeftImageSize() const { return {m_iLeftImageWidth, m_iLeftImageHeight}; }
    QSize EffectiveRightImageSize() const { return {m_iRightImageWidth, m_iRightImageHeight}; }
    // The platform scaled the button by M / D.
    void ApplyScale(int i_M, int i_D);

    // Copies the look of a template button (not caption, hint, sub-caption text, counter,
    // data, group index, size or position).
    void AssignSkin(const TQynCyFlatGriddedButton *i_Source);

    // Layout of one drawing, for a client rectangle.
    QRect ComputeGlyphRect(bool i_bDraw, const QRect &i_R, bool i_bLeftSide) const;
    void ComputeCaptionRects(const QRect &i_R, const QRect &i_GlyphLeft, const QRect &i_GlyphRight,
                             bool i_bDrawSubCaption, QRect &o_Caption, QRect &o_SubCaption) const;
    int MeasureCaptionWidth(const QRect &i_R, int i_iGlyphWidth) const;

    TeState CurrentState() const;
    QSize sizeHint() const override;

signals:
    void CounterChanged(TQynCyFlatGriddedButton *i_Sender);
    // After each drawing, for owners that paint extras over the button.
    void Painted(TQynCyFlatGriddedButton *i_Sender);

protected:
    void nextCheckState() override;
    void paintEvent(QPaintEvent *i_Event) override;

private:
    void DrawFrame(QPainter &io_Painter, QRect i_R, TeState i_State, bool i_bMouseOver,
                   bool i_bBackground) const;
    void DrawGlyph(QPainter &io_Painter, TeState i_State, const QRect &i_Rect,
                   const TQynImageListOptions &i_Options) const;
    void DrawTextInRect(QPainter &io_Painter, const QString &i_Text, const QRect &i_Rect,
                        const QFont &i_Font, const QColor &i_Color, Qt::Alignment i_Alignment,
                        bool i_bWordWrap) const;

    int m_iCounter = 0;
    std::shared_ptr<INotifierManager> m_Manager;
    int m_iGroupIndex = 0;
    bool m_bAllowAllUp = false;
    bool m_bCaptionForceBoldWhenSelected = false;
    bool m_bShowGlyphLeft = true;
    bool m_bShowGlyphRight = false;
    bool m_bShowSubCaption = true;
    bool m_bDrawGlyphsWhenDisabled = true;
    int m_iMetroFrameWidth = 2;
    TQynImageListOptions m_GlyphLeft;
    TQynImageListOptions m_GlyphRight;
    Qt::Alignment m_CaptionAlignment = Qt::AlignLeft;
    QString m_StrSubCaption;
    int m_iMemoSubCaptionFontHeight = 0;
    QFont m_SubCaptionFont;
    QColor m_SubCaptionColor = Qt::black;
    Qt::Alignment m_SubCaptionAlignment = Qt::AlignLeft;
    int m_iSubCaptionSpacing = 0;
    QColor m_ColorIdle = QColor(0xFF, 0xFF, 0xFF);
    QColor m_ColorSelected = QColor(0xD6, 0xE0, 0xEE);
    int m_iMemoLeftImageHeight = 16;
    int m_iMemoLeftImageWidth = 16;
    int m_iMemoRightImageHeight = 16;
    int m_iMemoRightImageWidth = 16;
    int m_iLeftImageHeight = 0;
    int m_iLeftImageWidth = 0;
    int m_iRightImageHeight = 0;
    int m_iRightImageWidth = 0;
};
