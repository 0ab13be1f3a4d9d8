#pragma once

// Helpers shared by the window tests: a trace file in a temporary folder, a recording dialog
// installed for the test's lifetime, and a helper that answers the next modal window.

#include "foundation/QynDialog.h"
#include "foundation/QynFileTracer.h"

#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class QWidget;

// Sets gFileTracer to an enabled tracer in a temporary folder; restores it afterwards.
class TTraceCapture
{
public:
    TTraceCapture();
    ~TTraceCapture();
    // The trace lines written so far, without their time stamps.
    QStringList Messages() const;

private:
    QTemporaryDir m_Dir;
    std::unique_ptr<TQynFileTracer> m_Tracer;
    TQynFileTracer *m_Previous;
};

// Installs a TQynRecordingDialog for the lifetime of the object.
class TDialogCapture
{
public:
    TDialogCapture();
    TQynRecordingDialog &Recorder() { return *m_Recorder; }

private:
    std::shared_ptr<TQynRecordingDialog> m_Recorder;
    TQynDialogScope m_Scope;
};

// Runs i_Action on the next modal widget that opens (polling the event loop), e.g. to click
// a button of a box the code under test is about to exec().
void OnNextModal(std::function<void(QWidget *)> i_Action);

#include <ostream>

// Readable texts in test failure messages.
inline void PrintTo(const QString &i_Str, std::ostream *o_Os)
{
    *o_Os << '"' << i_Str.toStdString() << '"';
}
