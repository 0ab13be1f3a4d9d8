/*
 * Builds and drives the threshold dialog: source and result views side by side under title panels,
 * a help memo, a contrast icon and track bar, and Ok/Cancel buttons. SetCurrentImage has to come
 * before SetOriginalImage, because the source is rotated by the rotation the first call stores.
 * Each track bar change restarts a sandglass and starts a 500 ms timer. The timer step recomputes
 * the result from the rotated source only once the sandglass reports done. Slider positions and
 * thresholds are converted through TImageProcessing, the hidden-strip calls are forwarded to
 * m_Strip, and the dialog ends with 1 for Ok and 2 for Annuler or a close.
 */
#include "scanning/gui/F_ImageProcessing.h"

#include "foundation/QynTranslate.h"
#include "foundation/gui/F_Skin.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynCyPanel.h"
#include "foundation/gui/QynImage.h"
#include "foundation/gui/QynImageView.h"
#include "foundation/gui/SkinFactory.h"
#include "platform/imaging/ImageOps.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSlider>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// A caption panel fixed at 30 px, used for the two column headings.
TQynCyPanel *TitlePanel(const QString &i_StrCaption, QWidget *i_Parent)
{
    auto *panel = new TQynCyPanel(i_Parent);
    panel->SetCaption(i_StrCaption);
    panel->setFixedHeight(30);
    return panel;
}

} // namespace

TFImageProcessing::TFImageProcessing(QWidget *i_Parent)
    : QDialog(i_Parent)
{
    setObjectName("FImageProcessing");
    setWindowTitle(qynTr("Contraste"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    // Default size only; ShowModalOverAComponent may replace the geometry.
    resize(704, 562);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_zeGridPan = new TQynCyPanel(this);
    outer->addWidget(m_zeGridPan, 1);
    auto *grid = new QGridLayout(m_zeGridPan);
    grid->setContentsMargins(8, 8, 8, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(0);
    // Equal stretch on both columns, so the source and result views always share the width evenly.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    m_panTitleOriginal = TitlePanel(qynTr("Original"), m_zeGridPan);
    m_panTitleNew = TitlePanel(qynTr("En cours"), m_zeGridPan);
    m_ImageEnOriginal = new TQynImageView(m_zeGridPan);
    m_ImageEnNew = new TQynImageView(m_zeGridPan);
    grid->addWidget(m_panTitleOriginal, 0, 0);
    grid->addWidget(m_panTitleNew, 0, 1);
    grid->addWidget(m_ImageEnOriginal, 1, 0);
    grid->addWidget(m_ImageEnNew, 1, 1);
    // Only the view row grows; the title row and the help/threshold row keep their fixed heights.
    grid->setRowStretch(1, 1);

    m_panHelpContrast = new TQynCyPanel(m_zeGridPan);
    m_panHelpContrast->setFixedHeight(48);
    auto *helpLayout = new QHBoxLayout(m_panHelpContrast);
    helpLayout->setContentsMargins(4, 2, 4, 2);
    m_mmHelpContrast = new QPlainTextEdit(m_panHelpContrast);
    m_mmHelpContrast->setReadOnly(true);
    // Disabled so the help text cannot take focus or be selected; ApplySkin copies its active
    // colours into the disabled state.
    m_mmHelpContrast->setEnabled(false);
    m_mmHelpContrast->setFrameShape(QFrame::NoFrame);
    m_mmHelpContrast->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_mmHelpContrast->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_mmHelpContrast->setPlainText(
        qynTr("Ajuster le contraste à l'aide de la souris :") + QLatin1Char('\n') +
        qynTr("vers la gauche pour un document clair, vers la droite pour un document foncé."));
    helpLayout->addWidget(m_mmHelpContrast);
    // The help text sits under the source column and the track bar under the result column.
    grid->addWidget(m_panHelpContrast, 2, 0);

    m_cyPanThreshold = new TQynCyPanel(m_zeGridPan);
    m_cyPanThreshold->setFixedHeight(48);
    auto *thresholdLayout = new QHBoxLayout(m_cyPanThreshold);
    thresholdLayout->setContentsMargins(8, 4, 8, 4);
    thresholdLayout->setSpacing(10);
    m_ImgContrast = new TQynImage(m_cyPanThreshold);
    m_ImgContrast->setFixedSize(24, 24);
    m_ImgContrast->SetCenter(true);
    m_ImgContrast->SetProportional(true);
    m_ImgContrast->SetStretch(true);
    m_ImgContrast->setCursor(Qt::PointingHandCursor);
    m_ImgContrast->setToolTip(qynTr("Restaurer la valeur précédente"));
    thresholdLayout->addWidget(m_ImgContrast);
    m_TrackbBWThreshold = new QSlider(Qt::Horizontal, m_cyPanThreshold);
    // The 0..255 range is also what the drag tooltip divides by to place itself over the thumb.
    m_TrackbBWThreshold->setRange(0, 255);
    m_TrackbBWThreshold->setValue(127);
    m_TrackbBWThreshold->setSingleStep(2);
    m_TrackbBWThreshold->setPageStep(5);
    m_TrackbBWThreshold->setTickPosition(QSlider::NoTicks);
    m_TrackbBWThreshold->setFocusPolicy(Qt::NoFocus); // the track bar never keeps the focus
    m_TrackbBWThreshold->setToolTip(qynTr("Ajuster le contraste"));
    m_TrackbBWThreshold->setCursor(Qt::SizeHorCursor);
    thresholdLayout->addWidget(m_TrackbBWThreshold, 1);
    grid->addWidget(m_cyPanThreshold, 2, 1);

    m_CyPanel6 = new TQynCyPanel(this);
    m_CyPanel6->setFixedHeight(52);
    auto *buttons = new QHBoxLayout(m_CyPanel6);
    buttons->setContentsMargins(12, 8, 12, 8);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_BtOk = new TQynCyFlatButton(m_CyPanel6);
    m_BtOk->SetCaption(qynTr("Ok"));
    m_BtCancel = new TQynCyFlatButton(m_CyPanel6);
    m_BtCancel->SetCaption(qynTr("Annuler"));
    for (TQynCyFlatButton *button : {m_BtOk, m_BtCancel}) {
        button->setMinimumSize(110, 34);
        buttons->addWidget(button);
    }
    outer->addWidget(m_CyPanel6);

    // The 500 ms interval is the longest the result may lag behind a moving thumb.
    m_TimScrollThreshold.setInterval(ThresholdDelay_ms);
    m_TimScrollThreshold.setTimerType(Qt::PreciseTimer);
    connect(&m_TimScrollThreshold, &QTimer::timeout, this, [this] { TimScrollThresholdTimer(); });
    connect(m_TrackbBWThreshold, &QSlider::valueChanged, this,
            [this] { TrackbBWThresholdChange(); });
    // Emitted only while the thumb is dragged: with a 300 px bar at position 127 the value shows
    // 149 px along and 28 px above it.
    connect(m_TrackbBWThreshold, &QSlider::sliderMoved, this, [this](int i_iPosition) {
        QToolTip::showText(m_TrackbBWThreshold->mapToGlobal(
                               QPoint(m_TrackbBWThreshold->width() * i_iPosition / 255, -28)),
                           QString::number(i_iPosition), m_TrackbBWThreshold);
    });
    connect(m_ImgContrast, &TQynImage::clicked, this, [this] { ImgContrastClick(); });
    // Both views share one handler, which is told which view was pressed.
    for (TQynImageView *view : {m_ImageEnOriginal, m_ImageEnNew})
        connect(view, &TQynImageView::MousePressed, this,
                [this, view](Qt::MouseButton i_Button) { ImageMouseDown(view, i_Button); });
    // done(1) and done(2) become the value that exec, and so ShowModalOverAComponent, returns.
    connect(m_BtOk, &QAbstractButton::clicked, this, [this] { done(1); });
    connect(m_BtCancel, &QAbstractButton::clicked, this, [this] { done(2); });

    // Run last, once every widget it styles exists.
    ApplySkin();
}

TFImageProcessing::~TFImageProcessing() = default;

void TFImageProcessing::ApplySkin()
{
    const TFrmSkin *skin = QynActiveSkin();
    if (!skin)
        return;
    skin->AssignModalPanelContent(m_zeGridPan);
    skin->AssignModalPanelTop(m_panTitleOriginal);
    skin->AssignModalPanelTop(m_panTitleNew);
    skin->AssignModalPanelContent(m_cyPanThreshold);
    skin->AssignModalPanelBottom(m_CyPanel6);
    skin->AssignModalButtons(m_BtOk, m_BtCancel);
    m_ImgContrast->SetPicture(skin->GetImageProcessing_Contrast());
    skin->AssignContextualHelp(m_panHelpContrast, nullptr, m_mmHelpContrast);
    // One step smaller in whichever unit the font is set in: 12 px becomes 11 px, otherwise the
    // point size drops by 1.
    QFont smaller = m_mmHelpContrast->font();
    if (smaller.pixelSize() > 0)
        smaller.setPixelSize(smaller.pixelSize() - 1);
    else
        smaller.setPointSizeF(smaller.pointSizeF() - 1);
    m_mmHelpContrast->setFont(smaller);
    // The memo is disabled (read-only help): keep its skin colours in the disabled state too.
    QPalette pal = m_mmHelpContrast->palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Text})
        pal.setColor(QPalette::Disabled, role, pal.color(QPalette::Active, role));
    m_mmHelpContrast->setPalette(pal);
    for (TQynImageView *view : {m_ImageEnOriginal, m_ImageEnNew})
        view->SetBackground(Qt::white);
}

bool TFImageProcessing::SetCurrentImage(const QImage *i_CurrentImage, int i_Rotation_deg,
                                        int i_Threshold)
{
    // A null image leaves rotation, thresholds and views unchanged.
    if (!i_CurrentImage)
        return false;
    FCurrentRotation_deg = i_Rotation_deg;
    FCurrentThreshold = i_Threshold;
    // Kept apart from the current threshold so ImgContrastClick can go back to it.
    FInitialThreshold = i_Threshold;
    m_ImageEnNew->SetImage(*i_CurrentImage);
    // If the position changes, valueChanged fires and starts the recompute timer, as a drag would.
    m_TrackbBWThreshold->setValue(TImageProcessing::PositionFromThreshold(i_Threshold));
    return true;
}

bool TFImageProcessing::SetOriginalImage(const QImage *i_OriginalImage)
{
    if (!i_OriginalImage)
        return false;
    // Uses the rotation stored by SetCurrentImage; called first, it would use 0.
    FOriginalImage = imaging::rotate(*i_OriginalImage, FCurrentRotation_deg);
    m_ImageEnOriginal->SetImage(FOriginalImage);
    return true;
}

QImage TFImageProcessing::GetNewImage() const
{
    return m_ImageEnNew->Image();
}

void TFImageProcessing::TrackbBWThresholdChange()
{
    // Each change restarts the sandglass, so the timer step waits until changes stop reaching it.
    FSandglassThreshold.Start();
    // Starting a running timer would restart its interval: the result must follow the thumb
    // at least every 500 ms while it keeps moving.
    if (!m_TimScrollThreshold.isActive())
        m_TimScrollThreshold.start();
}

void TFImageProcessing::TimScrollThresholdTimer()
{
    // The timer keeps running while Dec returns false; it stops only once a recompute is made.
    if (!FSandglassThreshold.Dec())
        return;
    m_TimScrollThreshold.stop();
    const int threshold = TImageProcessing::ThresholdFromPosition(m_TrackbBWThreshold->value());
    m_panTitleNew->SetCaption(qynTr("Veuillez patienter..."));
    // Painted at once, because the thresholding below blocks the event loop and a queued update
    // would not show until it ends.
    m_panTitleNew->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Always from the untouched source, so successive thresholds never compound.
    m_ImageEnNew->SetImage(TImageProcessing::ApplyThreshold(FOriginalImage, threshold));
    FCurrentThreshold = threshold;
    ++m_iRecomputeCount;
    // Paired with the override set above; nothing between them returns early.
    QApplication::restoreOverrideCursor();
    m_panTitleNew->SetCaption(qynTr("En cours"));
}

void TFImageProcessing::ImgContrastClick()
{
    // Goes through the same valueChanged path, so the restored result also appears after the
    // timer; if the track bar is already there, nothing is recomputed.
    m_TrackbBWThreshold->setValue(TImageProcessing::PositionFromThreshold(FInitialThreshold));
}

void TFImageProcessing::ImageMouseDown(TQynImageView *i_View, Qt::MouseButton i_Button)
{
    // A left press turns auto-fit off for that view; any other button turns it back on at 100%
    // zoom.
    if (i_Button == Qt::LeftButton) {
        i_View->SetAutoFit(false);
    } else {
        i_View->SetAutoFit(true);
        i_View->SetZoom(100);
    }
}

bool TFImageProcessing::AddAImage(int i_IndexImage, const QImage *i_Image, int i_Rotation_deg, int)
{
    // A null image is skipped; the threshold argument is unused, and the result is false whatever
    // the strip does.
    if (i_Image)
        m_Strip.AddAImage(i_IndexImage, *i_Image, i_Rotation_deg);
    return false;
}

bool TFImageProcessing::ApplyThresholdOnImages(
    int i_NewThreshold, int i_IndexStart, int i_IndexEnd,
    const TFuncParameterizedProcessMessage &i_FuncProcessMessage)
{
    // The strip's own result is not passed on; the caller always gets false.
    m_Strip.ApplyThresholdOnImages(i_NewThreshold, i_IndexStart, i_IndexEnd, i_FuncProcessMessage);
    return false;
}

void TFImageProcessing::showEvent(QShowEvent *i_Event)
{
    // The base show runs first so the layout is activated at the window's final size.
    QDialog::showEvent(i_Event);
    // Let the two columns lay themselves out at the final size.
    m_zeGridPan->layout()->activate();
}

int TFImageProcessing::ShowModalOverAComponent(QWidget *i_Parent)
{
    // setWindowFlags hides the dialog; exec shows it again with the new borderless geometry, which
    // covers the parent exactly in screen coordinates.
    if (i_Parent) {
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        const QPoint origin = i_Parent->mapToGlobal(QPoint(0, 0));
        setGeometry(QRect(origin, i_Parent->size()));
    } else if (parentWidget()) {
        // Without i_Parent, the dialog is centred over its own parent's top-level window, if it
        // has one.
        move(parentWidget()->window()->geometry().center() - rect().center());
    }
    return exec();
}

void TFImageProcessing::reject()
{
    // Escape and the close button end with 2, the same as Annuler, rather than QDialog's usual 0.
    done(2);
}
