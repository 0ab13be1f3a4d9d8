/*
 * Runs the window's tray editing commands in one fixed order: check disk room and commit the open
 * document (CommitFirst), build a fresh TTrayDocumentEditor that changes the files, then pass its
 * TTrayEditResult to Apply so the TTrayDocuments model and the tray count match the disk. Only
 * after that is the host told what to select. The long edits run inside a TBusyScope, and that
 * scope closes before Apply and before any error box. The selection to show afterwards is
 * remembered by file name, not by index, because Remove and AddFile shift indexes.
 */
#include "app/acquire/TrayEditCommands.h"

#include "app/acquire/CompanySession.h"
#include "app/acquire/DiskRoom.h"
#include "app/acquire/TrayDocuments.h"
#include "foundation/MessageFormat.h"
#include "foundation/QynDialog.h"
#include "foundation/QynNotifier.h"
#include "foundation/QynTranslate.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Sorts ascending and drops repeats, so {3,1,3} becomes {1,3}; std::unique removes only
// neighbouring repeats, which is why the sort must come first.
QList<int> Sorted(QList<int> i_List)
{
    std::sort(i_List.begin(), i_List.end());
    i_List.erase(std::unique(i_List.begin(), i_List.end()), i_List.end());
    return i_List;
}

// Ends the busy state however a command leaves.
class TBusyScope
{
public:
    // Copying is deleted so that EndBusy runs exactly once for each BeginBusy, even when the
    // command returns early or throws.
    explicit TBusyScope(ITrayEditHost &i_Host)
        : m_Host(i_Host)
    {
        m_Host.BeginBusy();
    }
    ~TBusyScope() { m_Host.EndBusy(); }
    TBusyScope(const TBusyScope &) = delete;
    TBusyScope &operator=(const TBusyScope &) = delete;

private:
    ITrayEditHost &m_Host;
};

} // namespace

TTrayEditCommands::TTrayEditCommands(TCompanySession &i_Session, TTrayDocuments &i_Documents,
                                     ITrayEditHost &i_Host,
                                     std::function<TMetadataDefaults()> i_MetadataDefaults)
    : m_Session(i_Session)
    , m_Documents(i_Documents)
    , m_Host(i_Host)
    , m_MetadataDefaults(std::move(i_MetadataDefaults))
{}

QString TTrayEditCommands::MergeErrorText()
{
    return qynTr("Une erreur est survenue durant la fusion des documents.");
}

QString TTrayEditCommands::PageMoveErrorText()
{
    return qynTr("Une erreur est survenue durant le déplacement de la page.");
}

// For example, i_StrText followed by the files "/t/x.tif" and "/t/y.pdf" gives the text, a line
// break, then the plural line listing "x.tif, y.pdf"; the singular wording is used only when there
// is one file.
QString TTrayEditCommands::NamingDocuments(const QString &i_StrText, const QStringList &i_Files)
{
    QStringList names;
    for (const QString &file : i_Files)
        names << QFileInfo(file).fileName();
    const QString format =
        names.size() == 1 ? qynTr("Document concerné : %s.") : qynTr("Documents concernés : %s.");
    return i_StrText + u'\n' + TMessageFormat::Fill(format, {names.join(QStringLiteral(", "))});
}

// A new editor is built for each command, so the folder, the document-management flag and the user
// defaults are read at that moment. The defaults and the flag are captured by value, so the
// metadata factory does not depend on the session changing later.
TTrayDocumentEditor TTrayEditCommands::Editor() const
{
    const TMetadataDefaults defaults =
        m_MetadataDefaults ? m_MetadataDefaults() : TMetadataDefaults();
    const bool ged = m_Session.IsCurrentGed();
    TTrayDocumentEditor editor(m_Session.CurrentFolder(), m_Session.Repository(),
                               [defaults, ged] { return defaults.NewMetadata(ged); });
    editor.SetProgress([this](int i_iDone, int i_iTotal) { m_Host.Progress(i_iDone, i_iTotal); });
    return editor;
}

// Because && short-circuits, if the disk-room question returns false the document is not committed
// at all, and the command stops before any file is touched.
bool TTrayEditCommands::CommitFirst()
{
    // Every edit writes new copies beside the old ones: a full disk is told before it starts.
    return DiskRoom::Ask(DiskRoom::EditLead(), m_Session.CurrentFolder(),
                         DiskRoom::ForEditOf(m_Documents.FileName(m_Documents.Current()))) &&
           m_Documents.CommitCurrent();
}

// Removals run first, then refreshes, then appends. Each file is looked up with IndexOfFile at the
// moment it is used, so indexes shifted by an earlier Remove do not matter.
void TTrayEditCommands::Apply(const TTrayEditResult &i_Result)
{
    for (const QString &file : i_Result.DeletedDocuments)
        m_Documents.Remove(m_Documents.IndexOfFile(file));
    // Re-read without writing: the open one's pages and references are bound anew.
    for (const QString &file : i_Result.ChangedDocuments)
        m_Documents.Refresh(m_Documents.IndexOfFile(file));
    for (const QString &file : i_Result.NewDocuments)
        m_Documents.AddFile(file);
    // For example, merging three documents into one gives 1 - 3 = -2 for the tray's count; a
    // reorder changes no count and skips the session call.
    const auto delta = i_Result.NewDocuments.size() - i_Result.DeletedDocuments.size();
    if (delta != 0)
        m_Session.AddToCount(m_Session.CurrentTray(), static_cast<int>(delta));
}

void TTrayEditCommands::SelectFile(const QString &i_StrFile)
{
    // An empty file name, as FileAfter gives at the end of the list, clears the selection (-1).
    const int index = i_StrFile.isEmpty() ? -1 : m_Documents.IndexOfFile(i_StrFile);
    m_Host.Select(index, -1);
}

// Expects i_Selected sorted, because it starts after last(). For example, with {1,3} selected
// among 6 documents it returns the file of document 4, or of 5 if 4 were selected too.
QString TTrayEditCommands::FileAfter(const QList<int> &i_Selected) const
{
    if (i_Selected.isEmpty())
        return {};
    for (int i = i_Selected.last() + 1; i < m_Documents.Count(); ++i)
        if (!i_Selected.contains(i))
            return m_Documents.FileName(i);
    return {};
}

// ---- Pages of the open document --------------------------------------------------------------

void TTrayEditCommands::Reorder(const QList<int> &i_NewOrder, int i_iSelectPage)
{
    const int doc = m_Documents.Current();
    // An empty order does nothing, which is also the case when MoveOrder gives no order for a page
    // that cannot move.
    if (i_NewOrder.isEmpty() || doc < 0 || !CommitFirst())
        return;
    const QString file = m_Documents.FileName(doc);
    const TTrayEditResult result = Editor().ReorderPages(file, i_NewOrder);
    Apply(result);
    if (!result.Ok()) {
        TqynDialog::Error(result.Outcome.Told(NamingDocuments(PageMoveErrorText(), {file})));
        return;
    }
    m_Host.Select(doc, i_iSelectPage);
}

void TTrayEditCommands::MovePage(int i_iDelta)
{
    const QList<int> pages = m_Host.SelectedPages();
    const int doc = m_Documents.Current();
    if (pages.size() != 1 || doc < 0)
        return;
    const int from = pages.first();
    const int to = from + i_iDelta;
    // to is passed as the page to select, so the moved page stays selected at its new position.
    Reorder(TTrayDocumentEditor::MoveOrder(m_Documents.At(doc).PageCount, from, to), to);
}

void TTrayEditCommands::MovePageEarlier()
{
    MovePage(-1);
}

void TTrayEditCommands::MovePageLater()
{
    MovePage(+1);
}

int TTrayEditCommands::MoveSelectedPagesToNewDocument()
{
    // If no pages are selected, or no document is open, or the commit fails, it returns -1 and
    // nothing is written.
    const QList<int> pages = Sorted(m_Host.SelectedPages());
    const int doc = m_Documents.Current();
    if (pages.isEmpty() || doc < 0 || !CommitFirst())
        return -1;
    const QString file = m_Documents.FileName(doc);
    TTrayEditResult result;
    {
        TBusyScope busy(m_Host);
        result = Editor().MovePagesToNewDocument(file, pages);
    }
    Apply(result);
    if (!result.Ok())
        TqynDialog::Error(result.Outcome.Told(NamingDocuments(PageMoveErrorText(), {file})));
    // Even after a failure, a part that was already written is selected; -1 is returned only when
    // no new document exists.
    if (result.NewDocuments.isEmpty())
        return -1;
    const int created = m_Documents.IndexOfFile(result.NewDocuments.first());
    m_Host.Select(created, -1);
    return created;
}

void TTrayEditCommands::MoveToDocument(const QList<int> &i_Pages, int i_iTarget, int i_iAfterPage)
{
    const int doc = m_Documents.Current();
    const QString target = m_Documents.FileName(i_iTarget);
    if (doc < 0 || target.isEmpty() || !CommitFirst())
        return;
    const int targetPages = m_Documents.At(i_iTarget).PageCount;
    // An after-page of -1 or past the end means appending after the target's last page. For
    // example, a 4-page target gives after = 3, and page 4 is then selected. An empty target gives
    // -1, so page 0 is selected.
    const int after =
        (i_iAfterPage < 0 || i_iAfterPage >= targetPages) ? targetPages - 1 : i_iAfterPage;
    const QString file = m_Documents.FileName(doc);
    TTrayEditResult result;
    {
        TBusyScope busy(m_Host);
        result = Editor().MovePagesToDocument(file, i_Pages, target, after);
    }
    Apply(result);
    if (!result.Ok())
        TqynDialog::Error(
            result.Outcome.Told(NamingDocuments(PageMoveErrorText(), {file, target})));
    // The first moved page, which opens the target document.
    if (result.ChangedDocuments.contains(target))
        m_Host.Select(m_Documents.IndexOfFile(target), after + 1);
}

bool TTrayEditCommands::CanDropOn(int i_iDraggedPage,
                                  const TTrayDocumentEditor::TDropTarget &i_Target) const
{
    const int doc = m_Documents.Current();
    // A read-only open document, or no dragged page (-1), refuses every drop before the editor's
    // rules are asked.
    if (doc < 0 || m_Documents.IsReadOnly(doc) || i_iDraggedPage < 0)
        return false;
    return TTrayDocumentEditor::CanDropOn(doc, m_Documents.At(doc).PageCount, i_iDraggedPage,
                                          i_Target);
}

TTrayDocumentEditor::TDropTarget TTrayEditCommands::TargetOf(int i_iDocument, int i_iPage) const
{
    TTrayDocumentEditor::TDropTarget target;
    // An index outside the list gives the default target, with the editor's default fields.
    if (i_iDocument < 0 || i_iDocument >= m_Documents.Count())
        return target;
    target.iDocument = i_iDocument;
    target.iPage = i_iPage;
    // A target takes pages only if it is not read-only and the editor accepts its file type.
    target.bEditable = !m_Documents.IsReadOnly(i_iDocument) &&
                       TTrayDocumentEditor::IsEditableDocument(m_Documents.FileName(i_iDocument));
    return target;
}

void TTrayEditCommands::DropPages(const TTrayDocumentEditor::TDropTarget &i_Target)
{
    const int doc = m_Documents.Current();
    if (doc < 0 || m_Documents.IsReadOnly(doc))
        return;
    // The plan and the moves use the host's page selection, sorted and without repeats, not
    // i_Target's page.
    const QList<int> pages = Sorted(m_Host.SelectedPages());
    const TTrayDocumentEditor::TDropPlan plan =
        TTrayDocumentEditor::PlanDrop(doc, m_Documents.At(doc).PageCount, pages, i_Target);
    switch (plan.eAction) {
    case TTrayDocumentEditor::TeDropAction::None:
        return;
    case TTrayDocumentEditor::TeDropAction::Reorder:
        // The document node stays selected: page labels follow positions.
        Reorder(plan.NewOrder, -1);
        return;
    case TTrayDocumentEditor::TeDropAction::MoveToDocument:
        MoveToDocument(pages, i_Target.iDocument, plan.iAfterPage);
        return;
    case TTrayDocumentEditor::TeDropAction::MoveToNewDocument:
        MoveSelectedPagesToNewDocument();
        return;
    }
}

// ---- Whole documents --------------------------------------------------------------------------

bool TTrayEditCommands::MergeSelectedDocuments()
{
    const QList<int> selected = Sorted(m_Host.SelectedDocuments());
    // Fewer than two documents only warns, and only when the host has a notifier. It returns true
    // because nothing failed and nothing was committed.
    if (selected.size() < 2) {
        if (TQynNotifier *notifier = m_Host.Notifier())
            notifier->Warning(qynTr("La sélection est invalide"),
                              qynTr("Veuillez sélectionner au moins 2 documents."));
        return true;
    }
    if (!CommitFirst())
        return false;
    QStringList files;
    for (const int index : selected)
        files.append(m_Documents.FileName(index));
    // The next document is found before the merge, while the selection's indexes still match the
    // list.
    const QString next = FileAfter(selected);
    TTrayEditResult result;
    {
        TBusyScope busy(m_Host);
        result = Editor().MergeDocuments(files);
    }
    Apply(result);
    // A merged document that could not be removed is told too: its pages are now in two places.
    if (!result.Ok())
        TqynDialog::Error(result.Outcome.Told(NamingDocuments(MergeErrorText(), files)));
    // If no merged document was written, false is returned and the selection is left unchanged.
    if (result.NewDocuments.isEmpty())
        return false;
    SelectFile(next);
    return result.Ok();
}

int TTrayEditCommands::SplitSelectedDocuments(int i_PagesPerDocument)
{
    const QList<int> selected = Sorted(m_Host.SelectedDocuments());
    if (i_PagesPerDocument < 1 || selected.isEmpty() || !CommitFirst())
        return 0;
    QStringList files;
    for (const int index : selected)
        files.append(m_Documents.FileName(index));
    const QString next = FileAfter(selected);
    int parts = 0;
    TOutcome failed;
    QString failedFile;
    {
        TBusyScope busy(m_Host);
        // Every file is split with its own copy of one editor, built once for the whole command.
        const TTrayDocumentEditor editor = Editor();
        for (const QString &file : files) {
            TTrayDocumentEditor each = editor;
            const TTrayEditResult result = each.SplitDocument(file, i_PagesPerDocument);
            Apply(result);
            // Parts written before a failure still count and stay in the model, because Apply ran
            // for that result.
            parts += static_cast<int>(result.NewDocuments.size());
            if (!result.Ok()) {
                failed = result.Outcome;
                failedFile = file;
                // The first failure stops the loop: the documents after it are not split.
                break;
            }
        }
    }
    // A split fails by a page it could not copy into a part: the page-copy text.
    if (!failed)
        TqynDialog::Error(failed.Told(NamingDocuments(PageMoveErrorText(), {failedFile})));
    if (parts > 0)
        SelectFile(next);
    return parts;
}
