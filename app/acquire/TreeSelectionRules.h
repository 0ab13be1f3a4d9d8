#pragma once

// The rules of the document tree's selection, without widgets: the selection kind, whether
// a selection is homogeneous and editable, which context-menu items and buttons it offers,
// when the contrast button shows, and what the tree keys do.
//
// A selected node is a document (Page -1) or one page of a document; documents are numbered
// by their position in the tray. The first selected node is the primary one.

#include <QList>
#include <QString>
#include <functional>

enum class TeSelectionKind
{
    skNone = 0,
    skOneDocument = 1,
    skSeveralDocuments = 2,
    skOnePage = 3,
    skSeveralPages = 4
};

struct SelectedNode
{
    int Document = -1;
    int Page = -1; // -1: the document node itself

    bool IsPage() const { return Page >= 0; }
    bool operator==(const SelectedNode &) const = default;
};

// What the rules need of a selected node's document.
struct SelectedDocumentFacts
{
    QString Extension; // with its dot, as the file type has it
    bool bReadOnly = false;
};

// Every item of the tree's context menu, with the two buttons the same rules drive.
enum class TreeMenuItem
{
    ExpandAll,
    CollapseAll,
    SelectAll,
    MergeDocuments,
    MovePageBefore,
    MovePageAfter,
    MoveToNewDocument,
    SplitDocument,
    AddOnePage,
    AddOnePageDuplex,
    AddAllPages,
    AddAllPagesDuplex,
    DeletePages,
    ReplacePage,
    DeleteDocuments,
    Rotate,
    Unlock,
    AdjustContrast, // the contrast button (its own rule: ImageProcessingVisible)
    Count
};

enum class TreeKeyAction
{
    None,
    MoveToNewDocument,
    ToggleNode,
    ReduceSelectionBackward,
    ExtendSelectionForward
};

// Where a drag of the tree's selection starts: the tree itself, the document view (the open
// document's page thumbnails) or the tray view (the tray's document thumbnails).
enum class TreeDragSource
{
    Tree,
    DocumentView,
    TrayView
};

// What decides whether a drag may start. Every source drags the tree's selection, which the
// views keep in step with their own.
struct TreeDragStart
{
    TreeDragSource eSource = TreeDragSource::Tree;
    SelectedNode Node;                 // the tree's current node (Document -1: none)
    bool bNodeSelected = false;        // and it is selected
    bool bDocumentReadOnly = false;    // the node's document is read-only
    bool bOnSelectedThumbnail = false; // views: the press was on a thumbnail selected now
    bool bBusy = false;                // a long command, a scan or a send holds the window
};

class TreeSelectionRules
{
public:
    using TDocumentFacts = std::function<SelectedDocumentFacts(int i_iDocument)>;

    static TeSelectionKind KindOf(const QList<SelectedNode> &i_Selection);
    // The selected documents, in selection order (their pages not counted).
    static QList<int> DocumentsOf(const QList<SelectedNode> &i_Selection);
    // The selected pages of document i_iDocument, in page order.
    static QList<int> PagesOf(const QList<SelectedNode> &i_Selection, int i_iDocument);
    // True without selection; false when a node's level differs from the first one's, or a
    // selected page belongs to another document than the first node's.
    static bool IsHomogeneous(const QList<SelectedNode> &i_Selection);
    // Editable: TIFF renderings (extension exactly ".tif") that are not read-only, each
    // document judged by its own read-only flag.
    static bool CanEdit(TeSelectionKind i_eKind, const QList<SelectedNode> &i_Selection,
                        const TDocumentFacts &i_Facts);
    // Whether an item is offered for a selection kind; i_bEditable from CanEdit,
    // i_bReadOnlyOriginal: the primary node's document is a read-only original (Unlock).
    static bool IsOffered(TreeMenuItem i_eItem, TeSelectionKind i_eKind, bool i_bEditable,
                          bool i_bReadOnlyOriginal);
    // The contrast button: one node selected, a document or page shown, its document not
    // read-only, and the shown page (0 in document mode) with a source in the repository.
    static bool ImageProcessingVisible(int i_iSelectedCount, bool i_bDocumentOrPageMode,
                                       bool i_bReadOnly, bool i_bPageHasSource);
    // Keys without Ctrl or Shift on the tree or the views; i_bOnReadOnlyPage: the tree's
    // selected node is a page of a read-only document.
    static TreeKeyAction KeyAction(int i_iKey, bool i_bMoveToNewDocumentOffered,
                                   bool i_bSelectedDocReadOnly, bool i_bOnReadOnlyPage);
    // StartTreeDrag: not while busy; a selected document, or a selected page of a document
    // that is not read-only. From a view the press must be on one of its selected thumbnails,
    // which are pages in the document view and documents in the tray view.
    static bool CanStartDrag(const TreeDragStart &i_Start);
};
