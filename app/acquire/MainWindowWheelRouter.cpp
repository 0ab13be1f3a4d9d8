/*
 * Turns wheel facts into a MainWheelPlan in which each area's step is decided on its own, except
 * that the image panel and the tree exclude each other and the document view comes before the tray
 * view.
 */
#include "app/acquire/MainWindowWheelRouter.h"

MainWheelPlan MainWindowWheelRouter::Plan(const MainWheelFacts &f)
{
    MainWheelPlan plan;
    // A horizontal tilt arrives with no vertical delta: nothing to scroll.
    if (f.delta == 0)
        return plan;

    if (f.overTrayColumn) {
        // With delta 120 the column moves by -30 pixels; a delta of 3 gives 0 yet still counts as
        // handled.
        plan.trayColumnScrollBy = TrayColumnStep(f.delta);
        plan.handled = true;
    }
    if (f.selectionPopupVisible && f.overSelectionPopup) {
        plan.focusSelectionGrid = true;
        plan.handled = true;
    }
    if (f.overImagePanel) {
        if (f.documentViewVisible && !f.documentViewFocused) {
            plan.documentViewScrollBy = ViewStep(f.delta);
            plan.handled = true;
        } else if (f.trayViewVisible && !f.trayViewFocused) {
            plan.trayViewScrollBy = ViewStep(f.delta);
            plan.handled = true;
        }
    } else if (f.overTree) {
        plan.treeLines = LineStep(f.delta);
        plan.handled = true;
    }
    if (f.chooserVisible && f.overChooserTree) {
        plan.chooserTreeLines = LineStep(f.delta);
        plan.handled = true;
    }
    return plan;
}
