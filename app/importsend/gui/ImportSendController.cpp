#include "app/importsend/gui/ImportSendController.h"

#include "app/acquire/AcquireModel.h"
#include "app/acquire/gui/AcquireServices.h"
#include "app/acquire/gui/AcquireState.h"
#include "app/acquire/gui/AcquireUi.h"
#include "foundation/Globals.h"
#include "foundation/MessageFormat.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynNotifier.h"
#include "foundation/QynTranslate.h"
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
#include <utility>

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
    m_Flow.SetActivity(&io_Model.Activity);
    m_Flow.SetOnDropWaits([this](const QStringList &i_Names, const QString &i_StrTray) {
        TellDropWaits(i_Names, i_StrTray);
    });
    // "Annuler" under the import gauge stops the import: the converter ends Ghostscript at once.
    if (m_Progress.cyProgPanDragNDrop)
        connect(m_Progress.cyProgPanDragNDrop, &TQynCyProgressionPanel::CancelClicked, this,
                [this] { m_bImportCancelled = true; });
    connect(m_Top.BtEnvoyer, &QAbstractButton::clicked, this, [this] { BtnEnvoyerClick(); });
    m_TakenDropRetry.setSingleShot(true);
    m_TakenDropRetry.setInterval(100);
    connect(&m_TakenDropRetry, &QTimer::timeout, this, [this] { RunTakenDrops(); });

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
    // The send tells its own outcome (boxes, the summary, the trays counted again).
    (void)m_Flow.BtnEnvoyerClick();
    // One server-error window serves one send.
    m_ServerErrorWindow.reset();
}

void TImportSendController::WMDropFiles(const QList<QUrl> &i_Urls, bool i_bOnTrash)
{
    m_Flow.TakeDrop(i_Urls, i_bOnTrash);
    RunTakenDrops();
}

void TImportSendController::RunTakenDrops()
{
    for (;;) {
        auto outcome = TImportSendFlow::TeTakenDrop::None;
        // Run from the event loop: nothing may escape into it. What was imported stays.
        try {
            outcome = m_Flow.RunNextTakenDrop(IsScanning());
        } catch (const std::exception &e) {
            QynTraceExc(QStringLiteral("!!!"), e);
            outcome = TImportSendFlow::TeTakenDrop::Imported;
        }
        switch (outcome) {
        case TImportSendFlow::TeTakenDrop::Imported:
            if (m_Services.ShowTrayMode)
                m_Services.ShowTrayMode();
            break;
        case TImportSendFlow::TeTakenDrop::Told:
            break;
        case TImportSendFlow::TeTakenDrop::Waits:
            m_TakenDropRetry.start();
            return;
        case TImportSendFlow::TeTakenDrop::None:
            return;
        }
    }
}

void TImportSendController::TellDropWaits(const QStringList &i_Names, const QString &i_StrTray)
{
    QynTrace(QStringLiteral("drop waits for the %1: %2")
                 .arg(TActivity::Name(m_Model.Activity.Current()), i_Names.join(u' ')));
    if (m_Services.Notifier == nullptr)
        return;
    const QString files = i_Names.join(QStringLiteral(", "));
    const QString message =
        i_StrTray.isEmpty()
            ? TMessageFormat::Fill(qynTr("Import de %s en attente : il commencera à la fin de "
                                         "l'opération en cours."),
                                   {files})
            : TMessageFormat::Fill(qynTr("Import de %s dans %s en attente : il commencera à la "
                                         "fin de l'opération en cours."),
                                   {files, i_StrTray});
    m_Services.Notifier->Information(qynTr("Import de document(s)"), message);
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
    if (type == QEvent::DragLeave && IsOverWindow(i_Watched)) {
        m_DragUrls.clear();
        m_bDragTaken = false;
    }
    if ((type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) ||
        !IsOverWindow(i_Watched))
        return QObject::eventFilter(i_Watched, i_Event);
    auto *drop = static_cast<QDropEvent *>(i_Event);
    // Drags inside the program (the tree's own moves) belong to other flows.
    if (drop->source() != nullptr || !drop->mimeData()->hasUrls())
        return QObject::eventFilter(i_Watched, i_Event);
    // The addresses are read once, as the drag enters. Each reading asks the source program
    // through the X server: at every move that is a round trip to a source that may be slow,
    // and at the drop the source may have ended already (it counts the drop as done once the
    // button is released), leaving a drop without addresses.
    if (type == QEvent::DragEnter || m_DragUrls.isEmpty())
        m_DragUrls = drop->mimeData()->urls();
    if (type != QEvent::Drop) {
        m_bDragTaken = m_Flow.AcceptsDrop(true, IsScanning(), m_DragUrls);
        if (m_bDragTaken) {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
        } else {
            drop->ignore();
        }
        return true;
    }
    const QList<QUrl> urls = std::exchange(m_DragUrls, {});
    // The source counts the drop as copied when the last answer took it, whatever the drop's
    // own answer: such a drop is imported once the program can (an import or a send may have
    // begun since), or the user is told why not.
    if (!std::exchange(m_bDragTaken, false)) {
        QynTrace(QStringLiteral("drop refused: the drag's last answer refused it"));
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    m_Flow.TakeDrop(urls, IsOverTrash(static_cast<QWidget *>(i_Watched), drop->position()));
    // The import runs once the drag is over: the program that offered the files is not kept
    // waiting meanwhile.
    QTimer::singleShot(0, this, [this] { RunTakenDrops(); });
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
