/*
 * Edits the TIFF documents of one tray: reordering pages, moving pages to another or a new
 * document, merging and splitting. Each command first opens its documents, reading the page count
 * from the rendering and the page references from the document source manager. It then lists page
 * sources and writes through two steps. CreateDocument stages a rendering in a private temporary
 * folder of the tray and places it under a free name. ReplaceDocument stages a rendering and
 * renames it over the existing one. New references are cloned before a rendering is placed, and
 * old ones are released only once the new state holds. Results list the documents changed, created
 * and deleted, with any failure traced and kept in Outcome.
 */
#include "app/acquire/TrayDocumentEditor.h"

#include "app/acquire/FreeFileName.h"
#include "app/acquire/RenderingWriter.h"
#include "app/acquire/TrayDocumentTransfer.h"
#include "foundation/QynFileTracer.h"
#include "foundation/qynFile.h"
#include "platform/files/DurableFile.h"
#include "platform/imaging/TiffReader.h"
#include "workspace/DocumentSourceManager.h"
#include "workspace/MyMetadata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace {

// Sorted, without repeats, all inside 0..i_Count-1; empty when one is outside.
QList<int> NormalizedPages(QList<int> i_Pages, int i_Count)
{
    std::sort(i_Pages.begin(), i_Pages.end());
    i_Pages.erase(std::unique(i_Pages.begin(), i_Pages.end()), i_Pages.end());
    // For example, {3,1,3} over 4 pages gives {1,3}, while {1,4} over 4 pages gives an empty list
    // because 4 is past the last index. An empty input stays empty.
    if (!i_Pages.isEmpty() && (i_Pages.first() < 0 || i_Pages.last() >= i_Count))
        return {};
    return i_Pages;
}

// Returns the pages 0..i_Count-1 that are not in i_Pages, in ascending order.
QList<int> Complement(const QList<int> &i_Pages, int i_Count)
{
    QList<int> rest;
    for (int i = 0; i < i_Count; ++i)
        if (!i_Pages.contains(i))
            rest.append(i);
    return rest;
}

// The range is half-open: Range(2,5) is {2,3,4}, and it is empty when i_End <= i_First.
QList<int> Range(int i_First, int i_End)
{
    QList<int> pages;
    for (int i = i_First; i < i_End; ++i)
        pages.append(i);
    return pages;
}

// Wraps a failure in an otherwise empty result and traces it, so no document is listed as changed,
// new or deleted.
TTrayEditResult Failed(TOutcome i_Failure)
{
    TTrayEditResult result;
    QynTrace(QStringLiteral("!!! %1").arg(i_Failure.TraceText()));
    result.Outcome = std::move(i_Failure);
    return result;
}

} // namespace

// The tray folder serves for staging and new names. The source manager gives page references; when
// it is null, OpenDocument fails. The metadata factory is optional.
TTrayDocumentEditor::TTrayDocumentEditor(QString i_StrTrayFolder, IDSMPtr i_DSM,
                                         TFuncNewMetadata i_NewMetadata)
    : m_StrTrayFolder(std::move(i_StrTrayFolder))
    , m_DSM(std::move(i_DSM))
    , m_NewMetadata(std::move(i_NewMetadata))
{}

// ---- Names ----------------------------------------------------------------------------------

QString TTrayDocumentEditor::FreeDocumentFilename(const QString &i_StrName,
                                                  const QString &i_StrExt) const
{
    // The wanted path is folder/name+ext; TFreeFileName picks a free variant under the tray's rule
    // for taken names.
    return TFreeFileName::GetFreeFilename(m_StrTrayFolder + QLatin1Char('/') + i_StrName + i_StrExt,
                                          &TFreeFileName::IsTrayNameTaken);
}

// Only the .tif extension passes this test, so .tiff and .pdf documents are not editable here.
bool TTrayDocumentEditor::IsEditableDocument(const QString &i_StrFile)
{
    return TqynMisc::ExtensionOf(i_StrFile) == QLatin1String(".tif");
}

// ---- Page orders ----------------------------------------------------------------------------

QList<int> TTrayDocumentEditor::DropOrder(int i_PageCount, QList<int> i_Selected, int i_Target)
{
    const QList<int> selected = NormalizedPages(std::move(i_Selected), i_PageCount);
    // An empty or out-of-range selection, a target outside the document or a target inside the
    // selection gives an empty order, meaning no reorder.
    if (selected.isEmpty() || i_Target < 0 || i_Target >= i_PageCount ||
        selected.contains(i_Target))
        return {};
    QList<int> order = Complement(selected, i_PageCount);
    const qsizetype target = order.indexOf(i_Target);
    // The direction follows the selection's last page. Example with 6 pages: {1,2} dropped on 4
    // gives {0,3,4,1,2,5}, after the target, while {4,5} dropped on 1 gives {0,4,5,1,2,3}, before
    // it. A selection spanning the target lands before it.
    const bool downwards = selected.last() < i_Target;
    const qsizetype at = downwards ? target + 1 : target;
    for (qsizetype i = 0; i < selected.size(); ++i)
        order.insert(at + i, selected[i]);
    return order;
}

QList<int> TTrayDocumentEditor::MoveOrder(int i_PageCount, int i_From, int i_To)
{
    if (i_From < 0 || i_From >= i_PageCount || i_To < 0 || i_To >= i_PageCount || i_From == i_To)
        return {};
    QList<int> order = Range(0, i_PageCount);
    // QList::move takes the page out and reinserts it at the new index: 5 pages with 1 moved to 3
    // gives {0,2,3,1,4}.
    order.move(i_From, i_To);
    return order;
}

bool TTrayDocumentEditor::CanDropOn(int i_iSourceDocument, int i_iSourcePageCount,
                                    int i_iDraggedPage, const TDropTarget &i_Target)
{
    // A negative target document is empty space. Moving pages out into a new document is allowed
    // only when the source has more than one page.
    if (i_Target.iDocument < 0)
        return i_iSourcePageCount > 1;
    if (!i_Target.bEditable)
        return false;
    // Any other editable document accepts the drop, on a page or not.
    if (i_Target.iDocument != i_iSourceDocument)
        return true;
    // Within the same document the drop must land on a page other than the dragged one.
    return i_Target.iPage >= 0 && i_Target.iPage != i_iDraggedPage;
}

TTrayDocumentEditor::TDropPlan TTrayDocumentEditor::PlanDrop(int i_iSourceDocument,
                                                             int i_iSourcePageCount,
                                                             const QList<int> &i_Selected,
                                                             const TDropTarget &i_Target)
{
    TDropPlan plan;
    // An empty or out-of-range selection returns the plan as default-constructed.
    if (NormalizedPages(i_Selected, i_iSourcePageCount).isEmpty())
        return plan;
    if (i_Target.iDocument < 0) {
        plan.eAction = TeDropAction::MoveToNewDocument;
    } else if (!i_Target.bEditable) {
        // Refused while dragging; a drop that gets here anyway does nothing.
    } else if (i_Target.iDocument != i_iSourceDocument) {
        plan.eAction = TeDropAction::MoveToDocument;
        // The target page is passed as is; MovePagesToDocument reads a negative or too large value
        // as after the last page.
        plan.iAfterPage = i_Target.iPage;
    } else if (i_Target.iPage >= 0) {
        // A same-document drop becomes a reorder only when DropOrder gives an order. A drop on the
        // selection itself keeps the default action.
        plan.NewOrder = DropOrder(i_iSourcePageCount, i_Selected, i_Target.iPage);
        if (!plan.NewOrder.isEmpty())
            plan.eAction = TeDropAction::Reorder;
    }
    return plan;
}

// ---- Building blocks ------------------------------------------------------------------------

TOutcome TTrayDocumentEditor::OpenDocument(const QString &i_StrFile, TOpenDocument &o_Doc) const
{
    // The checks run in order: extension, a readable TIFF for the page count, then references
    // loaded for that count. On failure o_Doc may be partly filled and is not to be used.
    if (!IsEditableDocument(i_StrFile))
        return TOutcome::Failed(
            QStringLiteral("%1 is not an editable TIFF document").arg(i_StrFile));
    QString error;
    const std::unique_ptr<imaging::TiffReader> reader =
        imaging::TiffReader::open(i_StrFile, &error);
    if (!reader)
        return TFailure::Reading(i_StrFile, error);
    o_Doc.StrFile = i_StrFile;
    o_Doc.iPageCount = reader->pageCount();
    // Without a source manager the references stay null and the open fails as a reading error.
    o_Doc.Refs = m_DSM ? m_DSM->LoadDocumentRef(i_StrFile, o_Doc.iPageCount) : nullptr;
    if (!o_Doc.Refs)
        return TFailure::Reading(i_StrFile,
                                 QStringLiteral("no page references for %1").arg(i_StrFile));
    return {};
}

QList<TTrayDocumentEditor::TPageSource>
TTrayDocumentEditor::PagesOf(const TOpenDocument &i_Doc, const QList<int> &i_Indexes) const
{
    QList<TPageSource> pages;
    pages.reserve(i_Indexes.size());
    // Each source carries the file, its page index and that page's reference, so one rendering and
    // one reference clone can mix pages of several documents in any order. The indexes are not
    // checked here; callers pass normalized or ranged ones.
    for (const int index : i_Indexes)
        pages.append({i_Doc.StrFile, index, i_Doc.Refs->GetPageRefList().MyGetItem(index)});
    return pages;
}

void TTrayDocumentEditor::ReportProgress()
{
    // The counter rises even without a callback, so the total each command sets beforehand stays
    // matched to the steps taken.
    ++m_iProgressDone;
    if (m_Progress)
        m_Progress(m_iProgressDone, m_iProgressTotal);
}

TOutcome TTrayDocumentEditor::WriteRendering(const QList<TPageSource> &i_Pages,
                                             const QString &i_StrPath)
{
    // An empty page list is refused, which is why RemoveMovedPages deletes an emptied source
    // instead of replacing it.
    if (i_Pages.isEmpty())
        return TOutcome::Failed(QStringLiteral("no page to write in %1").arg(i_StrPath));
    QList<TRenderingPage> pages;
    for (const TPageSource &page : i_Pages)
        pages.append(TRenderingPage::Kept(page.StrFile, page.iPage));
    // The writer's callback advances progress through ReportProgress.
    return ::WriteRendering(i_StrPath, pages, [this] { ReportProgress(); });
}

IDocumentRefPtr TTrayDocumentEditor::CloneReferences(const QList<TPageSource> &i_Pages) const
{
    // A new reference list gets one page per source, in the given order, while a TDSMIndexBatch on
    // the manager is alive.
    const IDocumentRefPtr refs = m_DSM->CreateDocumentRef();
    TDSMIndexBatch batch(m_DSM);
    for (const TPageSource &page : i_Pages)
        refs->AddPageFrom(page.Ref, -1);
    return refs;
}

void TTrayDocumentEditor::ReleaseReferences(const IDocumentRefPtr &i_Refs) const
{
    // Accepts null references and then does nothing.
    if (!i_Refs)
        return;
    TDSMIndexBatch batch(m_DSM);
    // Only the pages are deleted. The list object stays with the caller, which may still Remove
    // its file.
    i_Refs->DeleteAllPages();
}

TOutcome TTrayDocumentEditor::WriteMetadata(const QString &i_StrFile, TeNewMetadata i_Metadata,
                                            const QString &i_StrMetadataFrom) const
{
    // With no factory, or no object from it, no metadata is written, and that counts as success.
    if (!m_NewMetadata)
        return {};
    const std::unique_ptr<TMyMetadata> metadata = m_NewMetadata();
    if (!metadata)
        return {};
    // Defaults loads a metadata object for the new document itself and saves it. Otherwise the
    // source's metadata is loaded and cloned onto the new document.
    if (i_Metadata == TeNewMetadata::Defaults) {
        metadata->Load(i_StrFile, false);
        return metadata->Save();
    }
    // A source without metadata file gives a document without one, as it had.
    if (!QFileInfo::exists(TMyMetadata::MetadataFileOf(i_StrMetadataFrom)))
        return {};
    metadata->Load(i_StrMetadataFrom, false);
    return metadata->CloneTo(i_StrFile);
}

TOutcome TTrayDocumentEditor::CreateDocument(const QList<TPageSource> &i_Pages,
                                             const QString &i_StrWantedFile,
                                             TeNewMetadata i_Metadata,
                                             const QString &i_StrMetadataFrom, QString &o_StrPlaced)
{
    // The path is cleared first, so that on every failure the caller sees an empty one.
    o_StrPlaced.clear();
    // Written in a private folder of the tray, then placed under the first free name: a file
    // that appeared meanwhile is never replaced.
    QTemporaryDir staging(m_StrTrayFolder + QStringLiteral("/.edit-XXXXXX"));
    // The staging folder lies inside the tray folder and is removed, with whatever it still holds,
    // when staging goes out of scope.
    if (!staging.isValid())
        return TFailure::Writing(m_StrTrayFolder + QStringLiteral("/.edit"), staging.errorString());
    const QString staged = staging.filePath(QFileInfo(i_StrWantedFile).fileName());
    if (TOutcome written = WriteRendering(i_Pages, staged); !written)
        return written;
    // References are cloned before the rendering is placed, so a failure to place only has to
    // release them.
    const IDocumentRefPtr refs = CloneReferences(i_Pages);
    const QString placed =
        TFreeFileName::PlaceUnderFreeName(staged, i_StrWantedFile, &TFreeFileName::IsTrayNameTaken);
    if (placed.isEmpty()) {
        ReleaseReferences(refs);
        return TFailure::Writing(i_StrWantedFile,
                                 QStringLiteral("cannot place %1").arg(i_StrWantedFile));
    }
    // After placing, the references are saved under the placed name, then the metadata is written.
    // If the metadata fails, the saved references are removed. On either failure the metadata file
    // and the placed rendering are deleted, the cloned pages released and the failure returned.
    TOutcome saved = refs->Save(placed);
    if (saved) {
        saved = WriteMetadata(placed, i_Metadata, i_StrMetadataFrom);
        if (saved) {
            o_StrPlaced = placed;
            return {};
        }
        if (TOutcome removed = refs->Remove(placed); !removed)
            QynTrace(QStringLiteral("!!! page references of %1 left behind: %2")
                         .arg(placed, removed.TraceText()));
    }
    QynTrace(QStringLiteral("!!! %1 not completed: %2").arg(placed, saved.TraceText()));
    if (const QString metadata = TMyMetadata::MetadataFileOf(placed);
        QFileInfo::exists(metadata) && !QFile::remove(metadata))
        QynTrace(QStringLiteral("!!! %1 left behind").arg(metadata));
    if (!QFile::remove(placed))
        QynTrace(QStringLiteral("!!! %1 left behind").arg(placed));
    ReleaseReferences(refs);
    return saved;
}

TOutcome TTrayDocumentEditor::ReplaceDocument(TOpenDocument &io_Doc,
                                              const QList<TPageSource> &i_Pages)
{
    QTemporaryDir staging(m_StrTrayFolder + QStringLiteral("/.edit-XXXXXX"));
    if (!staging.isValid())
        return TFailure::Writing(m_StrTrayFolder + QStringLiteral("/.edit"), staging.errorString());
    // The rendering is staged under the document's own name for the rename over it below.
    const QString staged = staging.filePath(QFileInfo(io_Doc.StrFile).fileName());
    if (TOutcome written = WriteRendering(i_Pages, staged); !written)
        return written;
    const IDocumentRefPtr refs = CloneReferences(i_Pages);
    // The new references are saved under the document's name before the rendering is swapped in. A
    // failed rename therefore has to save the old ones back.
    if (TOutcome saved = refs->Save(io_Doc.StrFile); !saved) {
        ReleaseReferences(refs);
        return saved;
    }
    if (const TDurableOutcome replaced = TDurableFile::Rename(staged, io_Doc.StrFile, true);
        !replaced) {
        // The old references go back with the old rendering.
        if (TOutcome putBack = io_Doc.Refs->Save(io_Doc.StrFile); !putBack)
            QynTrace(QStringLiteral("!!! page references of %1 not put back: %2")
                         .arg(io_Doc.StrFile, putBack.TraceText()));
        ReleaseReferences(refs);
        return TOutcome::OfDurable(replaced);
    }
    // The old pages are released, and io_Doc switched to the new references and count, only after
    // a successful rename, so io_Doc keeps describing what is on disk.
    ReleaseReferences(io_Doc.Refs);
    io_Doc.Refs = refs;
    io_Doc.iPageCount = static_cast<int>(i_Pages.size());
    return {};
}

TOutcome TTrayDocumentEditor::DeleteDocument(const TOpenDocument &i_Doc) const
{
    // A rendering that is already missing counts as removed. Only a failed removal of an existing
    // one stops the deletion, before any reference is touched.
    if (QFile rendering(i_Doc.StrFile); rendering.exists() && !rendering.remove())
        return TFailure::Writing(i_Doc.StrFile, rendering.errorString());
    ReleaseReferences(i_Doc.Refs);
    // The rendering is gone: a .docref left behind is listed with no document and counts
    // nothing (its pages were released above).
    if (TOutcome removed = i_Doc.Refs->Remove(i_Doc.StrFile); !removed)
        QynTrace(QStringLiteral("!!! page references of %1 left behind: %2")
                     .arg(i_Doc.StrFile, removed.TraceText()));
    // The document is gone with its rendering: a metadata file left behind names nothing.
    if (const QString metadata = TMyMetadata::MetadataFileOf(i_Doc.StrFile);
        QFileInfo::exists(metadata) && !QFile::remove(metadata))
        QynTrace(QStringLiteral("!!! %1 left behind").arg(metadata));
    // Once the rendering is gone the deletion counts as done; leftover references or metadata are
    // only traced.
    return {};
}

void TTrayDocumentEditor::RemoveMovedPages(TOpenDocument &io_Source, const QList<int> &i_Moved,
                                           TTrayEditResult &io_Result)
{
    // A 5-page source with {1,3} moved keeps {0,2,4} and is rewritten. With all 5 moved, the rest
    // is empty and the source is deleted.
    const QList<int> rest = Complement(i_Moved, io_Source.iPageCount);
    TOutcome removed;
    if (rest.isEmpty()) {
        removed = DeleteDocument(io_Source);
        if (removed)
            io_Result.DeletedDocuments.append(io_Source.StrFile);
    } else {
        removed = ReplaceDocument(io_Source, PagesOf(io_Source, rest));
        if (removed)
            io_Result.ChangedDocuments.append(io_Source.StrFile);
    }
    // The pages are in their new place already: a source that could not follow keeps a copy
    // of them, nothing is lost.
    if (!removed)
        QynTrace(QStringLiteral("!!! moved pages left in %1: %2")
                     .arg(io_Source.StrFile, removed.TraceText()));
    // Outcome carries only the source's fate. The document that already received the pages stays
    // listed as changed or new even when this step fails.
    io_Result.Outcome = std::move(removed);
}

// ---- Commands -------------------------------------------------------------------------------

TTrayEditResult TTrayDocumentEditor::ReorderPages(const QString &i_StrFile,
                                                  const QList<int> &i_NewOrder)
{
    TOpenDocument doc;
    if (TOutcome opened = OpenDocument(i_StrFile, doc); !opened)
        return Failed(std::move(opened));
    QList<int> sorted = i_NewOrder;
    std::sort(sorted.begin(), sorted.end());
    // The new order must be a permutation: once sorted it must equal 0..count-1. For 3 pages,
    // {2,0,1} passes and {0,0,2} is refused.
    if (sorted != Range(0, doc.iPageCount))
        return Failed(TOutcome::Failed(QStringLiteral("%1: not an order of its %2 pages")
                                           .arg(i_StrFile, QString::number(doc.iPageCount))));
    TTrayEditResult result;
    // The identity order writes nothing and returns an empty success.
    if (i_NewOrder == sorted)
        return result;
    m_iProgressDone = 0;
    // The total is one step per page of the rewritten document.
    m_iProgressTotal = doc.iPageCount;
    if (TOutcome replaced = ReplaceDocument(doc, PagesOf(doc, i_NewOrder)); !replaced)
        return Failed(std::move(replaced));
    result.ChangedDocuments.append(i_StrFile);
    return result;
}

TTrayEditResult TTrayDocumentEditor::MovePagesToDocument(const QString &i_StrSource,
                                                         QList<int> i_Pages,
                                                         const QString &i_StrTarget,
                                                         int i_AfterPage)
{
    // QFileInfo compares the files, so one document reached through two spellings of its path is
    // still refused.
    if (QFileInfo(i_StrSource) == QFileInfo(i_StrTarget))
        return Failed(TOutcome::Failed(
            QStringLiteral("%1: pages dropped on their own document").arg(i_StrSource)));
    TOpenDocument source;
    TOpenDocument target;
    if (TOutcome opened = OpenDocument(i_StrSource, source); !opened)
        return Failed(std::move(opened));
    if (TOutcome opened = OpenDocument(i_StrTarget, target); !opened)
        return Failed(std::move(opened));
    const QList<int> moved = NormalizedPages(std::move(i_Pages), source.iPageCount);
    if (moved.isEmpty())
        return Failed(TOutcome::Failed(QStringLiteral("%1: no page to move").arg(i_StrSource)));
    // For example, a 3-page target with i_AfterPage 0 and {2,4} moved gives T0, S2, S4, T1, T2.
    // With i_AfterPage -1 or 3 it gives T0, T1, T2, S2, S4.
    const int after =
        (i_AfterPage < 0 || i_AfterPage >= target.iPageCount) ? target.iPageCount - 1 : i_AfterPage;

    QList<TPageSource> pages = PagesOf(target, Range(0, after + 1));
    pages += PagesOf(source, moved);
    pages += PagesOf(target, Range(after + 1, target.iPageCount));
    m_iProgressDone = 0;
    // The total covers the target's new pages plus the pages the source keeps. A 3-page target and
    // a 6-page source with 2 moved give 5 + 4 = 9.
    m_iProgressTotal =
        static_cast<int>(pages.size()) + source.iPageCount - static_cast<int>(moved.size());
    // The target first: until it holds the pages, the source keeps them.
    if (TOutcome replaced = ReplaceDocument(target, pages); !replaced)
        return Failed(std::move(replaced));
    TTrayEditResult result;
    result.ChangedDocuments.append(i_StrTarget);
    RemoveMovedPages(source, moved, result);
    return result;
}

TTrayEditResult TTrayDocumentEditor::MovePagesToNewDocument(const QString &i_StrSource,
                                                            QList<int> i_Pages)
{
    TOpenDocument source;
    if (TOutcome opened = OpenDocument(i_StrSource, source); !opened)
        return Failed(std::move(opened));
    const QList<int> moved = NormalizedPages(std::move(i_Pages), source.iPageCount);
    if (moved.isEmpty())
        return Failed(TOutcome::Failed(QStringLiteral("%1: no page to move").arg(i_StrSource)));
    m_iProgressDone = 0;
    // The moved pages written into the new document plus the rest rewritten in the source add up
    // to the source's page count.
    m_iProgressTotal = source.iPageCount;
    QString created;
    // The new document takes a free name built from the tray's next new-document name and copies
    // the source's metadata.
    if (TOutcome made = CreateDocument(
            PagesOf(source, moved),
            FreeDocumentFilename(TTrayDocumentTransfer::GetNewDocumentName(m_StrTrayFolder),
                                 QStringLiteral(".tif")),
            TeNewMetadata::CopyOfSource, i_StrSource, created);
        !made)
        return Failed(std::move(made));
    TTrayEditResult result;
    result.NewDocuments.append(created);
    RemoveMovedPages(source, moved, result);
    return result;
}

TTrayEditResult TTrayDocumentEditor::MergeDocuments(const QStringList &i_Files)
{
    QStringList unique = i_Files;
    unique.removeDuplicates();
    // Duplicates are refused rather than dropped: {a,b,a} fails, and so does a single document.
    if (unique.size() < 2 || unique.size() != i_Files.size())
        return Failed(
            TOutcome::Failed(QStringLiteral("a merge needs at least two different documents")));
    // Every document stays open until the end, because its references are cloned into the merged
    // document and it is deleted afterwards.
    std::vector<TOpenDocument> docs(static_cast<size_t>(i_Files.size()));
    QList<TPageSource> pages;
    for (qsizetype i = 0; i < i_Files.size(); ++i) {
        TOpenDocument &doc = docs[static_cast<size_t>(i)];
        if (TOutcome opened = OpenDocument(i_Files[i], doc); !opened)
            return Failed(std::move(opened));
        // Pages are concatenated in the order of i_Files.
        pages += PagesOf(doc, Range(0, doc.iPageCount));
    }
    m_iProgressDone = 0;
    m_iProgressTotal = static_cast<int>(pages.size());
    QString created;
    // The merged document gets fresh default metadata, not a copy of any source.
    if (TOutcome made = CreateDocument(
            pages,
            FreeDocumentFilename(TTrayDocumentTransfer::GetNewDocumentName(m_StrTrayFolder),
                                 QStringLiteral(".tif")),
            TeNewMetadata::Defaults, QString(), created);
        !made)
        return Failed(std::move(made));
    TTrayEditResult result;
    result.NewDocuments.append(created);
    // Sources are deleted last to first, and each success is prepended so DeletedDocuments keeps
    // the order of i_Files. The loop goes on after a failure, and Outcome ends up holding the
    // failure of the earliest file in i_Files.
    for (auto doc = docs.rbegin(); doc != docs.rend(); ++doc) {
        if (TOutcome deleted = DeleteDocument(*doc); deleted) {
            result.DeletedDocuments.prepend(doc->StrFile);
        } else {
            // The merged document holds the pages: the one left is a copy, told to the user.
            QynTrace(QStringLiteral("!!! merged document %1 left: %2")
                         .arg(doc->StrFile, deleted.TraceText()));
            result.Outcome = std::move(deleted);
        }
    }
    return result;
}

TTrayEditResult TTrayDocumentEditor::SplitDocument(const QString &i_StrFile, int i_PagesPerDocument)
{
    TOpenDocument doc;
    if (TOutcome opened = OpenDocument(i_StrFile, doc); !opened)
        return Failed(std::move(opened));
    TTrayEditResult result;
    // A part size below 1, or a document no larger than one part, returns an empty success without
    // touching the file.
    if (i_PagesPerDocument < 1 || doc.iPageCount <= i_PagesPerDocument)
        return result;
    m_iProgressDone = 0;
    m_iProgressTotal = doc.iPageCount;
    const QString stem = QFileInfo(i_StrFile).completeBaseName();
    int part = 0;
    for (int first = 0; first < doc.iPageCount; first += i_PagesPerDocument) {
        ++part;
        // Parts are named stem__NNN, zero-padded to three digits. For a 5-page report.tif in parts
        // of 2 this gives report__001 (pages 0-1), report__002 (2-3) and report__003 (4), each
        // made free if the name is taken.
        const QString name = QStringLiteral("%1__%2").arg(
            stem, QStringLiteral("%1").arg(part, 3, 10, QLatin1Char('0')));
        QString created;
        if (TOutcome made = CreateDocument(
                PagesOf(doc, Range(first, std::min(first + i_PagesPerDocument, doc.iPageCount))),
                FreeDocumentFilename(name, QStringLiteral(".tif")), TeNewMetadata::CopyOfSource,
                i_StrFile, created);
            !made) {
            // A failed part stops the split. The parts already made stay in NewDocuments, and the
            // original is kept.
            QynTrace(QStringLiteral("!!! %1").arg(made.TraceText()));
            result.Outcome = std::move(made);
            return result;
        }
        result.NewDocuments.append(created);
    }
    // The original is deleted only after every part exists.
    if (TOutcome deleted = DeleteDocument(doc); !deleted) {
        QynTrace(
            QStringLiteral("!!! split document %1 left: %2").arg(i_StrFile, deleted.TraceText()));
        result.Outcome = std::move(deleted);
        return result;
    }
    result.DeletedDocuments.append(i_StrFile);
    return result;
}
