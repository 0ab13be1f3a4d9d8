#pragma once

// Editing documents and pages in the main window: the context-menu items "Déplacer à la
// position d'avant", "Déplacer à la position d'après", "Déplacer vers un nouveau document",
// "Fusionner les documents sélectionnés" and "Découper le document" (1 to 4 pages per
// document), and dragging the tree's selection, started from the tree, the document view or
// the tray view: pages dropped on a page of their document reorder it, on another document
// move into it, below the last node make a new document (drops on the tray buttons are the
// transfer controller's).
// The flows are TTrayEditCommands'; this controller answers them from the tree's selection
// (published on TTreeCommands) and the window's busy state, and registers its items there.

#include "app/acquire/TrayEditCommands.h"
#include "workspace/GED_Data.h"
#include "workspace/MetadataDefaults.h"

#include <QObject>
#include <QPoint>
#include <functional>
#include <memory>

class QTreeWidgetItem;
class IAcquireBusy;
class TTreeCommands;
class TQynNotifier;
struct TAcquireModel;
struct TDocumentAreaUi;

struct TEditServices
{
    std::function<void()> ProcessMessages;
    // What new documents' metadata take from the connected user; none: no mail, not visible.
    std::function<TMetadataDefaults()> MetadataDefaults;
    TQynNotifier *Notifier = nullptr;
};

class TAcquireEditController : public QObject, private ITrayEditHost
{
    Q_OBJECT
public:
    // The MIME type of the tree's own drags (the selection stays in the tree).
    static constexpr const char *TreeDragMimeType = "application/x-folianta-tree-selection";

    TAcquireEditController(TDocumentAreaUi &i_Ui, TAcquireModel &i_Model, TTreeCommands &i_Commands,
                           IAcquireBusy &i_Busy, TEditServices i_Services,
                           QObject *i_Parent = nullptr);
    ~TAcquireEditController() override;

    TTrayEditCommands &Commands() { return *m_Edit; }
    // The target of a drop at a point of the tree's viewport.
    TTrayDocumentEditor::TDropTarget TargetAt(const QPoint &i_Pos) const;

protected:
    bool eventFilter(QObject *i_Watched, QEvent *i_Event) override;

private:
    // ITrayEditHost
    QList<int> SelectedDocuments() const override;
    QList<int> SelectedPages() const override;
    void Select(int i_iDocument, int i_iPage) override;
    void BeginBusy() override;
    void Progress(int i_iDone, int i_iTotal) override;
    void EndBusy() override;
    TQynNotifier *Notifier() override { return m_Services.Notifier; }

    // StartTreeDrag from i_Source (the tree's or a view's viewport), pressed at m_PressPos.
    bool CanStartDrag(const QWidget *i_Source) const;
    void StartTreeDrag();
    // The dragged page (the tree's current node) of the open document; -1 otherwise.
    int DraggedPage() const;
    static std::pair<int, int> NodeOf(const QTreeWidgetItem *i_Node);

    TDocumentAreaUi &m_Ui;
    TAcquireModel &m_Model;
    TTreeCommands &m_TreeCommands;
    IAcquireBusy &m_Busy;
    TEditServices m_Services;
    std::unique_ptr<TTrayEditCommands> m_Edit;
    QPoint m_PressPos;
    bool m_bPressed = false;
    const QObject *m_PressSource = nullptr;
    int m_iBusy = 0;
};
