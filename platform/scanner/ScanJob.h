#pragma once

// Runs one scan batch on a worker thread and delivers its pages to the thread that owns the job
// (the caller's), as queued signals: pageAcquired for each image in order, then finished once.

#include "platform/scanner/ScannerTypes.h"

#include <QObject>
#include <atomic>
#include <memory>
#include <thread>

namespace scanner {

class ScanJob : public QObject
{
    Q_OBJECT
public:
    explicit ScanJob(QObject *i_Parent = nullptr);
    ~ScanJob() override; // cancels and waits for a running batch

    // False when a batch is still running.
    bool start(const ScanRequest &i_Request);
    bool isRunning() const { return m_Running.load(); }
    // Asks the running batch to stop after the current read; finished reports Cancelled.
    void cancel() { m_Cancel.store(true); }
    // Blocks until the worker ended (the queued signals still have to be delivered).
    void waitForWorker();

signals:
    void pageAcquired(const QImage &image, int imageNumber);
    void finished(const scanner::ScanResult &result);

private:
    std::thread m_Worker;
    std::atomic_bool m_Cancel{false};
    std::atomic_bool m_Running{false};
};

} // namespace scanner
