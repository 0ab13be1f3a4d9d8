/*
 * Sets up a dialog holding one tree widget that cannot be edited and sorts by the text of column
 * 0. SetTreeViewItem then fills it with clones of the caller's nodes.
 */
#include "app/shell/gui/F_SelectInTreeView.h"

#include <QFont>
#include <QTreeWidget>
#include <QVBoxLayout>

TFrmSelectInTreeView::TFrmSelectInTreeView(QWidget *i_Parent)
    : QDialog(i_Parent)
{
    setObjectName(QStringLiteral("FrmSelectInTreeView"));
    zeTreeView = new QTreeWidget(this);
    zeTreeView->setObjectName(QStringLiteral("zeTreeView"));
    zeTreeView->setHeaderHidden(true);
    zeTreeView->setRootIsDecorated(true);
    zeTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Sorting stays on, so items added later are placed in order too, not only those present now.
    zeTreeView->setSortingEnabled(true);
    zeTreeView->sortByColumn(0, Qt::AscendingOrder);
    // Selection stays visible when the tree loses the focus.
    QPalette palette = zeTreeView->palette();
    palette.setBrush(QPalette::Inactive, QPalette::Highlight,
                     palette.brush(QPalette::Active, QPalette::Highlight));
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     palette.brush(QPalette::Active, QPalette::HighlightedText));
    zeTreeView->setPalette(palette);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    zeTreeView->setFont(font);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(zeTreeView);
    resize(521, 440);
}

void TFrmSelectInTreeView::SetTreeViewItem(const QList<QTreeWidgetItem *> &i_TreeNodes)
{
    // clear() deletes the copies of the previous call, which the tree owns.
    zeTreeView->clear();
    QList<QTreeWidgetItem *> copies;
    copies.reserve(i_TreeNodes.size());
    // Null entries are skipped. clone() copies a node with all its children, so the caller's nodes
    // are left as they were.
    for (const QTreeWidgetItem *node : i_TreeNodes)
        if (node)
            copies.append(node->clone());
    // The clones go in as one batch and the tree sorts them: given nodes "B" and "A", the tree
    // shows "A" above "B".
    zeTreeView->addTopLevelItems(copies);
}
