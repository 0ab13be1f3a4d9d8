#include "platform/scanner/DriverThreads.h"

#include <QDir>
#include <QFile>
#include <thread>

namespace scanner {

std::set<long> DriverThreads::threadIds()
{
    std::set<long> ids;
    const QStringList names = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs);
    for (const QString &name : names) {
        bool ok = false;
        const long id = name.toLong(&ok);
        if (ok) {
            ids.insert(id);
        }
    }
    return ids;
}

namespace {

// The kernel tells a thread's system call only while the thread sleeps: "running" while it runs
// or waits for a processor, "-1 ..." when it is stopped in user code, the call's number when it
// is blocked in one. A thread gone cannot hold anything either.
bool isSettled(long i_Id)
{
    QFile syscall(QStringLiteral("/proc/self/task/%1/syscall").arg(i_Id));
    if (!syscall.open(QIODevice::ReadOnly)) {
        return !QFile::exists(QStringLiteral("/proc/self/task/%1").arg(i_Id));
    }
    const QByteArray state = syscall.readAll().trimmed();
    if (state.isEmpty()) {
        return !QFile::exists(QStringLiteral("/proc/self/task/%1").arg(i_Id)); // ended meanwhile
    }
    return state != "running" && !state.startsWith("-1");
}

} // namespace

void DriverThreads::keepNewSince(const std::set<long> &i_Before)
{
    for (const long id : threadIds()) {
        if (!i_Before.count(id)) {
            m_Kept.insert(id);
        }
    }
}

bool DriverThreads::settle(std::chrono::milliseconds i_Bound) const
{
    const auto deadline = std::chrono::steady_clock::now() + i_Bound;
    for (;;) {
        bool settled = true;
        for (const long id : m_Kept) {
            if (!isSettled(id)) {
                settled = false;
                break;
            }
        }
        if (settled) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace scanner
