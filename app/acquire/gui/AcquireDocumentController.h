#pragma once

// The document side of the main window over the model: the tree of the current tray's
// documents and their pages, the tray, document and page views, the display modes, the
// selection rules that drive the context menu and the view buttons, the tree keys, and the
// rotation of pages and documents. It draws TTrayDocuments, the model's selection
// (TDocumentSelection) and TPageImages, and sends the user's acts to them: the tree and the
// thumbnail views only show the model's selection and hand the user's edits of it to the
// model, whose commit gate decides whether they happen. What the area shows (its mode, the
// page in the page view) is the model's TDocumentArea, which also turns the selection's pages;
// the turned pages are drawn from its signal.

#include "app/acquire/DocumentSelection.h"
#include "app/acquire/MainWindowTypes.h"
#include "app/acquire/TreeSelectionRules.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

class QListWidget;
class QListWidgetItem;
class QTreeWidgetItem;
class QWidget;
class IAcquireBusy;
class TQynNotifier;
class TThumbSizeManager;
class TTreeCommands;
struct TAcquireModel;
struct TDocumentAreaUi;
struct TSupportedFileHandlers;

class TAcquireDocumentController : public QObject
{
    Q_OBJECT
public:
    TAcquireDocumentController(TDocumentAreaUi &i_Ui, TAcquireModel &i_Model,
                               TTreeCommands &i_Commands, IAcquireBusy &i_Busy,
                               TThumbSizeManager &i_TrayThumbs, TThumbSizeManager &i_DocThumbs,
                               TQynNotifier *i_Notifier, QObject *i_Parent = nullptr);
    ~TAcquireDocumentController() override;

    // The view handlers of the file-type rows (thumbnail, document, page).
    void AddViewHandlers(TSupportedFileHandlers &io_Handlers);

    // Display modes of the view area.
    void ShowTrayMode();
    void ShowDocumentMode();
    void ShowPageMode();
    void ShowFileTypeMode();

    // The program gives the focus to the tree (no entry of the user's: nothing shown anew).
    void FocusTree();
    // The page view's fit: off for the left button, on at 100 % for the others.
    void SetPageViewFit(bool i_bLeftButton);
    // The focus came to the tree: the model's selection is shown.
    void TreeViewDocsEnter();
    // Clears the selection (keeping the primary node when asked), which leaves the open
    // document; false when the commit gate refused.
    bool ClearTreeSelection(bool i_bKeepPrimary);
    // Esc: back to the tray's overview (not while an edit cannot be written).
    void LeaveSelection();

    QList<SelectedNode> Selection() const;
    TeSelectionKind GetSelectionKind() const;
    bool IsSelectionHomogeneous() const;
    bool CanEditSelection(TeSelectionKind i_eKind) const;
    // Whether the selection offers the item (the selection rules) and a flow handles it: what
    // the context menu shows and what the keys may run.
    bool IsOffered(TreeMenuItem i_eItem) const;
    void UpdateTreeMenu();
    void UpdateImageProcessingButton();
    // While the failed opening is told: the menu's items stay disabled until UpdateTreeMenu.
    void DisableTreeMenu();

    // Enter, Space, minus and plus on the tree and the thumbnail views (Qt key codes); true
    // when the key was acted on (the focused control must not handle it again).
    bool HandleTreeKey(QWidget *i_Sender, int i_Key);
    void ExpandAllDocuments(bool i_bExpand, bool i_bSelect);
    void SelectAllDocuments();
    // 90: a quarter turn left, 270: right.
    void RotateSelection(int i_Angle_deg);
    // Applies the zoom track bar to the visible thumbnail view.
    void TrackBarTailleMiniatureChange();

    // The Windows key code the tree rules are written for, from a Qt key.
    static int TreeKeyCode(int i_QtKey);

protected:
    bool eventFilter(QObject *i_Watched, QEvent *i_Event) override;

private:
    void Rebuild();
    QTreeWidgetItem *AddDocumentNode(int i_Index);
    QTreeWidgetItem *NewDocumentNode(int i_Index) const;
    void SetPageNodes(QTreeWidgetItem *i_Doc, int i_iPages);
    void AddTrayThumbnail(int i_Index);
    void OnImageReady(const QString &i_Path, int i_Page);
    void RequestVisibleDocumentThumbnails();
    void SetDocumentThumbnail(int i_Page);
    void OnDocumentRemoved(int i_Index);
    void OnPagesChanged(int i_Index);
    // Pages of the current document turned: their thumbnails and the shown page follow.
    void DrawTurnedPages(int i_iDocument, const QList<int> &i_Pages);
    // The user changed the tree's selection: the model takes it (or refuses it).
    void TreeEdited(TeSelectionOrigin i_eOrigin);
    // The tree's selection as the user left it, primary node first.
    QList<SelectedNode> TreeSelection() const;
    // The tree and both thumbnail views drawn from the model's selection.
    void DrawSelection();
    // The model's selection changed: drawn, and shown in the view area as its origin asks.
    void FollowSelection();
    // The current document in the view area: the primary page in the page view, else its
    // pages in the document view.
    void ShowSelection();
    void DocumentNotOpened(int i_iDocument);
    void ShowDocument(int i_Index);
    void ShowPage(int i_Page);
    void SetViewVisible(QWidget *i_Visible);
    void UpdateHelpText();
    void SyncTreeWithView(QListWidget *i_View);
    bool IsReadOnlyDocument(int i_Index) const;
    int DocumentOf(const QTreeWidgetItem *i_Node) const;

    TDocumentAreaUi &m_Ui;
    TAcquireModel &m_Model;
    TTreeCommands &m_Commands;
    IAcquireBusy &m_Busy;
    TThumbSizeManager &m_TrayThumbs;
    TThumbSizeManager &m_DocThumbs;
    TQynNotifier *m_Notifier;
    // The tree's node pictures (normal and selected), from the skin.
    QIcon m_DocumentIcon;
    QIcon m_PageIcon;
    bool m_bSyncing = false;
    // The document whose pages the view area shows (-1: none).
    int m_iShown = -1;
};
