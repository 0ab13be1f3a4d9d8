#include "foundation/QynTreeModel.h"

#include <QStandardItemModel>
#include <utility>

namespace QynTreeModel {

namespace {

QString FoldAZ(QString i_Text)
{
    for (QChar &c : i_Text)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return i_Text;
}

} // namespace

bool FilterMatches(const QString &i_StrText, const QString &i_StrFilter)
{
    return FoldAZ(i_StrText).contains(FoldAZ(i_StrFilter));
}

std::vector<QStandardItem *> Descendants(const QStandardItem *i_Parent)
{
    std::vector<QStandardItem *> order;
    if (!i_Parent)
        return order;
    // Children pushed last to first so that they come off the stack in row order.
    std::vector<QStandardItem *> stack;
    const auto pushChildren = [&stack](const QStandardItem *i_Item) {
        for (int row = i_Item->rowCount() - 1; row >= 0; --row)
            if (QStandardItem *child = i_Item->child(row))
                stack.push_back(child);
    };
    pushChildren(i_Parent);
    while (!stack.empty()) {
        QStandardItem *item = stack.back();
        stack.pop_back();
        order.push_back(item);
        pushChildren(item);
    }
    return order;
}

void ClearRows(QStandardItem *i_Parent)
{
    if (!i_Parent)
        return;
    // Detach the top rows first (one walk of each subtree), then take every item off its parent
    // children first, so that no item is deleted while it still holds a subtree.
    std::vector<QStandardItem *> roots;
    while (i_Parent->rowCount() > 0)
        for (QStandardItem *item : i_Parent->takeRow(i_Parent->rowCount() - 1))
            if (item)
                roots.push_back(item);
    std::vector<QStandardItem *> all;
    for (QStandardItem *root : roots) {
        all.push_back(root);
        std::vector<QStandardItem *> below = Descendants(root);
        all.insert(all.end(), below.begin(), below.end());
    }
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        QStandardItem *item = *it;
        while (item->rowCount() > 0)
            for (QStandardItem *child : item->takeRow(item->rowCount() - 1))
                delete child; // childless by now
    }
    for (QStandardItem *root : roots)
        delete root;
}

void ClearModel(QStandardItemModel *i_Model)
{
    if (i_Model)
        ClearRows(i_Model->invisibleRootItem());
}

QStandardItem *CopyNode(const QStandardItem *i_Source)
{
    auto *copy = new QStandardItem(i_Source->text());
    for (int role : {DataRole, ImageIndexRole, SelectedImageIndexRole, StateIndexRole,
                     static_cast<int>(Qt::DecorationRole), static_cast<int>(Qt::ToolTipRole)}) {
        const QVariant value = i_Source->data(role);
        if (value.isValid())
            copy->setData(value, role);
    }
    copy->setFlags(i_Source->flags());
    return copy;
}

void AppendCopies(QStandardItem *i_Target, const QStandardItem *i_Source)
{
    if (!i_Target || !i_Source)
        return;
    // The copies are built apart from any model, parents before children (an item joins its
    // parent while it is still childless), then joined to the target in one step.
    QList<QStandardItem *> topCopies;
    std::vector<std::pair<const QStandardItem *, QStandardItem *>> pending;
    for (int row = 0; row < i_Source->rowCount(); ++row)
        if (const QStandardItem *source = i_Source->child(row)) {
            topCopies.append(CopyNode(source));
            pending.emplace_back(source, topCopies.last());
        }
    while (!pending.empty()) {
        const auto [source, copy] = pending.back();
        pending.pop_back();
        QList<QStandardItem *> children;
        for (int row = 0; row < source->rowCount(); ++row)
            if (const QStandardItem *child = source->child(row))
                children.append(CopyNode(child));
        if (children.isEmpty())
            continue;
        copy->appendRows(children);
        for (int row = 0; row < children.size(); ++row)
            pending.emplace_back(source->child(row), children[row]);
    }
    if (!topCopies.isEmpty())
        i_Target->appendRows(topCopies);
}

void MergeTreeViews(QStandardItemModel *i_Target, const QStandardItemModel *i_A,
                    const QStandardItemModel *i_B)
{
    if (!i_Target)
        return;
    ClearModel(i_Target);
    for (const QStandardItemModel *source : {i_A, i_B})
        if (source)
            AppendCopies(i_Target->invisibleRootItem(), source->invisibleRootItem());
}

QStandardItem *FindNodeByData(const QStandardItemModel *i_Model, const QVariant &i_Data)
{
    if (!i_Model || !i_Data.isValid())
        return nullptr;
    for (QStandardItem *item : Descendants(i_Model->invisibleRootItem()))
        if (item->data(DataRole) == i_Data)
            return item;
    return nullptr;
}

} // namespace QynTreeModel

// ==== TQynTreeFilterModel =======================================================================

void TQynTreeFilterModel::setSourceModel(QAbstractItemModel *i_Source)
{
    if (sourceModel())
        disconnect(sourceModel(), nullptr, this, nullptr);
    // Connected before the base class's own handlers, so the matching set is marked stale
    // before the proxy asks about new rows.
    if (i_Source) {
        connect(i_Source, &QAbstractItemModel::modelReset, this, &TQynTreeFilterModel::MarkStale);
        connect(i_Source, &QAbstractItemModel::rowsInserted, this, &TQynTreeFilterModel::MarkStale);
        connect(i_Source, &QAbstractItemModel::rowsRemoved, this, &TQynTreeFilterModel::MarkStale);
        connect(i_Source, &QAbstractItemModel::rowsMoved, this, &TQynTreeFilterModel::MarkStale);
        connect(i_Source, &QAbstractItemModel::layoutChanged, this,
                &TQynTreeFilterModel::MarkStale);
        connect(i_Source, &QAbstractItemModel::dataChanged, this, &TQynTreeFilterModel::MarkStale);
    }
    m_bStale = true;
    QSortFilterProxyModel::setSourceModel(i_Source);
}

void TQynTreeFilterModel::SetFilterText(const QString &i_StrFilter)
{
    m_StrFilter = i_StrFilter;
    m_bShowAll = i_StrFilter.trimmed().isEmpty();
    m_bStale = true;
    invalidateFilter();
}

bool TQynTreeFilterModel::filterAcceptsRow(int i_SourceRow, const QModelIndex &i_SourceParent) const
{
    if (m_bShowAll)
        return true;
    if (m_bStale)
        Recompute();
    return m_Accepted.contains(sourceModel()->index(i_SourceRow, 0, i_SourceParent));
}

void TQynTreeFilterModel::Recompute() const
{
    m_bStale = false;
    m_Accepted.clear();
    const QAbstractItemModel *source = sourceModel();
    if (!source)
        return;
    // Parents before children; then, walking backwards, a node is kept when it matches or
    // when one of its children is kept.
    struct Node
    {
        QModelIndex index;
        int parent; // position in nodes, -1 at the top
        bool kept;
    };
    std::vector<Node> nodes;
    std::vector<int> stack; // positions whose children are still to be listed
    const auto listChildren = [&](const QModelIndex &i_Parent, int i_ParentPos) {
        const int rows = source->rowCount(i_Parent);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = source->index(row, 0, i_Parent);
            nodes.push_back({index, i_ParentPos,
                             QynTreeModel::FilterMatches(index.data().toString(), m_StrFilter)});
            stack.push_back(static_cast<int>(nodes.size()) - 1);
        }
    };
    listChildren(QModelIndex(), -1);
    while (!stack.empty()) {
        const int pos = stack.back();
        stack.pop_back();
        const QModelIndex parent = nodes[static_cast<size_t>(pos)].index; // nodes grows below
        listChildren(parent, pos);
    }
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if (it->kept) {
            m_Accepted.insert(it->index);
            if (it->parent >= 0)
                nodes[static_cast<size_t>(it->parent)].kept = true;
        }
}
