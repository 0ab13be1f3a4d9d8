/*
 * Tests the two routing functions of MainWindowKeyRouter. RouteKeyDown takes a key, its modifiers
 * and facts about the window (focus, visible menu entries, a current tray, whether the window is
 * enabled). It returns a command and whether the tree still gets the key. RouteKeyPress maps
 * Escape, Return and Enter, given popup and chooser state, to a press command and a consumed flag.
 * AllVisible makes every condition hold, so table rows vary only the key and modifiers, and the
 * condition tests then switch single facts off.
 */
#include "app/acquire/MainWindowKeyRouter.h"

#include <Qt>
#include <gtest/gtest.h>

namespace {

// Fields not set here, such as windowEnabled and documentViewFocused, keep the defaults of
// MainKeyDownFacts.
MainKeyDownFacts AllVisible(int key, bool ctrl = false, bool shift = false)
{
    MainKeyDownFacts f;
    f.key = key;
    f.ctrl = ctrl;
    f.shift = shift;
    f.treeFocused = true;
    f.deletePagesVisible = true;
    f.deleteDocumentsVisible = true;
    f.collapseVisible = f.expandVisible = f.selectAllVisible = true;
    f.trayIsCurrent = true;
    return f;
}

} // namespace

// Each row of the key table, with the facts that allow it: a wrong mapping runs the wrong
// editing command.
TEST(MainWindowKeyRouter, KeyDownTable)
{
    struct Case
    {
        int key;
        bool ctrl;
        bool shift;
        MainKeyCommand expected;
        bool passToTree;
    };
    // A false passToTree on the Ctrl rows means the router keeps the key from the tree. For
    // example, Ctrl+Shift+Delete still deletes pages, but the tree never sees it.
    const Case cases[] = {
        {Qt::Key_Escape, false, false, MainKeyCommand::LeaveTreeSelection, true},
        {Qt::Key_Delete, false, false, MainKeyCommand::DeleteSelectedPages, true},
        {Qt::Key_Delete, true, true, MainKeyCommand::DeleteSelectedPages, false},
        {Qt::Key_Left, true, false, MainKeyCommand::CollapseAllDocuments, false},
        {Qt::Key_6, true, false, MainKeyCommand::CollapseAllDocuments, false},
        {Qt::Key_Minus, true, false, MainKeyCommand::CollapseAllDocuments, false},
        {Qt::Key_Right, true, false, MainKeyCommand::ExpandAllDocuments, false},
        {Qt::Key_Plus, true, false, MainKeyCommand::ExpandAllDocuments, false},
        {Qt::Key_Equal, true, false, MainKeyCommand::ExpandAllDocuments, false},
        {Qt::Key_A, true, false, MainKeyCommand::SelectAllDocuments, false},
        {Qt::Key_F11, true, false, MainKeyCommand::ExploreArchiveFolder, false},
        {Qt::Key_F12, true, false, MainKeyCommand::ExploreTrayFolder, false},
        // Without Ctrl the Ctrl rows never apply; plain keys go to the tree's keys.
        {Qt::Key_Left, false, false, MainKeyCommand::None, true},
        {Qt::Key_A, false, false, MainKeyCommand::None, true},
        {Qt::Key_Space, false, true, MainKeyCommand::None, false},
        {Qt::Key_Return, false, false, MainKeyCommand::None, true},
    };
    // Each row starts from fresh AllVisible facts, so one row's outcome cannot affect the next.
    for (const Case &c : cases) {
        const MainKeyDownRoute r =
            MainWindowKeyRouter::RouteKeyDown(AllVisible(c.key, c.ctrl, c.shift));
        // The key code and Ctrl flag in the message identify which row failed, since every row
        // shares one loop.
        EXPECT_EQ(r.command, c.expected) << "key " << c.key << " ctrl " << c.ctrl;
        EXPECT_EQ(r.passToTreeKeys, c.passToTree) << "key " << c.key;
    }
}

// Conditions of the rows: focus, visible menu entries, a current tray.
TEST(MainWindowKeyRouter, KeyDownConditions)
{
    // Escape leaves the tree selection only while the tree has focus.
    MainKeyDownFacts f = AllVisible(Qt::Key_Escape);
    f.treeFocused = false;
    EXPECT_EQ(MainWindowKeyRouter::RouteKeyDown(f).command, MainKeyCommand::None);

    // Delete with the focus in the metadata panel deletes nothing.
    f = AllVisible(Qt::Key_Delete);
    f.treeFocused = false;
    EXPECT_EQ(MainWindowKeyRouter::RouteKeyDown(f).command, MainKeyCommand::None);
    // Focus on the document view is enough for Delete. Pages are preferred over documents, and a
    // command is chosen only when its menu entry is visible.
    f.documentViewFocused = true;
    EXPECT_EQ(MainWindowKeyRouter::RouteKeyDown(f).command, MainKeyCommand::DeleteSelectedPages);
    f.deletePagesVisible = false;
    EXPECT_EQ(MainWindowKeyRouter::RouteKeyDown(f).command, MainKeyCommand::DeleteSelectedDocs);
    f.deleteDocumentsVisible = false;
    EXPECT_EQ(MainWindowKeyRouter::RouteKeyDown(f).command, MainKeyCommand::None);

    // Each Ctrl row also depends on its own fact: collapse needs its entry visible, and F11 needs
    // a current tray.
    f = AllVisible(Qt::Key_Left, true);
    f.collapseVisible = false;
    EXPECT_EQ(MainWindowKeyRouter::RouteKeyDown(f).command, MainKeyCommand::None);
    f = AllVisible(Qt::Key_F11, true);
    f.trayIsCurrent = false;
    EXPECT_EQ(MainWindowKeyRouter::RouteKeyDown(f).command, MainKeyCommand::None);
}

// While a progress panel is open the window ignores every key.
TEST(MainWindowKeyRouter, BusyWindowIgnoresKeys)
{
    MainKeyDownFacts f = AllVisible(Qt::Key_Delete);
    f.windowEnabled = false;
    const MainKeyDownRoute r = MainWindowKeyRouter::RouteKeyDown(f);
    EXPECT_EQ(r.command, MainKeyCommand::None);
    EXPECT_FALSE(r.passToTreeKeys);

    // A disabled window outranks a visible popup, so even Escape yields no command.
    MainKeyPressFacts p;
    p.key = Qt::Key_Escape;
    p.windowEnabled = false;
    p.selectionPopupVisible = true;
    EXPECT_EQ(MainWindowKeyRouter::RouteKeyPress(p).command, MainKeyPressCommand::None);
}

TEST(MainWindowKeyRouter, KeyPressTable)
{
    MainKeyPressFacts p;
    p.key = Qt::Key_Escape;
    // Escape is consumed with no command, so nothing else handles it.
    MainKeyPressRoute r = MainWindowKeyRouter::RouteKeyPress(p);
    EXPECT_TRUE(r.consumed); // Esc is consumed even when nothing is open
    EXPECT_EQ(r.command, MainKeyPressCommand::None);
    p.chooserVisible = true;
    EXPECT_EQ(MainWindowKeyRouter::RouteKeyPress(p).command, MainKeyPressCommand::CloseTypeChooser);
    // With both the chooser and the popup visible, the popup is closed first.
    p.selectionPopupVisible = true; // the popup goes first
    EXPECT_EQ(MainWindowKeyRouter::RouteKeyPress(p).command,
              MainKeyPressCommand::HideSelectionPopup);

    // Assigning {} resets every fact to its default before the Return and Enter cases.
    p = {};
    p.key = Qt::Key_Return;
    p.selectionPopupVisible = true;
    // A visible popup is not enough: Return takes a row only once the selection grid has focus.
    EXPECT_EQ(MainWindowKeyRouter::RouteKeyPress(p).command, MainKeyPressCommand::None);
    p.selectionGridFocused = true;
    EXPECT_EQ(MainWindowKeyRouter::RouteKeyPress(p).command, MainKeyPressCommand::TakeSelectionRow);
    p = {};
    // Enter validates the type chooser only while the chooser's tree has focus.
    p.key = Qt::Key_Enter;
    p.chooserVisible = true;
    p.chooserTreeFocused = true;
    EXPECT_EQ(MainWindowKeyRouter::RouteKeyPress(p).command,
              MainKeyPressCommand::ValidateTypeChooser);
}
