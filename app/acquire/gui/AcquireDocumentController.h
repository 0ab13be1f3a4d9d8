#pragma once

// The document side of the main window over the model: the tree of the current tray's
// documents and their pages, the tray, document and page views, the display modes, the
// selection rules that drive the context menu and the view buttons, the tree keys, and the
// rotation of pages and documents. It draws TTrayDocuments and TPageImages and sends the
// user's acts to them; every way out of the open document goes through the model's commit.

#include "app/acquire/MainWindowTypes.h"
#include "app/acquire/TreeSelectionRules.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class QListWidget;
class QListWidgetItem;
class QTreeWidgetItem;
class QWidget;
class IAcquireBusy;
class TQynNotifier;
class TThumbSizeManager;
class TTreeCommands;
struct TAcquireModel;
struct TAcquireViewState;
struct TDocumentAreaUi;
struct TMetadataUi;
struct TSupportedFileHandlers;

class TAcquireDocumentController : public QObject
{
    Q_OBJECT
public:
    TAcquireDocumentController(TDocumentAreaUi &i_Ui, TMetadataUi &i_Meta, TAcquireModel &i_Model,
                               TTreeCommands &i_Commands, IAcquireBusy &i_Busy,
                               TAcquireViewState &io_View, TThumbSizeManager &i_TrayThumbs,
                               TThumbSizeManager &i_DocThumbs, TQynNotifier *i_Notifier,
                               QObject *i_Parent = nullptr);
    ~TAcquireDocumentController() override;

    // The view handlers of the file-type rows (thumbnail, document, page).
    void AddViewHandlers(TSupportedFileHandlers &io_Handlers);

    // Display modes of the view area.
    void ShowTrayMode();
    void ShowDocumentMode();
    void ShowPageMode();
    void ShowFileTypeMode();

    // The selection handler of the tree (also after the flows' operations).
    void TreeViewDocsChange(QTreeWidgetItem *i_Node);
    // The focus came to the tree: the selection handler runs for the tree's selection.
    void TreeViewDocsEnter();
    // Clears the tree's selection (keeping the primary node when asked) and leaves the open
    // document (committed first).
    void ClearTreeSelection(bool i_bKeepPrimary);
    // Esc: back to the tray's overview.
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
    // The tray's list, the open document or its files changed: the selection handler runs
    // again, once the change is over, so that the views show what the model now holds.
    void FollowModelLater();
    void FollowModel();
    void OnPagesChanged(int i_Index);
    bool LoadCurrentDocument(int i_Index);
    void ShowDocument(int i_Index);
    void ShowPage(int i_Page);
    void SetViewVisible(QWidget *i_Visible);
    void UpdateHelpText();
    void SyncTreeWithView(QListWidget *i_View);
    void FollowTrayThumbnail();
    void SelectViewFromTree(QListWidget *i_View);
    bool IsReadOnlyDocument(int i_Index) const;
    int DocumentOf(const QTreeWidgetItem *i_Node) const;

    TDocumentAreaUi &m_Ui;
    TMetadataUi &m_Meta;
    TAcquireModel &m_Model;
    TTreeCommands &m_Commands;
    IAcquireBusy &m_Busy;
    TAcquireViewState &m_View;
    TThumbSizeManager &m_TrayThumbs;
    TThumbSizeManager &m_DocThumbs;
    TQynNotifier *m_Notifier;
    // The tree's node pictures (normal and selected), from the skin.
    QIcon m_DocumentIcon;
    QIcon m_PageIcon;
    bool m_bSyncing = false;
    QTimer m_FollowModel;
};
