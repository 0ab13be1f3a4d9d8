#include "foundation/QynRunAside.h"

#include <QEventLoop>
#include <QThread>

#include <memory>

namespace {

thread_local const std::atomic<bool> *tCancelled = nullptr;

} // namespace

bool QynRunAsideCancelled()
{
    return tCancelled && tCancelled->load();
}

bool QynRunAside(const std::function<void(const std::atomic<bool> &i_Cancelled)> &i_Work)
{
    std::atomic<bool> cancelled{false};
    QEventLoop loop;
    const std::unique_ptr<QThread> thread(
        QThread::create([&i_Work, &cancelled] {
            tCancelled = &cancelled;
            i_Work(cancelled);
        }));
    // Queued to this thread: the quit is handled inside exec() even when the work ends first.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    thread->start();
    loop.exec();
    // exec() also returns when the application quits: the work is then asked to stop.
    if (!thread->isFinished())
        cancelled = true;
    thread->wait();
    return !cancelled;
}
