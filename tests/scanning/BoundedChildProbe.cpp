// A helper program for the bounded-child tests: it does what its first argument names, as a
// well-behaved or a hostile piece of work would, through the helper side of the bounded child.

#include "platform/imaging/BoundedChild.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

QByteArray work(const QStringList &i_Arguments)
{
    const QString what = i_Arguments.value(0);
    if (what == QLatin1String("answer"))
        return QByteArray("facts\0more", 10);
    if (what == QLatin1String("empty"))
        return QByteArray();
    if (what == QLatin1String("echo")) // the arguments after the first, one a line
        return i_Arguments.mid(1).join(QLatin1Char('\n')).toUtf8();
    if (what == QLatin1String("files")) // the open file descriptors
        return QDir(QStringLiteral("/proc/self/fd"))
            .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)
            .join(QLatin1Char(' '))
            .toUtf8();
    if (what == QLatin1String("throw"))
        throw std::runtime_error("damaged file");
    if (what == QLatin1String("wait"))
        for (;;)
            pause();
    if (what == QLatin1String("spin")) {
        volatile unsigned long n = 0;
        for (;;)
            n = n + 1;
    }
    if (what == QLatin1String("grow")) {
        std::vector<std::vector<char>> blocks;
        for (;;)
            blocks.emplace_back(16 << 20, 'x');
    }
    if (what == QLatin1String("long"))
        return QByteArray(1 << 20, 'a');
    if (what == QLatin1String("die"))
        _exit(3);
    if (what == QLatin1String("abort"))
        std::abort();
    if (what == QLatin1String("signal")) // a crash of the kind the second argument names
        raise(i_Arguments.value(1).toInt());
    if (what == QLatin1String("helper")) { // starts a long helper, names it, and waits
        QProcess helper;
        helper.setProgram(QStringLiteral("/bin/sleep"));
        helper.setArguments({QStringLiteral("300")});
        imaging::BoundProgram(helper, {300, size_t(256) << 20});
        helper.start();
        if (!helper.waitForStarted())
            throw std::runtime_error("no helper");
        QFile named(i_Arguments.value(1));
        if (!named.open(QIODevice::WriteOnly) ||
            named.write(QByteArray::number(helper.processId())) <= 0)
            throw std::runtime_error("helper not named");
        named.close();
        for (;;)
            pause();
    }
    if (what == QLatin1String("slow")) {
        usleep(200000); // time for the test to stop the child
        return QByteArray("signed");
    }
    throw std::invalid_argument("unknown work");
}

} // namespace

int main(int argc, char **argv)
{
    return imaging::ServeBoundedWork(argc, argv, work);
}
