#pragma once

// The program's diagnostic journal: one time-stamped line per event in a UTF-8 text file
// (CR LF line ends, readable by its owner only). The file is opened and closed for every line,
// so other programs may read or remove it while the application runs. Every line goes through
// TQynSecretFilter. Write failures are swallowed: tracing never disturbs the caller.

#include <QMutex>
#include <QString>
#include <exception>
#include <source_location>

class TQynFileTracer
{
public:
    explicit TQynFileTracer(QString i_Filename);

    QString Filename() const { return FFilename; }
    bool Enabled() const { return FIsEnabled; }
    void SetEnabled(bool i_Enabled) { FIsEnabled = i_Enabled; }

    // "dd-MM-yy hh:mm:ss.zzz : message" and, with i_ShowCaller, " (caller: Class::Method())".
    void Add(const QString &i_Message, bool i_ShowCaller = false,
             std::source_location i_Loc = std::source_location::current());
    // "prefix EXC (ExceptionClass): what (caller: Class::Method())".
    void Add(const QString &i_prefix, const std::exception &i_Exc,
             std::source_location i_Loc = std::source_location::current());
    // Starts afresh, whether or not tracing is enabled: the previous run's file becomes the
    // file name followed by ".1" (replacing an older one), so that the reason of a restart
    // survives the new run. Failures are ignored.
    void Cleanup();

    // Outside text (addresses, server replies, file contents) on its way into a trace line:
    // masked (TQynSecretFilter) and cut to MaxField characters, followed by the number of
    // characters left out. Masking comes first, so a cut never leaves part of a secret.
    static QString Field(const QString &i_Text);
    static QString Field(const QByteArray &i_Utf8) { return Field(QString::fromUtf8(i_Utf8)); }
    static constexpr qsizetype MaxField = 2000;
    // Every line is cut to this many characters, whatever its fields.
    static constexpr qsizetype MaxLine = 16000;

    // "Class::Method" from a compiler function signature; empty when there is none.
    static QString CallerName(const std::source_location &i_Loc);
    static QString CallerNameFromSignature(const QString &i_Signature);
    // The demangled class name of a caught exception.
    static QString ExceptionClassName(const std::exception &i_Exc);

private:
    QString FFilename;
    bool FIsEnabled = false;
    QMutex FMutex; // workers (archive pruning) may trace too
};

// Owned by the program block; nullptr means no tracing at all.
extern TQynFileTracer *gFileTracer;

void QynTrace(const QString &i_Message, bool i_ShowCaller = false,
              std::source_location i_Loc = std::source_location::current());
void QynTraceExc(const QString &i_prefix, const std::exception &i_Exc,
                 std::source_location i_Loc = std::source_location::current());
