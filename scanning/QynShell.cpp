/*
 * Runs a program through QProcess with its stdout and stderr merged and no standard input, in the
 * temporary-folder environment, and takes the child's bounds when given. It then alternates a call
 * to the progress callback, a wait of at most the polling time and a read of the output, until the
 * child ends or the application closes. OutputLines cuts the merged output into lines as it
 * arrives. Each line goes to the caller's receiver and into a tail of at most 2048 bytes. Execute
 * reads that tail at the end to tell an out-of-memory ending from an ordinary failure, and to
 * trace a non-zero exit.
 */
#include "scanning/QynShell.h"

#include "foundation/QynFileTracer.h"
#include "scanning/GsTempFolder.h"

#include <QFileInfo>
#include <QProcess>

namespace {

// Hands complete lines to the receiver and keeps the tail of the output for the trace.
class OutputLines
{
public:
    // Holds a reference to the receiver, not a copy. This is sound here only because the object
    // lives inside Execute, which holds the receiver for the whole run.
    explicit OutputLines(const TQynShell::TFuncOutputLine &i_OnLine)
        : m_OnLine(i_OnLine)
    {}
    void feed(const QByteArray &i_Data)
    {
        // Output arrives in pieces that may cut a line anywhere, so the bytes after the last
        // newline wait for the next feed. For example, "ab\ncd" emits "ab" and keeps "cd", and a
        // later "e\n" emits "cde".
        m_Pending += i_Data;
        qsizetype end = 0;
        while ((end = m_Pending.indexOf('\n')) >= 0) {
            emitLine(m_Pending.left(end));
            m_Pending.remove(0, end + 1);
        }
    }
    // Called after the last read, so a final line without a newline still reaches the receiver and
    // the tail.
    void flush()
    {
        if (!m_Pending.isEmpty()) {
            emitLine(m_Pending);
            m_Pending.clear();
        }
    }
    QString tail() const { return QString::fromLocal8Bit(m_Tail).trimmed(); }

private:
    void emitLine(QByteArray i_Line)
    {
        // Drops a trailing carriage return, so CRLF output gives the same lines as LF output.
        if (i_Line.endsWith('\r')) {
            i_Line.chop(1);
        }
        if (m_OnLine) {
            m_OnLine(i_Line);
        }
        m_Tail += i_Line + '\n';
        // Keeps only the last 2048 bytes, so a long run's output takes bounded memory and the
        // trace shows how it ended.
        if (m_Tail.size() > 2048) {
            m_Tail = m_Tail.right(2048);
        }
    }
    const TQynShell::TFuncOutputLine &m_OnLine;
    QByteArray m_Pending;
    QByteArray m_Tail;
};

void stop(QProcess &io_Process)
{
    // Asks the child to end, then kills it if it is still running after 2 s. The last wait lets
    // QProcess collect its exit.
    io_Process.terminate();
    if (!io_Process.waitForFinished(2000)) {
        io_Process.kill();
        io_Process.waitForFinished(5000);
    }
}

} // namespace

int TQynShell::Execute(const QString &i_ExeFilename, const QStringList &i_Arguments,
                       int i_PollingTime_ms,
                       const TFuncParameterizedProcessMessage &i_FuncProcessMessage,
                       const TFuncAppClosing &i_FuncAppClosing,
                       const TFuncOutputLine &i_OnOutputLine,
                       const std::optional<imaging::ProgramBounds> &i_Bounds)
{
    const QFileInfo exe(i_ExeFilename);
    // A missing program or a polling interval of 0 or less gives kExitNotStarted before any
    // process exists.
    if (i_ExeFilename.isEmpty() || !exe.exists() || i_PollingTime_ms <= 0) {
        return kExitNotStarted;
    }
    QProcess process;
    process.setProgram(exe.absoluteFilePath());
    process.setArguments(i_Arguments);
    process.setWorkingDirectory(exe.absolutePath());
    // Merged channels let one readAll take stdout and stderr interleaved. The null standard input
    // keeps a program that reads input from waiting for it.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    // Work files of the program (Ghostscript's gs_XXXXXX) go to the run's private folder.
    process.setProcessEnvironment(GsTempFolder::Environment());
    if (i_Bounds) {
        imaging::BoundProgram(process, *i_Bounds);
    } else {
        imaging::EndWithThisProcess(process);
    }
    process.start();
    if (!process.waitForStarted()) {
        QynTrace(QStringLiteral("Cannot start %1: %2").arg(i_ExeFilename, process.errorString()));
        return kExitNotStarted;
    }
    OutputLines output(i_OnOutputLine);
    for (;;) {
        if (i_FuncProcessMessage) {
            i_FuncProcessMessage(nullptr);
        }
        // Reading after every wait drains the pipe while the child writes. The state test also
        // stops the loop for a child that ended without waitForFinished returning true.
        const bool finished = process.waitForFinished(i_PollingTime_ms);
        output.feed(process.readAll());
        if (finished || process.state() == QProcess::NotRunning) {
            break;
        }
        // The cancellation test runs only while the child is still running, so a child that has
        // already ended is never reported as given up.
        if (i_FuncAppClosing && i_FuncAppClosing()) {
            stop(process);
            QynTrace(QStringLiteral("Wait for %1 given up: the application is closing")
                         .arg(exe.fileName()));
            return kExitGivenUp;
        }
    }
    // Takes the output written between the last poll and the exit, then emits the last
    // unterminated line before the tail is read.
    output.feed(process.readAll());
    output.flush();
    const int code =
        process.exitStatus() == QProcess::NormalExit ? process.exitCode() : kExitCrashed;
    // A crash replaces the exit code with kExitCrashed. Only then is the raw exitCode() tested
    // against the processor-time bound.
    if (code == kExitCrashed && i_Bounds &&
        imaging::EndedByProcessorTimeBound(process.exitCode())) {
        QynTrace(QStringLiteral("%1 ended: more than %2 s of processor time")
                     .arg(exe.fileName())
                     .arg(i_Bounds->cpuTime_s));
        return kExitOverBounds;
    }
    // Under bounds, a non-zero exit whose last output mentions VMerror counts as out of memory.
    // Without bounds, the same text is an ordinary failure.
    if (code != 0 && i_Bounds && output.tail().contains(QLatin1String("VMerror"))) {
        QynTrace(QStringLiteral("%1 ended: out of its %2 MB of memory")
                     .arg(exe.fileName())
                     .arg(i_Bounds->memoryBytes >> 20));
        return kExitOverBounds;
    }
    if (code != 0) {
        QynTrace(QStringLiteral("%1 ended with code %2: %3")
                     .arg(exe.fileName(), QString::number(code), output.tail()));
    }
    return code;
}
