#pragma once

// Scanners through SANE. The library is initialised once per process, on first use, and ended
// by shutdown() before the program's teardown. Listing and capabilities are quick calls;
// acquire() blocks for the whole batch and is meant to run on a worker thread (see ScanJob), one
// batch per device at a time.

#include "platform/scanner/ScannerTypes.h"

#include <atomic>
#include <functional>
#include <optional>

namespace scanner {

class SaneBackend
{
public:
    enum class ShutdownOutcome
    {
        Ended,
        NotStarted,
        AlreadyEnded,
        WrongThread
    };

    // Ends the library: running batches stop as if cancelled, every call in progress returns
    // (its devices closed), then sane_exit runs once, here. Call it on the thread that first
    // used the backend (the program's UI thread), before the application object goes; later
    // calls fail. WrongThread: the library was started by another thread and is left as it is.
    static ShutdownOutcome shutdown();

    // Local devices only (network scanners would make listing slow).
    static std::optional<QList<DeviceInfo>> listDevices(QString *o_Error = nullptr);
    static std::optional<Capabilities> capabilities(const QString &i_Device,
                                                    QString *o_Error = nullptr);
    // The feeder's paper sensor ("page-loaded"); Unknown when the device has none, does not
    // answer or cannot be opened.
    static FeederPaper feederPaper(const QString &i_Device, QString *o_Error = nullptr);

    // Scans until the request is satisfied, the feeder is empty, an error occurs or i_Cancel
    // becomes true. i_OnPage receives each image (1-bit Format_Mono for black and white, colour
    // 0 black; Grayscale8; RGB888) with its resolution set, numbered from 1.
    static ScanResult acquire(const ScanRequest &i_Request,
                              const std::function<void(const QImage &, int)> &i_OnPage,
                              const std::atomic_bool &i_Cancel);
};

} // namespace scanner
