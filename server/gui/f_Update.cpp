/*
 * Runs the update window: the constructor takes or builds an update manager and calls
 * PrepareFolder, and CheckForUdpate asks the manager on a side task while events keep turning.
 * Showing the window schedules Timer1Timer once; it runs the manager's download with a progress
 * callback and a cancel check that reads FCancelUpdate, then starts the installer or warns. The
 * close button, Esc and the window's close all go through SBCloseClick, which sets the cancel flag
 * and ends the dialog only when no download is running. During a download, Timer1Timer closes the
 * window itself once the transfer returns.
 */
#include "server/gui/f_Update.h"

#include "foundation/QynDialog.h"
#include "foundation/QynNotifier.h"
#include "foundation/QynRunAside.h"
#include "foundation/QynTranslate.h"
#include "foundation/gui/F_Skin.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynCyPanel.h"
#include "foundation/gui/QynImage.h"
#include "foundation/gui/SkinFactory.h"
#include "server/EnvironmentManager.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

std::unique_ptr<TUpdateManager> DefaultManager()
{
    // Without an environment manager the manifest address is left empty.
    const QString manifest =
        gEnvironmentManager ? gEnvironmentManager->URLManifestFile() : QString();
    return std::make_unique<TUpdateManager>(TUpdateManager::DefaultUpdateDir(), manifest);
}

} // namespace

TFrmUpdate::TFrmUpdate(QWidget *i_Parent, std::unique_ptr<TUpdateManager> i_Manager)
    : QDialog(i_Parent)
    , m_Manager(i_Manager ? std::move(i_Manager) : DefaultManager())
{
    setObjectName("FrmUpdate");
    setWindowTitle(QStringLiteral(" QynScan Update"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(330, 340);
    // A window closed before any outcome reports 2.
    setResult(2);
    m_Manager->PrepareFolder();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_PanBackground = new TQynCyPanel(this);
    m_PanBackground->SetColor(palette().color(QPalette::Base));
    outer->addWidget(m_PanBackground);

    auto *root = new QVBoxLayout(m_PanBackground);
    root->setContentsMargins(24, 8, 8, 24);
    root->setSpacing(0);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    m_BtClose = new TQynCyFlatButton(m_PanBackground);
    m_BtClose->SetCaption(qynTr("Fermer"));
    closeRow->addWidget(m_BtClose);
    root->addLayout(closeRow);

    auto *content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 16, 0);
    content->setSpacing(14);
    m_ImgUpdate = new TQynImage(m_PanBackground);
    m_ImgUpdate->setFixedSize(191, 63);
    content->addWidget(m_ImgUpdate, 0, Qt::AlignHCenter);
    content->addSpacing(18);
    m_lblFormLib = new QLabel(qynTr("Téléchargement en cours..."), m_PanBackground);
    m_lblFormLib->setAlignment(Qt::AlignCenter);
    m_lblFormLib->setWordWrap(true);
    content->addWidget(m_lblFormLib);
    m_PBar = new QProgressBar(m_PanBackground);
    m_PBar->setRange(0, 100);
    m_PBar->setValue(0);
    m_PBar->setTextVisible(false);
    m_PBar->setFixedHeight(14);
    content->addWidget(m_PBar);
    m_LblInfo = new QLabel(qynTr("Veuillez patienter..."), m_PanBackground);
    m_LblInfo->setAlignment(Qt::AlignCenter);
    m_LblInfo->setWordWrap(true);
    content->addWidget(m_LblInfo);
    content->addStretch(1);
    root->addLayout(content, 1);

    connect(m_BtClose, &QAbstractButton::clicked, this, [this] { SBCloseClick(); });

    if (const TFrmSkin *skin = QynActiveSkin()) {
        skin->AssignLoginPanels(nullptr, m_PanBackground, nullptr);
        skin->AssignUpdateImage(m_ImgUpdate);
        skin->AssignLabelTitle(m_lblFormLib);
        skin->AssignLabelGeneric(m_LblInfo);
        skin->AssignBtDiscretClose(m_BtClose);
    }
}

TFrmUpdate::~TFrmUpdate() = default;

bool TFrmUpdate::CheckForUdpate()
{
    // The manifest may take long to come (a slow or stalled platform): the windows stay alive
    // meanwhile, and a program that quits stops waiting for it.
    bool newer = false;
    // The lambda writes newer by reference. The manager's cancel check reads the token handed to
    // the task, so the wait stops when QynRunAside cancels.
    const bool bCompleted = QynRunAside([this, &newer](const std::atomic<bool> &i_Cancelled) {
        newer = m_Manager->CheckForUdpate([&i_Cancelled] { return i_Cancelled.load(); });
    });
    // An interrupted run never reports true, whatever newer holds.
    newer = newer && bCompleted;
    if (!newer)
        setResult(2);
    return newer;
}

int TFrmUpdate::ShowModal()
{
    return exec();
}

void TFrmUpdate::showEvent(QShowEvent *i_Event)
{
    QDialog::showEvent(i_Event);
    // m_bDownloadStarted keeps a second show from starting another download. The one-millisecond
    // timer lets showEvent return and the window draw before the blocking download begins.
    if (m_bAutoStart && !m_bDownloadStarted) {
        m_bDownloadStarted = true;
        QTimer::singleShot(1, this, [this] { Timer1Timer(); });
    }
}

void TFrmUpdate::ShowInfo(const QString &i_StrText)
{
    m_LblInfo->setText(i_StrText);
    // Painted at once, since the download holds the event loop.
    m_LblInfo->repaint();
}

void TFrmUpdate::SetCancelUpdate(bool i_bValue)
{
    FCancelUpdate = i_bValue;
    // Turning the flag off leaves the shown text as it is.
    if (i_bValue)
        ShowInfo(TUpdateManager::TextAbandoned());
}

void TFrmUpdate::DownloadProgress(int i_iPercent)
{
    // A negative percent means the size is unknown; a 0..0 range gives a busy bar. Other values
    // are clamped, e.g. 130 shows as 100.
    if (i_iPercent >= 0) {
        m_PBar->setRange(0, 100);
        m_PBar->setValue(qBound(0, i_iPercent, 100));
    } else {
        m_PBar->setRange(0, 0); // size unknown: marquee
    }
    // Keep the window alive so that the close button works during the download.
    QCoreApplication::processEvents();
}

void TFrmUpdate::Timer1Timer()
{
    // While this is set, a close clicked from within the progress callbacks only raises the cancel
    // flag, which the download polls.
    m_bDownloading = true;
    const TUpdateManager::TeDownloadResult outcome = m_Manager->DownloadSetup(
        [this](int i_iPercent) { DownloadProgress(i_iPercent); }, [this] { return FCancelUpdate; });
    m_bDownloading = false;
    // A cancel wins over whatever outcome the manager reports: the window closes without warnings.
    if (FCancelUpdate) {
        SBCloseClick();
        return;
    }
    switch (outcome) {
    case TUpdateManager::TeDownloadResult::Downloaded:
        // Success returns early so that SBCloseClick does not mark it as abandoned or set result
        // 2.
        if (m_Manager->StartInstaller()) {
            done(1);
            return;
        }
        Warn(TUpdateManager::WarnInstallerNotOpened(m_Manager->InstallerFile()));
        break;
    case TUpdateManager::TeDownloadResult::Interrupted:
        ShowInfo(TUpdateManager::TextInterrupted());
        Warn(TUpdateManager::WarnDownloadFailed());
        break;
    case TUpdateManager::TeDownloadResult::Failed:
        ShowInfo(TUpdateManager::TextCannotDownload());
        Warn(TUpdateManager::WarnDownloadFailed(m_Manager->LastFailureReason()));
        break;
    case TUpdateManager::TeDownloadResult::DigestMismatch:
        Warn(TUpdateManager::WarnCorrupted());
        break;
    case TUpdateManager::TeDownloadResult::Cancelled:
        break;
    }
    // Each remaining path ends here: the cancel flag is set, the abandon text shown, and done(2)
    // runs because m_bDownloading is false again.
    SBCloseClick();
}

void TFrmUpdate::Warn(const QString &i_StrMessage)
{
    // The notifier takes the title first, the warning box takes the message first.
    if (FUINotifier)
        FUINotifier->Warning(TUpdateManager::WarnTitle(), i_StrMessage);
    else
        TqynDialog::Warning(i_StrMessage, TUpdateManager::WarnTitle());
}

void TFrmUpdate::SBCloseClick()
{
    SetCancelUpdate(true);
    // During the download the transfer sees the flag and stops; the window closes after it.
    if (!m_bDownloading)
        done(2);
}

void TFrmUpdate::reject()
{
    // Esc and the window's close follow the close button's path, so a running download is stopped
    // rather than left behind.
    SBCloseClick();
}
