// Trees as models: filtered view, merge, copies and emptying, also of trees as deep as a long
// chain of parents.

#include "foundation/QynTreeModel.h"

#include <QStandardItemModel>
#include <functional>
#include <gtest/gtest.h>

namespace {

QStandardItem *Add(QStandardItem *i_Parent, const QString &i_Text, int i_iData)
{
    auto *item = new QStandardItem(i_Text);
    item->setData(i_iData, QynTreeModel::DataRole);
    item->setData(i_iData * 10, QynTreeModel::ImageIndexRole);
    i_Parent->appendRow(item);
    return item;
}

// "Accounting > Invoices, Payroll > Invoices 2023" and "Légal".
void FillTypes(QStandardItemModel &io_Model)
{
    QStandardItem *accounting = Add(io_Model.invisibleRootItem(), "Accounting", 1);
    Add(accounting, "Invoices", 2);
    QStandardItem *payroll = Add(accounting, "Payroll", 3);
    Add(payroll, "Invoices 2023", 4);
    Add(io_Model.invisibleRootItem(), "Légal", 5);
}

// One line per node, indented by level.
QStringList Dump(const QAbstractItemModel &i_Model)
{
    QStringList lines;
    std::function<void(const QModelIndex &, int)> walk = [&](const QModelIndex &parent, int level) {
        for (int row = 0; row < i_Model.rowCount(parent); ++row) {
            const QModelIndex index = i_Model.index(row, 0, parent);
            lines << QString(level * 2, ' ') + index.data().toString();
            walk(index, level + 1);
        }
    };
    walk(QModelIndex(), 0);
    return lines;
}

// A chain of i_iDepth nodes "n0" > "n1" > ..., each node the only child of the previous one.
void FillChain(QStandardItemModel &io_Model, int i_iDepth)
{
    QStandardItem *parent = io_Model.invisibleRootItem();
    for (int i = 0; i < i_iDepth; ++i)
        parent = Add(parent, QStringLiteral("n%1").arg(i), i + 1);
}

// Depth of the first-child path from the top, walked without recursion.
int ChainDepth(const QAbstractItemModel &i_Model)
{
    int depth = 0;
    for (QModelIndex index = i_Model.index(0, 0); index.isValid();
         index = i_Model.index(0, 0, index))
        ++depth;
    return depth;
}

constexpr int kDeepChain = 20000;

} // namespace

// A match keeps its ancestors; children of a match that do not match are hidden; only A-Z fold.
TEST(QynTreeModelTest, FilterShowsMatchesWithTheirAncestors)
{
    QStandardItemModel source;
    FillTypes(source);
    TQynTreeFilterModel filter;
    filter.setSourceModel(&source);
    const struct
    {
        const char *text;
        QStringList shown;
    } cases[] = {
        {"voi", {"Accounting", "  Invoices", "  Payroll", "    Invoices 2023"}},
        {"VOI", {"Accounting", "  Invoices", "  Payroll", "    Invoices 2023"}},
        {"pay", {"Accounting", "  Payroll"}},
        {"   ", {"Accounting", "  Invoices", "  Payroll", "    Invoices 2023", "Légal"}},
        {"", {"Accounting", "  Invoices", "  Payroll", "    Invoices 2023", "Légal"}},
        {"LÉGAL", {}},
        {"lé", {"Légal"}},
        {"zzz", {}},
    };
    for (const auto &c : cases) {
        filter.SetFilterText(QString::fromUtf8(c.text));
        EXPECT_EQ(Dump(filter), c.shown) << c.text;
    }
    // A node added to the source after filtering is judged too.
    filter.SetFilterText("voi");
    Add(source.invisibleRootItem(), "Invoices 2024", 6);
    EXPECT_EQ(Dump(filter).last(), "Invoices 2024");
    EXPECT_EQ(filter.index(0, 0).data(QynTreeModel::ImageIndexRole).toInt(), 10);
}

TEST(QynTreeModelTest, MergeCopiesBothTreesInOrderAndToleratesNull)
{
    QStandardItemModel a;
    QStandardItemModel b;
    FillTypes(a);
    Add(b.invisibleRootItem(), "Folders", 9);
    QStandardItemModel target;
    Add(target.invisibleRootItem(), "stale", 0);
    QynTreeModel::MergeTreeViews(&target, &a, &b);
    EXPECT_EQ(Dump(target), QStringList({"Accounting", "  Invoices", "  Payroll",
                                         "    Invoices 2023", "Légal", "Folders"}));
    QynTreeModel::MergeTreeViews(&target, &a, nullptr);
    EXPECT_EQ(Dump(target).size(), 5);
    QStandardItem *found = QynTreeModel::FindNodeByData(&target, 4);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->text(), "Invoices 2023");
    EXPECT_EQ(found->data(QynTreeModel::ImageIndexRole).toInt(), 40) << "attributes copied";
    EXPECT_EQ(found->parent()->text(), "Payroll");
    EXPECT_EQ(QynTreeModel::FindNodeByData(&target, 42), nullptr);
    EXPECT_EQ(QynTreeModel::FindNodeByData(&target, QVariant()), nullptr);
    EXPECT_EQ(Dump(a).size(), 5) << "the sources are left as they were";
    QynTreeModel::MergeTreeViews(nullptr, &a, &b);
}

// A chain as deep as a server may send is copied, searched, filtered and emptied without
// recursion: recursive walks overflow the stack, and Qt's own removal costs the square of
// the depth.
TEST(QynTreeModelTest, DeepChainsAreCopiedFilteredAndEmptied)
{
    QStandardItemModel source;
    FillChain(source, kDeepChain);
    ASSERT_EQ(ChainDepth(source), kDeepChain);
    EXPECT_EQ(QynTreeModel::Descendants(source.invisibleRootItem()).size(),
              static_cast<size_t>(kDeepChain));

    QStandardItemModel merged;
    QynTreeModel::MergeTreeViews(&merged, &source, nullptr);
    EXPECT_EQ(ChainDepth(merged), kDeepChain);
    QStandardItem *deepest = QynTreeModel::FindNodeByData(&merged, kDeepChain);
    ASSERT_TRUE(deepest);
    EXPECT_EQ(deepest->text(), QStringLiteral("n%1").arg(kDeepChain - 1));

    TQynTreeFilterModel filter;
    filter.setSourceModel(&merged);
    filter.SetFilterText(QStringLiteral("N%1").arg(kDeepChain - 1));
    EXPECT_EQ(ChainDepth(filter), kDeepChain) << "every ancestor of the match is kept";
    filter.SetFilterText("no such node");
    EXPECT_EQ(filter.rowCount(), 0);

    QynTreeModel::ClearModel(&merged);
    EXPECT_EQ(merged.rowCount(), 0);
    QynTreeModel::ClearModel(&source);
    EXPECT_EQ(source.rowCount(), 0);
    QynTreeModel::ClearModel(nullptr);
}
