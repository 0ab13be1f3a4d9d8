// The document tree's selection rules: kinds, homogeneity, editability, the menu table, the
// contrast button and the tree keys.

#include "app/acquire/TreeSelectionRules.h"

#include <gtest/gtest.h>

namespace {

using K = TeSelectionKind;
using Item = TreeMenuItem;

// A document node carries page -1; Page names page i_Page of document i_Doc.
SelectedNode Doc(int i_Doc)
{
    return {i_Doc, -1};
}
SelectedNode Page(int i_Doc, int i_Page)
{
    return {i_Doc, i_Page};
}

TEST(TreeSelectionRules, KindIsTheCountAndTheFirstNodesLevel)
{
    // The kind depends on the node count and on whether the first node is a page, so {Doc(0),
    // Page(1, 0)} counts as several documents while {Page(0, 1), Doc(0)} counts as several pages.
    const QList<std::pair<QList<SelectedNode>, K>> cases{
        {{}, K::skNone},
        {{Doc(0)}, K::skOneDocument},
        {{Doc(0), Doc(2)}, K::skSeveralDocuments},
        {{Doc(0), Page(1, 0)}, K::skSeveralDocuments}, // mixed: the first node decides
        {{Page(0, 1)}, K::skOnePage},
        {{Page(0, 1), Doc(0)}, K::skSeveralPages},
    };
    for (const auto &[selection, kind] : cases)
        EXPECT_EQ(TreeSelectionRules::KindOf(selection), kind) << selection.size();
}

TEST(TreeSelectionRules, HomogeneousMeansOneLevelAndPagesOfOneDocument)
{
    // An empty selection counts as homogeneous; a document mixed with one of its own pages does
    // not, whichever comes first.
    EXPECT_TRUE(TreeSelectionRules::IsHomogeneous({}));
    EXPECT_TRUE(TreeSelectionRules::IsHomogeneous({Doc(0), Doc(3)}));
    EXPECT_TRUE(TreeSelectionRules::IsHomogeneous({Page(1, 0), Page(1, 2)}));
    EXPECT_FALSE(TreeSelectionRules::IsHomogeneous({Page(1, 0), Page(2, 0)}));
    EXPECT_FALSE(TreeSelectionRules::IsHomogeneous({Doc(1), Page(1, 0)}));
    EXPECT_FALSE(TreeSelectionRules::IsHomogeneous({Page(1, 0), Doc(1)}));
}

// Documents keep the selection's order (a move lists them so); pages come in page order (the
// primary page first would otherwise reorder a new document) and only those of the document asked.
TEST(TreeSelectionRules, SelectedDocumentsInSelectionOrderPagesInPageOrder)
{
    // DocumentsOf skips Page(3, 1) and keeps 3, 0, 2 in the order they were selected rather than
    // sorting them.
    const QList<SelectedNode> documents{Doc(3), Page(3, 1), Doc(0), Doc(2)};
    EXPECT_EQ(TreeSelectionRules::DocumentsOf(documents), (QList<int>{3, 0, 2}));
    const QList<SelectedNode> pages{Page(1, 4), Page(1, 0), Page(2, 1), Page(1, 2), Doc(1)};
    // For document 1 the pages 4, 0 and 2 come back sorted as 0, 2, 4, with Page(2, 1) and Doc(1)
    // left out; document -1 matches no page and yields an empty list.
    EXPECT_EQ(TreeSelectionRules::PagesOf(pages, 1), (QList<int>{0, 2, 4}));
    EXPECT_EQ(TreeSelectionRules::PagesOf(pages, 2), QList<int>{1});
    EXPECT_EQ(TreeSelectionRules::PagesOf(pages, -1), QList<int>{});
}

TEST(TreeSelectionRules, OnlyWritableTifRenderingsAreEditableEachByItsOwnFlag)
{
    // Documents: 0 .tif, 1 .tif read-only, 2 .pdf, 3 .tiff, 4 .TIF
    const QList<SelectedDocumentFacts> docs{
        {".tif", false}, {".tif", true}, {".pdf", false}, {".tiff", false}, {".TIF", false}};
    // The lambda maps a document index to its extension and read-only flag, and CanEdit looks up
    // each selected node's document through it.
    const auto facts = [&docs](int i) { return docs[i]; };
    const auto can = [&](K k, const QList<SelectedNode> &s) {
        return TreeSelectionRules::CanEdit(k, s, facts);
    };
    EXPECT_TRUE(can(K::skNone, {}));
    EXPECT_TRUE(can(K::skOneDocument, {Doc(0)}));
    // Document 1 is a .tif, but its own read-only flag alone makes it uneditable.
    EXPECT_FALSE(can(K::skOneDocument, {Doc(1)})); // its own flag, not the last metadata read
    // Documents 2, 3 and 4 are refused on their extension: .pdf, .tiff and the upper-case .TIF all
    // fail where the lower-case .tif of document 0 passes.
    for (int d : {2, 3, 4})
        EXPECT_FALSE(can(K::skOnePage, {Page(d, 0)})) << d;
    EXPECT_TRUE(can(K::skSeveralPages, {Page(0, 0), Page(0, 1)}));
    // A document listed twice is still editable; one read-only or .tiff document among several
    // makes the whole selection uneditable.
    EXPECT_TRUE(can(K::skSeveralDocuments, {Doc(0), Doc(0)}));
    EXPECT_FALSE(can(K::skSeveralDocuments, {Doc(0), Doc(1)}));
    EXPECT_FALSE(can(K::skSeveralDocuments, {Doc(0), Doc(3)}));
}

TEST(TreeSelectionRules, MenuTable)
{
    // Offered for: none, one doc, several docs, one page, several pages (editable, then not).
    struct Row
    {
        Item item;
        // Character k is '1' when the item is offered for kinds[k]; for example MergeDocuments
        // "00100" is offered only for several documents.
        const char *editable; // one letter per kind: 0/1
        const char *readOnly;
    };
    // A read-only original keeps only expand, select all and delete documents, and gains Unlock
    // for one document, one page or several pages but never for several documents.
    const QList<Row> table{
        {Item::ExpandAll, "01111", "01111"},
        {Item::SelectAll, "01111", "01111"},
        {Item::MergeDocuments, "00100", "00000"},
        {Item::MovePageBefore, "00010", "00000"},
        {Item::MovePageAfter, "00010", "00000"},
        {Item::MoveToNewDocument, "00011", "00000"},
        {Item::SplitDocument, "01000", "00000"},
        {Item::AddOnePage, "00010", "00000"},
        {Item::AddAllPagesDuplex, "00010", "00000"},
        {Item::DeletePages, "00011", "00000"},
        {Item::ReplacePage, "00010", "00000"},
        {Item::DeleteDocuments, "01100", "01100"},
        {Item::Rotate, "01011", "00000"},
        {Item::Unlock, "00000", "01011"},
    };
    const K kinds[5] = {K::skNone, K::skOneDocument, K::skSeveralDocuments, K::skOnePage,
                        K::skSeveralPages};
    for (const Row &r : table) {
        for (int k = 0; k < 5; ++k) {
            // The editable column is checked with the flags (true, false) and the read-only column
            // with (false, true), each against all five kinds.
            EXPECT_EQ(TreeSelectionRules::IsOffered(r.item, kinds[k], true, false),
                      r.editable[k] == '1')
                << int(r.item) << " kind " << k << " editable";
            EXPECT_EQ(TreeSelectionRules::IsOffered(r.item, kinds[k], false, true),
                      r.readOnly[k] == '1')
                << int(r.item) << " kind " << k << " read-only original";
        }
    }
    // Not editable without being a read-only original (a .pdf, a .tiff): no unlock.
    EXPECT_FALSE(TreeSelectionRules::IsOffered(Item::Unlock, K::skOneDocument, false, false));
}

TEST(TreeSelectionRules, ContrastButtonAndTreeKeys)
{
    // The button shows only for a count of 1 with the flags (true, false, true); each following
    // line changes one of the four arguments and hides it.
    EXPECT_TRUE(TreeSelectionRules::ImageProcessingVisible(1, true, false, true));
    EXPECT_FALSE(TreeSelectionRules::ImageProcessingVisible(2, true, false, true));
    EXPECT_FALSE(TreeSelectionRules::ImageProcessingVisible(1, false, false, true));
    EXPECT_FALSE(TreeSelectionRules::ImageProcessingVisible(1, true, true, true));
    EXPECT_FALSE(TreeSelectionRules::ImageProcessingVisible(1, true, false, false));

    using A = TreeKeyAction;
    struct KeyCase
    {
        int key;
        bool offered, docReadOnly, onReadOnlyPage;
        A action;
    };
    // Keys are integer codes: 13 acts only when offered on a writable document; 32 toggles unless
    // on a read-only page; 54, 109 and 189 reduce backward while 107 and 187 extend forward, 189
    // giving None on a read-only page while 187 still extends in a read-only document; 65 maps to
    // nothing.
    const QList<KeyCase> keys{
        {13, true, false, false, A::MoveToNewDocument},
        {13, false, false, false, A::None},
        {13, true, true, false, A::None},
        {32, false, false, false, A::ToggleNode},
        {32, false, true, true, A::None},
        {54, false, false, false, A::ReduceSelectionBackward},
        {109, false, false, false, A::ReduceSelectionBackward},
        {189, false, true, true, A::None},
        {107, false, false, false, A::ExtendSelectionForward},
        {187, false, true, false, A::ExtendSelectionForward},
        {65, false, false, false, A::None},
    };
    for (const KeyCase &c : keys)
        EXPECT_EQ(TreeSelectionRules::KeyAction(c.key, c.offered, c.docReadOnly, c.onReadOnlyPage),
                  c.action)
            << c.key;
}

} // namespace

// A drag from the tree or a thumbnail view carries the tree's selection: a document even
// read-only (it may go to another tray), a page only of a writable document; never while the
// window is busy, and from a view only when pressed on a selected thumbnail of its own kind.
TEST(TreeSelectionRules, DragStartsFromTheTreeAndTheViews)
{
    using S = TreeDragSource;
    struct DragCase
    {
        const char *what;
        TreeDragStart start;
        bool starts;
    };
    // The defaults describe a plain drag: writable, pressed on the selection, not busy, with the
    // current node selected; each case changes one or two of them. The lambda takes its flags in a
    // different order from TreeDragStart's fields, so i_bSelected is moved up to third place when
    // the struct is built.
    const auto start = [](S i_Source, SelectedNode i_Node, bool i_bReadOnly = false,
                          bool i_bOnSelected = true, bool i_bBusy = false,
                          bool i_bSelected = true) {
        return TreeDragStart{i_Source, i_Node, i_bSelected, i_bReadOnly, i_bOnSelected, i_bBusy};
    };
    // Tree cases pass false for the press position and still start, so only the views require a
    // press on a selected thumbnail; a view starts only from nodes of its own level, pages for the
    // document view and documents for the tray view.
    const QList<DragCase> cases{
        {"tree, document", start(S::Tree, Doc(0), false, false), true},
        {"tree, read-only document", start(S::Tree, Doc(0), true, false), true},
        {"tree, page", start(S::Tree, Page(0, 1), false, false), true},
        {"tree, page of a read-only document", start(S::Tree, Page(0, 1), true, false), false},
        {"tree, no node", start(S::Tree, SelectedNode{}), false},
        {"tree, current node not selected", start(S::Tree, Doc(0), false, true, false, false),
         false},
        {"tree, busy", start(S::Tree, Doc(0), false, true, true), false},
        {"document view, page", start(S::DocumentView, Page(2, 0)), true},
        {"document view, page of a read-only document", start(S::DocumentView, Page(2, 0), true),
         false},
        {"document view, pressed beside the selection",
         start(S::DocumentView, Page(2, 0), false, false), false},
        {"document view, busy (scan or send)",
         start(S::DocumentView, Page(2, 0), false, true, true), false},
        {"document view, a document node", start(S::DocumentView, Doc(2)), false},
        {"tray view, document", start(S::TrayView, Doc(3)), true},
        {"tray view, read-only document", start(S::TrayView, Doc(3), true), true},
        {"tray view, pressed beside the selection", start(S::TrayView, Doc(3), false, false),
         false},
        {"tray view, busy", start(S::TrayView, Doc(3), false, true, true), false},
        {"tray view, a page node", start(S::TrayView, Page(3, 0)), false},
    };
    for (const DragCase &c : cases)
        EXPECT_EQ(TreeSelectionRules::CanStartDrag(c.start), c.starts) << c.what;
}
