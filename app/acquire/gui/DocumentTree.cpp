/*
 * Mirrors the model's tray documents in a QTreeWidget: one top-level node per document and one
 * child per page. Fill rebuilds the whole tree, and the other calls patch it by document index, so
 * the tree's top-level order must match m_Model.Documents before each call. Selection turns the
 * widget's selection into SelectedNode pairs, with page -1 for a document node. Draw writes such a
 * list back with signals blocked, so the redraw is not taken for a user change.
 */
#include "app/acquire/gui/DocumentTree.h"

#include "app/acquire/AcquireModel.h"
#include "foundation/MessageFormat.h"
#include "foundation/QynTranslate.h"
#include "foundation/gui/F_Skin.h"
#include "foundation/gui/SkinFactory.h"

#include <QSignalBlocker>
#include <QTreeWidget>
#include <algorithm>
#include <functional>

namespace {

// A node picture of the skin's tree list, with its own picture for a selected node.
QIcon TreeNodeIcon(int i_iImage, int i_iSelected)
{
    // With no skin, or no picture at i_iImage, the node gets an empty icon and no selected picture
    // is added.
    const TFrmSkin *skin = QynActiveSkin();
    if (!skin || skin->GetTreeViewDocImage(i_iImage).isNull())
        return {};
    QIcon icon(skin->GetTreeViewDocImage(i_iImage));
    icon.addPixmap(skin->GetTreeViewDocImage(i_iSelected), QIcon::Selected);
    return icon;
}

} // namespace

TDocumentTree::TDocumentTree(QTreeWidget &i_Tree, const TAcquireModel &i_Model)
    : m_Tree(i_Tree)
    , m_Model(i_Model)
    , m_DocumentIcon(TreeNodeIcon(0, 2))
    , m_PageIcon(TreeNodeIcon(1, 3))
{}

QString TDocumentTree::PageText(int i_Page)
{
    // Positions are zero-based but shown one-based, so position 0 reads "Page 1".
    return TMessageFormat::Fill(qynTr("Page %d"), {QString::number(i_Page + 1)});
}

QTreeWidgetItem *TDocumentTree::NewDocumentNode(int i_Index) const
{
    const TrayDocument &doc = m_Model.Documents.At(i_Index);
    auto *node = new QTreeWidgetItem(QStringList(doc.Name));
    // A type without a viewer is known by its file-type picture, here as in the views.
    if (doc.Row && !doc.Row->FuncViewDocument() && !doc.Row->Picture().isNull())
        node->setIcon(0, QIcon(QPixmap::fromImage(doc.Row->Picture())));
    else
        node->setIcon(0, m_DocumentIcon);
    // A new node has no children yet, so this only appends PageCount page nodes.
    SetPageNodes(node, doc.PageCount);
    return node;
}

void TDocumentTree::SetPageNodes(QTreeWidgetItem *i_Doc, int i_iPages) const
{
    // Surplus nodes go from the end: going from 5 pages to 3 drops positions 4 and 3 and keeps the
    // first three.
    while (i_Doc->childCount() > i_iPages)
        delete i_Doc->takeChild(i_Doc->childCount() - 1);
    for (int i = 0; i < i_Doc->childCount(); ++i)
        i_Doc->child(i)->setText(0, PageText(i)); // the pages that stay, numbered anew
    QList<QTreeWidgetItem *> pages;
    // Missing nodes are made from the current count up: 3 nodes for 5 pages adds "Page 4" and
    // "Page 5", all in one addChildren call.
    for (int i = i_Doc->childCount(); i < i_iPages; ++i) {
        pages.append(new QTreeWidgetItem(QStringList(PageText(i))));
        pages.last()->setIcon(0, m_PageIcon);
    }
    i_Doc->addChildren(pages);
}

void TDocumentTree::Fill()
{
    // Blocking signals keeps selection handlers from firing once for each node the clear removes.
    const QSignalBlocker block(&m_Tree);
    m_Tree.clear();
    QList<QTreeWidgetItem *> nodes;
    for (int i = 0; i < m_Model.Documents.Count(); ++i)
        nodes.append(NewDocumentNode(i));
    m_Tree.addTopLevelItems(nodes);
    for (QTreeWidgetItem *node : nodes)
        node->setExpanded(true);
}

void TDocumentTree::AddDocument(int i_Index)
{
    QTreeWidgetItem *node = NewDocumentNode(i_Index);
    // i_Index is the document's new position in the model, so the nodes after it move down one, as
    // in the model.
    m_Tree.insertTopLevelItem(i_Index, node);
    node->setExpanded(true);
}

void TDocumentTree::RemoveDocument(int i_Index)
{
    const QSignalBlocker block(&m_Tree);
    // An index out of range makes takeTopLevelItem return null, and deleting null does nothing.
    delete m_Tree.takeTopLevelItem(i_Index);
}

void TDocumentTree::Rename(int i_Index)
{
    if (QTreeWidgetItem *node = m_Tree.topLevelItem(i_Index))
        node->setText(0, m_Model.Documents.At(i_Index).Name);
}

void TDocumentTree::RemovePages(int i_Index, const QList<int> &i_Pages)
{
    QTreeWidgetItem *node = m_Tree.topLevelItem(i_Index);
    QList<int> pages = i_Pages;
    // Removing from the highest position down keeps the lower positions valid. For pages {1,3},
    // taking 3 first leaves 1 in place, while taking 1 first would shift the old 3 to 2. The
    // remaining titles are not renumbered here.
    std::sort(pages.begin(), pages.end(), std::greater<>());
    const QSignalBlocker block(&m_Tree);
    for (const int page : pages)
        if (node && page >= 0 && page < node->childCount())
            delete node->takeChild(page);
}

void TDocumentTree::SetPageCount(int i_Index, int i_iPages)
{
    if (QTreeWidgetItem *node = m_Tree.topLevelItem(i_Index)) {
        const QSignalBlocker block(&m_Tree);
        SetPageNodes(node, i_iPages);
    }
}

void TDocumentTree::ExpandAll(bool i_bExpand)
{
    // Repainting is off while every node toggles, so the widget redraws once at the end.
    m_Tree.setUpdatesEnabled(false);
    {
        const QSignalBlocker block(&m_Tree);
        for (int i = 0; i < m_Tree.topLevelItemCount(); ++i)
            m_Tree.topLevelItem(i)->setExpanded(i_bExpand);
    }
    m_Tree.setUpdatesEnabled(true);
}

QList<SelectedNode> TDocumentTree::Selection() const
{
    // The focused node first when selected, then the others in tree order.
    const QItemSelectionModel *model = m_Tree.selectionModel();
    // A page index maps to {document row, page row}, and a top-level index maps to {row, -1}.
    const auto nodeOf = [](const QModelIndex &i_Index) {
        const QModelIndex parent = i_Index.parent();
        return parent.isValid() ? SelectedNode{parent.row(), i_Index.row()}
                                : SelectedNode{i_Index.row(), -1};
    };
    QList<SelectedNode> nodes;
    const QModelIndex focused = model->currentIndex();
    if (focused.isValid() && model->isSelected(focused))
        nodes.append(nodeOf(focused));
    for (int d = 0; d < m_Tree.topLevelItemCount(); ++d) {
        QTreeWidgetItem *doc = m_Tree.topLevelItem(d);
        // The contains check keeps the focused node, already added first, from appearing twice.
        if (doc->isSelected() && !nodes.contains(SelectedNode{d, -1}))
            nodes.append({d, -1});
        for (int p = 0; p < doc->childCount(); ++p)
            if (doc->child(p)->isSelected() && !nodes.contains(SelectedNode{d, p}))
                nodes.append({d, p});
    }
    return nodes;
}

QTreeWidgetItem *TDocumentTree::Node(const SelectedNode &i_Node) const
{
    QTreeWidgetItem *doc = m_Tree.topLevelItem(i_Node.Document);
    // Node is null for a missing document or a page position past its children; Draw skips such
    // nodes.
    return doc && i_Node.IsPage() ? doc->child(i_Node.Page) : doc;
}

void TDocumentTree::Draw(const QList<SelectedNode> &i_Nodes)
{
    const QSignalBlocker block(&m_Tree);
    m_Tree.clearSelection();
    for (const SelectedNode &n : i_Nodes)
        if (QTreeWidgetItem *node = Node(n))
            node->setSelected(true);
    // The focused node stays where the keys left it while nothing is selected.
    if (QTreeWidgetItem *primary = i_Nodes.isEmpty() ? nullptr : Node(i_Nodes.first())) {
        // NoUpdate moves the focus to the primary node without changing the selection just set.
        m_Tree.setCurrentItem(primary, 0, QItemSelectionModel::NoUpdate);
        m_Tree.scrollToItem(primary);
    }
}
