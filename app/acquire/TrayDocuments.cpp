/*
 * Keeps the list of documents in the session's current tray folder and the one document open for
 * editing, and writes that document's edits back before anything replaces it. Reload rebuilds the
 * list from the folder's files whose type the tray's supported-file table knows, reading each
 * file's read-only state from its metadata and its page count from the TIFF. Open binds the pages
 * and repository page references of one row; edits set flags in m_Status, and CommitCurrent runs
 * SaveDocument, which writes the rendering, metadata and page references in that order, then
 * renames a GED document. A failed commit keeps the document open with its flags so a later commit
 * retries; Forget, Drop, CommitBeforeClose and CommitAtEnd decide what becomes of edits that
 * cannot be written.
 */
#include "app/acquire/TrayDocuments.h"

#include "app/acquire/CompanySession.h"
#include "app/acquire/DocumentFiles.h"
#include "app/acquire/SupportedFileTables.h"
#include "foundation/MessageFormat.h"
#include "foundation/QynDialog.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynTranslate.h"
#include "foundation/qynFile.h"
#include "platform/files/DurableFile.h"
#include "platform/imaging/TiffReader.h"
#include "workspace/MyMetadata.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString SaveFailureText(const QString &i_StrFile)
{
    return TMessageFormat::Fill(qynTr("Une erreur est survenue durant l'enregistrement de %s."),
                                {QFileInfo(i_StrFile).fileName()});
}

// The pages a document shows: the TIFF directory count for the types with a page view (1 when
// the file cannot be counted), none for the others.
int PageCountOf(const QString &i_File, const TSupportedFile *i_Row)
{
    // Rows without a page view count no pages, whatever the file holds.
    if (!i_Row || !i_Row->FuncViewPage())
        return 0;
    auto reader = imaging::TiffReader::open(i_File, nullptr);
    return reader && reader->pageCount() > 0 ? reader->pageCount() : 1;
}

bool ReadOnlyOf(const QString &i_File)
{
    // The read-only state is loaded from the document's own file name.
    TMyMetadata metadata;
    metadata.Load(i_File, true);
    return metadata.ReadOnly();
}

} // namespace

TTrayDocuments::TTrayDocuments(TCompanySession &i_Session, QObject *i_Parent)
    : QObject(i_Parent)
    , m_Session(i_Session)
{
    // Leaving the company first commits the open document; when that fails its edits are dropped,
    // since the signal cannot be refused.
    connect(&m_Session, &TCompanySession::AboutToLeave, this, [this] {
        if (!Forget())
            Drop(); // the company is gone past its leave guard: nothing to write into
    });
    connect(&m_Session, &TCompanySession::Reset, this, [this] { Reload(); });
    connect(&m_Session, &TCompanySession::CurrentTrayChanged, this, [this] { Reload(); });
}

TTrayDocuments::~TTrayDocuments() = default;

void TTrayDocuments::AddSaveHandlers(TSupportedFileHandlers &io_Handlers)
{
    // Both document kinds save through SaveDocumentContent, which writes the open pages held here.
    const auto save = [this](const QString &i_File) { return SaveDocumentContent(i_File); };
    io_Handlers.SaveDocument_Classic = save;
    io_Handlers.SaveDocument_GED = save;
}

void TTrayDocuments::Reload()
{
    // The session asked the commit gate before it changed tray or company; an edit that still
    // cannot be written here has nowhere left to go.
    if (!Forget())
        Drop();
    m_Docs.clear();
    m_Folder = m_Session.CurrentFolder();
    // No current company leaves m_Rows null, so the list stays empty and AddFile refuses every
    // file.
    m_Rows = m_Session.Current() ? &m_Session.SupportedFilesOf(m_Session.CurrentTray()) : nullptr;
    const QString &folder = m_Folder;
    if (const TListSupportedFile *rows = m_Rows; rows && !folder.isEmpty()) {
        QStringList patterns;
        QStringList extensions;
        rows->ExtensionList(&extensions);
        // Each extension becomes a name filter, ".tif" giving "*.tif".
        for (const QString &e : extensions)
            patterns.append(u'*' + e);
        // Files only, sorted by name, so a reload lists rows in name order.
        const QStringList files =
            QDir(folder).entryList(patterns, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : files) {
            const QString file = folder + u'/' + name;
            // The suffix is the part after the last dot, so "a.b.tif" looks up ".tif" and keeps
            // "a.b" as its name; a file whose suffix the table does not find is skipped.
            const TSupportedFile *row = rows->FoundByExtension(u'.' + QFileInfo(name).suffix());
            if (!row)
                continue;
            m_Docs.append({QFileInfo(name).completeBaseName(), row, ReadOnlyOf(file),
                           PageCountOf(file, row)});
        }
    }
    // Reset is emitted even when the list stays empty (no folder or no table).
    emit Reset();
}

// Rebuilds the path from folder, name and the row's extension, e.g. "C:/T" + "Document 0003" +
// ".tif"; empty for an index out of range, no folder or a row without type.
QString TTrayDocuments::FileName(int i_Index) const
{
    if (i_Index < 0 || i_Index >= Count() || m_Folder.isEmpty() || !m_Docs[i_Index].Row)
        return {};
    return m_Folder + u'/' + m_Docs[i_Index].Name + m_Docs[i_Index].Row->Extension();
}

QString TTrayDocuments::DocumentFileName(int i_Index) const
{
    // A negative index or no folder gives an empty name quietly; only a too-high index or a row
    // without type is traced and shown to the user.
    if (i_Index < 0 || m_Folder.isEmpty())
        return {};
    QString failure;
    if (i_Index >= Count()) {
        failure = QStringLiteral("no document at position %1 of %2").arg(i_Index).arg(Count());
        QynTrace(QStringLiteral("!!! %1").arg(failure));
        TqynDialog::Error(qynTr("Une erreur est survenue durant le traitement du document.") +
                          u'\n' + failure);
        return {};
    }
    if (!m_Docs[i_Index].Row) {
        failure = QStringLiteral("no file type for %1").arg(m_Docs[i_Index].Name);
        QynTrace(QStringLiteral("!!! %1").arg(failure));
        TqynDialog::Error(
            TMessageFormat::Fill(qynTr("Une erreur est survenue durant le traitement de %s."),
                                 {m_Docs[i_Index].Name}) +
            u'\n' + failure);
        return {};
    }
    return FileName(i_Index);
}

int TTrayDocuments::IndexOfName(const QString &i_Name) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_Docs[i].Name == i_Name)
            return i;
    }
    return -1;
}

// Compares the full path FileName builds, so the string must match exactly.
int TTrayDocuments::IndexOfFile(const QString &i_File) const
{
    for (int i = 0; i < Count(); ++i) {
        if (FileName(i) == i_File)
            return i;
    }
    return -1;
}

bool TTrayDocuments::IsReadOnly(int i_Index) const
{
    return i_Index >= 0 && i_Index < Count() && m_Docs[i_Index].bReadOnly;
}

void TTrayDocuments::SetReadOnly(int i_Index, bool i_bReadOnly)
{
    if (i_Index >= 0 && i_Index < Count())
        m_Docs[i_Index].bReadOnly = i_bReadOnly;
}

// Appends at the end without keeping name order; the new index is both emitted and returned.
int TTrayDocuments::Add(const QString &i_Name, const TSupportedFile *i_Row, bool i_bReadOnly,
                        int i_iPages)
{
    m_Docs.append({i_Name, i_Row, i_bReadOnly, i_iPages});
    emit Added(Count() - 1);
    return Count() - 1;
}

int TTrayDocuments::AddFile(const QString &i_File)
{
    const TListSupportedFile *rows = m_Rows;
    const TSupportedFile *row =
        rows ? rows->FoundByExtension(u'.' + QFileInfo(i_File).suffix()) : nullptr;
    if (!row)
        return -1;
    // Returns -1 when no table is loaded or the file's type is not in it.
    return Add(QFileInfo(i_File).completeBaseName(), row, ReadOnlyOf(i_File),
               PageCountOf(i_File, row));
}

void TTrayDocuments::Remove(int i_Index)
{
    if (i_Index < 0 || i_Index >= Count())
        return;
    // Removing the open document drops its edits unwritten; removing a row before it shifts the
    // current index down, e.g. current 5 and row 2 removed gives 4.
    if (i_Index == m_iCurrent) {
        Drop();
    } else if (i_Index < m_iCurrent) {
        --m_iCurrent;
    }
    m_Docs.removeAt(i_Index);
    emit Removed(i_Index);
}

void TTrayDocuments::SetPageCount(int i_Index, int i_iPages)
{
    if (i_Index < 0 || i_Index >= Count())
        return;
    m_Docs[i_Index].PageCount = i_iPages;
    emit PagesChanged(i_Index);
}

void TTrayDocuments::Refresh(int i_Index, const QList<int> &i_RemovedPages)
{
    if (i_Index < 0 || i_Index >= Count() || !m_Docs[i_Index].Row)
        return;
    // Re-reads page count and read-only state from the file another flow rewrote.
    const QString file = FileName(i_Index);
    TrayDocument &doc = m_Docs[i_Index];
    doc.PageCount = PageCountOf(file, doc.Row);
    doc.bReadOnly = ReadOnlyOf(file);
    if (i_Index == m_iCurrent) {
        // The pages and references held for the old files must never be written over the new
        // ones: they are dropped, not committed.
        IDocumentRefPtr ref;
        if (const IDSMPtr &repository = m_Session.Repository())
            ref = repository->LoadDocumentRef(file, doc.PageCount);
        m_Pages.Bind(file, doc.PageCount, std::move(ref));
        // Only the GED kind survives: the document stays of the same kind while every pending edit
        // flag is cleared.
        const bool ged = m_Status.FIsGedDoc;
        m_Status = {};
        m_Status.FIsGedDoc = ged;
        m_bReferencesPending = false;
    }
    // Listeners learn the removed pages before the page count, thumbnail and refresh signals.
    if (!i_RemovedPages.isEmpty())
        emit PagesRemoved(i_Index, i_RemovedPages);
    emit PagesChanged(i_Index);
    emit ThumbnailStale(i_Index);
    emit Refreshed(i_Index);
}

void TTrayDocuments::SetCurrent(int i_Index)
{
    // CurrentChanged is emitted only on a real change.
    if (i_Index == m_iCurrent)
        return;
    m_iCurrent = i_Index;
    emit CurrentChanged(i_Index);
}

bool TTrayDocuments::Open(int i_Index)
{
    if (i_Index < 0 || i_Index >= Count() || !m_Docs[i_Index].Row)
        return false;
    // Asking for the open document again keeps its pages and edits as they are.
    if (i_Index == m_iCurrent)
        return true;
    if (!QFileInfo::exists(FileName(i_Index)))
        return false; // gone behind the program's back: nothing to open
    if (!CommitCurrent())
        return false; // the pending edit stays with its document
    const QString file = FileName(i_Index);
    // The page count comes from the list, not from the file.
    const int pages = m_Docs[i_Index].PageCount;
    IDocumentRefPtr ref;
    // Without a repository the pages are bound with no references, and SaveDocument then writes
    // none.
    if (const IDSMPtr &repository = m_Session.Repository())
        ref = repository->LoadDocumentRef(file, pages);
    m_Pages.Bind(file, pages, std::move(ref));
    m_Status = {};
    // The GED kind is taken from the session at the moment of opening.
    m_Status.FIsGedDoc = m_Session.IsCurrentGed();
    m_bReferencesPending = false;
    SetCurrent(i_Index);
    return true;
}

bool TTrayDocuments::Forget()
{
    // Nothing open counts as forgotten.
    if (m_iCurrent < 0)
        return true;
    if (!CommitCurrent())
        return false;
    Drop();
    return true;
}

void TTrayDocuments::Drop()
{
    // Discards pages and flags without writing anything.
    m_Pages.Clear();
    m_Status = {};
    m_bReferencesPending = false;
    SetCurrent(-1);
}

bool TTrayDocuments::CommitCurrent()
{
    // A commit reached while one is running reports success without saving a second time.
    if (m_iCurrent < 0 || m_bCommitting)
        return true;
    m_bCommitting = true;
    const bool ok = SaveDocument(m_iCurrent);
    m_bCommitting = false;
    return ok;
}

bool TTrayDocuments::SaveDocument(int i_Index)
{
    const QString file = FileName(i_Index);
    // m_Pages.File() must name the row's file; Open, Refresh and the rename below keep them equal.
    if (file.isEmpty() || file != m_Pages.File()) {
        // The open pages no longer belong to the row's file (the row went, or another flow
        // renamed it): nothing can be written where it belongs, and the command that asked
        // stops. Said, since the caller relies on the user having been told.
        const TOutcome lost = TFailure::Of(TeFailureKind::MissingFile,
                                           QStringLiteral("open pages of %1, row %2 holds %3")
                                               .arg(m_Pages.File())
                                               .arg(i_Index)
                                               .arg(file));
        QynTrace(QStringLiteral("!!! %1").arg(lost.TraceText()));
        TellSaveFailure(lost, m_Pages.File());
        return false;
    }
    const TrayDocument &doc = m_Docs[i_Index];
    // Edited pages carry their references along; the rendering's save forgets the edits.
    m_bReferencesPending = m_bReferencesPending || m_Pages.IsModified();
    if (m_Status.bContentModified) {
        // A failed content write returns before metadata and references are touched.
        if (const TFuncSaveDocument &save = doc.Row->FuncSaveDocument(); save && !save(file))
            return false; // flags and edits stay; references and thumbnail keep the old file's
        m_Status.bContentModified = false;
    }
    QString wanted;
    TOutcome metadataSaved;
    if (m_Status.bMetadataModified) {
        if (m_MetadataSaver)
            metadataSaved = m_MetadataSaver(file, m_Status.FIsGedDoc, &wanted);
        if (metadataSaved)
            m_Status.bMetadataModified = false;
    }
    // The rendering is on disk by now: its references and thumbnail follow it in any case.
    TOutcome refsSaved;
    if (const IDocumentRefPtr &ref = m_Pages.DocRef(); ref && m_bReferencesPending) {
        refsSaved = ref->Save(file);
        if (refsSaved)
            m_bReferencesPending = false;
        else
            QynTrace(QStringLiteral("!!! page references of %1 not written: %2")
                         .arg(file, refsSaved.TraceText()));
    }
    // The thumbnail is marked stale even when references or metadata fail, since the rendering is
    // already written.
    if (m_Status.bFirstPageModified) {
        emit ThumbnailStale(i_Index);
        m_Status.bFirstPageModified = false;
    }
    if (!refsSaved) {
        // The old page references stay on the disk; what depends on them stops here.
        TellSaveFailure(refsSaved, file);
        return false;
    }
    if (!metadataSaved) {
        // The panel keeps the edits and the flag stays, so the next commit tries again.
        QynTrace(QStringLiteral("!!! metadata of %1 not written: %2")
                     .arg(file, metadataSaved.TraceText()));
        TellSaveFailure(metadataSaved, file);
        return false;
    }
    // A GED document is renamed only after content, references and metadata are all written.
    if (m_Status.FIsGedDoc && !wanted.isEmpty()) {
        QString newFile;
        QString error;
        switch (const auto outcome = TDocumentFiles::Rename(file, wanted, &newFile, &error)) {
        case TDocumentFiles::RenameOutcome::Renamed:
            m_Docs[i_Index].Name = QFileInfo(newFile).completeBaseName();
            // Rebinding to the new name keeps the page count and references, so the next commit
            // passes the file check above.
            m_Pages.Bind(newFile, m_Pages.Count(), m_Pages.DocRef());
            emit Renamed(i_Index);
            break;
        case TDocumentFiles::RenameOutcome::Unchanged:
            break;
        // A refused rename is reported but the save still succeeds: everything is written under
        // the old name.
        default:
            QynTrace(QStringLiteral("!!! %1 not renamed to %2: %3")
                         .arg(file, wanted, error.isEmpty() ? QStringLiteral("refused") : error));
            emit RenameRefused(i_Index, wanted,
                               TDocumentFiles::RefusalMessage(outcome, file, wanted, error));
            break;
        }
    }
    return true;
}

TTrayDocuments::TPagesTurned TTrayDocuments::RotatePages(const QList<int> &i_Pages, int i_Angle_deg)
{
    TPagesTurned turned;
    if (m_iCurrent < 0)
        return turned;
    // Each page is tried on its own: with pages {0,2,3} and page 2 failing, pages 0 and 3 turn,
    // NotTurned is {2}, and page 0 marks the thumbnail.
    for (int page : i_Pages) {
        QString error;
        if (!m_Pages.Rotate(page, i_Angle_deg, &error)) {
            // Pages are traced 1-based.
            QynTrace(QStringLiteral("!!! page %1 of %2 not rotated: %3")
                         .arg(page + 1)
                         .arg(m_Pages.File(), error));
            // Only the first failure's reason is kept.
            if (turned.NotTurned.isEmpty())
                turned.Failure = TFailure::Reading(m_Pages.File(), error);
            turned.NotTurned.append(page);
            continue;
        }
        turned.bAny = true;
        if (page == 0)
            m_Status.bFirstPageModified = true;
    }
    // The content is flagged modified only when at least one page turned.
    if (turned.bAny) {
        m_Status.bContentModified = true;
        emit PagesChanged(m_iCurrent);
    }
    return turned;
}

bool TTrayDocuments::SaveDocumentContent(const QString &i_File)
{
    // A true outcome means written; a failure is told here, so the caller's save returns false
    // with the flags kept.
    const TOutcome failed = m_Pages.Save(i_File, m_PageParams);
    if (failed)
        return true;
    QynTrace(QStringLiteral("!!! %1").arg(failed.TraceText()));
    TellSaveFailure(failed, i_File);
    return false;
}

void TTrayDocuments::TellSaveFailure(const TOutcome &i_Failure, const QString &i_File)
{
    // Once the program is ending no dialog is shown; the failure is only traced.
    if (m_bEnding)
        QynTrace(
            QStringLiteral("!!! %1 not written at the end: %2").arg(i_File, i_Failure.TraceText()));
    else
        TqynDialog::Error(i_Failure.Told(SaveFailureText(i_File)));
}

void TTrayDocuments::DropUnwritten(const QString &i_StrWhy)
{
    // Traces the file name before Drop clears the current index.
    QynTrace(QStringLiteral("!!! the changes of %1 were not written: %2")
                 .arg(FileName(m_iCurrent), i_StrWhy));
    Drop();
}

bool TTrayDocuments::CommitBeforeClose()
{
    // After Ignore the loop tests again, and CommitCurrent succeeds at once because nothing is
    // open any more.
    while (!CommitCurrent()) {
        const QString name = QFileInfo(FileName(m_iCurrent)).fileName();
        const int answer = TqynDialog::Retry(
            TMessageFormat::Fill(qynTr("Les modifications de %s ne sont pas enregistrées."),
                                 {name}) +
            u'\n' + qynTr("Réessayer : les enregistrer de nouveau, une fois la cause corrigée.") +
            u'\n' +
            TMessageFormat::Fill(qynTr("Ignorer : fermer %s sans enregistrer ces modifications."),
                                 {name}) +
            u'\n' + qynTr("Abandonner : garder le document ouvert avec ses modifications."));
        if (answer == QynDialogResult::Retry)
            continue;
        // Any answer other than Retry or Ignore keeps the document open with its edits and refuses
        // the close.
        if (answer != QynDialogResult::Ignore)
            return false;
        DropUnwritten(QStringLiteral("closed without saving at the user's request"));
    }
    return true;
}

void TTrayDocuments::CommitAtEnd()
{
    // m_bEnding is never reset, so from here on every save failure is traced, not shown.
    m_bEnding = true;
    if (!CommitCurrent())
        DropUnwritten(QStringLiteral("the program ends without them"));
}
