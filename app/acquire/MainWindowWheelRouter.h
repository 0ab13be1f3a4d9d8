#pragma once

// The main window's mouse-wheel table: which area scrolls, and by how much, for a wheel step
// at a given place. Every step that applies runs, in the order of the fields below.

struct MainWheelFacts
{
    int delta = 0; // vertical angle delta, 120 per notch
    bool overTrayColumn = false;
    bool selectionPopupVisible = false;
    bool overSelectionPopup = false;
    bool overImagePanel = false;
    bool documentViewVisible = false;
    bool documentViewFocused = false;
    bool trayViewVisible = false;
    bool trayViewFocused = false;
    bool overTree = false;
    bool chooserVisible = false;
    bool overChooserTree = false;
};

struct MainWheelPlan
{
    bool handled = false;
    int trayColumnScrollBy = 0; // pixels added to the tray column's scroll position
    bool focusSelectionGrid = false;
    int documentViewScrollBy = 0; // pixels added to the document view's vertical offset
    int trayViewScrollBy = 0;     // pixels added to the tray view's vertical offset
    int treeLines = 0;            // -1 one line up, +1 one line down
    int chooserTreeLines = 0;
};

class MainWindowWheelRouter
{
public:
    static MainWheelPlan Plan(const MainWheelFacts &i_Facts);

    // 30 pixels per notch of 120 for the tray column.
    static int TrayColumnStep(int i_Delta) { return -(i_Delta / 4); }
    // 60 pixels per notch for an unfocused thumbnail view.
    static int ViewStep(int i_Delta) { return -(i_Delta / 2); }
    static int LineStep(int i_Delta) { return i_Delta > 0 ? -1 : 1; }
};
