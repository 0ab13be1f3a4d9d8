/*
 * Runs each tray command as a flow over the host window. It reads the selection from the host and,
 * where a document is rewritten, checks disk room before anything starts. It then enters the busy
 * state through a scoped guard and commits the open document. The files are changed through the
 * transfer or the threshold renderer. Afterwards it tells the host which documents left, changed
 * or were unlocked, and adjusts the tray counters. Failures are collected while the work runs and
 * shown after it, each in its own error box with its reason.
 */
#include "app/acquire/TrayCommands.h"

#include "app/acquire/DiskRoom.h"
#include "app/acquire/DocumentThreshold.h"
#include "foundation/LoopTurns.h"
#include "foundation/MessageFormat.h"
#include "foundation/QynDialog.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynNotifier.h"
#include "foundation/QynTranslate.h"
#include "scanning/ImageProcessing.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

// The busy state ends on every way out, exceptions included.
class TBusy
{
public:
    TBusy(ITrayCommandHost &i_Host, const QString &i_StrCaption)
        : m_Host(i_Host)
    {
        m_Host.BeginBusy(i_StrCaption);
    }
    ~TBusy() { m_Host.EndBusy(); }
    // Copying is forbidden: a copy's destructor would call EndBusy a second time for a single
    // BeginBusy.
    TBusy(const TBusy &) = delete;
    TBusy &operator=(const TBusy &) = delete;

private:
    ITrayCommandHost &m_Host;
};

// Tells the user that the command on i_StrFile failed: i_StrLead names the file ("%s"), then the
// reason, judged from the file system where i_StrWritten had to change.
void CommandFailed(const QString &i_StrLead, const QString &i_StrFile, const QString &i_StrWritten)
{
    // The reason is built as a writing failure on the path that should have changed, not on the
    // file the command worked on.
    const TFailure failure =
        TFailure::Writing(i_StrWritten, QStringLiteral("%1 not changed").arg(i_StrWritten));
    // The trace keeps the full path, while the dialog shows only the file name put in place of %s.
    QynTrace(QStringLiteral("!!! %1: %2").arg(i_StrFile, failure.TraceText()));
    TqynDialog::Error(TMessageFormat::Fill(i_StrLead, {QFileInfo(i_StrFile).fileName()}) + u'\n' +
                      failure.UserText());
}

// The command's own failure, with its reason.
void CommandFailed(const QString &i_StrLead, const QString &i_StrFile, const TOutcome &i_Failure)
{
    // Here the outcome already holds the command's own reason; the filled lead is passed to its
    // Told, which gives the text of the error box.
    QynTrace(QStringLiteral("!!! %1: %2").arg(i_StrFile, i_Failure.TraceText()));
    TqynDialog::Error(
        i_Failure.Told(TMessageFormat::Fill(i_StrLead, {QFileInfo(i_StrFile).fileName()})));
}

// Rewriting a document needs room for its new copy: a full disk is told before anything starts.
bool HasRoomToRewrite(const QString &i_StrDocument)
{
    // Asks for the room an edit of this document needs in its own folder. On false the callers
    // return before any busy state or commit.
    return DiskRoom::Ask(DiskRoom::EditLead(), QFileInfo(i_StrDocument).path(),
                         DiskRoom::ForEditOf(i_StrDocument));
}

// Trays match by absolute folder path. A first tray with an empty folder never matches, so an
// unset current tray sends deletions into the trash tray rather than deleting for good.
bool SameTray(const TTransferTray &i_A, const TTransferTray &i_B)
{
    return !i_A.Folder.isEmpty() &&
           QDir(i_A.Folder).absolutePath() == QDir(i_B.Folder).absolutePath();
}

} // namespace

TTrayCommands::TTrayCommands(ITrayCommandHost &i_Host, TTrayDocumentTransfer &i_Transfer)
    : m_Host(i_Host)
    , m_Transfer(i_Transfer)
{}

// Two translated sentences joined by a newline: the warning, then the question.
QString TTrayCommands::UnlockQuestion()
{
    return qynTr("Si vous dévérouillez ce PDF, ce dernier perdra son état de document original, "
                 "ainsi que ses éventuelles signatures numériques.") +
           QLatin1Char('\n') + qynTr("Souhaitez-vous continuer ?");
}

// Fills the placeholders in order, so page 3 of 10 gives the wait text followed by (3/10).
QString TTrayCommands::PageProgressCaption(int i_iPage, int i_iCount)
{
    return TMessageFormat::Fill(
        QStringLiteral("%s (%d/%d)"),
        {qynTr("Veuillez patienter..."), QString::number(i_iPage), QString::number(i_iCount)});
}

// ---- Deleting -----------------------------------------------------------------------------------

void TTrayCommands::DeleteDocuments()
{
    // Inside the trash the documents go for good; from any other tray they are moved into the
    // trash tray.
    if (SameTray(m_Host.CurrentTray(), m_Host.TrashTray()))
        DeleteDocumentsForGood();
    else
        MoveDocumentsToTray(m_Host.TrashTray());
}

void TTrayCommands::DeletePages()
{
    // Same dispatch as for documents, applied to the selected pages of the open document.
    if (SameTray(m_Host.CurrentTray(), m_Host.TrashTray()))
        DeletePagesForGood();
    else
        MovePagesToTray(m_Host.TrashTray());
}

void TTrayCommands::DeleteDocumentsForGood()
{
    // The selection is read before the busy state and the commit, and an empty one returns without
    // either.
    const QStringList selected = m_Host.SelectedDocuments();
    if (selected.isEmpty())
        return;
    TBusy busy(m_Host, qynTr("Veuillez patienter..."));
    // A failed commit stops the command before any file is deleted; the guard still ends the busy
    // state.
    if (!m_Host.CommitCurrentDocument())
        return;
    // Counted on the tray the documents left, whatever its turns let happen meanwhile.
    const TTransferTray source = m_Host.CurrentTray();
    QStringList deleted;
    QList<std::pair<QString, TOutcome>> failed;
    // The documents are walked from the last selected to the first. Each result is sorted into
    // deleted or failed, and the event loop turns after every document.
    for (auto it = selected.crbegin(); it != selected.crend(); ++it) {
        if (TOutcome removed = m_Transfer.DeleteDocument(*it); removed)
            deleted.append(*it);
        else
            failed.append({*it, std::move(removed)});
        m_Host.ProcessMessages();
    }
    // The host is told once for all deleted documents. The source count drops by their number: 5
    // selected with 1 failing lowers it by 4.
    m_Host.DocumentsRemoved(deleted);
    m_Host.AddToTrayCount(source, -static_cast<int>(deleted.size()));
    // Failures are shown only after the whole run, one error box per document, each with the
    // outcome's own reason.
    for (const auto &[file, failure] : failed)
        CommandFailed(qynTr("Une erreur est survenue durant la suppression de %s."), file, failure);
}

void TTrayCommands::DeletePagesForGood()
{
    // The command needs an open document, at least one selected page and room for the rewritten
    // copy; otherwise nothing happens.
    const QString document = m_Host.CurrentDocument();
    const QList<int> pages = m_Host.SelectedPages();
    if (document.isEmpty() || pages.isEmpty() || !HasRoomToRewrite(document))
        return;
    TBusy busy(m_Host, qynTr("Veuillez patienter..."));
    if (!m_Host.CommitCurrentDocument())
        return;
    // On failure only the error box appears, and the host is told of no change.
    if (TOutcome removed = m_Transfer.DeletePages(document, pages); !removed) {
        CommandFailed(qynTr("Une erreur est survenue durant la suppression des pages de %s."),
                      document, removed);
        return;
    }
    // The document's absence on disk afterwards is what marks it as emptied and gone, rather than
    // rewritten without the pages.
    SourceLostPages(document, pages, !QFileInfo::exists(document));
}

void TTrayCommands::SourceLostPages(const QString &i_StrSource, const QList<int> &i_Pages,
                                    bool i_bDeleted)
{
    // A vanished source leaves the tree and lowers the current tray's count by one. Otherwise the
    // host drops the pages, numbered by their positions before removal.
    if (i_bDeleted) {
        m_Host.DocumentsRemoved({i_StrSource});
        m_Host.AddToTrayCount(m_Host.CurrentTray(), -1);
    } else {
        m_Host.PagesRemoved(i_StrSource, i_Pages);
    }
}

// ---- Moving -------------------------------------------------------------------------------------

void TTrayCommands::DropOnTray(const TTransferTray &i_Target)
{
    // A drop on the tray already shown does nothing at all.
    if (SameTray(i_Target, m_Host.CurrentTray()))
        return;
    // Without a page selection the documents move. Pages move only from a document that is not
    // read-only; otherwise the drop is ignored without a message.
    if (!m_Host.PagesSelected())
        MoveDocumentsToTray(i_Target);
    else if (!m_Host.IsCurrentDocumentReadOnly())
        MovePagesToTray(i_Target);
}

void TTrayCommands::MoveDocumentsToTray(const TTransferTray &i_Target)
{
    const QStringList selected = m_Host.SelectedDocuments();
    // With nothing selected, or with the current tray as target, the command returns before the
    // busy state and the commit.
    if (selected.isEmpty() || SameTray(i_Target, m_Host.CurrentTray()))
        return;
    TBusy busy(m_Host, qynTr("Veuillez patienter..."));
    if (!m_Host.CommitCurrentDocument())
        return;
    // One document at a time: a long move turns the event loop now and then, and stops when
    // the program ends (the documents not reached stay whole where they are).
    const TTransferTray source = m_Host.CurrentTray();
    // The source kind is taken once, before the loop, and used for every document.
    const TrayKind from = source.Kind;
    // Each document ends with Due; TLoopTurns decides when ProcessMessages actually runs.
    TLoopTurns turns([this] { m_Host.ProcessMessages(); });
    TMoveDocumentsResult result;
    QStringList reached;
    for (const QString &file : selected) {
        if (m_Host.IsAppClosing())
            break;
        // Each call moves a single document, and its moved and refused lists are appended to the
        // totals. The document counts as reached whatever the result.
        const TMoveDocumentsResult one = m_Transfer.MoveDocumentsToTray({file}, from, i_Target);
        result.Moved += one.Moved;
        result.Refused += one.Refused;
        reached.append(file);
        turns.Due();
    }
    // Moved documents are known by their old full paths, the ones the tree still shows. Refusals
    // hold bare file names, so the failure check below compares each reached file both ways.
    QStringList moved;
    for (const TMovedDocument &document : result.Moved)
        moved.append(document.OldFile);
    m_Host.DocumentsRemoved(moved);
    // Both counts change by the number actually moved: 4 reached with 1 refused and none failed
    // moves 3 from the source to the target.
    m_Host.AddToTrayCount(source, -static_cast<int>(moved.size()));
    m_Host.AddToTrayCount(i_Target, static_cast<int>(moved.size()));
    // All refusals share one warning, shown only when the host has a notifier; without one they
    // are not shown.
    if (!result.Refused.isEmpty() && m_Host.Notifier() != nullptr)
        m_Host.Notifier()->Warning(TTrayDocumentTransfer::RefusalTitle(),
                                   TTrayDocumentTransfer::RefusalMessage(result.Refused));
    // Neither moved nor refused: the move failed on the disk.
    for (const QString &file : reached)
        if (!moved.contains(file) && !result.Refused.contains(QFileInfo(file).fileName()))
            CommandFailed(qynTr("Une erreur est survenue durant le déplacement de %s."), file,
                          i_Target.Folder + u'/' + QFileInfo(file).fileName());
}

void TTrayCommands::MovePagesToTray(const TTransferTray &i_Target)
{
    const QString document = m_Host.CurrentDocument();
    const QList<int> pages = m_Host.SelectedPages();
    // The preconditions are the same as for deleting pages, plus a target that is not the current
    // tray.
    if (document.isEmpty() || pages.isEmpty() || SameTray(i_Target, m_Host.CurrentTray()) ||
        !HasRoomToRewrite(document))
        return;
    TBusy busy(m_Host, qynTr("Veuillez patienter..."));
    if (!m_Host.CommitCurrentDocument())
        return;
    // An empty list of new documents means the move did not happen. It is reported as a failure to
    // write the document's name into the target folder.
    const TMovePagesResult result = m_Transfer.MovePagesToTray(document, pages, i_Target);
    if (result.NewDocuments.isEmpty()) {
        CommandFailed(qynTr("Une erreur est survenue durant le déplacement des pages de %s."),
                      document, i_Target.Folder + u'/' + QFileInfo(document).fileName());
        return;
    }
    // The new documents exist, but the pages could be neither removed from the source nor undone.
    // The target count still rises, the source view stays as it is, and the user is warned of the
    // duplicate pages.
    if (result.bPagesInBoth) {
        m_Host.AddToTrayCount(i_Target, static_cast<int>(result.NewDocuments.size()));
        QStringList names;
        for (const QString &file : result.NewDocuments)
            names.append(QFileInfo(file).fileName());
        QynTrace(QStringLiteral("!!! pages of %1 moved and kept").arg(document));
        TqynDialog::Error(TMessageFormat::Fill(
            qynTr("Les pages déplacées n'ont pas pu être retirées de %s, et leurs nouveaux "
                  "documents (%s) n'ont pas pu être supprimés : ces pages figurent maintenant "
                  "dans les deux. Supprimez l'un des deux exemplaires avant l'envoi, sinon ces "
                  "pages seront envoyées deux fois."),
            {QFileInfo(document).fileName(), names.join(QStringLiteral(", "))}) +
            u'\n' + result.WhyInBoth.UserText());
        return;
    }
    // The source loses the pages the transfer reports as moved, not the selection, or leaves the
    // tree when the transfer deleted it. The target count then grows by one per new document.
    SourceLostPages(document, result.MovedPages, result.bSourceDeleted);
    m_Host.AddToTrayCount(i_Target, static_cast<int>(result.NewDocuments.size()));
}

// ---- Threshold ----------------------------------------------------------------------------------

TThresholdOutcome TTrayCommands::ApplyThreshold(int i_iPage, bool i_bWholeDocument, int i_Threshold)
{
    const QString document = m_Host.CurrentDocument();
    // With no open document, no repository or no room, a default-constructed outcome is returned
    // without any busy state.
    if (document.isEmpty() || m_Transfer.Repository() == nullptr || !HasRoomToRewrite(document))
        return {};
    TBusy busy(m_Host, qynTr("Veuillez patienter durant le traitement..."));
    if (!m_Host.CommitCurrentDocument())
        return {};
    // Page messages replace the busy caption with the page counter, and every message turns the
    // event loop. The run is cancelled once the program is closing.
    TDocumentThreshold threshold(
        m_Transfer.Repository(),
        [this](const TQynProcessMessage *i_Message) {
            if (const auto *page = dynamic_cast<const TMessageProcessing *>(i_Message))
                m_Host.SetBusyCaption(PageProgressCaption(page->PageNumber(), page->PageCount()));
            m_Host.ProcessMessages();
        },
        [this] { return m_Host.IsAppClosing(); });
    // For the whole document only the pages that have a source are rendered again; otherwise just
    // the given page.
    const QList<int> pages =
        i_bWholeDocument ? threshold.PagesWithSource(document) : QList<int>{i_iPage};
    TThresholdOutcome outcome = threshold.Apply(document, pages, i_Threshold);
    // A finished run makes the host show the pages again, and a cancelled one is silent. Any other
    // end gets an error box. The outcome is returned in every case.
    if (outcome.IsDone())
        m_Host.DocumentRewritten(document);
    else if (!outcome.bCancelled)
        ThresholdFailed(document, outcome.Failure);
    return outcome;
}

void TTrayCommands::ThresholdFailed(const QString &i_StrFile, const TFailure &i_Failure)
{
    // The full path and technical reason go to the trace; the box shows the file name and the
    // user-facing reason.
    QynTrace(QStringLiteral("!!! threshold of %1 not applied: %2")
                 .arg(i_StrFile, i_Failure.TraceText()));
    TqynDialog::Error(TMessageFormat::Fill(
                          qynTr("Une erreur est survenue durant l'ajustement du contraste de %s."),
                          {QFileInfo(i_StrFile).fileName()}) +
                      u'\n' + i_Failure.UserText());
}

// ---- Unlocking ----------------------------------------------------------------------------------

bool TTrayCommands::UnlockDocument(const QString &i_StrFile)
{
    // The pending edit (a comment typed on the original) is written first: the unlock reads
    // the document's files again and keeps nothing that is only pending.
    if (i_StrFile.isEmpty() || !m_Host.CommitCurrentDocument() ||
        TqynDialog::Question(UnlockQuestion()) != QynDialogResult::Yes)
        return false;
    std::optional<TFailure> failure;
    // The unlock works on the current tray's kind and on the metadata factory set through
    // SetUnlockMetadata, which is passed as is even when empty.
    if (!TTrayDocumentTransfer::UnlockDocument(i_StrFile, m_Host.CurrentTray().Kind, &failure,
                                               m_UnlockMetadataOf)) {
        if (!failure) // the metadata told the user already
            return false;
        QynTrace(QStringLiteral("!!! %1 not unlocked: %2").arg(i_StrFile, failure->TraceText()));
        TqynDialog::Error(
            TMessageFormat::Fill(qynTr("Une erreur est survenue durant le déverrouillage de %s."),
                                 {QFileInfo(i_StrFile).fileName()}) +
            u'\n' + failure->UserText());
        return false;
    }
    // Only a successful unlock reaches the host.
    m_Host.DocumentUnlocked(i_StrFile);
    return true;
}
