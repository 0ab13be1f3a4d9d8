#pragma once

// The documents of the current tray and the open ("current") document, with what is pending
// for it. The tree and the thumbnail views draw this list; the editing, deleting, moving and
// scanning flows change it through the operations below, never through widgets; the signals
// are its own.
//
// What callers may rely on:
// - The list follows the session: a tray switch or a company change first commits the current
//   document (CommitCurrent), then reloads and emits Reset().
// - Added/Removed/PagesChanged/Renamed carry the document's index after the change; indexes
//   are positions in the tray's sorted listing plus documents appended since.
// - CurrentChanged(-1) follows every way out of the current document. Opening another
//   document, Forget(), a tray or company change go through CommitCurrent() first and do not
//   happen when it fails; removing
//   the current one (its files are gone or changed by the caller) drops what is pending
//   without writing it.
// - Pending changes (the pages and their references, the status flags) are bound to the file
//   they were read from: a save for any other file is refused.
// - CommitCurrent() writes in this order: the rendering (the row's save handler; by default
//   the pages into a temporary file renamed over the rendering), the metadata (the installed
//   saver), the page references (only when an edit changed them), the tray thumbnail
//   (ThumbnailStale), then in the
//   document-management tray the rename to the metadata's name. A failed rendering keeps the
//   content flag and skips references and thumbnail, so that nothing on disk disagrees. A
//   failed metadata save keeps the metadata flag, skips the rename and is told in an error
//   box. Either failure makes CommitCurrent() answer false: the command that asked for it
//   stops.

#include "app/acquire/DocumentPages.h"
#include "app/acquire/MainWindowTypes.h"
#include "foundation/Outcome.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class TCompanySession;
class TListSupportedFile;
class TSupportedFile;
struct TSupportedFileHandlers;

// One document of the tray.
struct TrayDocument
{
    QString Name;                        // file name without folder and extension
    const TSupportedFile *Row = nullptr; // the row of its extension (not owned)
    bool bReadOnly = false;              // a source file kept unchanged
    int PageCount = 0;                   // 0 for types without pages
};

class TTrayDocuments : public QObject
{
    Q_OBJECT
public:
    explicit TTrayDocuments(TCompanySession &i_Session, QObject *i_Parent = nullptr);
    ~TTrayDocuments() override;

    // The save handlers of the TIFF and PDF rows of both tables (SaveDocumentContent).
    void AddSaveHandlers(TSupportedFileHandlers &io_Handlers);

    // Reads the current tray's folder (sorted by name; files of the tray's types only; page
    // counts from the TIFF directory count, nothing decoded). Commits the current document.
    void Reload();

    int Count() const { return static_cast<int>(m_Docs.size()); }
    const TrayDocument &At(int i_Index) const { return m_Docs[i_Index]; }
    // Full file name; empty for a bad index or without tray.
    QString FileName(int i_Index) const;
    // The file of a document that an operation is about to use. Empty without a tray or for
    // -1, silently; a position beyond the list or a document without a file type is traced
    // and shown in an error box, and gives empty too.
    QString DocumentFileName(int i_Index) const;
    int IndexOfName(const QString &i_Name) const;
    int IndexOfFile(const QString &i_File) const;
    bool IsReadOnly(int i_Index) const;
    void SetReadOnly(int i_Index, bool i_bReadOnly);

    // Appends a document (a new file of the tray); its index.
    int Add(const QString &i_Name, const TSupportedFile *i_Row, bool i_bReadOnly, int i_iPages);
    // Appends the document of a file of the tray (row, read-only state, pages read); -1 when
    // the tray has no row for its extension.
    int AddFile(const QString &i_File);
    // Removes a document from the list (its files are the caller's); when it is the current
    // one, what is pending for it is dropped, not written.
    void Remove(int i_Index);
    void SetPageCount(int i_Index, int i_iPages);
    // The files of a document were changed by another flow after CommitCurrent (pages removed
    // or rendered again, references or read-only state written): its page count and read-only
    // state are read again and, for the open document, its pages and references are bound
    // anew to the files as they now are, without writing anything. i_RemovedPages: the pages
    // (positions before the change) that left the document. PagesRemoved (when pages left),
    // PagesChanged, ThumbnailStale and Refreshed follow.
    void Refresh(int i_Index, const QList<int> &i_RemovedPages = {});

    // The open document.
    int Current() const { return m_iCurrent; }
    // Commits the current document and opens another one (pages bound to its file, references
    // loaded); false when the index is bad, the row missing, the file gone or the commit
    // failed (the current document then stays, with its pending edit).
    [[nodiscard]] bool Open(int i_Index);
    // Commits, then forgets the current document; false, and nothing forgotten, when the
    // commit failed.
    [[nodiscard]] bool Forget();
    // Forgets the current document without writing what is pending (the window's end).
    void Drop();
    // Writes what is pending for the current document; false when the rendering or the
    // metadata could not be written (the user was told; the flags and edits stay).
    [[nodiscard]] bool CommitCurrent();
    // The window's close: commits, and after a failure (told) asks whether to try again once
    // the cause is fixed, to close the named document without its changes (traced as not
    // written) or to stay; true when the window may close.
    [[nodiscard]] bool CommitBeforeClose();
    // The end of the window without questions (a signal, a lost display): commits what it
    // can; from then on a failed write is traced, never told, and what could not be written is
    // dropped (traced as not written).
    void CommitAtEnd();
    TDocumentPages &Pages() { return m_Pages; }
    const TDocumentPages &Pages() const { return m_Pages; }
    TSStatusDocument &Status() { return m_Status; }
    const TSStatusDocument &Status() const { return m_Status; }

    // Which pages a rotation turned: true when at least one did; those that could not be read
    // to turn them are listed with the first one's reason.
    struct [[nodiscard]] TPagesTurned
    {
        bool bAny = false;
        QList<int> NotTurned;
        TOutcome Failure;
        explicit operator bool() const { return bAny; }
    };
    // Rotates pages of the current document by a multiple of 90 degrees (positive counter-
    // clockwise); marks the content modified, and the first page when page 0 turned.
    TPagesTurned RotatePages(const QList<int> &i_Pages, int i_Angle_deg);

    // Writes the current pages into i_File (the save handler of the TIFF rows): refused for
    // another file than the open one or a file that is no TIFF; error box on failure.
    [[nodiscard]] bool SaveDocumentContent(const QString &i_File);
    // The page parameters of edited pages (the tray's scan preset); none: kept per page.
    void SetPageParams(std::optional<imaging::TiffPageParams> i_Params)
    {
        m_PageParams = std::move(i_Params);
    }

    // Writes the metadata panel of a document into its metadata file; for the document-
    // management tray it may name the document (o_WantedName: the name without extension,
    // empty to keep it). A failure, with its reason, when nothing could be written. Installed
    // by the metadata flow; without one, metadata is left as it is.
    using TMetadataSaver =
        std::function<TOutcome(const QString &i_File, bool i_bGed, QString *o_WantedName)>;
    void SetMetadataSaver(TMetadataSaver i_Saver) { m_MetadataSaver = std::move(i_Saver); }

signals:
    void Reset();
    void Added(int i_Index);
    void Removed(int i_Index);
    // Pages at these positions (before the change) left the document; PagesChanged follows.
    void PagesRemoved(int i_Index, const QList<int> &i_Pages);
    void PagesChanged(int i_Index);
    void Renamed(int i_Index);
    void CurrentChanged(int i_Index);
    // The tray thumbnail of a document must be read again from its file.
    void ThumbnailStale(int i_Index);
    // The files of a document were rewritten by another flow (Refresh): whatever shows it is
    // drawn again from them.
    void Refreshed(int i_Index);
    // The document-management rename did not happen (name taken or invalid, or a move failed);
    // the old name stays. i_Reason: what the user is told.
    void RenameRefused(int i_Index, const QString &i_WantedName, const QString &i_Reason);

private:
    // Tells a failed write of i_File to the user, or only traces it once the window is ending.
    void TellSaveFailure(const TOutcome &i_Failure, const QString &i_File);
    // Forgets the current document without its pending changes, traced with i_StrWhy.
    void DropUnwritten(const QString &i_StrWhy);
    void SetCurrent(int i_Index);
    [[nodiscard]] bool SaveDocument(int i_Index);

    TCompanySession &m_Session;
    // The folder and table of the listed tray: a tray switch commits into the tray it leaves.
    QString m_Folder;
    const TListSupportedFile *m_Rows = nullptr;
    QList<TrayDocument> m_Docs;
    int m_iCurrent = -1;
    TDocumentPages m_Pages;
    TSStatusDocument m_Status;
    std::optional<imaging::TiffPageParams> m_PageParams;
    TMetadataSaver m_MetadataSaver;
    bool m_bCommitting = false;
    bool m_bEnding = false; // CommitAtEnd: nobody is left to tell or to ask
    // The page references changed (an edit turned them) and are not on the disk yet: only
    // then does a commit write them, so that leaving an unchanged document writes nothing.
    bool m_bReferencesPending = false;
};
