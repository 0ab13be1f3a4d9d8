/*
 * Plugs the QMessageBox dialog implementation and a Qt wait-cursor override into the core's dialog
 * and busy-cursor hooks.
 */
#include "foundation/gui/QynGuiServices.h"

#include "foundation/QynDialog.h"
#include "foundation/QynRoutine.h"
#include "foundation/gui/QynMessageBoxDialog.h"

#include <QApplication>

void QynInstallGuiServices()
{
    TqynDialog::SetImplementation(std::make_shared<TQynMessageBoxDialog>());
    TQynBusyCursor::SetHooks([] { QApplication::setOverrideCursor(Qt::WaitCursor); },
                             [] { QApplication::restoreOverrideCursor(); });
}
