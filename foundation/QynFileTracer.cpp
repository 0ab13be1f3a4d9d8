#include "foundation/QynFileTracer.h"

#include "foundation/QynRoutine.h"
#include "foundation/QynSecretFilter.h"

#include <QDateTime>
#include <QFile>

#include <QMutexLocker>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <typeinfo>
#include <unistd.h>

TQynFileTracer *gFileTracer = nullptr;

namespace {

// Cuts a compiler signature ("void ns::TFoo::Bar(int) const", lambdas, templates) down to the
// last two name components of the function: "TFoo::Bar".
QString TrimSignature(const QString &i_Signature)
{
    // The name ends at the parenthesis that opens the parameter list: the first '(' at
    // template depth 0 that follows a name character.
    int depth = 0;
    qsizetype end = -1;
    for (qsizetype i = 0; i < i_Signature.size(); ++i) {
        const QChar c = i_Signature[i];
        if (c == u'<')
            ++depth;
        else if (c == u'>' && depth > 0)
            --depth;
        else if (c == u'(' && depth == 0 && i > 0 &&
                 (i_Signature[i - 1].isLetterOrNumber() || i_Signature[i - 1] == u'_')) {
            end = i;
            break;
        }
    }
    if (end < 0)
        return QString();
    // The name starts after the last blank at template depth 0 before it.
    qsizetype start = 0;
    depth = 0;
    for (qsizetype i = end - 1; i >= 0; --i) {
        const QChar c = i_Signature[i];
        if (c == u'>')
            ++depth;
        else if (c == u'<' && depth > 0)
            --depth;
        else if ((c == u' ' || c == u'*' || c == u'&') && depth == 0) {
            start = i + 1;
            break;
        }
    }
    QString name = i_Signature.mid(start, end - start);
    // Drop template arguments, keep the last two components.
    QString plain;
    depth = 0;
    for (const QChar c : name) {
        if (c == u'<')
            ++depth;
        else if (c == u'>' && depth > 0)
            --depth;
        else if (depth == 0)
            plain += c;
    }
    const QStringList parts = plain.split(QStringLiteral("::"), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    return parts.size() == 1 ? parts.last()
                             : parts[parts.size() - 2] + QStringLiteral("::") + parts.last();
}

} // namespace

TQynFileTracer::TQynFileTracer(QString i_Filename)
    : FFilename(std::move(i_Filename))
{}

void TQynFileTracer::Add(const QString &i_Message, bool i_ShowCaller, std::source_location i_Loc)
{
    if (!FIsEnabled)
        return;
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yy hh:mm:ss.zzz"));
    const QString suffix =
        i_ShowCaller ? QStringLiteral(" (caller: %1())").arg(CallerName(i_Loc)) : QString();
    const QString line = QynRoutine::CutText(
        TQynSecretFilter::Mask(QStringLiteral("%1 : %2%3").arg(stamp, i_Message, suffix)), MaxLine);
    QMutexLocker lock(&FMutex);
    // Created readable by its owner only: traces may describe the user's documents. A symbolic
    // link in its place is not followed (it could point the lines at another file).
    const int fd = ::open(QFile::encodeName(FFilename).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;         // a lost line never disturbs the caller
    ::fchmod(fd, 0600); // also a file left by someone else with wider rights
    QFile file;
    if (file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle))
        file.write(line.toUtf8() + "\r\n");
    else
        ::close(fd);
}

void TQynFileTracer::Add(const QString &i_prefix, const std::exception &i_Exc,
                         std::source_location i_Loc)
{
    Add(QStringLiteral("%1 EXC (%2): %3 (caller: %4())")
            .arg(i_prefix, ExceptionClassName(i_Exc), QString::fromUtf8(i_Exc.what()),
                 CallerName(i_Loc)),
        false, i_Loc);
}

void TQynFileTracer::Cleanup()
{
    QMutexLocker lock(&FMutex);
    const QByteArray current = QFile::encodeName(FFilename);
    const QByteArray previous = QFile::encodeName(FFilename + QStringLiteral(".1"));
    // rename() replaces the older copy in one step; a link in the trace's place moves as is.
    if (::rename(current.constData(), previous.constData()) != 0)
        QFile::remove(FFilename);
}

QString TQynFileTracer::Field(const QString &i_Text)
{
    // Only the start is kept, so only the start is masked: a reply may be megabytes, and the
    // fields are built whether or not tracing is on. The last kMaskMargin characters of the
    // masked start (more than any secret) are dropped too: a secret cut where the start ends
    // lies wholly in them, however much the masking shortened the text before it.
    constexpr qsizetype kMaskMargin = 4096;
    if (i_Text.size() <= MaxField + kMaskMargin)
        return QynRoutine::CutText(TQynSecretFilter::Mask(i_Text), MaxField);
    const QString start = TQynSecretFilter::Mask(i_Text.left(MaxField + kMaskMargin));
    return QynRoutine::CutText(start,
                               std::clamp<qsizetype>(start.size() - kMaskMargin, 0, MaxField),
                               i_Text.size() - (MaxField + kMaskMargin));
}

QString TQynFileTracer::CallerName(const std::source_location &i_Loc)
{
    const char *signature = i_Loc.function_name();
    return signature ? TrimSignature(QString::fromUtf8(signature)) : QString();
}

QString TQynFileTracer::CallerNameFromSignature(const QString &i_Signature)
{
    return TrimSignature(i_Signature);
}

QString TQynFileTracer::ExceptionClassName(const std::exception &i_Exc)
{
    const char *mangled = typeid(i_Exc).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return QString::fromUtf8(status == 0 && demangled ? demangled.get() : mangled);
}

void QynTrace(const QString &i_Message, bool i_ShowCaller, std::source_location i_Loc)
{
    if (gFileTracer)
        gFileTracer->Add(i_Message, i_ShowCaller, i_Loc);
}

void QynTraceExc(const QString &i_prefix, const std::exception &i_Exc, std::source_location i_Loc)
{
    if (gFileTracer)
        gFileTracer->Add(i_prefix, i_Exc, i_Loc);
}
