#include "app/importsend/gui/ImportSendController.h"

#include "app/acquire/AcquireModel.h"
#include "app/acquire/gui/AcquireServices.h"
#include "app/acquire/gui/AcquireState.h"
#include "app/acquire/gui/AcquireUi.h"
#include "foundation/Globals.h"
#include "foundation/QynFileTracer.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynCyPanel.h"
#include "foundation/gui/QynCyProgressionPanel.h"
#include "foundation/gui/QynImageView.h"
#include "foundation/qynApplication.h"
#include "server/ServerResponseModel.h"
#include "workspace/User.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>

TImportSendController::TImportSendController(TTopBarUi &i_Top, TDocumentAreaUi &i_Area,
                                             TProgressUi &i_Progress, TAcquireModel &io_Model,
                                             TAcquireSendState &io_Send,
                                             TImportSendServices i_Services, QObject *i_Parent)
    : QObject(i_Parent)
    , m_Top(i_Top)
    , m_Area(i_Area)
    , m_Progress(i_Progress)
    , m_Model(io_Model)
    , m_Send(io_Send)
    , m_Services(std::move(i_Services))
    , m_Flow(io_Model.Session, io_Model.Documents, io_Model.Tables, *this, m_Services.Notifier,
             io_Send.m_bEnvoiEnCours)
{
    m_Flow.SetCloseChooser(m_Services.CloseChooser);
    // "Annuler" under the import gauge stops the import: the converter ends Ghostscript at once.
    if (m_Progress.cyProgPanDragNDrop)
        connect(m_Progress.cyProgPanDragNDrop, &TQynCyProgressionPanel::CancelClicked, this,
                [this] { m_bImportCancelled = true; });
    connect(m_Top.BtEnvoyer, &QAbstractButton::clicked, this, [this] { BtnEnvoyerClick(); });

    // Files offered by another program drop anywhere on the window. The application's filter
    // sees them before any control of the window does: a control that takes drops of its own
    // (a text field would insert the addresses as text) never gets them.
    if (m_Services.Window) {
        m_Services.Window->setAcceptDrops(true);
        qApp->installEventFilter(this);
    }
}

TImportSendController::~TImportSendController()
{
    qApp->removeEventFilter(this);
}

void TImportSendController::AddHandlers()
{
    m_Flow.AddHandlers(m_Model.Tables.Handlers());
}

void TImportSendController::SetServers(ISendServer *zeServer, ISendServer *zeServerGED)
{
    m_Flow.SetServers(zeServer, zeServerGED);
}

void TImportSendController::SetUser(const TUserInfo &i_User,
                                    TGEDMetadata::TeDocumentAccess i_GEDAccess)
{
    m_Flow.SetUser({i_User.Mail(), TqynApplication::GetName(), Globals::GetAppVersion()},
                   i_GEDAccess);
}

void TImportSendController::BtnEnvoyerClick()
{
    m_Flow.BtnEnvoyerClick();
    // One server-error window serves one send.
    m_ServerErrorWindow.reset();
}

void TImportSendController::WMDropFiles(const QList<QUrl> &i_Urls, bool i_bOnTrash)
{
    // Run from the event loop: nothing may escape into it. What was imported stays.
    try {
        m_Flow.DropFiles(i_Urls, i_bOnTrash);
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!!"), e);
    }
    if (m_Services.ShowTrayMode)
        m_Services.ShowTrayMode();
}

bool TImportSendController::IsOverWindow(const QObject *i_Watched) const
{
    const QWidget *window = m_Services.Window;
    const auto *widget = qobject_cast<const QWidget *>(i_Watched);
    return window && widget && (widget == window || window->isAncestorOf(widget));
}

bool TImportSendController::IsOverTrash(const QWidget *i_Receiver, QPointF i_Pos) const
{
    QWidget *window = m_Services.Window;
    if (!m_Services.Trash || !window)
        return false;
    const QPoint at = window->mapFromGlobal(i_Receiver->mapToGlobal(i_Pos.toPoint()));
    const QWidget *under = window->childAt(at);
    return under && (under == m_Services.Trash || m_Services.Trash->isAncestorOf(under));
}

bool TImportSendController::eventFilter(QObject *i_Watched, QEvent *i_Event)
{
    const QEvent::Type type = i_Event->type();
    if ((type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) ||
        !IsOverWindow(i_Watched))
        return QObject::eventFilter(i_Watched, i_Event);
    auto *drop = static_cast<QDropEvent *>(i_Event);
    // Drags inside the program (the tree's own moves) belong to other flows.
    if (drop->source() != nullptr || !drop->mimeData()->hasUrls())
        return QObject::eventFilter(i_Watched, i_Event);
    const QList<QUrl> urls = drop->mimeData()->urls();
    const bool scanning = m_Services.IsScanning && m_Services.IsScanning();
    if (!m_Flow.AcceptsDrop(true, scanning, urls)) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        const bool onTrash = IsOverTrash(static_cast<QWidget *>(i_Watched), drop->position());
        // The import runs once the drag is over: the program that offered the files is not
        // kept waiting meanwhile.
        QTimer::singleShot(0, this, [this, urls, onTrash] { WMDropFiles(urls, onTrash); });
    }
    return true;
}

TQynCyProgressionPanel *TImportSendController::Panel(TeProgressPanel i_ePanel) const
{
    return i_ePanel == TeProgressPanel::Import ? m_Progress.cyProgPanDragNDrop
                                               : m_Progress.cyProgPanEnvoi;
}

IServerResponseView *TImportSendController::ServerErrorWindow()
{
    if (!m_ServerErrorWindow && m_Services.MakeServerErrorWindow)
        m_ServerErrorWindow = m_Services.MakeServerErrorWindow(m_Services.Window);
    return m_ServerErrorWindow.get();
}

void TImportSendController::ProgressOpen(TeProgressPanel i_ePanel, const QString &i_StrCaption,
                                         int i_iMax)
{
    TQynCyProgressionPanel *panel = Panel(i_ePanel);
    panel->SetCaption(i_StrCaption);
    panel->SetGauge(1, i_iMax);
    if (i_ePanel == TeProgressPanel::Import) {
        m_bImportCancelled = false;
        panel->SetCancelVisible(true);
    }
    if (m_Services.Busy)
        m_Services.Busy->OpenPanel(panel);
}

void TImportSendController::ProgressStep(TeProgressPanel i_ePanel, const QString &i_StrCaption)
{
    TQynCyProgressionPanel *panel = Panel(i_ePanel);
    panel->SetCaption(i_StrCaption);
    panel->StepIt();
}

void TImportSendController::ProgressCaption(TeProgressPanel i_ePanel, const QString &i_StrCaption)
{
    Panel(i_ePanel)->SetCaption(i_StrCaption);
}

void TImportSendController::ProgressClose(TeProgressPanel i_ePanel)
{
    if (m_Services.Busy)
        m_Services.Busy->ClosePanel(Panel(i_ePanel));
}

void TImportSendController::BeginBusy()
{
    if (m_iBusy++ > 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Tray clicks wait for the end of the import or send.
    if (m_Services.Areas)
        m_Services.Areas->SetCanClick(false);
}

void TImportSendController::EndBusy()
{
    if (m_iBusy == 0 || --m_iBusy > 0)
        return;
    if (m_Services.Areas)
        m_Services.Areas->SetCanClick(true);
    QApplication::restoreOverrideCursor();
}

void TImportSendController::SetViewsLocked(bool i_bLocked)
{
    if (m_Services.Busy)
        m_Services.Busy->SetViewsLocked(i_bLocked);
}

void TImportSendController::ProcessMessages()
{
    if (m_Services.ProcessMessages)
        m_Services.ProcessMessages();
}

bool TImportSendController::IsAppClosing()
{
    return m_Services.IsAppClosing && m_Services.IsAppClosing();
}
