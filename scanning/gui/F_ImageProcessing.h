#pragma once

// The threshold window: the page as its source holds it ("Original") beside the page at the
// chosen black-and-white threshold ("En cours"), with a track bar under the result. The
// result is recomputed at most once per 500 ms while the thumb moves, always from the source
// page. The caller may then apply the chosen threshold to further pages of the document,
// loaded into a hidden strip (AddAImage, ApplyThresholdOnImages, GetImage).

#include "foundation/QynCallbacks.h"
#include "foundation/QynRoutine.h"
#include "scanning/ImageProcessing.h"

#include <QDialog>
#include <QImage>
#include <QTimer>

class QPlainTextEdit;
class QSlider;
class TQynCyFlatButton;
class TQynCyPanel;
class TQynImage;
class TQynImageView;

class TFImageProcessing : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ThresholdDelay_ms = 500;

    explicit TFImageProcessing(QWidget *i_Parent = nullptr);
    ~TFImageProcessing() override;

    // The page as displayed, its rotation and threshold; false for a null image.
    bool SetCurrentImage(const QImage *i_CurrentImage, int i_Rotation_deg, int i_Threshold);
    // The page as its source holds it (rotated here like the page views); false for null.
    bool SetOriginalImage(const QImage *i_OriginalImage);
    QImage GetNewImage() const;
    QImage NewImage() const { return GetNewImage(); }

    // The hidden strip of further pages (see the header comment); both return false always.
    bool AddAImage(int i_IndexImage, const QImage *i_Image, int i_Rotation_deg, int i_Threshold);
    int GetImageCount() const { return m_Strip.GetImageCount(); }
    void ClearImages() { m_Strip.ClearImages(); }
    bool ApplyThresholdOnImages(int i_NewThreshold, int i_IndexStart, int i_IndexEnd,
                                const TFuncParameterizedProcessMessage &i_FuncProcessMessage);
    QImage GetImage(int i_IndexSource) const { return m_Strip.GetImage(i_IndexSource); }

    // Shows the window modally exactly over i_Parent's client area (borderless), or centred
    // with its border without a parent; 1 for "Ok", 2 for "Annuler" or a closed window.
    int ShowModalOverAComponent(QWidget *i_Parent);

    int CurrentRotation_deg() const { return FCurrentRotation_deg; }
    int CurrentThreshold() const { return FCurrentThreshold; }
    int InitialThreshold() const { return FInitialThreshold; }

    // The timer's step (public for the tests): applies the new threshold once the slider rests.
    void TimScrollThresholdTimer();
    void ImgContrastClick();

    // Controls and helpers, for the tests and the render tool.
    QSlider *TrackbBWThreshold() const { return m_TrackbBWThreshold; }
    const QTimer &TimScrollThreshold() const { return m_TimScrollThreshold; }
    TQynSandGlass &SandglassThreshold() { return FSandglassThreshold; }
    TQynImageView *ImageEnOriginal() const { return m_ImageEnOriginal; }
    TQynImageView *ImageEnNew() const { return m_ImageEnNew; }
    TQynCyPanel *panTitleNew() const { return m_panTitleNew; }
    TQynCyFlatButton *BtOk() const { return m_BtOk; }
    TQynCyFlatButton *BtCancel() const { return m_BtCancel; }
    int RecomputeCount() const { return m_iRecomputeCount; }

protected:
    void showEvent(QShowEvent *i_Event) override;
    void reject() override;

private:
    void TrackbBWThresholdChange();
    void ImageMouseDown(TQynImageView *i_View, Qt::MouseButton i_Button);
    void ApplySkin();

    int FCurrentRotation_deg = 0;
    int FCurrentThreshold = 0;
    int FInitialThreshold = 0;
    QImage FOriginalImage;
    TQynSandGlass FSandglassThreshold{1, false};
    TImageProcessing m_Strip;
    QTimer m_TimScrollThreshold;
    int m_iRecomputeCount = 0;

    TQynCyPanel *m_zeGridPan = nullptr;
    TQynCyPanel *m_panTitleOriginal = nullptr;
    TQynCyPanel *m_panTitleNew = nullptr;
    TQynImageView *m_ImageEnOriginal = nullptr;
    TQynImageView *m_ImageEnNew = nullptr;
    TQynCyPanel *m_panHelpContrast = nullptr;
    QPlainTextEdit *m_mmHelpContrast = nullptr;
    TQynCyPanel *m_cyPanThreshold = nullptr;
    TQynImage *m_ImgContrast = nullptr;
    QSlider *m_TrackbBWThreshold = nullptr;
    TQynCyPanel *m_CyPanel6 = nullptr;
    TQynCyFlatButton *m_BtOk = nullptr;
    TQynCyFlatButton *m_BtCancel = nullptr;
};
