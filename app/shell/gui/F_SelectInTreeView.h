#pragma once

// A window showing a copy of a tree (sorted by text, read-only). Created at start-up by the
// program block; no flow of the program shows it. The copied nodes keep their data (the
// values of their item roles); the window owns the copies.

#include <QDialog>
#include <QList>

class QTreeWidget;
class QTreeWidgetItem;

class TFrmSelectInTreeView : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmSelectInTreeView(QWidget *i_Parent = nullptr);

    // Replaces the tree by deep copies of the given top-level nodes and their children.
    void SetTreeViewItem(const QList<QTreeWidgetItem *> &i_TreeNodes);

    QTreeWidget *zeTreeView = nullptr;
};
