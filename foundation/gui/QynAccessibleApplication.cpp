/*
 * Adds the popup windows on screen to Qt's accessible reading of the application. Qt's own
 * children keep indices 0..n-1 and the popups follow from n, so childCount, child and indexOfChild
 * must share that numbering. The popup list is rebuilt from the top-level widgets on every call,
 * so the numbering holds only until a popup opens or closes.
 */
#include "foundation/gui/QynAccessibleApplication.h"

#include <QApplication>
#include <QWidget>

namespace {

// Any other object gets null, so Qt goes on to its other factories or its built-in interfaces.
QAccessibleInterface *ApplicationFactory(const QString &, QObject *i_Object)
{
    // Asked for the application object once: Qt keeps the reading it gets.
    if (i_Object == nullptr || i_Object != QCoreApplication::instance())
        return nullptr;
    return new TQynAccessibleApplication;
}

} // namespace

QList<QWidget *> TQynAccessibleApplication::PopupsOnScreen()
{
    QList<QWidget *> popups;
    // Without a QApplication there are no widgets, so no popups are added.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) == nullptr)
        return popups;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        if (w->windowType() == Qt::Popup && w->isVisible())
            popups << w;
    return popups;
}

int TQynAccessibleApplication::childCount() const
{
    return QAccessibleApplication::childCount() + int(PopupsOnScreen().size());
}

QAccessibleInterface *TQynAccessibleApplication::child(int i_Index) const
{
    const int windows = QAccessibleApplication::childCount();
    if (i_Index < windows)
        return QAccessibleApplication::child(i_Index);
    const QList<QWidget *> popups = PopupsOnScreen();
    // Example: with 3 windows, index 4 is popup 1; an index past the last popup gives null.
    const int popup = i_Index - windows;
    return popup < popups.size() ? QAccessible::queryAccessibleInterface(popups.at(popup))
                                 : nullptr;
}

int TQynAccessibleApplication::indexOfChild(const QAccessibleInterface *i_Child) const
{
    const int index = QAccessibleApplication::indexOfChild(i_Child);
    // A null child, or one Qt already knows, is answered as Qt answers it; only the others are
    // looked up among the popups.
    if (index >= 0 || i_Child == nullptr)
        return index;
    const int popup = int(PopupsOnScreen().indexOf(qobject_cast<QWidget *>(i_Child->object())));
    // Example: the popup at position 1 after 3 windows is index 4, the reverse of child().
    return popup < 0 ? -1 : QAccessibleApplication::childCount() + popup;
}

void QynInstallAccessibleApplication()
{
    QAccessible::installFactory(ApplicationFactory);
}
