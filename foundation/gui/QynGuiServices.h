#pragma once

// Installs the window layer behind the core's GUI-free services: the message boxes of
// TqynDialog (QMessageBox) and the busy cursor of TQynBusyCursor. The program block calls it once
// after creating the QApplication.

void QynInstallGuiServices();
