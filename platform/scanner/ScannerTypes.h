#pragma once

// What the program asks of a scanner and what it gets back, independent of the scanner API.

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace scanner {

struct DeviceInfo
{
    QString name;   // the backend's device name, e.g. "test:0"
    QString vendor; // e.g. "Noname"
    QString model;  // e.g. "frontend-tester virtual device"
    QString type;   // e.g. "virtual device", "flatbed scanner"
    // The name shown and stored in the settings: vendor and model, then the device name in
    // parentheses, since two devices of one model are common.
    QString displayName() const;
};

enum class Source
{
    Feeder,
    Flatbed,
    Automatic, // the feeder when it holds paper, else the flatbed
};

// Whether a feeder holds paper, as its sensor tells before a scan.
enum class FeederPaper
{
    Unknown, // no sensor: the device finds out only when it feeds
    Loaded,
    Empty,
};

enum class ColourMode
{
    BlackAndWhite,
    Grey,
    Colour,
};

enum class PaperSize
{
    A4,
    A3,
};

struct Range
{
    double min = 0;
    double max = 0;
    double step = 0;
    bool isValid() const { return max > min; }
};

struct Capabilities
{
    QStringList sources; // as the device names them
    bool hasFlatbed = false;
    bool hasFeeder = false;
    bool hasDuplex = false;
    QStringList modes;      // as the device names them
    QList<int> resolutions; // allowed values when the device lists them
    Range resolutionRange;  // when the device gives a range
    double maxWidthMm = 0;
    double maxHeightMm = 0;
    std::optional<Range> brightness;
    std::optional<Range> contrast;
    // The device's current settings, as far as it reports them.
    std::optional<double> currentResolution;
    QString currentMode; // as the device names it
    std::optional<int> depth;
    std::optional<bool> feederLoaded; // the feeder's paper sensor; nullopt without one
};

struct ScanRequest
{
    QString device; // backend device name
    Source source = Source::Feeder;
    bool duplex = false; // ignored when the device has no duplex
    int dpi = 300;       // clamped to the device's range
    ColourMode colour = ColourMode::BlackAndWhite;
    PaperSize paper = PaperSize::A4;  // clamped to the device's area
    int maxImages = 0;                // 0: until the feeder is empty
    std::optional<double> brightness; // in the device's own range
    std::optional<double> contrast;
    // Backend-specific options set last, by name (e.g. the test device's error injection).
    QList<QPair<QString, QString>> backendOptions;
};

enum class ScanStatus
{
    Ok,
    Cancelled,
    NoPaper, // the feeder was empty before the first sheet
    Jammed,
    Busy,
    CoverOpen,
    DeviceNotFound,
    AccessDenied,
    IoError,
    Failed, // anything else the backend reported
};

struct ScanResult
{
    ScanStatus status = ScanStatus::Ok;
    int images = 0;  // images delivered
    QString message; // the backend's own text, for the trace
};

// A short English name of a status, for traces.
QString statusName(ScanStatus i_Status);

} // namespace scanner

Q_DECLARE_METATYPE(scanner::ScanResult)
