/*
 * Answers questions about the running program from Qt's application object, the build-time
 * FOLIANTA_VERSION macro and /proc. Version text is parsed into at most four non-negative numbers
 * and padded to four. Process counting reads each numeric /proc entry's executable name. Restart
 * goes through a replaceable hook, kept in a function-local static, before falling back to a
 * detached relaunch followed by quit.
 */
#include "foundation/qynApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#ifndef FOLIANTA_VERSION
#define FOLIANTA_VERSION ""
#endif

namespace {
// Only a to z change, so the process-name comparison ignores ASCII case alone; other letters must
// match exactly.
QString UpperAscii(const QString &i_Text)
{
    QString result = i_Text;
    for (QChar &c : result) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return result;
}

// The executable's file name of a process: the link to its image, else its first argument,
// else its short command name.
QString ProcessExeName(const QString &i_ProcDir)
{
    const QString target = QFile::symLinkTarget(i_ProcDir + QStringLiteral("/exe"));
    if (!target.isEmpty())
        return QFileInfo(target.section(QStringLiteral(" (deleted)"), 0, 0)).fileName();
    QFile cmdline(i_ProcDir + QStringLiteral("/cmdline"));
    if (cmdline.open(QIODevice::ReadOnly)) {
        // The arguments are separated by NUL bytes; the first may be a full path, so only its file
        // name is kept.
        const QByteArray arg0 = cmdline.readAll().split('\0').value(0);
        if (!arg0.isEmpty())
            return QFileInfo(QFile::decodeName(arg0)).fileName();
    }
    QFile comm(i_ProcDir + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly))
        return QString::fromUtf8(comm.readAll()).trimmed();
    return QString();
}
} // namespace

QString TqynApplication::GetVersion(bool i_bShowBuildNumber)
{
    return FormatVersion(QStringLiteral(FOLIANTA_VERSION), i_bShowBuildNumber);
}

QString TqynApplication::FormatVersion(const QString &i_StrRawVersion, bool i_bShowBuildNumber)
{
    const QStringList parts = i_StrRawVersion.trimmed().split(u'.');
    QList<int> numbers;
    for (const QString &part : parts) {
        bool ok = false;
        const int n = part.toInt(&ok);
        if (!ok || n < 0)
            return QStringLiteral("???");
        numbers.append(n);
    }
    if (numbers.isEmpty() || numbers.size() > 4)
        return QStringLiteral("???");
    while (numbers.size() < 4)
        numbers.append(0);
    QStringList text;
    for (int i = 0; i < (i_bShowBuildNumber ? 4 : 3); ++i)
        text.append(QString::number(numbers[i]));
    return text.join(u'.');
}

QString TqynApplication::GetName()
{
    return QCoreApplication::applicationName();
}

QString TqynApplication::GetExeFolder()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

int TqynApplication::GetProcessCount(const QString &i_StrName)
{
    const QString wanted = UpperAscii(i_StrName);
    const QDir proc(QStringLiteral("/proc"));
    if (!proc.exists())
        return 0;
    int count = 0;
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        // Entries that are not unsigned numbers, such as "self", are not processes and are
        // skipped.
        entry.toUInt(&isPid);
        if (isPid && UpperAscii(ProcessExeName(proc.filePath(entry))) == wanted)
            ++count;
    }
    return count;
}

namespace {
std::function<bool()> &RestartHook()
{
    // A function-local static exists on first use, whatever order static objects are set up in.
    static std::function<bool()> hook;
    return hook;
}
} // namespace

void TqynApplication::SetRestartHook(std::function<bool()> i_Hook)
{
    RestartHook() = std::move(i_Hook);
}

bool TqynApplication::Restart()
{
    if (RestartHook())
        return RestartHook()();
    QStringList arguments = QCoreApplication::arguments();
    // The first argument is the program itself; applicationFilePath takes its place.
    if (!arguments.isEmpty())
        arguments.removeFirst();
    if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments))
        return false;
    // Quits only after the new instance has started, so a failed start leaves this one running.
    QCoreApplication::quit();
    return true;
}
