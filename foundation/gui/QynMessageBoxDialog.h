#pragma once

// The real message boxes behind TqynDialog: application-modal QMessageBox over the active
// window, with the buttons and icon of each kind and the asked default button.

#include "foundation/QynDialog.h"

#include <QMessageBox>

class TQynMessageBoxDialog : public IQynDialogImpl
{
public:
    int Show(const TQynDialogRequest &i_Request) override;

    // Buttons, icon and default button of a request (tests inspect them without showing).
    static QMessageBox::StandardButtons Buttons(TeQynDialogKind i_Kind);
    static QMessageBox::Icon Icon(TeQynDialogKind i_Kind);
    static QMessageBox::StandardButton DefaultButton(const TQynDialogRequest &i_Request);
    // The result code of a pressed button (Cancel for a box closed otherwise).
    static int ResultCode(QMessageBox::StandardButton i_Button);
    // Builds the box of a request, not shown (tests and the render tool).
    static void Setup(QMessageBox &io_Box, const TQynDialogRequest &i_Request);
};
