#pragma once

// The document side of the main window over the model: the tree of the current tray's
// documents and their pages (TDocumentTree), the tray, document and page views with the
// display modes (TDocumentViews), the menu and buttons that follow the selection
// (TDocumentTreeMenu), the tree keys, select all and the rotation buttons. It draws
// TTrayDocuments, the model's selection (TDocumentSelection), TDocumentArea and TPageImages,
// and sends the user's acts to them: the tree and the thumbnail views only show the model's
// selection and hand the user's edits of it to the model, whose commit gate decides whether
// they happen. What the area shows (its mode, its document and page) is TDocumentArea's,
// which also turns the selection's pages.

#include "app/acquire/DocumentSelection.h"
#include "app/acquire/MainWindowTypes.h"
#include "app/acquire/TreeSelectionRules.h"

#include <QList>
#include <QObject>
#include <memory>

class QListWidget;
class QWidget;
class IAcquireBusy;
class TDocumentTree;
class TDocumentTreeMenu;
class TDocumentViews;
class TQynNotifier;
class TThumbSizeManager;
class TTreeCommands;
struct TAcquireModel;
struct TDocumentAreaUi;

class TAcquireDocumentController : public QObject
{
    Q_OBJECT
public:
    TAcquireDocumentController(TDocumentAreaUi &i_Ui, TAcquireModel &i_Model,
                               TTreeCommands &i_Commands, IAcquireBusy &i_Busy,
                               TThumbSizeManager &i_TrayThumbs, TThumbSizeManager &i_DocThumbs,
                               TQynNotifier *i_Notifier, QObject *i_Parent = nullptr);
    ~TAcquireDocumentController() override;

    // The tray's overview in the view area.
    void ShowTrayMode();
    // The program gives the focus to the tree (no entry of the user's: nothing shown anew).
    void FocusTree();
    // The page view's fit: off for the left button, on at 100 % for the others.
    void SetPageViewFit(bool i_bLeftButton);
    // Esc: back to the tray's overview (not while an edit cannot be written).
    void LeaveSelection();

    // Whether the selection offers the item (the selection rules) and a flow handles it: what
    // the context menu shows and what the keys may run.
    bool IsOffered(TreeMenuItem i_eItem) const;

    // Enter, Space, minus and plus on the tree and the thumbnail views (Qt key codes); true
    // when the key was acted on (the focused control must not handle it again).
    bool HandleTreeKey(QWidget *i_Sender, int i_Key);
    void ExpandAllDocuments(bool i_bExpand);
    void SelectAllDocuments();
    // 90: a quarter turn left, 270: right; what cannot be turned is told.
    void RotateSelection(int i_Angle_deg);

    // The Windows key code the tree rules are written for, from a Qt key.
    static int TreeKeyCode(int i_QtKey);

protected:
    bool eventFilter(QObject *i_Watched, QEvent *i_Event) override;

private:
    void ConnectModel();
    void ConnectWidgets();
    void Rebuild();
    void OnDocumentAdded(int i_Index);
    void OnDocumentRemoved(int i_Index);
    void OnPagesChanged(int i_Index);
    // The focus came to the tree: the model's selection is shown.
    void TreeViewDocsEnter();
    // The user changed the tree's selection: the model takes it (or refuses it).
    void TreeEdited(TeSelectionOrigin i_eOrigin);
    // The tree and both thumbnail views drawn from the model's selection.
    void DrawSelection();
    // The model's selection changed: drawn, and shown in the view area as its origin asks.
    void FollowSelection();
    // The current document in the view area: the primary page in the page view, else its
    // pages in the document view.
    void ShowSelection();
    void DocumentNotOpened(int i_iDocument);
    // A thumbnail view's picks become the model's selection.
    void SyncTreeWithView(QListWidget *i_View);

    TDocumentAreaUi &m_Ui;
    TAcquireModel &m_Model;
    TTreeCommands &m_Commands;
    IAcquireBusy &m_Busy;
    TQynNotifier *m_Notifier;
    std::unique_ptr<TDocumentTree> m_Tree;
    std::unique_ptr<TDocumentTreeMenu> m_Menu;
    std::unique_ptr<TDocumentViews> m_Views;
    // The views are being drawn from the model: their selection signals are not the user's.
    bool m_bSyncing = false;
};
