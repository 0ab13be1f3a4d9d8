#include "foundation/ProcessLiveness.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <limits>
#include <unistd.h>

namespace {

// The boot time of /proc/stat ("btime", seconds since the epoch); 0 when unknown.
qint64 BootTime()
{
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // /proc files have no size: atEnd() would be true at once.
    for (const QByteArray &line : stat.readAll().split('\n'))
        if (line.startsWith("btime "))
            return line.mid(6).trimmed().toLongLong();
    return 0;
}

bool IsPid(qint64 i_iPid)
{
    return i_iPid > 0 && i_iPid <= std::numeric_limits<pid_t>::max();
}

// Whether kill() finds a process of that pid (a zombie included).
bool KillFinds(qint64 i_iPid)
{
    return ::kill(static_cast<pid_t>(i_iPid), 0) == 0 || errno == EPERM;
}

// What /proc says of a process: nothing (unreadable), a zombie, or its start time.
struct TStat
{
    bool bRead = false;
    bool bZombie = false;
    std::optional<QDateTime> Start;
};

TStat ReadStat(qint64 i_iPid)
{
    TStat out;
    QFile file(QStringLiteral("/proc/%1/stat").arg(i_iPid));
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const QByteArray stat = file.readAll();
    // "pid (name) state ...": the name may hold blanks and parentheses.
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return out;
    const QList<QByteArray> fields = stat.mid(nameEnd + 1).simplified().split(' ');
    constexpr int kState = 0, kStartTime = 19; // fields 3 and 22, counted after the name
    if (fields.size() <= kStartTime)
        return out;
    out.bRead = true;
    const QByteArray state = fields.at(kState);
    out.bZombie = state == "Z" || state == "X" || state == "x";
    bool bOk = false;
    const qint64 ticks = fields.at(kStartTime).toLongLong(&bOk);
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    const qint64 boot = BootTime();
    if (bOk && ticksPerSecond > 0 && boot > 0)
        out.Start =
            QDateTime::fromMSecsSinceEpoch(boot * 1000 + ticks * 1000 / ticksPerSecond, Qt::UTC);
    return out;
}

} // namespace

std::optional<QDateTime> ProcessLiveness::StartOf(qint64 i_iPid)
{
    if (!IsPid(i_iPid))
        return std::nullopt;
    const TStat stat = ReadStat(i_iPid);
    return stat.bZombie ? std::nullopt : stat.Start;
}

bool ProcessLiveness::IsRunning(qint64 i_iPid, const QDateTime &i_dtLeft)
{
    if (!IsPid(i_iPid) || !KillFinds(i_iPid))
        return false;
    const TStat stat = ReadStat(i_iPid);
    if (!stat.bRead)
        return true; // /proc does not tell (not mounted, hidden): kill() has the last word
    if (stat.bZombie)
        return false;
    // The boot time is rounded to the second: a margin of two keeps the doubt on the live side.
    constexpr qint64 kMargin_ms = 2000;
    return !i_dtLeft.isValid() || !stat.Start || stat.Start->msecsTo(i_dtLeft) > -kMargin_ms;
}
