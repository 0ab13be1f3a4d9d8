// Document-management type and folder trees from the server's replies.

#include "workspace/GED_Data.h"

#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>

#include "WorkspaceTestSupport.h"

namespace {

// "name(child, child...)" of every top-level node, in display order.
QString Shape(const QStandardItem *i_Parent)
{
    // Recurses into each child in row order, so nesting in the text follows the tree; a model with
    // one node holding B, which holds A and a2, gives "Dossiers(B(A, a2))".
    QStringList parts;
    for (int row = 0; row < i_Parent->rowCount(); ++row) {
        const QStandardItem *item = i_Parent->child(row);
        const QString children = Shape(item);
        parts << (children.isEmpty() ? item->text() : item->text() + "(" + children + ")");
    }
    return parts.join(", ");
}

QString Shape(QStandardItemModel &i_Model)
{
    // Starts from the invisible root, so the model's top-level rows are listed with no enclosing
    // name.
    return Shape(i_Model.invisibleRootItem());
}

class GEDTreeTest : public ::testing::Test
{
protected:
    std::shared_ptr<TRecordingWorkspaceReporter> m_Reporter =
        std::make_shared<TRecordingWorkspaceReporter>();
};

} // namespace

TEST(GEDKinds, TextsAndHashCodes)
{
    // Kind texts match regardless of case ("FY", "fym", "Folder") but otherwise exactly, so a
    // trailing space or an empty text throws.
    EXPECT_EQ(TeKindOfGEDDocTypeHelper::FromString("FY"), eGDT_FiscalYear);
    EXPECT_EQ(TeKindOfGEDDocTypeHelper::FromString("fym"), eGDT_FiscalYearMonth);
    EXPECT_EQ(TeKindOfGEDDocTypeHelper::FromString("Folder"), eGDT_Folder);
    EXPECT_EQ(TeKindOfGEDDocTypeHelper::FromString("file"), eGDT_File);
    EXPECT_THROW(TeKindOfGEDDocTypeHelper::FromString("FY "), std::runtime_error);
    EXPECT_THROW(TeKindOfGEDDocTypeHelper::FromString(""), std::runtime_error);
    // ToString answers in lower case, and a value outside the known kinds throws.
    EXPECT_EQ(TeKindOfGEDDocTypeHelper::ToString(eGDT_Folder), "folder");
    EXPECT_THROW(TeKindOfGEDDocTypeHelper::ToString(static_cast<TeKindOfGEDDocType>(4)),
                 std::runtime_error);
    // The expected codes divide the id by ten to the power of its digit count minus two: 12345
    // gives 12.345, 100 gives 10, and 99 is unchanged.
    EXPECT_DOUBLE_EQ(TGEDChainedObject::HashCodeOf(12345), 12.345);
    EXPECT_DOUBLE_EQ(TGEDChainedObject::HashCodeOf(99), 99);
    EXPECT_DOUBLE_EQ(TGEDChainedObject::HashCodeOf(100), 10);
}

TEST_F(GEDTreeTest, TypeReplyIsReadAndSortedById)
{
    TGEDDocTypeList types(m_Reporter);
    // Ids may come as numbers or as text, parentId may be null or missing, and keys not read, such
    // as "extra", are ignored.
    const int n = types.FromJSON(R"([
        {"id":30,"parentId":null,"translatedName":"Factures","pathName":"Compta/Factures","type":"file"},
        {"id":"12","parentId":"4","translatedName":"Exercice","type":"FY"},
        {"id":20,"parentId":12,"translatedName":"Mois","type":"fym","extra":[1,2]}])");
    EXPECT_EQ(n, 3);
    ASSERT_EQ(types.Count(), 3);
    // After sorting by id, the order is 12, 20, 30. The text id "12" is read as 12, but the text
    // parent "4" gives -1.
    EXPECT_EQ(types.GetObjectByIndex(0)->GetId(), 12) << "a text id holding an integer is read";
    EXPECT_EQ(types.GetObjectByIndex(0)->GetParentId(), -1) << "a text parent id is not";
    EXPECT_EQ(types.GetObjectByIndex(2)->GetId(), 30);
    const auto *factures = dynamic_cast<const TGEDDocType *>(types.GetObjectById(30).get());
    ASSERT_TRUE(factures);
    EXPECT_EQ(factures->Description(), "Compta/Factures");
    // The reply has no field for this, yet the type reads as eTypeDoc_Entreprise.
    EXPECT_EQ(factures->eType(), eTypeDoc_Entreprise);
    EXPECT_EQ(factures->GetKind(), eGDT_File);
    // A position past the end throws out_of_range, while an unknown id returns null.
    EXPECT_THROW(types.GetObjectByIndex(3), std::out_of_range);
    EXPECT_EQ(types.GetObjectById(5), nullptr);
    EXPECT_TRUE(m_Reporter->Errors().isEmpty());
    // One line per type with no newline after the last, so three types give two newlines.
    EXPECT_EQ(types.DEBUG_Dump().count('\n'), 2);
}

// Invalid replies give 0 with the message; text that is not JSON gives 0 silently.
TEST_F(GEDTreeTest, InvalidRepliesReport)
{
    // Empty text and "<html>" are not JSON and fail silently. An object instead of an array, a
    // non-integer text id, an unknown kind, a missing type, a bare number and 100001 levels of
    // nested arrays are all JSON, so each reports one message.
    struct Case
    {
        std::string reply;
        bool message;
    } cases[] = {
        {"", false},
        {"<html>", false},
        {R"({"id":1})", true},
        {R"([{"id":"x12","type":"file"}])", true},
        {R"([{"id":1,"type":"FY "}])", true},
        {R"([{"id":1}])", true},
        {R"([3])", true},
        {"[" + std::string(100000, '[') + std::string(100001, ']'), true},
    };
    for (const Case &c : cases) {
        m_Reporter->ClearMessages();
        TGEDDocTypeList types(m_Reporter);
        // A fresh list reads each reply, and messages are cleared first so the count covers this
        // reply alone.
        EXPECT_EQ(types.FromJSON(QByteArray::fromStdString(c.reply)), 0) << c.reply.substr(0, 40);
        ASSERT_EQ(m_Reporter->Errors().size(), c.message ? 1 : 0) << c.reply.substr(0, 40);
        if (c.message) {
            // Only the first line of the message is fixed; more text follows the newline.
            EXPECT_TRUE(m_Reporter->Errors().first().startsWith(
                QString::fromUtf8("L'arborescence de la GED est invalide.\n")));
        }
    }
    // Items read before the failure stay.
    TGEDFolderList folders(m_Reporter);
    // Reading stops at the bare 2 and returns 0, but folder 1, read before it, is kept.
    EXPECT_EQ(folders.FromJSON(R"([{"id":1,"name":"a"},2])"), 0);
    EXPECT_EQ(folders.Count(), 1);
}

TEST_F(GEDTreeTest, FolderReplyReadsNumbersOnly)
{
    TGEDFolderList folders(m_Reporter);
    // Sorted by name, "a" comes first. Its missing parent and the text id of "b" both read as -1,
    // and folders are of the file kind.
    EXPECT_EQ(folders.FromJSON(R"([{"id":"12","parent":0,"name":"b"},{"id":3,"name":"a"}])"), 2);
    EXPECT_EQ(folders.GetObjectByIndex(0)->GetName(), "a") << "sorted by name";
    EXPECT_EQ(folders.GetObjectByIndex(1)->GetId(), -1) << "a text id gives -1";
    EXPECT_EQ(folders.GetObjectByIndex(0)->GetParentId(), -1);
    EXPECT_EQ(folders.GetObjectByIndex(0)->GetKind(), eGDT_File);
}

// A child placed before its parent ends under it; nodes carry their object and kind.
TEST_F(GEDTreeTest, FoldersBuildUnderTheCallersNode)
{
    TGEDFolderList folders(m_Reporter);
    // A and a2 come before their parent B, Self names itself as parent, and Orphan names an id
    // that is not listed; the build leaves out the last two.
    folders.FromJSON(R"([{"id":5,"parent":9,"name":"A"},{"id":9,"parent":0,"name":"B"},
                         {"id":7,"parent":7,"name":"Self"},{"id":8,"parent":99,"name":"Orphan"},
                         {"id":4,"parent":9,"name":"a2"}])");
    QStandardItemModel model;
    auto *top = new QStandardItem("Dossiers");
    model.appendRow(top);
    // The count is 5 although Self and Orphan are not placed under any node.
    EXPECT_EQ(folders.ToTreeView(&model, top), 5) << "every item counts, placed or not";
    EXPECT_EQ(Shape(model), "Dossiers(B(A, a2))");
    // The object passed is folder 9, yet the node found has id 5, which is A. Self was never
    // placed, so searching for id 7 below finds nothing.
    QStandardItem *a =
        TCustomChainedObjectList::FindInTreeView(&model, folders.GetObjectById(9).get(), 5);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text(), "A");
    EXPECT_EQ(TCustomChainedObjectList::ObjectOfItem(a)->GetId(), 5);
    // Each node stores its object, which ObjectOfItem returns, and its kind under
    // ChainedObjectKindRole.
    EXPECT_EQ(a->data(ChainedObjectKindRole).toInt(), eGDT_File);
    EXPECT_EQ(
        TCustomChainedObjectList::FindParentNode(&model, folders.GetObjectById(5).get())->text(),
        "B");
    EXPECT_EQ(TCustomChainedObjectList::FindInTreeView(&model, folders.GetObjectById(7).get(), 7),
              nullptr);
    // A null model returns null.
    EXPECT_EQ(TCustomChainedObjectList::FindInTreeView(nullptr, folders.GetObjectById(7).get(), 7),
              nullptr);
    // The build fills the children lists, so B holds A and a2.
    EXPECT_EQ(folders.GetObjectById(9)->GetChildren().size(), 2u);

    // Without a parent node the model is emptied and roots are top-level.
    EXPECT_EQ(folders.ToTreeView(&model, nullptr), 5);
    EXPECT_EQ(Shape(model), "B(A, a2)");
}

// A type of another class with the same id is not found: types and folders are told apart.
TEST_F(GEDTreeTest, FindTellsTypesFromFolders)
{
    TGEDDocTypeList types(m_Reporter);
    types.FromJSON(R"([{"id":5,"translatedName":"T","type":"file"}])");
    QStandardItemModel model;
    types.ToTreeView(&model, eTypeDoc_None);
    // A folder built directly with id 5, the same id as the type placed in the model.
    const TGEDFolder folder(5, 0, "F");
    EXPECT_EQ(TCustomChainedObjectList::FindInTreeView(&model, &folder, 5), nullptr);
    EXPECT_NE(TCustomChainedObjectList::FindInTreeView(&model, types.GetObjectById(5).get(), 5),
              nullptr);
}

TEST_F(GEDTreeTest, TypeFilterAndRebuilds)
{
    TGEDDocTypeList types(m_Reporter);
    types.FromJSON(R"([{"id":1,"translatedName":"Exercice","type":"fy"},
                       {"id":2,"parentId":1,"translatedName":"Achats","type":"file"},
                       {"id":3,"parentId":1,"translatedName":"Ventes","type":"file"}])");
    QStandardItemModel model;
    // eTypeDoc_Dirigeant matches none of these types, which read as eTypeDoc_Entreprise, so
    // nothing is built. eTypeDoc_None, used below, filters nothing.
    EXPECT_EQ(types.ToTreeView(&model, eTypeDoc_Dirigeant), 0);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(types.ToTreeView(&model, eTypeDoc_Entreprise), 3);
    EXPECT_EQ(Shape(model), "Exercice(Achats, Ventes)");
    // A second build neither duplicates nodes nor children.
    EXPECT_EQ(types.ToTreeView(&model, eTypeDoc_None), 3);
    EXPECT_EQ(Shape(model), "Exercice(Achats, Ventes)");
    EXPECT_EQ(types.GetObjectById(1)->GetChildren().size(), 2u);
    // The debug string is id, parent id (-1 when absent), name, and child ids in angle brackets.
    EXPECT_EQ(types.GetObjectById(1)->ToDebugString(), "1; -1; Exercice; <2, 3>");
    // A null model builds nothing and returns 0.
    EXPECT_EQ(types.ToTreeView(nullptr, eTypeDoc_None), 0);
}

// Repeated ids keep the first; a loop of parents is left out instead of recursing forever.
TEST_F(GEDTreeTest, DuplicatesAndLoopsAreHandled)
{
    TGEDFolderList folders(m_Reporter);
    // Two items share id 1; 2 and 3 are each other's parent; 4 hangs under the loop and 5 under
    // Root.
    folders.FromJSON(R"([{"id":1,"parent":0,"name":"Root"},{"id":1,"parent":0,"name":"Root bis"},
                         {"id":2,"parent":3,"name":"Loop2"},{"id":3,"parent":2,"name":"Loop3"},
                         {"id":4,"parent":2,"name":"UnderLoop"},{"id":5,"parent":1,"name":"Child"}])");
    QStandardItemModel model;
    EXPECT_EQ(folders.ToTreeView(&model, nullptr), 5);
    // Five items remain once the second id 1 is dropped. 2 and 3 are left out as a loop, while
    // UnderLoop, whose parent is never placed, ends up at the top, unlike an item whose parent id
    // is unknown.
    EXPECT_EQ(Shape(model), "Root(Child), UnderLoop");
    EXPECT_EQ(folders.GetObjectById(1)->GetName(), "Root");
    folders.Clear(); // breaks any cycle of children lists
    EXPECT_EQ(folders.Count(), 0);
}

// The tree is sorted by text at every level.
TEST_F(GEDTreeTest, NodesAreSortedByTextAtEveryLevel)
{
    TGEDDocTypeList types(m_Reporter);
    // Zeta is listed before Alpha and b before a, so the order must come from sorting.
    types.FromJSON(R"([{"id":1,"translatedName":"Zeta","type":"folder"},
                       {"id":2,"translatedName":"Alpha","type":"folder"},
                       {"id":3,"parentId":1,"translatedName":"b","type":"file"},
                       {"id":4,"parentId":1,"translatedName":"a","type":"file"}])");
    QStandardItemModel model;
    types.ToTreeView(&model, eTypeDoc_None);
    EXPECT_EQ(Shape(model), "Alpha, Zeta(a, b)");
}

TEST_F(GEDTreeTest, SaveToFileListsTheFilteredTypes)
{
    QTemporaryDir dir;
    TGEDDocTypeList types(m_Reporter);
    // An empty list saves nothing and returns false, and so does an empty path.
    EXPECT_FALSE(types.SaveToFile(dir.filePath("t.txt"), eTypeDoc_Entreprise));
    types.FromJSON(R"([{"id":2,"parentId":1,"translatedName":"Achats","type":"file"}])");
    EXPECT_FALSE(types.SaveToFile(QString(), eTypeDoc_Entreprise));
    ASSERT_TRUE(types.SaveToFile(dir.filePath("t.txt"), eTypeDoc_Entreprise));
    // One line per type, "[parent].[id] <name> (kind)" ending in CRLF; parent 1 is written
    // although it is not in the list.
    EXPECT_EQ(wstest::ReadBytes(dir.filePath("t.txt")), "[1].[2] <Achats> (file)\r\n");
}

namespace {

// Runs i_Work on a thread with a small stack: a build that recursed once per level of the
// parents' chains would overflow it.
void OnSmallStack(const std::function<void()> &i_Work)
{
    // The stack size must be set before start. wait joins the thread, so references captured by
    // i_Work stay valid.
    std::unique_ptr<QThread> thread(QThread::create(i_Work));
    thread->setStackSize(256 * 1024);
    thread->start();
    thread->wait();
}

// For every node with an object: its object's parent id is the id of the node's parent object
// (0 at the top or under the caller's node).
bool ParentageHolds(const QStandardItemModel &i_Model)
{
    // Descendants gives every item under the root. For a top-level item parent() is null, and the
    // caller's node carries no object, so in both cases the expected parent id is 0.
    for (QStandardItem *item : QynTreeModel::Descendants(i_Model.invisibleRootItem())) {
        const IChainedObjectPtr object = TCustomChainedObjectList::ObjectOfItem(item);
        const IChainedObjectPtr parent = TCustomChainedObjectList::ObjectOfItem(item->parent());
        if (object && object->GetParentId() != (parent ? parent->GetId() : 0))
            return false;
    }
    return true;
}

} // namespace

// A chain of 20,000 folders, each the parent of the next, listed deepest first: every folder
// ends under its parent, built and emptied without recursion over the depth.
TEST_F(GEDTreeTest, DeepChainOfParentsIsBuiltWithoutRecursion)
{
    constexpr int kDepth = 20000;
    QByteArray reply = "[";
    // Ids run from 20000 down to 1, each with parent id - 1, so every folder comes before its
    // parent and folder 1 has parent 0. Names pad the id to five digits so that text order follows
    // id.
    for (int id = kDepth; id >= 1; --id)
        reply += QStringLiteral(R"({"id":%1,"parent":%2,"name":"f%3"},)")
                     .arg(id)
                     .arg(id - 1)
                     .arg(id, 5, 10, QLatin1Char('0'))
                     .toUtf8();
    // Turns the last trailing comma into the closing bracket.
    reply.back() = ']';
    TGEDFolderList folders(m_Reporter);
    ASSERT_EQ(folders.FromJSON(reply), kDepth);
    int built = 0;
    int depth = 0;
    bool parentage = false;
    // The build, both walks and the clearing all run on the small stack, so emptying the deep
    // model is also tested there.
    OnSmallStack([&] {
        QStandardItemModel model;
        auto *box = new QStandardItem("Boîte");
        model.appendRow(box);
        built = folders.ToTreeView(&model, box);
        // Follows the first child downwards from the caller's node, one step per level, so a full
        // chain counts kDepth.
        for (QStandardItem *item = box; item && item->rowCount() > 0; item = item->child(0))
            ++depth;
        parentage = ParentageHolds(model);
        QynTreeModel::ClearModel(&model);
    });
    EXPECT_EQ(built, kDepth);
    EXPECT_EQ(depth, kDepth);
    EXPECT_TRUE(parentage);
    // Folder 1 has a single child, folder 2.
    EXPECT_EQ(folders.GetObjectById(1)->GetChildren().size(), 1u);
}

// 10,000 types in a wide tree (100 groups of 99 types each) with a loop of three, listed in
// shuffled order: counts, parentage and order of every level.
TEST_F(GEDTreeTest, LargeTypeListKeepsEveryParentage)
{
    QByteArray reply = "[";
    std::vector<int> ids;
    for (int id = 1; id <= 10000; ++id)
        ids.push_back(id);
    // The fixed seed gives the same shuffled order on every run.
    std::mt19937 random(7);
    std::shuffle(ids.begin(), ids.end(), random);
    for (int id : ids) {
        // Ids 1 to 100 are top-level folders; every other id goes under (id % 100) + 1, so 250
        // goes under 51 and 200 under 1. Names use 10000 - id, so text order is the reverse of id
        // order.
        const int parentId = id <= 100 ? 0 : (id % 100) + 1;
        reply += QStringLiteral(R"({"id":%1,"parentId":%2,"translatedName":"t%3","type":"%4"},)")
                     .arg(id)
                     .arg(parentId)
                     .arg(10000 - id, 5, 10, QLatin1Char('0'))
                     .arg(id <= 100 ? "folder" : "file")
                     .toUtf8();
    }
    // Three ids form a loop, 20001 under 20003, 20003 under 20002, and 20002 under 20001.
    reply += R"({"id":20001,"parentId":20003,"translatedName":"l1","type":"file"},
                {"id":20002,"parentId":20001,"translatedName":"l2","type":"file"},
                {"id":20003,"parentId":20002,"translatedName":"l3","type":"file"}])";
    TGEDDocTypeList types(m_Reporter);
    ASSERT_EQ(types.FromJSON(reply), 10003);
    QStandardItemModel model;
    EXPECT_EQ(types.ToTreeView(&model, eTypeDoc_Entreprise), 10003);
    // Only the 100 folders are at the top, and the three looped items are not placed anywhere,
    // leaving 10000 nodes.
    EXPECT_EQ(model.rowCount(), 100) << "the loop is left out";
    EXPECT_EQ(QynTreeModel::Descendants(model.invisibleRootItem()).size(), 10000u);
    EXPECT_TRUE(ParentageHolds(model));
    for (QStandardItem *item : QynTreeModel::Descendants(model.invisibleRootItem())) {
        const int row = item->row();
        QStandardItem *parent = item->parent() ? item->parent() : model.invisibleRootItem();
        if (row > 0) {
            // Each node's text must be greater than its previous sibling's.
            ASSERT_LT(parent->child(row - 1)->text(), item->text()) << "sorted by text";
        }
    }
    QynTreeModel::ClearModel(&model);
}
