#include "foundation/QynRunAside.h"

#include <QEventLoop>
#include <QThread>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

thread_local const std::atomic<bool> *tCancelled = nullptr;

struct TAsideWork
{
    std::atomic<bool> *Cancelled;
    QThread *Thread;
};
// The works this thread is waiting for; each belongs to a frame of QynRunAside below the caller
// of QynRunAsideStopAndWait on this same thread, so none ends while that one waits.
thread_local std::vector<TAsideWork> tWorks;

} // namespace

bool QynRunAsideCancelled()
{
    return tCancelled && tCancelled->load();
}

bool QynRunAside(const std::function<void(const std::atomic<bool> &i_Cancelled)> &i_Work)
{
    std::atomic<bool> cancelled{false};
    QEventLoop loop;
    const std::unique_ptr<QThread> thread(QThread::create([&i_Work, &cancelled] {
        tCancelled = &cancelled;
        i_Work(cancelled);
    }));
    // Queued to this thread: the quit is handled inside exec() even when the work ends first.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    thread->start();
    tWorks.push_back({&cancelled, thread.get()});
    loop.exec();
    tWorks.erase(std::find_if(tWorks.begin(), tWorks.end(),
                              [&](const TAsideWork &i_W) { return i_W.Cancelled == &cancelled; }));
    // exec() also returns when the application quits: the work is then asked to stop.
    if (!thread->isFinished())
        cancelled = true;
    thread->wait();
    return !cancelled;
}

void QynRunAsideStopAndWait()
{
    for (const TAsideWork &work : tWorks)
        *work.Cancelled = true;
    for (const TAsideWork &work : tWorks)
        work.Thread->wait();
}
