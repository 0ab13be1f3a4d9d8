/*
 * Turns the main window's delete, tray-drop, threshold and unlock actions into calls on a
 * TTrayCommands, and answers that object's questions about trays, selection, documents and busy
 * state as its ITrayCommandHost. The commands sit on a TTrayDocumentTransfer built from the
 * session's repository, and both are rebuilt whenever the session resets. Drags onto tray buttons
 * reach the controller through an event filter installed by WatchTrayButtons, and the filter uses
 * the same check as Classeur_DynamiqueDragOver. The window's own state is reached only through the
 * optional hooks in m_Services, and each missing hook falls back to a neutral answer.
 */
#include "app/acquire/gui/AcquireTransferController.h"

#include "app/acquire/CompanySession.h"
#include "app/acquire/DiskRoom.h"
#include "app/acquire/TrayDocuments.h"
#include "foundation/QynFileTracer.h"
#include "scanning/ImagingFactory.h"
#include "scanning/gui/F_ImageProcessing.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QWidget>
#include <exception>

TAcquireTransferController::TAcquireTransferController(TCompanySession &i_Session,
                                                       TTrayDocuments &i_Docs,
                                                       const TSupportedFileTables &i_Tables,
                                                       TTransferServices i_Services,
                                                       QObject *i_Parent)
    : QObject(i_Parent)
    , m_Session(i_Session)
    , m_Docs(i_Docs)
    , m_Tables(i_Tables)
    , m_Services(std::move(i_Services))
{
    // Built before the connection so m_Commands already exists for the first handler call, even if
    // the session never resets.
    Rebind();
    connect(&m_Session, &TCompanySession::Reset, this, &TAcquireTransferController::Rebind);
}

TAcquireTransferController::~TAcquireTransferController() = default;

void TAcquireTransferController::Rebind()
{
    // The commands are built on *m_Transfer, so they are dropped before the transfer they were
    // built on is replaced.
    m_Commands.reset();
    m_Transfer = std::make_unique<TTrayDocumentTransfer>(m_Session.Repository(), m_Tables);
    // Without a MetadataDefaults hook the transfer gets default-constructed defaults.
    m_Transfer->SetMetadataDefaults(m_Services.MetadataDefaults ? m_Services.MetadataDefaults()
                                                                : TMetadataDefaults());
    m_Commands =
        std::make_unique<TTrayCommands>(static_cast<ITrayCommandHost &>(*this), *m_Transfer);
}

// ---- Commands -----------------------------------------------------------------------------------

bool TAcquireTransferController::MayStart() const
{
    // Without a MayStart hook every command may start; a refusal is only traced, not shown to the
    // user.
    if (!m_Services.MayStart || m_Services.MayStart())
        return true;
    QynTrace(QStringLiteral("command not started: another step runs"));
    return false;
}

void TAcquireTransferController::MISupprimerDocumentClick()
{
    // Nothing is deleted while no company session is open.
    if (m_Session.IsOpen() && MayStart())
        m_Commands->DeleteDocuments();
}

void TAcquireTransferController::MISupprimerPageClick()
{
    if (m_Session.IsOpen() && MayStart())
        m_Commands->DeletePages();
}

bool TAcquireTransferController::Classeur_DynamiqueDragOver(int i_iTray, bool i_bFromTree) const
{
    // Pages alone count as a selection only when the SelectedDocuments hook is set. The tray must
    // exist and differ from the current one: with 3 trays and tray 1 current, only 0 and 2 pass,
    // and -1 or 3 fail.
    const bool hasSelection = m_Services.SelectedDocuments &&
                              (!SelectedDocuments().isEmpty() || !SelectedPages().isEmpty());
    return i_bFromTree && hasSelection && m_Session.IsOpen() && i_iTray >= 0 &&
           i_iTray < m_Session.Trays().size() && i_iTray != m_Session.CurrentTray();
}

void TAcquireTransferController::Classeur_DynamiqueDragDrop(int i_iTray)
{
    // Called only for a drop the filter has already traced to the tree, so fromTree is passed as
    // true and the rest is checked again.
    if (!Classeur_DynamiqueDragOver(i_iTray, true) || !MayStart())
        return;
    m_Commands->DropOnTray(TrayAt(i_iTray));
}

void TAcquireTransferController::WatchTrayButtons(const std::vector<QWidget *> &i_Buttons,
                                                  std::function<int(const QWidget *)> i_TrayOf)
{
    // QPointer turns null for destroyed buttons, so only live ones lose the filter; re-watching a
    // button never installs it twice.
    for (const QPointer<QWidget> &old : m_Buttons)
        if (old)
            old->removeEventFilter(this);
    m_Buttons.clear();
    m_TrayOf = std::move(i_TrayOf);
    for (QWidget *button : i_Buttons) {
        button->setAcceptDrops(true);
        button->installEventFilter(this);
        m_Buttons.emplace_back(button);
    }
}

bool TAcquireTransferController::eventFilter(QObject *i_Watched, QEvent *i_Event)
{
    const auto type = i_Event->type();
    // QDragEnterEvent and QDragMoveEvent both derive from QDropEvent, so the cast below holds for
    // all three kinds that get past this test.
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QObject::eventFilter(i_Watched, i_Event);
    auto *button = qobject_cast<QWidget *>(i_Watched);
    // A watched widget the mapping does not know, or a missing mapping, gives -1, which the drag
    // check always refuses.
    const int tray = button && m_TrayOf ? m_TrayOf(button) : -1;
    auto *drop = static_cast<QDropEvent *>(i_Event);
    // Only the tree's own drags (documents or pages) move anything.
    const QObject *source = drop->source();
    const bool fromTree = m_Services.Tree != nullptr && source != nullptr &&
                          (source == m_Services.Tree ||
                           m_Services.Tree->isAncestorOf(qobject_cast<const QWidget *>(source)));
    // Refused drags are still consumed, so the button itself never handles them.
    if (!Classeur_DynamiqueDragOver(tray, fromTree)) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::MoveAction);
    drop->accept();
    if (type == QEvent::Drop)
        Classeur_DynamiqueDragDrop(tray);
    return true;
}

void TAcquireTransferController::BtImageProcessingClick()
{
    // The new rendering needs room: a full disk is told before the window opens.
    if (!IsImageProcessingAvailable() || !MayStart() ||
        !DiskRoom::Ask(DiskRoom::EditLead(), m_Session.CurrentFolder(),
                       DiskRoom::ForEditOf(CurrentDocument())) ||
        !m_Docs.CommitCurrent())
        return;
    // Without a ThresholdPage hook the first page is used.
    const int page = m_Services.ThresholdPage ? m_Services.ThresholdPage() : 0;
    const IPageRefPtr ref = m_Docs.Pages().PageRef(page);
    if (!ref)
        return;
    // A read that throws is traced and leaves its image null; the null image is then reported
    // below.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QImage shown;
    QImage source;
    try {
        shown = m_Docs.Pages().Image(page);
        source = TImagingFactory({}, {}).CreateIEBitmap(m_Session.Repository(), ref);
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!!"), e);
    }
    QGuiApplication::restoreOverrideCursor();
    // The button showed because the page has a stored source: one that cannot be read is told.
    TFImageProcessing window(m_Services.DialogOwner);
    window.SetCurrentImage(&shown, ref->GetRotation_deg(), ref->GetThreshold());
    // A page that cannot be shown is reported as unreadable; otherwise the stored source is
    // blamed, with pages numbered from 1 (index 0 shows as page 1).
    if (shown.isNull() || source.isNull() || !window.SetOriginalImage(&source)) {
        const QString sourceFile = m_Session.Repository()->GetSourceFilename(ref->GetSourceGUID());
        TTrayCommands::ThresholdFailed(
            CurrentDocument(),
            shown.isNull() ? TFailure::Of(TeFailureKind::UnreadablePage,
                                          QStringLiteral("page %1 not shown").arg(page + 1))
                           : TFailure::Reading(sourceFile, QStringLiteral("%1: page %2 not read")
                                                               .arg(sourceFile)
                                                               .arg(ref->GetSourceIndex() + 1)));
        return;
    }
    // Only a result of 1 from the dialog applies the threshold; any other result leaves the
    // document unchanged.
    if (window.ShowModalOverAComponent(m_Services.DialogArea) != 1)
        return;
    const bool whole = m_Services.WholeDocumentShown && m_Services.WholeDocumentShown();
    // The command tells the user of a failure itself; nothing here depends on its outcome.
    static_cast<void>(m_Commands->ApplyThreshold(page, whole, window.CurrentThreshold()));
}

bool TAcquireTransferController::IsImageProcessingAvailable() const
{
    // Available only for a writable current document whose page refers to a valid source that the
    // repository still holds.
    const int current = m_Docs.Current();
    if (current < 0 || m_Docs.IsReadOnly(current))
        return false;
    const int page = m_Services.ThresholdPage ? m_Services.ThresholdPage() : 0;
    const IPageRefPtr ref = m_Docs.Pages().PageRef(page);
    return ref && ref->IsValidSourceGUID() && m_Session.Repository() &&
           m_Session.Repository()->GetDocument(ref);
}

void TAcquireTransferController::btUnlockDocumentClick()
{
    if (!MayStart())
        return;
    const QStringList selected = SelectedDocuments();
    // The first selected document takes precedence, and the current document is used only when
    // nothing is selected.
    const QString file = selected.isEmpty() ? CurrentDocument() : selected.first();
    // False when the user declined or was told why: nothing else follows a click.
    (void)m_Commands->UnlockDocument(file);
}

// ---- What the commands ask of the window --------------------------------------------------------

TTransferTray TAcquireTransferController::TrayAt(int i_iTray) const
{
    // Any out-of-range index, negative ones included, gives an empty tray; TrashTray and
    // CurrentTray rely on this when no such tray exists.
    if (i_iTray < 0 || i_iTray >= m_Session.Trays().size())
        return {};
    return {m_Session.Trays()[i_iTray].Kind, m_Session.TrayFolder(i_iTray)};
}

TTransferTray TAcquireTransferController::CurrentTray() const
{
    return TrayAt(m_Session.CurrentTray());
}

TTransferTray TAcquireTransferController::TrashTray() const
{
    return TrayAt(m_Session.IndexOf(TrayKind::Trash));
}

QStringList TAcquireTransferController::SelectedDocuments() const
{
    QStringList files;
    // Selected indexes that map to no file name are skipped.
    if (m_Services.SelectedDocuments)
        for (const int index : m_Services.SelectedDocuments())
            if (const QString file = m_Docs.FileName(index); !file.isEmpty())
                files.append(file);
    return files;
}

QString TAcquireTransferController::CurrentDocument() const
{
    return m_Docs.FileName(m_Docs.Current());
}

QList<int> TAcquireTransferController::SelectedPages() const
{
    return m_Services.SelectedPages ? m_Services.SelectedPages() : QList<int>();
}

bool TAcquireTransferController::PagesSelected() const
{
    return !SelectedPages().isEmpty();
}

bool TAcquireTransferController::IsCurrentDocumentReadOnly() const
{
    return m_Docs.IsReadOnly(m_Docs.Current());
}

bool TAcquireTransferController::CommitCurrentDocument()
{
    return m_Docs.CommitCurrent();
}

void TAcquireTransferController::DocumentsRemoved(const QStringList &i_Files)
{
    // One repaint of the tree for the whole batch.
    if (m_Services.Tree)
        m_Services.Tree->setUpdatesEnabled(false);
    // Each file's index is looked up at this point, after the previous removals in the batch have
    // already been made.
    for (const QString &file : i_Files)
        m_Docs.Remove(m_Docs.IndexOfFile(file));
    if (m_Services.Tree)
        m_Services.Tree->setUpdatesEnabled(true);
}

void TAcquireTransferController::DocumentRewritten(const QString &i_File)
{
    m_Docs.Refresh(m_Docs.IndexOfFile(i_File));
}

void TAcquireTransferController::PagesRemoved(const QString &i_File, const QList<int> &i_Pages)
{
    m_Docs.Refresh(m_Docs.IndexOfFile(i_File), i_Pages);
}

void TAcquireTransferController::DocumentUnlocked(const QString &i_File)
{
    m_Docs.Refresh(m_Docs.IndexOfFile(i_File));
}

void TAcquireTransferController::AddToTrayCount(const TTransferTray &i_Tray, int i_iDelta)
{
    // Trays are matched by folder, and only the first match changes its count; a folder with no
    // match changes nothing.
    for (int i = 0; i < m_Session.Trays().size(); ++i)
        if (TrayAt(i).Folder == i_Tray.Folder) {
            m_Session.AddToCount(i, i_iDelta);
            return;
        }
}

void TAcquireTransferController::BeginBusy(const QString &i_StrCaption)
{
    // m_iBusy counts nested calls, so Begin, Begin, End, End shows the panel on the first call and
    // hides it on the fourth; the caption of a nested Begin is ignored.
    if (m_iBusy++ == 0 && m_Services.SetBusy)
        m_Services.SetBusy(true, i_StrCaption);
}

void TAcquireTransferController::SetBusyCaption(const QString &i_StrCaption)
{
    if (m_Services.SetBusyCaption)
        m_Services.SetBusyCaption(i_StrCaption);
}

void TAcquireTransferController::EndBusy()
{
    if (--m_iBusy == 0 && m_Services.SetBusy)
        m_Services.SetBusy(false, QString());
}

void TAcquireTransferController::ProcessMessages()
{
    if (m_Services.ProcessMessages)
        m_Services.ProcessMessages();
}

bool TAcquireTransferController::IsAppClosing()
{
    // Without an IsAppClosing hook the application is treated as not closing.
    return m_Services.IsAppClosing && m_Services.IsAppClosing();
}
