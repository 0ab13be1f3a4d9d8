#pragma once

// The main window's keyboard table: which command a key runs, given where the focus is and
// which tree-menu entries are visible. The window gathers the facts, this class decides.

enum class MainKeyCommand
{
    None,
    LeaveTreeSelection,   // Esc in the tree: clear selection, tray display, scroll to top
    DeleteSelectedPages,  // Delete while "Supprimer les pages sélectionnées" is visible
    DeleteSelectedDocs,   // Delete while "Supprimer les documents sélectionnés" is visible
    CollapseAllDocuments, // Ctrl+Left, Ctrl+6, Ctrl+minus
    ExpandAllDocuments,   // Ctrl+Right, Ctrl+plus
    SelectAllDocuments,   // Ctrl+A
    ExploreArchiveFolder, // Ctrl+F11: the current tray's archive folder, when it exists
    ExploreTrayFolder     // Ctrl+F12: the current tray's folder
};

struct MainKeyDownFacts
{
    int key = 0; // a Qt::Key value
    bool ctrl = false;
    bool shift = false;
    bool windowEnabled = true; // false while a progress panel is open
    bool treeFocused = false;
    bool documentViewFocused = false; // tray, document or page view
    bool deletePagesVisible = false;
    bool deleteDocumentsVisible = false;
    bool collapseVisible = false;
    bool expandVisible = false;
    bool selectAllVisible = false;
    bool trayIsCurrent = false;
};

struct MainKeyDownRoute
{
    MainKeyCommand command = MainKeyCommand::None;
    bool passToTreeKeys = false; // the key also goes to the tree's own key handling
};

enum class MainKeyPressCommand
{
    None,
    HideSelectionPopup,
    CloseTypeChooser,
    TakeSelectionRow,
    ValidateTypeChooser
};

struct MainKeyPressFacts
{
    int key = 0;
    bool windowEnabled = true;
    bool selectionPopupVisible = false;
    bool selectionGridFocused = false;
    bool chooserVisible = false;
    bool chooserTreeFocused = false;
};

struct MainKeyPressRoute
{
    MainKeyPressCommand command = MainKeyPressCommand::None;
    bool consumed = false;
};

class MainWindowKeyRouter
{
public:
    static MainKeyDownRoute RouteKeyDown(const MainKeyDownFacts &i_Facts);
    static MainKeyPressRoute RouteKeyPress(const MainKeyPressFacts &i_Facts);

    static bool IsCollapseKey(int i_Key);
    static bool IsExpandKey(int i_Key);
};
