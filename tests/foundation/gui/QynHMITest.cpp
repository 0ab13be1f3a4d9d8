#include "foundation/gui/QynHMI.h"
#include "GuiTestSupport.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

QTreeWidgetItem *Add(QTreeWidget &i_Tree, QTreeWidgetItem *i_Parent, const QString &i_Text,
                     int i_iData)
{
    auto *item = i_Parent ? new QTreeWidgetItem(i_Parent, QStringList(i_Text))
                          : new QTreeWidgetItem(&i_Tree, QStringList(i_Text));
    item->setData(0, QynHMI::DataRole, i_iData);
    item->setData(0, QynHMI::ImageIndexRole, i_iData * 10);
    return item;
}

// "Accounting > Invoices, Payroll > Invoices 2023" and "Legal".
void FillTypes(QTreeWidget &io_Tree)
{
    QTreeWidgetItem *accounting = Add(io_Tree, nullptr, "Accounting", 1);
    Add(io_Tree, accounting, "Invoices", 2);
    QTreeWidgetItem *payroll = Add(io_Tree, accounting, "Payroll", 3);
    Add(io_Tree, payroll, "Invoices 2023", 4);
    Add(io_Tree, nullptr, "Légal", 5);
}

// Tree as text: one line per node, indented by level, with " +" for expanded nodes.
QStringList Dump(QTreeWidget &i_Tree)
{
    QStringList lines;
    std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *n, int level) {
        lines << QString(level * 2, ' ') + n->text(0) +
                     (n->isExpanded() && n->childCount() > 0 ? " +" : "");
        for (int i = 0; i < n->childCount(); ++i)
            walk(n->child(i), level + 1);
    };
    for (int i = 0; i < i_Tree.topLevelItemCount(); ++i)
        walk(i_Tree.topLevelItem(i), 0);
    return lines;
}

// Documents with pages, for the selection moves.
struct DocumentTree : testing::Test
{
    DocumentTree()
    {
        tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
        for (int d = 0; d < 2; ++d) {
            QTreeWidgetItem *doc = Add(tree, nullptr, QString("Document%1").arg(d), d);
            for (int p = 0; p < 3; ++p)
                Add(tree, doc, QString("Page %1").arg(p), 100 + d * 10 + p);
        }
    }
    QTreeWidgetItem *Page(int d, int p) { return tree.topLevelItem(d)->child(p); }
    QTreeWidget tree;
};

} // namespace

TEST(QynHMITest, FilterKeepsMatchesUnderTheirAncestorsExpanded)
{
    QTreeWidget source;
    FillTypes(source);
    for (const char *filter : {"voi", "VOI"}) {
        QTreeWidget target;
        QynHMI::FilterTreeView(&source, filter, &target, true, true);
        EXPECT_EQ(Dump(target),
                  QStringList({"Accounting +", "  Invoices", "  Payroll +", "    Invoices 2023"}))
            << filter;
    }
}

TEST(QynHMITest, FilterCopiesAttributesButNotChildrenWithoutParents)
{
    QTreeWidget source;
    FillTypes(source);
    QTreeWidget target;
    QynHMI::FilterTreeView(&source, "pay", &target, false, false);
    ASSERT_EQ(target.topLevelItemCount(), 1);
    EXPECT_EQ(target.topLevelItem(0)->text(0), "Payroll");
    EXPECT_EQ(target.topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(target.topLevelItem(0)->data(0, QynHMI::ImageIndexRole).toInt(), 30);
}

TEST(QynHMITest, BlankFilterCopiesEverythingAndOnlyAsciiLettersFold)
{
    QTreeWidget source;
    FillTypes(source);
    QTreeWidget target;
    QynHMI::FilterTreeView(&source, "   ", &target, true, false);
    EXPECT_EQ(Dump(target).size(), 5);
    QynHMI::FilterTreeView(&source, "LÉGAL", &target, true, false);
    EXPECT_EQ(target.topLevelItemCount(), 0);
    QynHMI::FilterTreeView(&source, "lé", &target, true, false);
    EXPECT_EQ(Dump(target), QStringList({"Légal"}));
}

TEST(QynHMITest, MergeCopiesBothTreesInOrderAndToleratesNull)
{
    QTreeWidget a;
    QTreeWidget b;
    FillTypes(a);
    Add(b, nullptr, "Folders", 9);
    QTreeWidget target;
    Add(target, nullptr, "stale", 0);
    QynHMI::MergeTreeViews(&target, &a, &b);
    EXPECT_EQ(Dump(target), QStringList({"Accounting", "  Invoices", "  Payroll",
                                         "    Invoices 2023", "Légal", "Folders"}));
    QynHMI::MergeTreeViews(&target, &a, nullptr);
    EXPECT_EQ(Dump(target).size(), 5);
    EXPECT_EQ(QynHMI::FindNodeByData(&target, 4)->text(0), "Invoices 2023");
    EXPECT_EQ(QynHMI::FindNodeByData(&target, 42), nullptr);
    EXPECT_EQ(QynHMI::FindNodeByData(&target, QVariant()), nullptr);
}

TEST_F(DocumentTree, SelectNextNodeWalksPagesAcrossDocuments)
{
    tree.setCurrentItem(Page(0, 2));
    QTreeWidgetItem *node = nullptr;
    EXPECT_TRUE(QynHMI::SelectNextNode(&tree, node));
    EXPECT_EQ(node, Page(1, 0));
    EXPECT_EQ(tree.currentItem(), Page(1, 0));
    EXPECT_FALSE(QynHMI::SelectNextNode(&tree, node));
    EXPECT_EQ(node, Page(1, 1));

    tree.setCurrentItem(Page(1, 2));
    EXPECT_TRUE(QynHMI::SelectNextNode(&tree, node));
    EXPECT_EQ(node, nullptr);
    EXPECT_TRUE(tree.selectedItems().isEmpty());
}

TEST_F(DocumentTree, PlusAndMinusKeysGrowAndShrinkTheSelection)
{
    tree.setCurrentItem(Page(0, 0));
    QynHMI::ExtendSelectionForward(&tree);
    EXPECT_EQ(tree.selectedItems().size(), 2);
    EXPECT_TRUE(Page(0, 1)->isSelected());
    EXPECT_EQ(tree.currentItem(), Page(0, 1));
    QynHMI::ReduceSelectionBackward(&tree);
    EXPECT_FALSE(Page(0, 1)->isSelected());
    EXPECT_TRUE(Page(0, 0)->isSelected());
    EXPECT_EQ(tree.currentItem(), Page(0, 0));
    QynHMI::ToggleSelectedNode(&tree);
    EXPECT_FALSE(Page(0, 0)->isSelected());
    EXPECT_EQ(QynHMI::GetNodeOrParent(Page(1, 2)), tree.topLevelItem(1));
}

TEST(QynHMITest, SwitchToThisWindowRefusesNull)
{
    TQynWindow window;
    EXPECT_FALSE(window.SwitchToThisWindow(static_cast<QWidget *>(nullptr)));
    EXPECT_FALSE(window.SwitchToThisWindow(QString("NoSuchWindowClass")));
}
