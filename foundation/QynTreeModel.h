#pragma once

// Trees kept as QStandardItemModel: copying, merging, emptying and searching them, and a filter
// proxy that shows the nodes whose text holds a search text together with their ancestors.
// Every walk here is iterative and linear in the number of nodes, so a tree as deep as its
// input (a long chain of parents from a server) neither overflows the stack nor costs the
// square of its depth. A node's program object, image index, selected-image index and state
// index are kept in the data roles below.

#include <QSet>
#include <QSortFilterProxyModel>
#include <QString>
#include <QVariant>
#include <vector>

class QStandardItem;
class QStandardItemModel;

namespace QynTreeModel {

constexpr int DataRole = Qt::UserRole; // the program's object behind the node
constexpr int ImageIndexRole = Qt::UserRole + 1;
constexpr int SelectedImageIndexRole = Qt::UserRole + 2;
constexpr int StateIndexRole = Qt::UserRole + 3;

// Whether a node text matches a filter: the filter occurs in the text, letters A to Z compared
// without case (other letters as they are).
bool FilterMatches(const QString &i_StrText, const QString &i_StrFilter);

// Every node under i_Parent (not i_Parent itself), parents before their children, each level in
// row order: the display order.
std::vector<QStandardItem *> Descendants(const QStandardItem *i_Parent);

// Removes and deletes every row under i_Parent. Qt's own removal deletes items recursively and
// walks each subtree once per level, which a deep tree cannot afford.
void ClearRows(QStandardItem *i_Parent);
// ClearRows of the whole model; nothing for nullptr. Call it before a model holding a deep tree
// is destroyed.
void ClearModel(QStandardItemModel *i_Model);

// A copy of i_Source without its children: text, the four roles above, icon, flags.
QStandardItem *CopyNode(const QStandardItem *i_Source);
// Copies of i_Source's rows with all their descendants, appended under i_Target.
void AppendCopies(QStandardItem *i_Target, const QStandardItem *i_Source);
// Empties the target, then appends copies of A's and of B's nodes (each when not nullptr), in
// that order; nothing for a null target.
void MergeTreeViews(QStandardItemModel *i_Target, const QStandardItemModel *i_A,
                    const QStandardItemModel *i_B);
// The first node in display order whose data is i_Data; nullptr when none (an empty data never
// matches).
QStandardItem *FindNodeByData(const QStandardItemModel *i_Model, const QVariant &i_Data);

} // namespace QynTreeModel

// Shows the source's nodes whose text holds the filter text (letters A to Z without case), with
// all their ancestors; the children of a match that do not match are hidden. A blank filter
// shows everything. The matching set is computed once per filter text or source change in one
// pass over the tree; the proxy then answers each row in constant time.
class TQynTreeFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setSourceModel(QAbstractItemModel *i_Source) override;
    void SetFilterText(const QString &i_StrFilter);
    const QString &FilterText() const { return m_StrFilter; }

protected:
    bool filterAcceptsRow(int i_SourceRow, const QModelIndex &i_SourceParent) const override;

private:
    void MarkStale() { m_bStale = true; }
    void Recompute() const;

    QString m_StrFilter;
    bool m_bShowAll = true;
    mutable bool m_bStale = true;
    mutable QSet<QModelIndex> m_Accepted;
};
