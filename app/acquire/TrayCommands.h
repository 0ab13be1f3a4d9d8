#pragma once

// The commands of the main window that delete documents and pages, move them to another tray,
// re-threshold pages and unlock a read-only document, as flows over the window (the host):
// what is selected, the busy state and processing panel, the notices, and what the window must
// show again afterwards. The files are changed through TTrayDocumentTransfer and
// TDocumentThreshold; the host keeps the tree, the views and the counters in step.
//
// Every command that changes documents on the disk first commits the current document, so
// that pending edits are neither lost nor written over the changed files afterwards.

#include "app/acquire/DocumentThreshold.h"
#include "app/acquire/TrayDocumentTransfer.h"
#include "foundation/QynCallbacks.h"

#include <QList>
#include <QString>
#include <QStringList>

class TQynNotifier;

class ITrayCommandHost
{
public:
    virtual ~ITrayCommandHost() = default;

    virtual TTransferTray CurrentTray() const = 0;
    virtual TTransferTray TrashTray() const = 0;
    // The selected documents of the tree, in selection order (full paths).
    virtual QStringList SelectedDocuments() const = 0;
    // The open document (full path, empty for none) and its selected pages (0-based).
    virtual QString CurrentDocument() const = 0;
    virtual QList<int> SelectedPages() const = 0;
    // Whether the selection is pages (else documents).
    virtual bool PagesSelected() const = 0;
    virtual bool IsCurrentDocumentReadOnly() const = 0;

    // Writes what is pending for the open document (content, metadata); false when it could
    // not be written (the user was told): the command stops before changing anything.
    [[nodiscard]] virtual bool CommitCurrentDocument() = 0;
    // The documents left the current tray: their nodes, thumbnails and views go, in one
    // update of the tree.
    virtual void DocumentsRemoved(const QStringList &i_Files) = 0;
    // A document of the current tray was written anew: its pages are shown again.
    virtual void DocumentRewritten(const QString &i_File) = 0;
    // Pages left a document of the current tray (i_Pages: their positions before), which was
    // written anew without them.
    virtual void PagesRemoved(const QString &i_File, const QList<int> &i_Pages) = 0;
    // The document is no longer read-only.
    virtual void DocumentUnlocked(const QString &i_File) = 0;
    virtual void AddToTrayCount(const TTransferTray &i_Tray, int i_iDelta) = 0;

    // Busy state with the processing panel; the caption changes while it runs.
    virtual void BeginBusy(const QString &i_StrCaption) = 0;
    virtual void SetBusyCaption(const QString &i_StrCaption) = 0;
    virtual void EndBusy() = 0;
    virtual void ProcessMessages() = 0;
    virtual bool IsAppClosing() = 0;
    virtual TQynNotifier *Notifier() = 0;
};

class TTrayCommands
{
public:
    // i_Host outlives the commands; the transfer is bound to the company's repository.
    TTrayCommands(ITrayCommandHost &i_Host, TTrayDocumentTransfer &i_Transfer);

    // Delete keys and menu: into the trash, or for good inside the trash.
    void DeleteDocuments();
    void DeletePages();
    // A drop of the tree's selection on a tray button: documents, or pages of a document that
    // is not read-only. Nothing for the current tray itself.
    void DropOnTray(const TTransferTray &i_Target);
    // The selected documents (or pages) to another tray.
    void MoveDocumentsToTray(const TTransferTray &i_Target);
    void MovePagesToTray(const TTransferTray &i_Target);
    // Renders pages of the open document again from their sources at i_Threshold (the whole
    // document's pages that have a source when i_bWholeDocument, else page i_iPage). A run
    // that writes nothing (other than a cancelled one) is told in an error box with its reason.
    TThresholdOutcome ApplyThreshold(int i_iPage, bool i_bWholeDocument, int i_Threshold);
    // Commits the open document, asks the unlock question; on Yes clears the read-only state
    // of i_StrFile (its own metadata file, by its name). True when unlocked; a failure
    // is told in an error box.
    [[nodiscard]] bool UnlockDocument(const QString &i_StrFile);
    // Tells the user that the threshold of i_StrFile could not be applied, and why.
    static void ThresholdFailed(const QString &i_StrFile, const TFailure &i_Failure);
    // The metadata objects the unlock reads and writes (tests: one that cannot be written).
    void SetUnlockMetadata(TTrayDocumentTransfer::TFuncMetadataOf i_MetadataOf)
    {
        m_UnlockMetadataOf = std::move(i_MetadataOf);
    }

    static QString UnlockQuestion();
    // "%s (%d/%d)" with "Veuillez patienter...", page n and the page count.
    static QString PageProgressCaption(int i_iPage, int i_iCount);

private:
    void DeleteDocumentsForGood();
    void DeletePagesForGood();
    // The end of a page removal: the source rewritten without i_Pages, or gone when emptied.
    void SourceLostPages(const QString &i_StrSource, const QList<int> &i_Pages, bool i_bDeleted);

    ITrayCommandHost &m_Host;
    TTrayDocumentTransfer &m_Transfer;
    TTrayDocumentTransfer::TFuncMetadataOf m_UnlockMetadataOf;
};
