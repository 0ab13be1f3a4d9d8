#pragma once

// The tree of the current tray's documents and their pages, drawn from the model: a node per
// document in the tray's order, a child per page. It writes nothing of the model: the
// document controller hands the tree's selection to the model and draws the model's back.
// Every change here is made with the tree's signals blocked.

#include "app/acquire/TreeSelectionRules.h"

#include <QIcon>
#include <QList>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
struct TAcquireModel;

class TDocumentTree
{
public:
    // Both outlive the tree's part.
    TDocumentTree(QTreeWidget &i_Tree, const TAcquireModel &i_Model);

    // "Page n" of a page at position i_Page.
    static QString PageText(int i_Page);

    // Every document of the tray, expanded.
    void Fill();
    void AddDocument(int i_Index);
    void RemoveDocument(int i_Index);
    void Rename(int i_Index);
    // Pages at these positions left the document.
    void RemovePages(int i_Index, const QList<int> &i_Pages);
    // The document's page nodes, as many as its pages, numbered anew.
    void SetPageCount(int i_Index, int i_iPages);
    void ExpandAll(bool i_bExpand);

    // The tree's selection as the user left it, primary node first.
    QList<SelectedNode> Selection() const;
    // The model's selection drawn: the primary node focused and scrolled to.
    void Draw(const QList<SelectedNode> &i_Nodes);

private:
    QTreeWidgetItem *NewDocumentNode(int i_Index) const;
    QTreeWidgetItem *Node(const SelectedNode &i_Node) const;
    void SetPageNodes(QTreeWidgetItem *i_Doc, int i_iPages) const;

    QTreeWidget &m_Tree;
    const TAcquireModel &m_Model;
    // The node pictures (normal and selected), from the skin.
    QIcon m_DocumentIcon;
    QIcon m_PageIcon;
};
