#include "platform/scanner/ScanJob.h"

#include "platform/scanner/SaneBackend.h"

#include <QMetaObject>
#include <QPointer>

namespace scanner {

ScanJob::ScanJob(QObject *i_Parent)
    : QObject(i_Parent)
{
    qRegisterMetaType<scanner::ScanResult>();
}

ScanJob::~ScanJob()
{
    cancel();
    waitForWorker();
}

void ScanJob::waitForWorker()
{
    if (m_Worker.joinable()) {
        m_Worker.join();
    }
}

bool ScanJob::start(const ScanRequest &i_Request)
{
    if (m_Running.load()) {
        return false;
    }
    waitForWorker();
    m_Cancel.store(false);
    m_Running.store(true);
    m_Worker = std::thread([this, i_Request] {
        // Each signal is posted to this object's thread; the worker never touches the object
        // otherwise, and the destructor joins the worker before the object goes.
        const ScanResult result = SaneBackend::acquire(
            i_Request,
            [this](const QImage &image, int number) {
                QMetaObject::invokeMethod(
                    this, [this, image, number] { emit pageAcquired(image, number); },
                    Qt::QueuedConnection);
            },
            m_Cancel);
        const ScanResult reported = result;
        QMetaObject::invokeMethod(
            this,
            [this, reported] {
                m_Running.store(false);
                emit finished(reported);
            },
            Qt::QueuedConnection);
    });
    return true;
}

} // namespace scanner
