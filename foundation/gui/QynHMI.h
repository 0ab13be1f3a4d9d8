#pragma once

// User-interface helpers around the main window's tree views: keyboard moves of the selection
// in the multi-selection document tree and bringing a window to the front; a smaller variant
// of a font. A node's program
// object, image index, selected-image index and state index are kept in the item's data roles
// below (column 0). Trees that are data (the document-management type and folder trees, their
// merge and their filtered copy) are models: foundation/QynTreeModel.h.

#include "foundation/QynTreeModel.h"

#include <QCursor>
#include <QFont>
#include <QPoint>
#include <QString>
#include <QVariant>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace QynHMI {

using QynTreeModel::DataRole;
using QynTreeModel::ImageIndexRole;
using QynTreeModel::SelectedImageIndexRole;
using QynTreeModel::StateIndexRole;

bool IsScreenPointInControl(const QWidget *i_Control, const QPoint &i_ScreenPoint);
void ExploreFolder(const QString &i_StrFolder);
void MakeFirstNodeVisible(QTreeWidget *i_Tree);
// The node itself at level 0, else its parent; nullptr for nullptr.
QTreeWidgetItem *GetNodeOrParent(QTreeWidgetItem *i_Node);
QTreeWidgetItem *NextSibling(QTreeWidgetItem *i_Node);
QTreeWidgetItem *PreviousSibling(QTreeWidgetItem *i_Node);

// Moves the selection to the next page; true when it had to leave the current document.
bool SelectNextNode(QTreeWidget *i_Tree, QTreeWidgetItem *&o_Node);
void ToggleSelectedNode(QTreeWidget *i_Tree);
void ReduceSelectionBackward(QTreeWidget *i_Tree);
void ExtendSelectionForward(QTreeWidget *i_Tree);
// Brings the node's selected state to the wanted one and makes it the current node.
void SetNodeSelection(QTreeWidget *i_Tree, QTreeWidgetItem *i_Node, bool i_bWanted);
QTreeWidgetItem *MoveSelection(QTreeWidget *i_Tree, bool i_bForward);

// The mouse cursor shown while dragging a copy.
QCursor DragCopyCursor();

// i_iSteps pixels smaller for a pixel-sized font (the skin's fonts), as many points smaller for
// a point-sized one; never below 8 pixels or 6 points.
QFont SmallerFont(const QFont &i_Font, int i_iSteps);

} // namespace QynHMI

// Brings a window to the front.
class TQynWindow
{
public:
    // False for a null window; otherwise shows, raises and activates it.
    bool SwitchToThisWindow(QWidget *i_Handle) const;
    // The first top-level window of that class name; false when there is none.
    bool SwitchToThisWindow(const QString &i_StrApplicationName) const;
};
