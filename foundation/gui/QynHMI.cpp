#include "foundation/gui/QynHMI.h"

#include <QApplication>
#include <QDesktopServices>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QWidget>

namespace QynHMI {

bool IsScreenPointInControl(const QWidget *i_Control, const QPoint &i_ScreenPoint)
{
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
    return i_Node->parent() ? i_Node->parent() : i_Node;
}

namespace {

QTreeWidgetItem *SiblingAt(QTreeWidgetItem *i_Node, int i_iOffset)
{
    if (!i_Node)
        return nullptr;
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

bool IsInSubtree(const QTreeWidgetItem *i_Node, const QTreeWidgetItem *i_Root)
{
    for (const QTreeWidgetItem *n = i_Node; n; n = n->parent())
        if (n == i_Root)
            return true;
    return false;
}

void Detach(QTreeWidget *i_Tree, QTreeWidgetItem *i_Node)
{
    if (QTreeWidgetItem *parent = i_Node->parent())
        parent->removeChild(i_Node);
    else
        i_Tree->takeTopLevelItem(i_Tree->indexOfTopLevelItem(i_Node));
}

QChar FoldAZ(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 32) : c;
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
    QTreeWidgetItem *candidate = selected->isSelected() ? NextSibling(selected) : selected;
    bool leftDocument = false;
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
    if (selected->isSelected() == i_bForward) {
        acted = i_bForward ? NextSibling(selected) : selected;
        if (acted)
            SetNodeSelection(i_Tree, acted, i_bForward);
    } else {
        acted = selected;
        SetNodeSelection(i_Tree, acted, i_bForward);
    }
    if (!i_bForward && acted) {
        if (QTreeWidgetItem *previous = PreviousSibling(acted))
            SetNodeSelection(i_Tree, previous, true);
    }
    return acted;
}

QTreeWidgetItem *FindNodeByData(QTreeWidget *i_Tree, const QVariant &i_Data)
{
    if (!i_Tree || !i_Data.isValid())
        return nullptr;
    for (QTreeWidgetItemIterator it(i_Tree); *it; ++it)
        if ((*it)->data(0, DataRole) == i_Data)
            return *it;
    return nullptr;
}

bool FilterMatches(const QString &i_StrText, const QString &i_StrFilter)
{
    QString text = i_StrText;
    QString filter = i_StrFilter;
    for (QChar &c : text)
        c = FoldAZ(c);
    for (QChar &c : filter)
        c = FoldAZ(c);
    return text.contains(filter);
}

void FilterTreeView(QTreeWidget *i_Source, const QString &i_StrFilter, QTreeWidget *i_Target,
                    bool i_bWithParents, bool i_bExpandAll)
{
    if (!i_Source || !i_Target)
        return;
    i_Target->setUpdatesEnabled(false);
    i_Target->clear();
    if (i_StrFilter.trimmed().isEmpty()) {
        AppendTreeView(i_Target, i_Source);
    } else {
        for (QTreeWidgetItemIterator it(i_Source); *it; ++it) {
            QTreeWidgetItem *match = *it;
            if (!FilterMatches(match->text(0), i_StrFilter))
                continue;
            auto *node = new QTreeWidgetItem(i_Target, QStringList(match->text(0)));
            CopyNodeAttributes(node, match);
            if (!i_bWithParents)
                continue;
            for (QTreeWidgetItem *ancestor = match->parent(); ancestor;
                 ancestor = ancestor->parent()) {
                const QVariant data = ancestor->data(0, DataRole);
                QTreeWidgetItem *holder = FindNodeByData(i_Target, data);
                if (!holder || IsInSubtree(holder, node))
                    holder = new QTreeWidgetItem(i_Target, QStringList(ancestor->text(0)));
                Detach(i_Target, node);
                holder->addChild(node);
                holder->setData(0, DataRole, data);
                node = holder;
            }
        }
    }
    if (i_bExpandAll)
        i_Target->expandAll();
    MakeFirstNodeVisible(i_Target);
    i_Target->setUpdatesEnabled(true);
}

void MergeTreeViews(QTreeWidget *i_Target, QTreeWidget *i_A, QTreeWidget *i_B)
{
    if (!i_Target)
        return;
    i_Target->clear();
    if (i_A)
        AppendTreeView(i_Target, i_A);
    if (i_B)
        AppendTreeView(i_Target, i_B);
}

void AppendTreeView(QTreeWidget *i_Target, QTreeWidget *i_Source)
{
    if (!i_Target || !i_Source)
        return;
    for (int i = 0; i < i_Source->topLevelItemCount(); ++i) {
        QTreeWidgetItem *source = i_Source->topLevelItem(i);
        auto *copy = new QTreeWidgetItem(i_Target, QStringList(source->text(0)));
        CopyNodeDeep(copy, source);
    }
}

void CopyNodeDeep(QTreeWidgetItem *i_Target, QTreeWidgetItem *i_Source)
{
    if (!i_Target || !i_Source)
        return;
    CopyNodeAttributes(i_Target, i_Source);
    for (int i = 0; i < i_Source->childCount(); ++i) {
        QTreeWidgetItem *child = i_Source->child(i);
        auto *copy = new QTreeWidgetItem(i_Target, QStringList(child->text(0)));
        CopyNodeDeep(copy, child);
    }
}

void CopyNodeAttributes(QTreeWidgetItem *i_Target, QTreeWidgetItem *i_Source)
{
    if (!i_Target || !i_Source)
        return;
    for (int role : {DataRole, ImageIndexRole, SelectedImageIndexRole, StateIndexRole})
        i_Target->setData(0, role, i_Source->data(0, role));
    i_Target->setIcon(0, i_Source->icon(0));
}

QCursor DragCopyCursor()
{
    return QCursor(Qt::DragCopyCursor);
}

} // namespace QynHMI

bool TQynWindow::SwitchToThisWindow(QWidget *i_Handle) const
{
    if (!i_Handle)
        return false;
    QWidget *window = i_Handle->window();
    window->show();
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
    return true;
}

bool TQynWindow::SwitchToThisWindow(const QString &i_StrApplicationName) const
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (QString::fromLatin1(window->metaObject()->className()) == i_StrApplicationName)
            return SwitchToThisWindow(window);
    return false;
}
