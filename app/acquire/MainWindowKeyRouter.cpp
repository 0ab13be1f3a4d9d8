/*
 * Key dispatch for the main window without touching widgets. RouteKeyDown handles Escape, Delete
 * and Ctrl shortcuts from the key-down facts. RouteKeyPress handles Escape and Return for the
 * selection popup and the type chooser. Each returns a command for the window to run.
 */
#include "app/acquire/MainWindowKeyRouter.h"

#include <Qt>

bool MainWindowKeyRouter::IsCollapseKey(int i_Key)
{
    // Key_6 is the minus key of a French keyboard.
    return i_Key == Qt::Key_Left || i_Key == Qt::Key_6 || i_Key == Qt::Key_Minus;
}

bool MainWindowKeyRouter::IsExpandKey(int i_Key)
{
    // The "=+" key reports Key_Equal without Shift.
    return i_Key == Qt::Key_Right || i_Key == Qt::Key_Plus || i_Key == Qt::Key_Equal;
}

namespace {

MainKeyCommand RouteWithCtrl(const MainKeyDownFacts &f)
{
    // The document area's shortcuts belong to the tree and the views: in a text field Ctrl+A
    // selects the field's text and Ctrl+arrows move by words.
    const bool documentArea = f.treeFocused || f.documentViewFocused;
    // Only F11 and F12 act with Ctrl wherever the focus is; any other Ctrl key outside the tree
    // and the views is left to the focused widget.
    if (!documentArea && f.key != Qt::Key_F11 && f.key != Qt::Key_F12)
        return MainKeyCommand::None;
    if (MainWindowKeyRouter::IsCollapseKey(f.key))
        return f.collapseVisible ? MainKeyCommand::CollapseAllDocuments : MainKeyCommand::None;
    if (MainWindowKeyRouter::IsExpandKey(f.key))
        return f.expandVisible ? MainKeyCommand::ExpandAllDocuments : MainKeyCommand::None;
    if (f.key == Qt::Key_A)
        return f.selectAllVisible ? MainKeyCommand::SelectAllDocuments : MainKeyCommand::None;
    if (f.key == Qt::Key_F11)
        return f.trayIsCurrent ? MainKeyCommand::ExploreArchiveFolder : MainKeyCommand::None;
    if (f.key == Qt::Key_F12)
        return f.trayIsCurrent ? MainKeyCommand::ExploreTrayFolder : MainKeyCommand::None;
    return MainKeyCommand::None;
}

} // namespace

MainKeyDownRoute MainWindowKeyRouter::RouteKeyDown(const MainKeyDownFacts &f)
{
    MainKeyDownRoute route;
    if (!f.windowEnabled)
        return route;

    // Escape and Delete are tested before Ctrl, so Ctrl+Escape and Ctrl+Delete route as the plain
    // keys.
    if (f.key == Qt::Key_Escape) {
        if (f.treeFocused)
            route.command = MainKeyCommand::LeaveTreeSelection;
    } else if (f.key == Qt::Key_Delete) {
        if (f.treeFocused || f.documentViewFocused) {
            // Deleting pages wins when both delete entries are visible.
            if (f.deletePagesVisible)
                route.command = MainKeyCommand::DeleteSelectedPages;
            else if (f.deleteDocumentsVisible)
                route.command = MainKeyCommand::DeleteSelectedDocs;
        }
    } else if (f.ctrl) {
        route.command = RouteWithCtrl(f);
    }
    // Set for every unmodified key whatever command was chosen; a disabled window returns earlier,
    // so its keys never reach the tree.
    route.passToTreeKeys = !f.ctrl && !f.shift;
    return route;
}

MainKeyPressRoute MainWindowKeyRouter::RouteKeyPress(const MainKeyPressFacts &f)
{
    MainKeyPressRoute route;
    if (!f.windowEnabled)
        return route;

    if (f.key == Qt::Key_Escape) {
        // Escape is consumed whenever the window is enabled, even with neither the popup nor the
        // chooser open; the popup closes before the chooser.
        route.consumed = true;
        if (f.selectionPopupVisible)
            route.command = MainKeyPressCommand::HideSelectionPopup;
        else if (f.chooserVisible)
            route.command = MainKeyPressCommand::CloseTypeChooser;
    } else if (f.key == Qt::Key_Return || f.key == Qt::Key_Enter) {
        if (f.selectionPopupVisible && f.selectionGridFocused)
            route.command = MainKeyPressCommand::TakeSelectionRow;
        else if (f.chooserVisible && f.chooserTreeFocused)
            route.command = MainKeyPressCommand::ValidateTypeChooser;
        // Return and Enter are consumed only when a focused popup grid or chooser tree gives them
        // a command.
        route.consumed = route.command != MainKeyPressCommand::None;
    }
    return route;
}
