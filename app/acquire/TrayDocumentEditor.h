#pragma once

// Editing the documents of one tray on the disk: reordering the pages of a document, moving
// pages into another document or into a new one, merging documents and splitting them. A
// document here is a ".tif" rendering with its page references (.docref) beside it and its
// metadata file in "metadatas". New documents are named "Document NNNN" as the tray transfer
// names them (TTrayDocumentTransfer::GetNewDocumentName), under the free-name rule.
//
// What callers may rely on:
// - every new copy (rendering and page references) is written and checked before anything old
//   is changed or removed; a failed command leaves its source documents as they were;
// - new documents are placed under a free name and never replace an existing file;
// - the repository's reference counts follow the pages: after every command (failed ones
//   included) they equal what the .docref files of the company hold;
// - pages are copied as stored (no decoding, no re-encoding), each source read in page order,
//   so a command costs time in proportion to its pages and holds one page at a time.
//
// The caller saves the pending changes of the open document first and reloads the documents
// named in the result afterwards. Runs on the thread that owns the repository.

#include "workspace/DSM.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TMyMetadata;

struct [[nodiscard]] TTrayEditResult
{
    TOutcome Outcome;             // the first failure, with its reason
    QStringList NewDocuments;     // files created, in the order they were made
    QStringList ChangedDocuments; // files rewritten in place
    QStringList DeletedDocuments; // files removed (their .docref and metadata too)

    bool Ok() const { return Outcome.Ok(); }
};

class TTrayDocumentEditor
{
public:
    // A metadata object of the tray's kind (accounting or document management), unbound. An
    // empty function: the tray keeps no metadata files for the edited documents.
    using TFuncNewMetadata = std::function<std::unique_ptr<TMyMetadata>()>;
    // Called after each page copied: pages done, pages of the command.
    using TFuncProgress = std::function<void(int i_Done, int i_Total)>;

    TTrayDocumentEditor(QString i_StrTrayFolder, IDSMPtr i_DSM,
                        TFuncNewMetadata i_NewMetadata = {});

    void SetProgress(TFuncProgress i_Progress) { m_Progress = std::move(i_Progress); }
    const QString &TrayFolder() const { return m_StrTrayFolder; }

    // <tray>/<name><ext>, or the first free variant "<name>(1)<ext>"... when the file or the
    // .docref of that stem exists.
    QString FreeDocumentFilename(const QString &i_StrName, const QString &i_StrExt) const;
    // True for the documents these commands edit: a rendering whose extension is exactly
    // ".tif".
    static bool IsEditableDocument(const QString &i_StrFile);

    // New page order (item j = former index of the page now at j) after dropping the pages
    // i_Selected of a document of i_PageCount pages on its page i_Target: the selected pages
    // keep their order and land right after the target when they all come from before it
    // (a drag downwards), right before it otherwise. Empty when nothing moves (a target that is
    // itself selected, indexes out of range, no selection).
    static QList<int> DropOrder(int i_PageCount, QList<int> i_Selected, int i_Target);
    // New page order after moving page i_From to index i_To (one place earlier or later).
    static QList<int> MoveOrder(int i_PageCount, int i_From, int i_To);

    // Where pages dragged in the tree land: a document (its row among the documents), one of
    // its pages, or nothing (below the last node).
    struct TDropTarget
    {
        int iDocument = -1;    // -1: no node
        int iPage = -1;        // -1: the document node itself
        bool bEditable = true; // a ".tif" rendering that is not read-only
    };
    enum class TeDropAction
    {
        None,
        Reorder,           // NewOrder inside the source document
        MoveToDocument,    // into document iDocument, after its page iAfterPage (-1: at the end)
        MoveToNewDocument, // into a new document
    };
    struct TDropPlan
    {
        TeDropAction eAction = TeDropAction::None;
        QList<int> NewOrder;
        int iAfterPage = -1;
    };
    // True when the dragged page i_iDraggedPage of document i_iSourceDocument (of
    // i_iSourcePageCount pages) may be dropped on i_Target: below the last node when its
    // document has more than one page; on a node that is neither that page nor its own document
    // node and whose document is editable.
    static bool CanDropOn(int i_iSourceDocument, int i_iSourcePageCount, int i_iDraggedPage,
                          const TDropTarget &i_Target);
    // What dropping the pages i_Selected of document i_iSourceDocument does.
    static TDropPlan PlanDrop(int i_iSourceDocument, int i_iSourcePageCount,
                              const QList<int> &i_Selected, const TDropTarget &i_Target);

    // Rewrites i_StrFile with its pages in i_NewOrder (a permutation of its pages).
    TTrayEditResult ReorderPages(const QString &i_StrFile, const QList<int> &i_NewOrder);
    // Moves the pages i_Pages of i_StrSource (in page order) into i_StrTarget right after its
    // page i_AfterPage (-1 or its last page: at the end). A source left without pages is
    // deleted.
    TTrayEditResult MovePagesToDocument(const QString &i_StrSource, QList<int> i_Pages,
                                        const QString &i_StrTarget, int i_AfterPage);
    // Moves the pages i_Pages of i_StrSource into a new document "Document NNNN" with a copy of
    // the source's metadata. A source left without pages is deleted.
    TTrayEditResult MovePagesToNewDocument(const QString &i_StrSource, QList<int> i_Pages);
    // One new document "Document NNNN" with every page of i_Files in that order (tree order),
    // default metadata; the merged documents are deleted. At least two documents.
    TTrayEditResult MergeDocuments(const QStringList &i_Files);
    // Splits a document of more than i_PagesPerDocument pages into parts "<stem>__001",
    // "<stem>__002"... of that many pages (the last one fewer), each with a copy of its
    // metadata; the document is deleted once every part is written. A document of
    // i_PagesPerDocument pages or fewer, or i_PagesPerDocument < 1: nothing (success, no part).
    // A failed part stops the split: the parts written stay and so does the document.
    TTrayEditResult SplitDocument(const QString &i_StrFile, int i_PagesPerDocument);

private:
    struct TPageSource
    {
        QString StrFile; // rendering holding the page
        int iPage = 0;   // its index there
        IPageRefPtr Ref; // its page reference (nullptr: none)
    };
    struct TOpenDocument
    {
        QString StrFile;
        int iPageCount = 0;
        IDocumentRefPtr Refs; // bound to the repository, at least iPageCount pages
    };
    enum class TeNewMetadata
    {
        Defaults,    // a new default metadata file
        CopyOfSource // a copy of i_StrMetadataFrom's metadata file, when it has one
    };

    TOutcome OpenDocument(const QString &i_StrFile, TOpenDocument &o_Doc) const;
    QList<TPageSource> PagesOf(const TOpenDocument &i_Doc, const QList<int> &i_Indexes) const;
    // Writes the pages as a rendering at i_StrPath (a staging place).
    TOutcome WriteRendering(const QList<TPageSource> &i_Pages, const QString &i_StrPath);
    // A new list of copies of the pages' references (counted once, one index write).
    IDocumentRefPtr CloneReferences(const QList<TPageSource> &i_Pages) const;
    // Gives back the references of a list (one index write).
    void ReleaseReferences(const IDocumentRefPtr &i_Refs) const;
    // A new document from i_Pages, placed under the first free name from i_StrWantedFile, with
    // its page references and metadata, named in o_StrPlaced; nothing left behind on failure.
    TOutcome CreateDocument(const QList<TPageSource> &i_Pages, const QString &i_StrWantedFile,
                            TeNewMetadata i_Metadata, const QString &i_StrMetadataFrom,
                            QString &o_StrPlaced);
    // Rewrites an existing document with i_Pages: the new rendering and page references are
    // written, then the old references released. The document is unchanged on failure.
    TOutcome ReplaceDocument(TOpenDocument &io_Doc, const QList<TPageSource> &i_Pages);
    // Removes a document whose pages live on elsewhere: rendering first, then its page
    // references (released) and its metadata file. Nothing is removed when the rendering
    // cannot be.
    TOutcome DeleteDocument(const TOpenDocument &i_Doc) const;
    // The source's remainder after its pages i_Moved went elsewhere: rewritten, or deleted when
    // no page is left.
    void RemoveMovedPages(TOpenDocument &io_Source, const QList<int> &i_Moved,
                          TTrayEditResult &io_Result);
    TOutcome WriteMetadata(const QString &i_StrFile, TeNewMetadata i_Metadata,
                           const QString &i_StrMetadataFrom) const;
    void ReportProgress();

    QString m_StrTrayFolder;
    IDSMPtr m_DSM;
    TFuncNewMetadata m_NewMetadata;
    TFuncProgress m_Progress;
    int m_iProgressDone = 0;
    int m_iProgressTotal = 0;
};
