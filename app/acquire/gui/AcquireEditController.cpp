#include "app/acquire/gui/AcquireEditController.h"

#include "app/acquire/AcquireModel.h"
#include "app/acquire/gui/AcquireServices.h"
#include "app/acquire/gui/AcquireUi.h"
#include "app/acquire/gui/TreeCommands.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>

TAcquireEditController::TAcquireEditController(TDocumentAreaUi &i_Ui, TAcquireModel &i_Model,
                                               TTreeCommands &i_Commands, IAcquireBusy &i_Busy,
                                               TEditServices i_Services, QObject *i_Parent)
    : QObject(i_Parent)
    , m_Ui(i_Ui)
    , m_Model(i_Model)
    , m_TreeCommands(i_Commands)
    , m_Busy(i_Busy)
    , m_Services(std::move(i_Services))
{
    m_Edit = std::make_unique<TTrayEditCommands>(m_Model.Session, m_Model.Documents,
                                                 static_cast<ITrayEditHost &>(*this),
                                                 m_Services.MetadataDefaults);

    m_TreeCommands.Register(TreeMenuItem::MovePageBefore, [this] { m_Edit->MovePageEarlier(); });
    m_TreeCommands.Register(TreeMenuItem::MovePageAfter, [this] { m_Edit->MovePageLater(); });
    m_TreeCommands.Register(TreeMenuItem::MoveToNewDocument,
                            [this] { m_Edit->MoveSelectedPagesToNewDocument(); });
    m_TreeCommands.Register(TreeMenuItem::MergeDocuments,
                            [this] { m_Edit->MergeSelectedDocuments(); });
    // The sub-menu's items carry their page count.
    m_TreeCommands.Register(TreeMenuItem::SplitDocument, [] {});
    for (QAction *split : m_Ui.PMIDocSplit)
        if (split)
            connect(split, &QAction::triggered, this,
                    [this, split] { m_Edit->SplitSelectedDocuments(split->data().toInt()); });

    QWidget *viewport = m_Ui.TreeViewDocs->viewport();
    viewport->setAcceptDrops(true);
    viewport->installEventFilter(this);
    // Dragging thumbnails drags the tree's selection, which the views keep in step.
    for (QListWidget *view : {m_Ui.ImageEnMViewDoc, m_Ui.ImageEnMViewClasseur})
        view->viewport()->installEventFilter(this);
}

TAcquireEditController::~TAcquireEditController() = default;

// ---- Tree drag and drop -------------------------------------------------------------------------

std::pair<int, int> TAcquireEditController::NodeOf(const QTreeWidgetItem *i_Node)
{
    if (!i_Node)
        return {-1, -1};
    if (const QTreeWidgetItem *parent = i_Node->parent())
        return {parent->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(parent)),
                parent->indexOfChild(const_cast<QTreeWidgetItem *>(i_Node))};
    return {i_Node->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(i_Node)), -1};
}

TTrayDocumentEditor::TDropTarget TAcquireEditController::TargetAt(const QPoint &i_Pos) const
{
    const auto [doc, page] = NodeOf(m_Ui.TreeViewDocs->itemAt(i_Pos));
    return m_Edit->TargetOf(doc, page);
}

int TAcquireEditController::DraggedPage() const
{
    const QList<SelectedNode> &nodes = m_Model.Selection.Nodes();
    if (nodes.isEmpty())
        return -1;
    const SelectedNode &primary = nodes.first();
    return primary.Document == m_Model.Documents.Current() ? primary.Page : -1;
}

bool TAcquireEditController::CanStartDrag(const QWidget *i_Source) const
{
    TreeDragStart start;
    const QListWidget *view = nullptr;
    if (i_Source == m_Ui.ImageEnMViewDoc->viewport()) {
        start.eSource = TreeDragSource::DocumentView;
        view = m_Ui.ImageEnMViewDoc;
    } else if (i_Source == m_Ui.ImageEnMViewClasseur->viewport()) {
        start.eSource = TreeDragSource::TrayView;
        view = m_Ui.ImageEnMViewClasseur;
    }
    if (view) {
        const QListWidgetItem *pressed = view->itemAt(m_PressPos);
        start.bOnSelectedThumbnail = pressed && pressed->isSelected();
    }
    // The selection dragged is the model's; its primary node decides.
    const QList<SelectedNode> &nodes = m_Model.Selection.Nodes();
    start.Node = nodes.isEmpty() ? SelectedNode{} : nodes.first();
    start.bNodeSelected = !nodes.isEmpty();
    start.bDocumentReadOnly =
        start.Node.Document >= 0 && m_Model.Documents.IsReadOnly(start.Node.Document);
    start.bBusy =
        m_Busy.IsBusy() || m_Busy.AreViewsLocked() || m_iBusy > 0 || !m_Model.Activity.MayStart();
    return TreeSelectionRules::CanStartDrag(start);
}

void TAcquireEditController::StartTreeDrag()
{
    // A drag of our own: the tree's built-in one would remove the dragged rows afterwards.
    auto *drag = new QDrag(m_Ui.TreeViewDocs);
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(TreeDragMimeType), QByteArray());
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

bool TAcquireEditController::eventFilter(QObject *i_Watched, QEvent *i_Event)
{
    switch (i_Event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(i_Event);
        m_bPressed = mouse->button() == Qt::LeftButton;
        m_PressPos = mouse->position().toPoint();
        m_PressSource = i_Watched;
        break;
    }
    case QEvent::MouseButtonRelease:
        m_bPressed = false;
        break;
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(i_Event);
        if (!m_bPressed || i_Watched != m_PressSource || !(mouse->buttons() & Qt::LeftButton) ||
            !CanStartDrag(qobject_cast<const QWidget *>(i_Watched)))
            break;
        // Below the drag distance the press stays a press: the tree or view would otherwise
        // turn these moves into a selection by dragging, keeping only the pressed node of a
        // selection of several.
        if ((mouse->position().toPoint() - m_PressPos).manhattanLength() <
            QApplication::startDragDistance())
            return true;
        m_bPressed = false;
        StartTreeDrag();
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(i_Event);
        // Drops go on the tree only; other drags (files dropped for import) are the tree's
        // other handlers'.
        if (i_Watched != m_Ui.TreeViewDocs->viewport() || !drop->mimeData() ||
            !drop->mimeData()->hasFormat(QString::fromLatin1(TreeDragMimeType)))
            break;
        const TTrayDocumentEditor::TDropTarget target = TargetAt(drop->position().toPoint());
        // The selection dragged is this tree's: the same kind of drag from another program
        // (another run of this one) carries nothing of it.
        if (drop->source() != m_Ui.TreeViewDocs || !m_Edit->CanDropOn(DraggedPage(), target)) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::MoveAction);
        drop->accept();
        // Out of the drag's own event loop: the tree changes under the dropped nodes.
        if (i_Event->type() == QEvent::Drop)
            QTimer::singleShot(0, this, [this, target] { m_Edit->DropPages(target); });
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(i_Watched, i_Event);
}

// ---- What the commands ask of the window --------------------------------------------------------

QList<int> TAcquireEditController::SelectedDocuments() const
{
    return m_TreeCommands.SelectedDocuments();
}

QList<int> TAcquireEditController::SelectedPages() const
{
    return m_TreeCommands.SelectedPagesOf(m_Model.Documents.Current());
}

void TAcquireEditController::Select(int i_iDocument, int i_iPage)
{
    // A new selection, so that the changed document is opened again and shown.
    if (!m_Model.Selection.Clear() || i_iDocument < 0 || i_iDocument >= m_Model.Documents.Count())
        return;
    if (QTreeWidgetItem *node = m_Ui.TreeViewDocs->topLevelItem(i_iDocument); node && i_iPage >= 0)
        node->setExpanded(true);
    m_Model.Selection.Select({{i_iDocument, i_iPage}}, TeSelectionOrigin::Command);
}

void TAcquireEditController::BeginBusy()
{
    if (m_iBusy++ > 0)
        return;
    m_Model.Activity.Enter(TeActivity::PageEdit);
    m_Busy.ShowProcessingPanel(true);
    m_Busy.SetViewsLocked(true);
}

void TAcquireEditController::Progress(int, int)
{
    if (m_Services.ProcessMessages)
        m_Services.ProcessMessages();
}

void TAcquireEditController::EndBusy()
{
    if (--m_iBusy > 0)
        return;
    m_Busy.SetViewsLocked(false);
    m_Busy.ShowProcessingPanel(false);
    m_Model.Activity.Leave(TeActivity::PageEdit);
}
