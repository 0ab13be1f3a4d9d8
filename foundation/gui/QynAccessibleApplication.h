#pragma once

// The application as assistive technology reads it: Qt's own reading (every top-level window
// but popups) with, after those, each popup window on screen (a context menu, a combo box's
// list). Qt leaves popups out of the application's children, so a screen reader walking the
// windows over AT-SPI never found an open context menu.
//
// QynInstallAccessibleApplication() puts it in place; call it before the QApplication is made
// (Qt keeps the first reading of the application it gives out).

#include <QAccessibleObject>
#include <QList>

class QWidget;

class TQynAccessibleApplication : public QAccessibleApplication
{
public:
    int childCount() const override;
    QAccessibleInterface *child(int i_Index) const override;
    int indexOfChild(const QAccessibleInterface *i_Child) const override;

    // The popup windows on screen, in the order Qt lists its top-level widgets.
    static QList<QWidget *> PopupsOnScreen();
};

void QynInstallAccessibleApplication();
