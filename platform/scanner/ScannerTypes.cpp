/*
 * Turns device descriptions and scan statuses into the short texts used for display, settings and
 * traces.
 */
#include "platform/scanner/ScannerTypes.h"

namespace scanner {

QString DeviceInfo::displayName() const
{
    // trimmed() makes an empty vendor and model collapse from " " to empty, so only the device
    // name is shown; "Noname", "X" and "test:0" give "Noname X (test:0)".
    const QString label = QStringLiteral("%1 %2").arg(vendor, model).trimmed();
    return label.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(label, name);
}

QString statusName(ScanStatus i_Status)
{
    switch (i_Status) {
    case ScanStatus::Ok:
        return QStringLiteral("ok");
    case ScanStatus::Cancelled:
        return QStringLiteral("cancelled");
    case ScanStatus::NoPaper:
        return QStringLiteral("no paper in the feeder");
    case ScanStatus::Jammed:
        return QStringLiteral("paper jam");
    case ScanStatus::Busy:
        return QStringLiteral("device busy");
    case ScanStatus::CoverOpen:
        return QStringLiteral("cover open");
    case ScanStatus::DeviceNotFound:
        return QStringLiteral("device not found");
    case ScanStatus::AccessDenied:
        return QStringLiteral("access denied");
    case ScanStatus::IoError:
        return QStringLiteral("input/output error");
    case ScanStatus::Failed:
        return QStringLiteral("failed");
    }
    // Reached only for a value outside the listed enumerators, such as a cast integer.
    return QStringLiteral("unknown");
}

} // namespace scanner
