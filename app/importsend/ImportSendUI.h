#pragma once

// What the import and send flows need from the window besides message boxes (TqynDialog) and
// notices (TQynNotifier): the server-error window, the progress panels, the busy state and
// the message pump. The main window's import and send controller implements it; tests replace
// it with a recording double that answers from a script. Everything is called on the UI thread.

#include <QString>

class IServerResponseView;

class IImportSendUI
{
public:
    // The two progress panels of the main window.
    enum class TeProgressPanel
    {
        Import,
        Send
    };

    virtual ~IImportSendUI() = default;

    // The server-error window in retry mode (Abandonner 3, Réessayer 4, Ignorer 5), shown by the
    // REST client's ErrorMsgShowModal; nullptr counts as "Ignorer".
    virtual IServerResponseView *ServerErrorWindow() = 0;

    // Progress panels: open with a caption and a gauge from 1 to i_iMax; step sets the caption
    // and advances the gauge once; caption changes the text alone.
    virtual void ProgressOpen(TeProgressPanel i_ePanel, const QString &i_StrCaption,
                              int i_iMax) = 0;
    virtual void ProgressStep(TeProgressPanel i_ePanel, const QString &i_StrCaption) = 0;
    virtual void ProgressCaption(TeProgressPanel i_ePanel, const QString &i_StrCaption) = 0;
    virtual void ProgressClose(TeProgressPanel i_ePanel) = 0;

    // Window disabled and hourglass while a long flow runs; enabled again at its end.
    virtual void BeginBusy() = 0;
    virtual void EndBusy() = 0;
    // The document tree stops its events and the tree and page views stop repainting while an
    // import changes them (true), and take both up again (false). Calls come in pairs.
    virtual void SetViewsLocked(bool i_bLocked) { (void)i_bLocked; }

    // Repaints and pumps pending messages so the window stays alive.
    virtual void ProcessMessages() = 0;
    // True once the application is shutting down: long loops stop.
    virtual bool IsAppClosing() = 0;
    // True once the user asked to stop the running import (the import panel's "Annuler"); the
    // next ProgressOpen of the import panel clears it.
    virtual bool IsImportCancelled() { return false; }
};
