/*
 * Moves whole documents between trays, moves single pages out of a document into new one-page
 * documents of another tray, deletes documents or pages, and clears the read-only flag in a
 * document's metadata. A document is handled as three stores: its rendering, its .docref page
 * references and its metadata file. Whole documents move by renames that never replace a file, in
 * a fixed order (references, metadata, rendering last), and each store is renamed back when a
 * later one fails. Page moves stage each new rendering in a uniquely named work file inside the
 * target folder, then place it under a free "Document NNNN" name. The page references are written
 * after that, and the source loses its pages only once every copy exists. The repository m_DSM may
 * be null; without it, references are written but not counted or released.
 */
#include "app/acquire/TrayDocumentTransfer.h"

#include "app/acquire/FreeFileName.h"
#include "app/acquire/NewDocumentName.h"
#include "app/acquire/RenderingWriter.h"
#include "app/acquire/SupportedFileTables.h"
#include "foundation/MessageFormat.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynTranslate.h"
#include "foundation/qynFile.h"
#include "platform/files/DurableFile.h"
#include "platform/imaging/TiffReader.h"
#include "scanning/HALIOParamsVals.h"
#include "workspace/AccountingDoc_Data.h"
#include "workspace/DocumentRef.h"
#include "workspace/DocumentRefSerializer.h"
#include "workspace/DocumentSourceManager.h"
#include "workspace/MyMetadata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <set>

namespace {

// Compares the absolute path of the file's folder with the folder's absolute path as strings. This
// is how a move into the tray the file already lies in is refused.
bool SameFolder(const QString &i_StrFile, const QString &i_StrFolder)
{
    return QFileInfo(i_StrFile).absolutePath() == QDir(i_StrFolder).absolutePath();
}

// A private name in a tray folder for a rendering being written.
QString WorkFileIn(const QString &i_StrFolder)
{
    // The UUID keeps concurrent work files apart, and the ".transfer-" prefix keeps them apart
    // from document names. Placing the file later is then a rename inside this one folder.
    return QDir(i_StrFolder)
        .filePath(QStringLiteral(".transfer-") +
                  QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".tif"));
}

// An unreadable or missing rendering counts as 0 pages, and the error text is dropped. Callers
// then see no valid page and do nothing.
int PageCountOf(const QString &i_StrFile)
{
    QString error;
    const auto reader = imaging::TiffReader::open(i_StrFile, &error);
    return reader ? reader->pageCount() : 0;
}

// The valid indexes among i_Pages, ascending, each once.
QList<int> ValidPages(const QList<int> &i_Pages, int i_iCount)
{
    // The set sorts and drops duplicates. For example, pages {3, 1, 3, -1, 7} with a count of 5
    // give {1, 3}.
    std::set<int> pages;
    for (const int page : i_Pages)
        if (page >= 0 && page < i_iCount)
            pages.insert(page);
    return QList<int>(pages.begin(), pages.end());
}

} // namespace

// m_DeleteFile defaults to DeleteFileWithRetry. DeleteDocument falls back to QFile::remove only
// when it has been emptied.
TTrayDocumentTransfer::TTrayDocumentTransfer(IDSMPtr i_DSM, const TSupportedFileTables &i_Tables)
    : m_DSM(std::move(i_DSM))
    , m_Tables(i_Tables)
    , m_DeleteFile(&DeleteFileWithRetry)
{}

const TListSupportedFile &TTrayDocumentTransfer::SupportedFilesOf(TrayKind i_eKind) const
{
    // Document-management and trash trays share one table of supported files, and every other kind
    // uses the other one.
    return m_Tables.OfTray(i_eKind == TrayKind::Ged || i_eKind == TrayKind::Trash);
}

QString TTrayDocumentTransfer::RefusalTitle()
{
    return qynTr("Déplacement de document(s)");
}

QString TTrayDocumentTransfer::RefusalMessage(const QStringList &i_Refused)
{
    // Exactly one refused file gets the single-file sentence. Any other count gets the heading
    // followed by the names joined with ", " and a closing period.
    if (i_Refused.size() == 1)
        return TMessageFormat::Fill(qynTr("Le fichier %s ne peut pas être déplacé."),
                                    {i_Refused.first()});
    return qynTr("Les fichiers suivants ne peuvent pas être déplacés :") + QLatin1Char('\n') +
           i_Refused.join(QStringLiteral(", ")) + QLatin1Char('.');
}

QString TTrayDocumentTransfer::GetNewDocumentName(const QString &i_StrFolder)
{
    return TNewDocumentName::GetNewDocumentName(i_StrFolder);
}

TOutcome TTrayDocumentTransfer::WriteStoredPages(const QList<TStoredPage> &i_Pages,
                                                 const QString &i_StrDestination)
{
    // Pages are written in list order, each taken from its own file and index, so one rendering
    // may gather pages of several sources.
    QList<TRenderingPage> pages;
    for (const TStoredPage &stored : i_Pages)
        pages.append(TRenderingPage::Kept(stored.File, stored.Page));
    return WriteRendering(i_StrDestination, pages);
}

TOutcome TTrayDocumentTransfer::WriteStoredPages(const QString &i_StrFile,
                                                 const QList<int> &i_Pages,
                                                 const QString &i_StrDestination)
{
    // Builds the (file, page) pairs for pages of a single file, keeping the order of i_Pages.
    QList<TStoredPage> pages;
    for (const int page : i_Pages)
        pages.append({i_StrFile, page});
    return WriteStoredPages(pages, i_StrDestination);
}

// ---- Moving documents ---------------------------------------------------------------------------

TMoveDocumentsResult TTrayDocumentTransfer::MoveDocumentsToTray(const QStringList &i_Files,
                                                                TrayKind i_eFrom,
                                                                const TTransferTray &i_Target)
{
    // Each file is moved on its own, so one refusal does not stop the others. Refusals are
    // reported by file name only, and moved files as (old path, new path) pairs.
    TMoveDocumentsResult result;
    const TListSupportedFile &list = SupportedFilesOf(i_Target.Kind);
    for (const QString &file : i_Files) {
        QString moved;
        if (MoveOneDocument(file, i_eFrom, i_Target, list, moved))
            result.Moved.append({file, moved});
        else
            result.Refused.append(QFileInfo(file).fileName());
    }
    return result;
}

bool TTrayDocumentTransfer::MoveOneDocument(const QString &i_StrFile, TrayKind i_eFrom,
                                            const TTransferTray &i_Target,
                                            const TListSupportedFile &i_List, QString &o_StrNewFile)
{
    // Refused before anything is touched: an extension the target tray does not list, a path that
    // is not a regular file, an empty target folder, or a file already in that folder.
    const QFileInfo info(i_StrFile);
    if (i_List.FoundByExtension(TqynMisc::ExtensionOf(i_StrFile)) == nullptr || !info.isFile() ||
        i_Target.Folder.isEmpty() || SameFolder(i_StrFile, i_Target.Folder))
        return false;
    if (!QDir().mkpath(i_Target.Folder))
        return false;
    // The free name is checked against every store of the tray through IsTrayNameTaken, not only
    // against the rendering.
    const QString newFile = TFreeFileName::GetFreeFilename(
        QDir(i_Target.Folder).filePath(info.fileName()), &TFreeFileName::IsTrayNameTaken);

    // Each store is moved by a rename that never replaces a file, and moved back when a later
    // store cannot follow. The counts do not change: the pages only move.
    const QString oldRef = TDocumentRefSerializer::DocRefFilename(i_StrFile);
    const QString newRef = TDocumentRefSerializer::DocRefFilename(newFile);
    // A document without a .docref moves without one, and the default TOutcome counts as success.
    const bool hasRef = QFileInfo::exists(oldRef);
    if (TOutcome moved = hasRef ? TFreeFileName::RenameNoReplace(oldRef, newRef) : TOutcome();
        !moved) {
        QynTrace(QStringLiteral("!!! page references of %1 not moved: %2")
                     .arg(i_StrFile, moved.TraceText()));
        return false;
    }
    // Records what TransferMetadata did (Moved, Written or None), which decides how the undo below
    // treats the metadata.
    TMetadataMove metadata;
    const bool metadataOk = TransferMetadata(i_StrFile, newFile, i_eFrom, i_Target.Kind, metadata);
    // When the metadata step failed, the rendering is not renamed at all, and a failed outcome
    // stands in for the rename's result.
    if (TOutcome moved = metadataOk ? TFreeFileName::RenameNoReplace(i_StrFile, newFile)
                                    : TOutcome::Failed(QStringLiteral("metadata not moved"));
        !moved) {
        QynTrace(QStringLiteral("!!! %1 not moved to %2: %3")
                     .arg(i_StrFile, i_Target.Folder, moved.TraceText()));
        // A store that cannot come back stays in the target, named after the document: traced,
        // and the document itself (still where it was) is told as not moved by the caller.
        TOutcome back;
        // back stays a success unless a renamed metadata file has to return. A freshly written one
        // (Written) is removed instead, and None needs nothing.
        if (metadata == TMetadataMove::Moved)
            back = TFreeFileName::RenameNoReplace(TMyMetadata::MetadataFileOf(newFile),
                                                  TMyMetadata::MetadataFileOf(i_StrFile));
        if (!back)
            QynTrace(QStringLiteral("!!! metadata of %1 left as %2: %3")
                         .arg(i_StrFile, TMyMetadata::MetadataFileOf(newFile), back.TraceText()));
        else if (metadata == TMetadataMove::Written &&
                 !QFile::remove(TMyMetadata::MetadataFileOf(newFile)))
            QynTrace(
                QStringLiteral("!!! %1 left behind").arg(TMyMetadata::MetadataFileOf(newFile)));
        // The references go back last, the reverse of the order they left in.
        if (TOutcome refBack = hasRef ? TFreeFileName::RenameNoReplace(newRef, oldRef) : TOutcome();
            !refBack)
            QynTrace(QStringLiteral("!!! page references of %1 left as %2: %3")
                         .arg(i_StrFile, newRef, refBack.TraceText()));
        return false;
    }
    // A metadata file written anew replaces the old one only now.
    if (metadata == TMetadataMove::Written)
        QFile::remove(TMyMetadata::MetadataFileOf(i_StrFile));
    o_StrNewFile = newFile;
    return true;
}

bool TTrayDocumentTransfer::TransferMetadata(const QString &i_StrOld, const QString &i_StrNew,
                                             TrayKind i_eFrom, TrayKind i_eTo,
                                             TMetadataMove &o_eDone)
{
    // Cleared first so that every early return tells the caller there is nothing to undo.
    o_eDone = TMetadataMove::None;
    const QString oldFile = TMyMetadata::MetadataFileOf(i_StrOld);
    const QString newFile = TMyMetadata::MetadataFileOf(i_StrNew);
    const bool hasOld = QFileInfo::exists(oldFile);
    // Creates the metadata folder of the new name, then renames without replacing. Only a
    // successful rename sets Moved.
    const auto moveAsItIs = [&] {
        if (!QDir().mkpath(QFileInfo(newFile).path()))
            return false;
        if (TOutcome moved = TFreeFileName::RenameNoReplace(oldFile, newFile); !moved) {
            QynTrace(QStringLiteral("!!! %1 not moved: %2").arg(oldFile, moved.TraceText()));
            return false;
        }
        o_eDone = TMetadataMove::Moved;
        return true;
    };
    try {
        // Leaving the document-management tray, or going to any non-document-management tray,
        // keeps the metadata as it is. A document without metadata then succeeds with None. For
        // example, accounting to trash renames the file, while accounting to document management
        // writes defaults below.
        if (i_eFrom == TrayKind::Ged || i_eTo != TrayKind::Ged)
            return !hasOld || moveAsItIs();
        // A document that went from the document-management tray to the trash comes back with
        // the metadata it had there.
        if (hasOld && i_eFrom == TrayKind::Trash) {
            const std::optional<TJSONObject> json = TqynJSON::FromFile(oldFile);
            // The trash file is reused only when it parses as a JSON object carrying the
            // document-management key.
            if (json && json->is_object() && json->contains(TGEDMetadata::KeyName))
                return moveAsItIs();
        }
        // Otherwise default document-management metadata keeping the read-only state.
        bool readOnly = false;
        if (hasOld) {
            TMyMetadata old;
            // A metadata file that cannot be loaded stops the move before anything is written.
            if (!old.Load(i_StrOld, true))
                return false;
            readOnly = old.ReadOnly();
        }
        // The new file is written under the new name. The old one is removed by MoveOneDocument
        // only after the rendering has moved.
        if (TOutcome saved = SaveDefaultGEDMetadata(i_StrNew, readOnly); !saved) {
            QynTrace(QStringLiteral("!!! metadata of %1 not written: %2")
                         .arg(i_StrNew, saved.TraceText()));
            return false;
        }
        o_eDone = TMetadataMove::Written;
        return true;
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!!"), e);
        return false;
    }
}

TOutcome TTrayDocumentTransfer::SaveDefaultGEDMetadata(const QString &i_StrFile,
                                                       bool i_bReadOnly) const
{
    try {
        // A fresh default object for i_StrFile that only gets the read-only flag before Save. An
        // exception becomes a failed outcome carrying its what() text.
        const std::unique_ptr<TMyMetadata> metadata = m_MetadataDefaults.NewMetadata(true);
        metadata->Load(i_StrFile, false);
        metadata->SetReadOnly(i_bReadOnly);
        return metadata->Save();
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!!"), e);
        return TOutcome::Failed(QString::fromLocal8Bit(e.what()));
    }
}

// ---- Moving pages -------------------------------------------------------------------------------

TMovePagesResult TTrayDocumentTransfer::MovePagesToTray(const QString &i_StrSource,
                                                        const QList<int> &i_Pages,
                                                        const TTransferTray &i_Target)
{
    TMovePagesResult result;
    const int count = PageCountOf(i_StrSource);
    // An unreadable source (count 0) leaves no valid page, so the empty result means nothing
    // moved.
    const QList<int> pages = ValidPages(i_Pages, count);
    if (pages.isEmpty() || i_Target.Folder.isEmpty() || SameFolder(i_StrSource, i_Target.Folder) ||
        !QDir().mkpath(i_Target.Folder))
        return result;
    // Read only: the references of the pages are cloned into the new documents.
    const TDocumentRefPtr source = TDocumentRef::Load(i_StrSource, nullptr, true);
    // Each page becomes its own document. A page that cannot be written is skipped and the others
    // go on, so NewDocuments and MovedPages stay parallel and ascending.
    for (const int page : pages) {
        const QString written = WritePageDocument(
            i_StrSource, page, source->GetPageRefList().MyGetItem(page), i_Target);
        if (written.isEmpty())
            continue;
        result.NewDocuments.append(written);
        result.MovedPages.append(page);
    }
    if (result.MovedPages.isEmpty())
        return result;
    // The source loses pages only after every copy exists. For example, all three pages of a
    // 3-page source moved means the source is deleted and bSourceDeleted is set.
    if (SourceLosesPages(i_StrSource, result.MovedPages, count)) {
        result.bSourceDeleted = result.MovedPages.size() == count;
        return result;
    }
    QynTrace(QStringLiteral("!!! %1 cannot lose its moved pages: move undone").arg(i_StrSource));
    // Undo: TakeBack deletes the new documents and returns the indexes of those it could not
    // delete. When all are gone, the result is empty, as if nothing moved.
    const QList<int> stayed = TakeBack(result.NewDocuments);
    if (stayed.isEmpty())
        return TMovePagesResult();
    // A page left in two documents would be sent twice: the documents that stay keep their
    // pages moved, which the source loses now if it can.
    TMovePagesResult kept;
    // For example, with moved pages {0, 2} where the copy of page 2 stays, stayed is {1}, and kept
    // holds that copy with page 2.
    for (const int i : stayed) {
        kept.NewDocuments.append(result.NewDocuments.at(i));
        kept.MovedPages.append(result.MovedPages.at(i));
    }
    // The source is asked to lose only the pages whose copies remain.
    const TOutcome lost = SourceLosesPages(i_StrSource, kept.MovedPages, count);
    if (lost) {
        kept.bSourceDeleted = kept.MovedPages.size() == count;
        return kept;
    }
    QynTrace(QStringLiteral("!!! pages of %1 are also in %2: %3")
                 .arg(i_StrSource, kept.NewDocuments.join(QStringLiteral(", ")),
                      lost.TraceText()));
    // Both the source and the kept copies now hold these pages, and the reason is passed on to the
    // caller.
    kept.bPagesInBoth = true;
    kept.WhyInBoth = *lost.Failed();
    return kept;
}

TOutcome TTrayDocumentTransfer::SourceLosesPages(const QString &i_StrFile,
                                                 const QList<int> &i_Pages, int i_iCount)
{
    // Losing every page deletes the document. Otherwise the document is rewritten with the rest.
    return i_Pages.size() == i_iCount ? DeleteDocument(i_StrFile)
                                      : RemovePagesFromSource(i_StrFile, i_Pages);
}

QString TTrayDocumentTransfer::WritePageDocument(const QString &i_StrSource, int i_iPage,
                                                 const IPageRefPtr &i_PageRef,
                                                 const TTransferTray &i_Target)
{
    // The page is staged in the target folder, so a failed write leaves only the work file, which
    // is removed.
    const QString work = WorkFileIn(i_Target.Folder);
    if (TOutcome written = WriteStoredPages(i_StrSource, {i_iPage}, work); !written) {
        QynTrace(QStringLiteral("!!! page %1 of %2: %3")
                     .arg(i_iPage + 1)
                     .arg(i_StrSource, written.TraceText()));
        QFile::remove(work);
        return {};
    }
    const QString wanted =
        QDir(i_Target.Folder)
            .filePath(GetNewDocumentName(i_Target.Folder) + QStringLiteral(".tif"));
    // An empty name means no free name could be taken, and the work file is dropped.
    const QString placed =
        TFreeFileName::PlaceUnderFreeName(work, wanted, &TFreeFileName::IsTrayNameTaken);
    if (placed.isEmpty()) {
        QFile::remove(work);
        return {};
    }
    // The new reference is counted (and the index written) before the .docref that holds it.
    TOutcome saved;
    IDocumentRefPtr pageDoc;
    // With a repository, the list comes from m_DSM so the copied reference is counted. Without
    // one, an unbound list writes the .docref only.
    if (m_DSM) {
        pageDoc = m_DSM->CreateDocumentRef();
        pageDoc->AddPageFrom(i_PageRef, -1);
        saved = pageDoc->Save(placed);
    } else {
        TDocumentRef unbound(nullptr);
        unbound.AddPageFrom(i_PageRef, -1);
        saved = unbound.Save(placed);
    }
    // A document-management target also gets default metadata, not read-only.
    if (saved && i_Target.Kind == TrayKind::Ged)
        saved = SaveDefaultGEDMetadata(placed, false);
    // Any failure removes the placed rendering and its .docref. When the reference was counted
    // through pageDoc, it is given back.
    if (!saved) {
        QynTrace(QStringLiteral("!!! %1 taken out: %2").arg(placed, saved.TraceText()));
        QFile::remove(placed);
        if (TOutcome deleted = TDocumentRefSerializer::Delete(placed); !deleted)
            QynTrace(QStringLiteral("!!! page references of %1 left behind: %2")
                         .arg(placed, deleted.TraceText()));
        if (pageDoc)
            m_DSM->DeleteDocumentRef(pageDoc);
        return {};
    }
    return placed;
}

QList<int> TTrayDocumentTransfer::TakeBack(const QStringList &i_Files)
{
    // A document whose rendering cannot be removed stays whole, because DeleteDocument removes the
    // rendering first, and its index is reported.
    QList<int> stayed;
    for (int i = 0; i < i_Files.size(); ++i) {
        if (!DeleteDocument(i_Files.at(i))) {
            QynTrace(QStringLiteral("!!! %1 cannot be taken back").arg(i_Files.at(i)));
            stayed.append(i);
        }
    }
    return stayed;
}

TOutcome TTrayDocumentTransfer::RemovePagesFromSource(const QString &i_StrFile,
                                                      const QList<int> &i_Pages)
{
    // keep is the complement of i_Pages. For example, 5 pages with {1, 3} to remove keep {0, 2,
    // 4}.
    const int count = PageCountOf(i_StrFile);
    QList<int> keep;
    for (int i = 0; i < count; ++i)
        if (!i_Pages.contains(i))
            keep.append(i);
    const QString work = WorkFileIn(QFileInfo(i_StrFile).path());
    // An empty keep is refused, since a document left without pages is deleted rather than
    // rewritten.
    if (TOutcome written = keep.isEmpty() ? TOutcome::Failed(QStringLiteral("no page left"))
                                          : WriteStoredPages(i_StrFile, keep, work);
        !written) {
        QynTrace(QStringLiteral("!!! %1 not rewritten: %2").arg(i_StrFile, written.TraceText()));
        QFile::remove(work);
        return written;
    }
    // The references without the pages are written before the new rendering replaces the old
    // one, and released only once both are on the disk.
    const QString refFile = TDocumentRefSerializer::DocRefFilename(i_StrFile);
    const bool hadRef = QFileInfo::exists(refFile);
    // The old .docref bytes are kept so they can be written back when the rendering cannot be
    // replaced.
    QByteArray oldRef;
    if (hadRef) {
        QFile in(refFile);
        if (in.open(QIODevice::ReadOnly))
            oldRef = in.readAll();
    }
    const TDocumentRefPtr doc = TDocumentRef::Load(i_StrFile, nullptr, true);
    // Padding with empty references makes every rendering page index valid in the list.
    while (doc->GetPageCount() < count)
        doc->AddPageFrom(nullptr, -1);
    QStringList released;
    // Pages are deleted from the highest index down, so earlier deletions do not shift the later
    // ones: for {1, 3}, page 3 goes first, then page 1. Their GUIDs are collected for release
    // after the swap.
    for (auto it = i_Pages.crbegin(); it != i_Pages.crend(); ++it) {
        if (const IPageRefPtr ref = doc->GetPageRefList().MyGetItem(*it))
            released.append(ref->GetSourceGUID());
        doc->DeletePage(*it);
    }
    // The reduced .docref is written before the rendering changes. On failure, only the work file
    // is removed.
    if (TOutcome saved = doc->Save(i_StrFile); !saved) {
        QynTrace(QStringLiteral("!!! page references of %1 not written: %2")
                     .arg(i_StrFile, saved.TraceText()));
        QFile::remove(work);
        return saved;
    }
    // The work file is renamed over the old rendering.
    if (const TDurableOutcome replaced = TDurableFile::Rename(work, i_StrFile, true); !replaced) {
        QynTrace(QStringLiteral("!!! %1 not replaced: %2").arg(i_StrFile, replaced.Detail()));
        // The old rendering stays: its old references must too.
        const TOutcome putBack = hadRef ? TqynFile::WriteFileAtomic(refFile, oldRef)
                                        : TDocumentRefSerializer::Delete(i_StrFile);
        if (!putBack)
            QynTrace(QStringLiteral("!!! page references of %1 not put back: %2")
                         .arg(i_StrFile, putBack.TraceText()));
        QFile::remove(work);
        return TOutcome::OfDurable(replaced);
    }
    // The references are released only once both files are on disk, all within one TDSMIndexBatch
    // scope.
    if (m_DSM) {
        TDSMIndexBatch batch(m_DSM);
        for (const QString &guid : released)
            m_DSM->DeleteRef(guid);
    }
    return {};
}

// ---- Deleting -----------------------------------------------------------------------------------

TOutcome TTrayDocumentTransfer::DeleteDocument(const QString &i_StrFile)
{
    // The rendering first: when it stays, so do its references and its read-only flag.
    if (QFile rendering(i_StrFile); rendering.exists()) {
        // A missing rendering skips this step, and its references and metadata are still removed.
        TOutcome removed;
        if (m_DeleteFile)
            removed = m_DeleteFile(i_StrFile);
        else if (!rendering.remove())
            removed = TFailure::Writing(i_StrFile, rendering.errorString());
        if (!removed) {
            QynTrace(QStringLiteral("!!! %1").arg(removed.TraceText()));
            return removed;
        }
    }
    // The repository releases the document's references by file name. A failure here or below is
    // only traced, and the result stays a success once the rendering is gone.
    if (TOutcome released = m_DSM ? m_DSM->DeleteDocumentRef(i_StrFile) : TOutcome(); !released)
        QynTrace(QStringLiteral("!!! page references of %1 kept: %2")
                     .arg(i_StrFile, released.TraceText()));
    // The rendering is gone: what is left behind names no document, and is traced.
    if (TOutcome deleted = TDocumentRefSerializer::Delete(i_StrFile);
        !deleted) // also an unreadable one
        QynTrace(QStringLiteral("!!! page references of %1 left behind: %2")
                     .arg(i_StrFile, deleted.TraceText()));
    // A metadata file that cannot be removed is traced and left in place.
    if (const QString metadata = TMyMetadata::MetadataFileOf(i_StrFile);
        QFileInfo::exists(metadata) && !QFile::remove(metadata))
        QynTrace(QStringLiteral("!!! %1 left behind").arg(metadata));
    return {};
}

TOutcome TTrayDocumentTransfer::DeletePages(const QString &i_StrFile, const QList<int> &i_Pages)
{
    // No valid page is a reading failure. All pages means the whole document is deleted.
    const int count = PageCountOf(i_StrFile);
    const QList<int> pages = ValidPages(i_Pages, count);
    if (pages.isEmpty())
        return TFailure::Reading(i_StrFile, QStringLiteral("no such pages in %1").arg(i_StrFile));
    return pages.size() == count ? DeleteDocument(i_StrFile)
                                 : RemovePagesFromSource(i_StrFile, pages);
}

// ---- Unlocking ----------------------------------------------------------------------------------

bool TTrayDocumentTransfer::UnlockDocument(const QString &i_StrFile, TrayKind i_eKind,
                                           std::optional<TFailure> *o_Failure,
                                           const TFuncMetadataOf &i_MetadataOf)
{
    const QString metadataFile = TMyMetadata::MetadataFileOf(i_StrFile);
    // A document without a metadata file counts as unlocked.
    if (!QFileInfo::exists(metadataFile))
        return true; // nothing records it as read-only
    std::optional<TFailure> failure;
    try {
        std::unique_ptr<TMyMetadata> metadata;
        // The caller's factory wins. Otherwise the kind picks document-management or accounting
        // metadata.
        if (i_MetadataOf)
            metadata = i_MetadataOf(i_eKind);
        else if (i_eKind == TrayKind::Ged)
            metadata = std::make_unique<TGEDMetadata>();
        else
            metadata = std::make_unique<TAccountingDocMetadata>();
        // A load failure returns false with no failure set, so o_Failure receives an empty value.
        if (!metadata->Load(i_StrFile, true)) {
            QynTrace(QStringLiteral("!!! %1 cannot be read").arg(metadataFile));
            // The metadata told the user already.
        } else {
            metadata->SetReadOnly(false);
            const TOutcome saved = metadata->Save();
            if (saved)
                return true;
            failure = *saved.Failed();
        }
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!!"), e);
        failure = TFailure::Writing(metadataFile, QString::fromUtf8(e.what()));
    }
    // o_Failure may be null. When it is set, it receives the save or exception failure, or nothing
    // after a load failure.
    if (o_Failure)
        *o_Failure = failure;
    return false;
}
