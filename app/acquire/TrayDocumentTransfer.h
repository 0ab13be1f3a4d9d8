#pragma once

// Deleting documents and pages and moving them to another tray, on the disk. Each document is
// four stores kept in step: its rendering in the tray folder, its page references (.docref),
// its metadata file (.mdt) and the repository's reference counts. Every operation writes the
// new copies first and removes the old ones last, so that a failure at any step leaves the
// document whole where it was (all four stores moved, or none).
//
// The window commits the current document before calling here and shows the outcome; tree,
// views, thumbnails and counters are its business. Everything runs on the UI thread.

#include "app/acquire/TrayTexts.h"
#include "foundation/FailureReason.h"
#include "workspace/DSM.h"
#include "workspace/GED_Data.h"
#include "workspace/MetadataDefaults.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TListSupportedFile;
class TSupportedFileTables;

// A tray as the transfer sees it: its kind and its folder.
struct TTransferTray
{
    TrayKind Kind = TrayKind::Unclassified;
    QString Folder;
};

struct TMovedDocument
{
    QString OldFile;
    QString NewFile;
};

struct [[nodiscard]] TMoveDocumentsResult
{
    QList<TMovedDocument> Moved;
    QStringList Refused; // file names without folder, in the order given
};

struct [[nodiscard]] TMovePagesResult
{
    QStringList NewDocuments; // one per moved page, in page order
    QList<int> MovedPages;    // their indexes in the source document
    bool bSourceDeleted = false;
    // The source kept the moved pages and their new documents could not be taken back either:
    // the pages are in both (the caller tells the user, who removes one copy before a send).
    bool bPagesInBoth = false;
    TFailure WhyInBoth; // with bPagesInBoth: why the source could not lose them
};

class TTrayDocumentTransfer
{
public:
    using TFuncDeleteFile = std::function<TOutcome(const QString &i_StrFile)>;

    TTrayDocumentTransfer(IDSMPtr i_DSM, const TSupportedFileTables &i_Tables);

    // Metadata defaults of documents entering the document-management tray.
    void SetMetadataDefaults(const TMetadataDefaults &i_Defaults)
    {
        m_MetadataDefaults = i_Defaults;
    }
    const IDSMPtr &Repository() const { return m_DSM; }
    // How a rendering is deleted for good (default: DeleteFileWithRetry).
    void SetFileDeleter(TFuncDeleteFile i_Delete) { m_DeleteFile = std::move(i_Delete); }

    // The file types a tray accepts: the document-management table for that tray and the trash,
    // the journal table for the others.
    const TListSupportedFile &SupportedFilesOf(TrayKind i_eKind) const;

    // Moves each document to the target tray under a free name, with its page references and
    // its metadata (transfer rule by tray kinds, see the source). A file of a type the target
    // does not take, or one that cannot be moved whole, is refused and left untouched.
    TMoveDocumentsResult MoveDocumentsToTray(const QStringList &i_Files, TrayKind i_eFrom,
                                             const TTransferTray &i_Target);
    // The balloon of the refusals: title, and the message for one or several files.
    static QString RefusalTitle();
    static QString RefusalMessage(const QStringList &i_Refused);

    // Each page (0-based indexes of the rendering i_StrSource) becomes a one-page document
    // "Document NNNN.tif" of the target tray (default metadata in the document-management tray,
    // none elsewhere); the source is rewritten at once without them, or deleted for good when
    // emptied. A page whose document cannot be written stays in the source; when the source
    // cannot be rewritten, the new documents are taken back and nothing moved. A new document
    // that cannot be taken back keeps its page moved: the source is asked once more to lose
    // that page, and when it cannot, the result says the page is in both.
    TMovePagesResult MovePagesToTray(const QString &i_StrSource, const QList<int> &i_Pages,
                                     const TTransferTray &i_Target);

    // Deletes a document for good: the rendering first (kept with everything else when it
    // cannot be deleted), then its page references (counts released), then its metadata file.
    TOutcome DeleteDocument(const QString &i_StrFile);
    // Removes pages of a document for good (the trash): the rendering is rewritten at once and
    // the pages' references released; removing every page deletes the document.
    TOutcome DeletePages(const QString &i_StrFile, const QList<int> &i_Pages);

    // Clears the read-only state of a document: its own metadata file (read by the document's
    // file name, of the kind of its tray) is read and written back not read-only. False, with
    // nothing written, when the metadata file exists but cannot be read (the metadata tells
    // the user) or written (o_Failure says why).
    // i_MetadataOf makes the metadata object of a tray kind (default: the kind's own class).
    using TFuncMetadataOf = std::function<std::unique_ptr<TMyMetadata>(TrayKind)>;
    static bool UnlockDocument(const QString &i_StrFile, TrayKind i_eKind,
                               std::optional<TFailure> *o_Failure = nullptr,
                               const TFuncMetadataOf &i_MetadataOf = {});

    // "Document NNNN": the highest four-digit number of the folder's "Document NNNN" files
    // plus one (Document 0001 for none).
    static QString GetNewDocumentName(const QString &i_StrFolder);

    // One page of a TIFF file: page Page (0-based) of File.
    struct TStoredPage
    {
        QString File;
        int Page = -1;
    };
    // Writes the pages, in the order given and copied as stored, as the new content of
    // i_StrDestination, which is replaced only once every page is written.
    static TOutcome WriteStoredPages(const QList<TStoredPage> &i_Pages,
                                     const QString &i_StrDestination);
    // Page i_Pages of i_StrFile.
    static TOutcome WriteStoredPages(const QString &i_StrFile, const QList<int> &i_Pages,
                                     const QString &i_StrDestination);

private:
    bool MoveOneDocument(const QString &i_StrFile, TrayKind i_eFrom, const TTransferTray &i_Target,
                         const TListSupportedFile &i_List, QString &o_StrNewFile);
    enum class TMetadataMove
    {
        None,    // no metadata file
        Moved,   // the file moved as it is
        Written, // a new file written; the old one still there
    };
    // Gives the moved document its metadata under the new name by the transfer rule; false
    // when that failed (the caller moves everything back).
    bool TransferMetadata(const QString &i_StrOld, const QString &i_StrNew, TrayKind i_eFrom,
                          TrayKind i_eTo, TMetadataMove &o_eDone);
    TOutcome SaveDefaultGEDMetadata(const QString &i_StrFile, bool i_bReadOnly) const;
    // One-page document of page i_iPage of i_StrSource in i_Target; empty when not written.
    QString WritePageDocument(const QString &i_StrSource, int i_iPage, const IPageRefPtr &i_PageRef,
                              const TTransferTray &i_Target);
    // Takes documents this transfer created back out (files, references, metadata); the indexes
    // of those that stay.
    QList<int> TakeBack(const QStringList &i_Files);
    // Removes the moved pages from the source: the whole document when every page moved.
    TOutcome SourceLosesPages(const QString &i_StrFile, const QList<int> &i_Pages, int i_iCount);
    TOutcome RemovePagesFromSource(const QString &i_StrFile, const QList<int> &i_Pages);

    IDSMPtr m_DSM;
    const TSupportedFileTables &m_Tables;
    TMetadataDefaults m_MetadataDefaults;
    TFuncDeleteFile m_DeleteFile;
};
