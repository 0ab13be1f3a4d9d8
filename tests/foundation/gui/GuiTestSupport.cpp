/*
 * Implements the test helpers: a trace file redirected into a temporary folder, a recording dialog
 * scope, and a poller that acts on the next modal window.
 */
#include "GuiTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>

// m_Dir is declared before m_Tracer, so the temporary folder exists before the tracer opens its
// file inside it.
TTraceCapture::TTraceCapture()
    : m_Tracer(std::make_unique<TQynFileTracer>(m_Dir.filePath("trace.log")))
    , m_Previous(gFileTracer)
{
    m_Tracer->SetEnabled(true);
    gFileTracer = m_Tracer.get();
}

TTraceCapture::~TTraceCapture()
{
    // The previous tracer is restored before the owned one is destroyed, so gFileTracer never
    // points at a deleted tracer.
    gFileTracer = m_Previous;
}

QStringList TTraceCapture::Messages() const
{
    QFile file(m_Tracer->Filename());
    QStringList result;
    if (!file.open(QIODevice::ReadOnly))
        return result;
    // The lines are split on CRLF, and the text up to the first " : " is dropped as the time
    // stamp. A missing file gives an empty list.
    const QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const int sep = line.indexOf(" : ");
        result << (sep >= 0 ? line.mid(sep + 3) : line);
    }
    return result;
}

TDialogCapture::TDialogCapture()
    : m_Recorder(std::make_shared<TQynRecordingDialog>())
    , m_Scope(m_Recorder)
{}

void OnNextModal(std::function<void(QWidget *)> i_Action)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    // Polls every 10 ms, so it fires only while an event loop is running, such as the one a modal
    // exec() starts. The timer is stopped before the action runs, so the action is called once.
    QObject::connect(timer, &QTimer::timeout, [timer, i_Action] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            i_Action(modal);
        }
    });
    timer->start();
}
