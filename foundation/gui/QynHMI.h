#pragma once

// User-interface helpers around the main window's tree views: keyboard moves of the selection
// in the multi-selection document tree, a tree filtered by a search text (with the matches'
// ancestors), merging trees, finding a node by the object behind it, and bringing a window to
// the front. A node's program object, image index, selected-image index and state index are
// kept in the item's data roles below (column 0).

#include <QCursor>
#include <QPoint>
#include <QString>
#include <QVariant>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace QynHMI {

constexpr int DataRole = Qt::UserRole; // the program's object behind the node
constexpr int ImageIndexRole = Qt::UserRole + 1;
constexpr int SelectedImageIndexRole = Qt::UserRole + 2;
constexpr int StateIndexRole = Qt::UserRole + 3;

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

// The first node in index order whose data is i_Data; nullptr when none (an empty data never
// matches).
QTreeWidgetItem *FindNodeByData(QTreeWidget *i_Tree, const QVariant &i_Data);
// Whether a node text matches a filter: the filter occurs in the text, letters A to Z compared
// without case (other letters as they are).
bool FilterMatches(const QString &i_StrText, const QString &i_StrFilter);
void FilterTreeView(QTreeWidget *i_Source, const QString &i_StrFilter, QTreeWidget *i_Target,
                    bool i_bWithParents, bool i_bExpandAll);
void MergeTreeViews(QTreeWidget *i_Target, QTreeWidget *i_A, QTreeWidget *i_B);
void AppendTreeView(QTreeWidget *i_Target, QTreeWidget *i_Source);
void CopyNodeDeep(QTreeWidgetItem *i_Target, QTreeWidgetItem *i_Source);
void CopyNodeAttributes(QTreeWidgetItem *i_Target, QTreeWidgetItem *i_Source);

// The mouse cursor shown while dragging a copy.
QCursor DragCopyCursor();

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
