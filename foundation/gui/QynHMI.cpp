/*
 * Holds widget helpers that work without a widget of their own: a screen-point hit test, opening a
 * folder in the desktop file manager, and font shrinking. It also steps through sibling nodes of a
 * QTreeWidget to move, extend or reduce a selection run. Every tree helper accepts null trees and
 * nodes and then does nothing. Window switching brings a top-level window forward, found either by
 * widget or by class name.
 */
#include "foundation/gui/QynHMI.h"

#include <QApplication>
#include <QDesktopServices>
#include <QTreeWidget>
#include <QUrl>
#include <QWidget>

namespace QynHMI {

bool IsScreenPointInControl(const QWidget *i_Control, const QPoint &i_ScreenPoint)
{
    // The global point is mapped into the control's own coordinates, so it is compared against
    // rect(), whose origin is always 0,0.
    return i_Control && i_Control->rect().contains(i_Control->mapFromGlobal(i_ScreenPoint));
}

void ExploreFolder(const QString &i_StrFolder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(i_StrFolder));
}

void MakeFirstNodeVisible(QTreeWidget *i_Tree)
{
    if (i_Tree && i_Tree->topLevelItemCount() > 0)
        i_Tree->scrollToItem(i_Tree->topLevelItem(0));
}

QTreeWidgetItem *GetNodeOrParent(QTreeWidgetItem *i_Node)
{
    if (!i_Node)
        return nullptr;
    // Only one level is climbed: a grandchild gives its parent, not the top-level node.
    return i_Node->parent() ? i_Node->parent() : i_Node;
}

namespace {

QTreeWidgetItem *SiblingAt(QTreeWidgetItem *i_Node, int i_iOffset)
{
    if (!i_Node)
        return nullptr;
    // Top-level items have no parent item, so their siblings are looked up through the tree
    // widget. An item that is in no tree has no siblings.
    if (QTreeWidgetItem *parent = i_Node->parent()) {
        const int index = parent->indexOfChild(i_Node) + i_iOffset;
        return index >= 0 && index < parent->childCount() ? parent->child(index) : nullptr;
    }
    QTreeWidget *tree = i_Node->treeWidget();
    if (!tree)
        return nullptr;
    const int index = tree->indexOfTopLevelItem(i_Node) + i_iOffset;
    return index >= 0 && index < tree->topLevelItemCount() ? tree->topLevelItem(index) : nullptr;
}

} // namespace

QTreeWidgetItem *NextSibling(QTreeWidgetItem *i_Node)
{
    return SiblingAt(i_Node, 1);
}

QTreeWidgetItem *PreviousSibling(QTreeWidgetItem *i_Node)
{
    return SiblingAt(i_Node, -1);
}

bool SelectNextNode(QTreeWidget *i_Tree, QTreeWidgetItem *&o_Node)
{
    o_Node = nullptr;
    if (!i_Tree || !i_Tree->currentItem())
        return false;
    QTreeWidgetItem *selected = i_Tree->currentItem();
    // If the current node is already selected, the step goes to its next sibling. If it is not
    // selected yet, the current node itself becomes the pick.
    QTreeWidgetItem *candidate = selected->isSelected() ? NextSibling(selected) : selected;
    bool leftDocument = false;
    // At the last child, the search moves on to the first child of the parent's next sibling, and
    // true is returned to report the move. If that sibling has no children, nothing is left
    // selected.
    if (!candidate) {
        leftDocument = true;
        if (QTreeWidgetItem *nextDocument = NextSibling(GetNodeOrParent(selected)))
            candidate = nextDocument->childCount() > 0 ? nextDocument->child(0) : nullptr;
    }
    i_Tree->clearSelection();
    if (candidate) {
        i_Tree->setCurrentItem(candidate, 0, QItemSelectionModel::NoUpdate);
        candidate->setSelected(true);
    } else {
        i_Tree->setCurrentItem(nullptr, 0, QItemSelectionModel::Clear);
    }
    o_Node = candidate;
    return leftDocument;
}

void ToggleSelectedNode(QTreeWidget *i_Tree)
{
    if (i_Tree && i_Tree->currentItem())
        i_Tree->currentItem()->setSelected(!i_Tree->currentItem()->isSelected());
}

void ReduceSelectionBackward(QTreeWidget *i_Tree)
{
    MoveSelection(i_Tree, false);
}

void ExtendSelectionForward(QTreeWidget *i_Tree)
{
    MoveSelection(i_Tree, true);
}

void SetNodeSelection(QTreeWidget *i_Tree, QTreeWidgetItem *i_Node, bool i_bWanted)
{
    if (!i_Tree || !i_Node)
        return;
    i_Tree->setCurrentItem(i_Node, 0, QItemSelectionModel::NoUpdate);
    i_Node->setSelected(i_bWanted);
}

QTreeWidgetItem *MoveSelection(QTreeWidget *i_Tree, bool i_bForward)
{
    if (!i_Tree || !i_Tree->currentItem())
        return nullptr;
    QTreeWidgetItem *selected = i_Tree->currentItem();
    QTreeWidgetItem *acted = nullptr;
    // For example, with siblings A, B, C and B current and selected, a forward step selects C and
    // makes it current. A backward step deselects B, then selects A and makes it current, and B is
    // returned.
    if (selected->isSelected() == i_bForward) {
        acted = i_bForward ? NextSibling(selected) : selected;
        if (acted)
            SetNodeSelection(i_Tree, acted, i_bForward);
    } else {
        acted = selected;
        SetNodeSelection(i_Tree, acted, i_bForward);
    }
    // Only when moving backward does the previous sibling become current and selected, so the
    // selection run shrinks from its end.
    if (!i_bForward && acted) {
        if (QTreeWidgetItem *previous = PreviousSibling(acted))
            SetNodeSelection(i_Tree, previous, true);
    }
    return acted;
}

QCursor DragCopyCursor()
{
    return QCursor(Qt::DragCopyCursor);
}

QFont SmallerFont(const QFont &i_Font, int i_iSteps)
{
    // A pixel-sized font answers -1 for its point size: shrinking that gives a font of a few
    // pixels whatever the original size.
    QFont smaller = i_Font;
    // A pixel size is never taken below 8 pixels and a point size never below 6 points. For
    // example, 9 px minus 2 steps gives 8 px, and 10 pt minus 2 gives 8 pt.
    if (i_Font.pixelSize() > 0)
        smaller.setPixelSize(qMax(8, i_Font.pixelSize() - i_iSteps));
    else
        smaller.setPointSizeF(qMax(6.0, i_Font.pointSizeF() - i_iSteps));
    return smaller;
}

} // namespace QynHMI

bool TQynWindow::SwitchToThisWindow(QWidget *i_Handle) const
{
    if (!i_Handle)
        return false;
    QWidget *window = i_Handle->window();
    window->show();
    // show() is called first, so a hidden window also comes up; a minimized one is then restored
    // before it is raised.
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
    return true;
}

bool TQynWindow::SwitchToThisWindow(const QString &i_StrApplicationName) const
{
    // The first top-level widget whose class name matches the given name exactly is activated.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (QString::fromLatin1(window->metaObject()->className()) == i_StrApplicationName)
            return SwitchToThisWindow(window);
    return false;
}
