#pragma once

// The editing commands of the main window over the documents of the current tray: a page one
// place earlier or later, the selected pages into a new document, merging the selected
// documents, splitting them, and dropping pages dragged in the tree. Each command commits the
// open document first (so that its pending edits are written, and written before the files
// change), changes the files through TTrayDocumentEditor, then brings the model in step:
// new documents appended, removed ones dropped, rewritten ones re-read (and reopened when open),
// the tray's count adjusted. The host is the window: what is selected, the busy state, the
// selection to show afterwards and the notices.

#include "app/acquire/TrayDocumentEditor.h"
#include "workspace/MetadataDefaults.h"

#include <QList>
#include <QString>

class TCompanySession;
class TTrayDocuments;
class TQynNotifier;

class ITrayEditHost
{
public:
    virtual ~ITrayEditHost() = default;

    // Selected documents (model indexes, any order) or selected pages of the open document
    // (0-based, any order).
    virtual QList<int> SelectedDocuments() const = 0;
    virtual QList<int> SelectedPages() const = 0;
    // The node to select once a command is done: a document (i_iPage -1) or one of its pages;
    // i_iDocument -1 clears the selection.
    virtual void Select(int i_iDocument, int i_iPage) = 0;
    // Busy state with the processing panel around the long commands; Progress is called per
    // page copied and may pump messages.
    virtual void BeginBusy() = 0;
    virtual void Progress(int i_iDone, int i_iTotal) = 0;
    virtual void EndBusy() = 0;
    virtual TQynNotifier *Notifier() = 0;
};

class TTrayEditCommands
{
public:
    // All three outlive the commands. i_MetadataDefaults gives what the metadata of the
    // documents a command makes take from the connected user, read at each command (empty: no
    // mail, not visible).
    TTrayEditCommands(TCompanySession &i_Session, TTrayDocuments &i_Documents,
                      ITrayEditHost &i_Host,
                      std::function<TMetadataDefaults()> i_MetadataDefaults = {});

    // The single selected page of the open document one place earlier or later; nothing at the
    // document's first (earlier) or last (later) page.
    void MovePageEarlier();
    void MovePageLater();
    // The selected pages of the open document into a new document; its index, or -1.
    int MoveSelectedPagesToNewDocument();
    // The selected documents into one new document, in tree order; false when it failed (an
    // error box was shown). Fewer than two documents: a warning balloon, true.
    bool MergeSelectedDocuments();
    // Each selected document of more than i_PagesPerDocument pages split into parts; the
    // number of parts written.
    int SplitSelectedDocuments(int i_PagesPerDocument);

    // Dragging the selected pages of the open document over the tree.
    bool CanDropOn(int i_iDraggedPage, const TTrayDocumentEditor::TDropTarget &i_Target) const;
    void DropPages(const TTrayDocumentEditor::TDropTarget &i_Target);
    // The target of a node: the document's row and page, and whether it may take pages.
    TTrayDocumentEditor::TDropTarget TargetOf(int i_iDocument, int i_iPage) const;

    static QString MergeErrorText();
    static QString PageMoveErrorText();
    // i_StrText, then a line naming the documents i_Files by their file names.
    static QString NamingDocuments(const QString &i_StrText, const QStringList &i_Files);

private:
    TTrayDocumentEditor Editor() const;
    // Commits the open document (it stays open); false when its rendering could not be
    // written.
    bool CommitFirst();
    // Brings the model in step with what the editor did.
    void Apply(const TTrayEditResult &i_Result);
    void MovePage(int i_iDelta);
    void Reorder(const QList<int> &i_NewOrder, int i_iSelectPage);
    void MoveToDocument(const QList<int> &i_Pages, int i_iTarget, int i_iAfterPage);
    // The file of the first document after the selection that is not selected, or empty.
    QString FileAfter(const QList<int> &i_Selected) const;
    void SelectFile(const QString &i_StrFile);

    TCompanySession &m_Session;
    TTrayDocuments &m_Documents;
    ITrayEditHost &m_Host;
    std::function<TMetadataDefaults()> m_MetadataDefaults;
};
