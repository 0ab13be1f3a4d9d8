/*
 * Exercises the QynHMI helpers on a QTreeWidget of two documents with three pages each. The
 * helpers cover moving to the next node across documents, growing, shrinking and toggling the
 * selection, finding a page's document, switching windows and shrinking fonts. The selection
 * helpers work from the tree's current item, so each test sets that item first.
 */
#include "foundation/gui/QynHMI.h"
#include "GuiTestSupport.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Builds an item under i_Parent, or at top level when i_Parent is null. It stores i_iData under
// DataRole and ten times that value under ImageIndexRole.
QTreeWidgetItem *Add(QTreeWidget &i_Tree, QTreeWidgetItem *i_Parent, const QString &i_Text,
                     int i_iData)
{
    auto *item = i_Parent ? new QTreeWidgetItem(i_Parent, QStringList(i_Text))
                          : new QTreeWidgetItem(&i_Tree, QStringList(i_Text));
    item->setData(0, QynHMI::DataRole, i_iData);
    item->setData(0, QynHMI::ImageIndexRole, i_iData * 10);
    return item;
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

TEST_F(DocumentTree, SelectNextNodeWalksPagesAcrossDocuments)
{
    tree.setCurrentItem(Page(0, 2));
    QTreeWidgetItem *node = nullptr;
    // From the last page of the first document, the next node is the first page of the second. The
    // call returns true on crossing into another document, and false for the following step inside
    // it.
    EXPECT_TRUE(QynHMI::SelectNextNode(&tree, node));
    EXPECT_EQ(node, Page(1, 0));
    EXPECT_EQ(tree.currentItem(), Page(1, 0));
    EXPECT_FALSE(QynHMI::SelectNextNode(&tree, node));
    EXPECT_EQ(node, Page(1, 1));

    tree.setCurrentItem(Page(1, 2));
    // Past the last page the call still returns true, but node comes back null and the selection
    // is emptied.
    EXPECT_TRUE(QynHMI::SelectNextNode(&tree, node));
    EXPECT_EQ(node, nullptr);
    EXPECT_TRUE(tree.selectedItems().isEmpty());
}

TEST_F(DocumentTree, PlusAndMinusKeysGrowAndShrinkTheSelection)
{
    tree.setCurrentItem(Page(0, 0));
    // Extending adds the next page to the selection and makes it current. Reducing deselects the
    // current page and steps back, and toggling flips the current page's selection.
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
    // Both overloads return false: one given a null widget, the other an unknown window class
    // name.
    EXPECT_FALSE(window.SwitchToThisWindow(static_cast<QWidget *>(nullptr)));
    EXPECT_FALSE(window.SwitchToThisWindow(QString("NoSuchWindowClass")));
}

// A smaller font keeps the unit of the original: the skin's pixel-sized fonts lose pixels (a
// point-based shrink of them gave a few-pixel font whatever their size), point-sized ones
// points; neither goes below its floor.
TEST(QynHMIFont, SmallerFontKeepsTheUnit)
{
    const auto pixels = [](int i_Px) {
        QFont f;
        f.setPixelSize(i_Px);
        return f;
    };
    const auto points = [](qreal i_Pt) {
        QFont f;
        f.setPointSizeF(i_Pt);
        return f;
    };
    const struct
    {
        QFont font;
        int steps;
        int px;   // expected pixel size, -1 when point-sized
        qreal pt; // expected point size, -1 when pixel-sized
    } cases[] = {
        {pixels(13), 1, 12, -1}, {pixels(13), 2, 11, -1}, {pixels(9), 3, 8, -1},
        {points(10), 1, -1, 9},  {points(7), 2, -1, 6},
    };
    for (const auto &c : cases) {
        // Worked cases: 13 px less one step gives 12 and less two steps gives 11; 9 px less three
        // stops at 8. In points, 10 pt less one gives 9 and 7 pt less two stops at 6. The unit
        // that is not in use reads -1 in Qt.
        const QFont smaller = QynHMI::SmallerFont(c.font, c.steps);
        EXPECT_EQ(smaller.pixelSize(), c.px) << c.font.toString().toStdString();
        EXPECT_EQ(smaller.pointSizeF(), c.pt) << c.font.toString().toStdString();
    }
}
