/*
 * Checks that a context menu is listed among the application's accessible children while it is on
 * screen and is gone once it closes. The menu must be appended after the top-level windows, whose
 * indexes stay unchanged.
 */
#include "foundation/gui/QynAccessibleApplication.h"

#include <QAccessible>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// Catches a context menu that assistive technology cannot reach from the application while it
// is on screen (Qt lists no popup among the application's children), or one still listed once
// it closed.
TEST(QynAccessibleApplicationTest, ContextMenuOnScreenIsAmongTheApplicationsWindows)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Fenêtre"));
    window.resize(300, 200);
    window.show();
    auto *menu = new QMenu(&window);
    menu->setAccessibleName(QStringLiteral("Menu des documents"));
    menu->addAction(QStringLiteral("Supprimer"));
    menu->addAction(QStringLiteral("Cabinet Bêta && Associés"));

    TQynAccessibleApplication application;
    // The count taken before the popup is the baseline, so the menu's index is expected to be
    // exactly this number.
    const int windows = application.childCount();
    auto find = [&application]() -> QAccessibleInterface * {
        for (int i = 0; i < application.childCount(); ++i) {
            QAccessibleInterface *child = application.child(i);
            if (child && child->role() == QAccessible::PopupMenu)
                return child;
        }
        return nullptr;
    };
    EXPECT_EQ(find(), nullptr) << "a closed menu is read";

    menu->popup(window.mapToGlobal(QPoint(20, 20)));
    // qWaitFor keeps the event loop running until the menu is visible, or fails after its timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    EXPECT_EQ(application.childCount(), windows + 1);
    QAccessibleInterface *read = find();
    ASSERT_NE(read, nullptr) << "the menu on screen is not among the application's children";
    EXPECT_EQ(read->object(), menu);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Menu des documents"));
    EXPECT_EQ(application.indexOfChild(read), windows);
    ASSERT_EQ(read->childCount(), 2);
    // The action was written with "&&", and the name read back contains a single "&".
    EXPECT_EQ(read->child(1)->text(QAccessible::Name), QStringLiteral("Cabinet Bêta & Associés"));
    // The top-level windows keep their places before it.
    for (int i = 0; i < windows; ++i)
        EXPECT_EQ(application.indexOfChild(application.child(i)), i);

    menu->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }));
    EXPECT_EQ(application.childCount(), windows);
    EXPECT_EQ(find(), nullptr);
    // An index at the old end now returns null rather than the closed menu.
    EXPECT_EQ(application.child(windows), nullptr);
}
