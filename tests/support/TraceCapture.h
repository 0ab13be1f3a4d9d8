#pragma once
// Points the global tracer at a trace file in a temporary folder for the object's lifetime
// (also when an assertion ends the test early) and reads it back.

#include "foundation/QynFileTracer.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

class TTraceCapture
{
public:
    TTraceCapture()
        : m_Tracer(m_Dir.filePath(QStringLiteral("trace.log")))
        , m_Previous(gFileTracer)
    {
        m_Tracer.SetEnabled(true);
        gFileTracer = &m_Tracer;
    }
    ~TTraceCapture() { gFileTracer = m_Previous; }
    TTraceCapture(const TTraceCapture &) = delete;
    TTraceCapture &operator=(const TTraceCapture &) = delete;

    QString Filename() const { return m_Tracer.Filename(); }
    QByteArray Text() const
    {
        QFile file(m_Tracer.Filename());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_Dir;
    TQynFileTracer m_Tracer;
    TQynFileTracer *m_Previous;
};
