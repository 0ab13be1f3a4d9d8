/*
 * Drives scanners through the SANE C library. Each public SaneBackend call holds a LibraryUse,
 * which counts one use of the SaneLibrary singleton so that shutdown() can wait for all of them
 * before sane_exit. Within that use, a Device wraps an opened handle and looks its options up by
 * name. acquire() opens the device and maps the request onto its options in configure(), then
 * loops readPage() per page: it starts the scan through DriverThreads, reads every frame and
 * assembles them with buildImage(), and finish() converts the page to the delivered mode and
 * resolution before the page callback. Each started scan ends through cancelScan(), whether it
 * finished, failed or was cancelled.
 */
#include "platform/scanner/SaneBackend.h"

#include "platform/scanner/DriverThreads.h"

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <sane/sane.h>
#include <sane/saneopts.h>
#include <thread>
#include <vector>

namespace scanner {

namespace {

using ShutdownOutcome = SaneBackend::ShutdownOutcome;

// sane_init on first use; sane_exit once, from shutdown(), on the thread that initialised the
// library, after every use of it (and every device it opened) ended. Backends of Debian's
// default configuration (genesys, canon630u, ...) crash when sane_exit runs from the process's
// exit handlers, after the program's own teardown, so it is never left to a static destructor.
class SaneLibrary
{
public:
    static SaneLibrary &instance()
    {
        // A function-local static, so it is built on first call; sane_exit is tied only to
        // shutdown(), never to its destruction.
        static SaneLibrary library;
        return library;
    }

    // Takes a use of the library, initialising it on first use; false (with the reason) once
    // it ended or when it did not start.
    bool take(QString *o_Error)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_bEnded) {
            if (o_Error) {
                *o_Error = QStringLiteral("the scanner library has ended");
            }
            return false;
        }
        // sane_init runs at most once. Its status is kept, so after a failed init every later take
        // returns that same reason without retrying.
        if (!m_bInitialised) {
            m_Status = sane_init(nullptr, nullptr);
            m_bInitialised = true;
            // The initialising thread is recorded because shutdown() calls sane_exit only from it.
            m_Owner = std::this_thread::get_id();
        }
        if (m_Status != SANE_STATUS_GOOD) {
            if (o_Error) {
                *o_Error = QString::fromUtf8(sane_strstatus(m_Status));
            }
            return false;
        }
        // A use is counted only when the library is usable, and LibraryUse releases only what it
        // took, so m_iUses never drops below zero.
        ++m_iUses;
        return true;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        --m_iUses;
        // Wakes a shutdown() that is waiting for the uses to reach zero.
        m_Idle.notify_all();
    }
    // Batches in progress read this without the lock, hence the atomic flag.
    bool isEnding() const { return m_bEnding.load(); }

    ShutdownOutcome shutdown()
    {
        // Set before waiting, so running batches see isCancelled() and stop, letting their uses
        // drop to zero; it stays set afterwards.
        m_bEnding.store(true);
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Idle.wait(lock, [this] { return m_iUses == 0; });
        // A second call only reports the first one's end, so sane_exit never runs twice.
        if (m_bEnded) {
            return ShutdownOutcome::AlreadyEnded;
        }
        m_bEnded = true;
        // A library never initialised, or whose init failed, is marked ended without sane_exit.
        if (!m_bInitialised || m_Status != SANE_STATUS_GOOD) {
            return ShutdownOutcome::NotStarted;
        }
        if (m_Owner != std::this_thread::get_id()) {
            // Another thread's exit could crash the drivers' threads: the process keeps them.
            return ShutdownOutcome::WrongThread;
        }
        sane_exit();
        return ShutdownOutcome::Ended;
    }

    // Serialises sane_get_devices: the SANE device list stays valid only until the next such call,
    // so it is copied under this lock.
    static std::mutex &listLock()
    {
        static std::mutex lock;
        return lock;
    }

private:
    SaneLibrary() = default;

    std::mutex m_Lock;
    std::condition_variable m_Idle;
    int m_iUses = 0;
    bool m_bInitialised = false;
    bool m_bEnded = false;
    std::atomic_bool m_bEnding{false};
    SANE_Status m_Status = SANE_STATUS_INVAL;
    std::thread::id m_Owner;
};

// One use of the library for the scope's length (the devices opened in it close first).
class LibraryUse
{
public:
    // The use is taken at construction, with the reason written to o_Error when it cannot be; test
    // the object before using the library.
    explicit LibraryUse(QString *o_Error)
        : m_bTaken(SaneLibrary::instance().take(o_Error))
    {}
    ~LibraryUse()
    {
        if (m_bTaken) {
            SaneLibrary::instance().release();
        }
    }
    LibraryUse(const LibraryUse &) = delete;
    LibraryUse &operator=(const LibraryUse &) = delete;
    explicit operator bool() const { return m_bTaken; }

private:
    bool m_bTaken;
};

// A batch stops when its caller cancels it or the library is ending.
bool isCancelled(const std::atomic_bool &i_Cancel)
{
    return i_Cancel.load() || SaneLibrary::instance().isEnding();
}

// EOF counts as success because it is how a read ends a frame. INVAL is reported as a device not
// found, and unlisted statuses are plain failures.
ScanStatus toScanStatus(SANE_Status i_Status)
{
    switch (i_Status) {
    case SANE_STATUS_GOOD:
    case SANE_STATUS_EOF:
        return ScanStatus::Ok;
    case SANE_STATUS_CANCELLED:
        return ScanStatus::Cancelled;
    case SANE_STATUS_NO_DOCS:
        return ScanStatus::NoPaper;
    case SANE_STATUS_JAMMED:
        return ScanStatus::Jammed;
    case SANE_STATUS_DEVICE_BUSY:
        return ScanStatus::Busy;
    case SANE_STATUS_COVER_OPEN:
        return ScanStatus::CoverOpen;
    case SANE_STATUS_ACCESS_DENIED:
        return ScanStatus::AccessDenied;
    case SANE_STATUS_IO_ERROR:
        return ScanStatus::IoError;
    case SANE_STATUS_INVAL:
        return ScanStatus::DeviceNotFound;
    default:
        return ScanStatus::Failed;
    }
}

// The message is the context, a colon and SANE's text for the status, returned along with the
// number of pages already delivered.
ScanResult failure(SANE_Status i_Status, int i_Images, const QString &i_Context)
{
    return {toScanStatus(i_Status), i_Images,
            i_Context + QStringLiteral(": ") + QString::fromUtf8(sane_strstatus(i_Status))};
}

// One open device; closed on destruction.
class Device
{
public:
    static std::unique_ptr<Device> open(const QString &i_Name, SANE_Status *o_Status)
    {
        SANE_Handle handle = nullptr;
        *o_Status = sane_open(i_Name.toUtf8().constData(), &handle);
        if (*o_Status != SANE_STATUS_GOOD) {
            return nullptr;
        }
        // The handle is wrapped only after sane_open succeeded, so the destructor never closes a
        // handle that was not opened.
        return std::unique_ptr<Device>(new Device(handle));
    }
    ~Device() { sane_close(m_Handle); }
    SANE_Handle handle() const { return m_Handle; }

    int find(const char *i_Name) const
    {
        // In SANE, option 0 holds the option count, so the search starts at 1 and runs until the
        // driver returns no descriptor. -1 means absent, and descriptor() turns it into null.
        for (SANE_Int i = 1;; ++i) {
            const SANE_Option_Descriptor *d = sane_get_option_descriptor(m_Handle, i);
            if (!d) {
                return -1;
            }
            if (d->name && std::strcmp(d->name, i_Name) == 0) {
                return i;
            }
        }
    }
    const SANE_Option_Descriptor *descriptor(int i_Index) const
    {
        return i_Index > 0 ? sane_get_option_descriptor(m_Handle, i_Index) : nullptr;
    }
    bool isUsable(int i_Index) const
    {
        const SANE_Option_Descriptor *d = descriptor(i_Index);
        // The setters report inactive or read-only options as UNSUPPORTED instead of sending them
        // to the driver.
        return d && SANE_OPTION_IS_ACTIVE(d->cap) && SANE_OPTION_IS_SETTABLE(d->cap);
    }
    QStringList stringList(const char *i_Name) const
    {
        QStringList values;
        const SANE_Option_Descriptor *d = descriptor(find(i_Name));
        if (d && d->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
            // The string list ends at its null entry.
            for (const SANE_String_Const *s = d->constraint.string_list; *s; ++s) {
                values.append(QString::fromUtf8(*s));
            }
        }
        return values;
    }
    SANE_Status setString(const char *i_Name, const QString &i_Value)
    {
        const int index = find(i_Name);
        if (!isUsable(index)) {
            return SANE_STATUS_UNSUPPORTED;
        }
        const SANE_Option_Descriptor *d = descriptor(index);
        QByteArray value = i_Value.toUtf8();
        // The buffer is at least the option's declared size, zero-padded, since the driver may
        // read that many bytes. "ADF" for a 32-byte option goes as 3 letters and 29 zeros; a
        // longer value keeps its own length plus the terminator.
        value.resize(std::max<qsizetype>(d->size, value.size() + 1), '\0');
        return sane_control_option(m_Handle, index, SANE_ACTION_SET_VALUE, value.data(), nullptr);
    }
    SANE_Status setNumber(const char *i_Name, double i_Value)
    {
        const int index = find(i_Name);
        if (!isUsable(index)) {
            return SANE_STATUS_UNSUPPORTED;
        }
        const SANE_Option_Descriptor *d = descriptor(index);
        SANE_Word word = 0;
        // FIXED options take SANE_FIX of the value, and INT and BOOL the rounded value, so 299.6
        // becomes 300. Any other type, such as a string, is refused with INVAL.
        if (d->type == SANE_TYPE_FIXED) {
            word = SANE_FIX(i_Value);
        } else if (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_BOOL) {
            word = static_cast<SANE_Word>(std::lround(i_Value));
        } else {
            return SANE_STATUS_INVAL;
        }
        return sane_control_option(m_Handle, index, SANE_ACTION_SET_VALUE, &word, nullptr);
    }
    // A readable boolean option (a sensor); nullopt when absent, inactive or unreadable.
    std::optional<bool> readBool(const char *i_Name) const
    {
        const int index = find(i_Name);
        const SANE_Option_Descriptor *d = descriptor(index);
        // Only sensor-like options, active and flagged SANE_CAP_SOFT_DETECT, are read; anything
        // else counts as unknown.
        if (!d || d->type != SANE_TYPE_BOOL || !SANE_OPTION_IS_ACTIVE(d->cap) ||
            !(d->cap & SANE_CAP_SOFT_DETECT)) {
            return std::nullopt;
        }
        SANE_Bool value = SANE_FALSE;
        if (sane_control_option(m_Handle, index, SANE_ACTION_GET_VALUE, &value, nullptr) !=
            SANE_STATUS_GOOD) {
            return std::nullopt;
        }
        return value == SANE_TRUE;
    }
    // The current value of an active numeric option; nullopt when absent or unreadable.
    std::optional<double> readNumber(const char *i_Name) const
    {
        const int index = find(i_Name);
        const SANE_Option_Descriptor *d = descriptor(index);
        // Only single-word options are read, so array options give nullopt.
        if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || d->size != sizeof(SANE_Word) ||
            (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED)) {
            return std::nullopt;
        }
        SANE_Word word = 0;
        if (sane_control_option(m_Handle, index, SANE_ACTION_GET_VALUE, &word, nullptr) !=
            SANE_STATUS_GOOD) {
            return std::nullopt;
        }
        return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : static_cast<double>(word);
    }
    // The current value of an active string option; empty when absent or unreadable.
    QString readString(const char *i_Name) const
    {
        const int index = find(i_Name);
        const SANE_Option_Descriptor *d = descriptor(index);
        if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || d->type != SANE_TYPE_STRING || d->size <= 0) {
            return {};
        }
        QByteArray value(d->size, '\0');
        if (sane_control_option(m_Handle, index, SANE_ACTION_GET_VALUE, value.data(), nullptr) !=
            SANE_STATUS_GOOD) {
            return {};
        }
        // The text ends at the first zero byte within the option's size.
        return QString::fromUtf8(value.constData(), qstrnlen(value.constData(), value.size()));
    }
    // Sets an option from text whatever its type (for backend-specific options).
    SANE_Status setText(const char *i_Name, const QString &i_Value)
    {
        const SANE_Option_Descriptor *d = descriptor(find(i_Name));
        if (!d) {
            return SANE_STATUS_UNSUPPORTED;
        }
        if (d->type == SANE_TYPE_STRING) {
            return setString(i_Name, i_Value);
        }
        // Booleans take yes, true or 1, in any case, as true and any other text as false. Other
        // types parse the text as a number, such as "12.5", and text that does not parse gives
        // INVAL.
        if (d->type == SANE_TYPE_BOOL) {
            const QString v = i_Value.toLower();
            return setNumber(i_Name, (v == QLatin1String("yes") || v == QLatin1String("true") ||
                                      v == QLatin1String("1"))
                                         ? 1
                                         : 0);
        }
        bool ok = false;
        const double number = i_Value.toDouble(&ok);
        return ok ? setNumber(i_Name, number) : SANE_STATUS_INVAL;
    }
    // The range or the list of an option's numeric values.
    void numericConstraint(const char *i_Name, Range &o_Range, QList<int> &o_List) const
    {
        const SANE_Option_Descriptor *d = descriptor(find(i_Name));
        // The outputs are left as they were for a missing or non-numeric option, so callers pass
        // fresh ones.
        if (!d || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED)) {
            return;
        }
        auto value = [d](SANE_Word w) {
            return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : static_cast<double>(w);
        };
        if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
            o_Range = {value(d->constraint.range->min), value(d->constraint.range->max),
                       value(d->constraint.range->quant)};
        } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
            const SANE_Word *list = d->constraint.word_list;
            // A SANE word list holds its length in element 0, so {3, 150, 300, 600} gives [150,
            // 300, 600]; FIXED values are rounded to whole numbers.
            for (SANE_Word i = 1; i <= list[0]; ++i) {
                o_List.append(static_cast<int>(std::lround(value(list[i]))));
            }
        }
    }

private:
    explicit Device(SANE_Handle i_Handle)
        : m_Handle(i_Handle)
    {}
    SANE_Handle m_Handle;
};

// Among matches, the order of i_Wanted decides, compared without case. The device's own spelling
// is returned so it can be set back unchanged; the result is empty when nothing matches.
QString pick(const QStringList &i_Offered, const QStringList &i_Wanted)
{
    for (const QString &wanted : i_Wanted) {
        for (const QString &offered : i_Offered) {
            if (offered.compare(wanted, Qt::CaseInsensitive) == 0) {
                return offered;
            }
        }
    }
    return {};
}

// Names drivers use for their sources and modes, tried in this order by pick().
const QStringList kFeederNames = {
    QStringLiteral("ADF"),       QStringLiteral("Automatic Document Feeder"),
    QStringLiteral("ADF Front"), QStringLiteral("Document Feeder"),
    QStringLiteral("Feeder"),    QStringLiteral("Simplex")};
const QStringList kDuplexNames = {QStringLiteral("ADF Duplex"), QStringLiteral("Duplex"),
                                  QStringLiteral("Automatic Document Feeder Duplex")};
const QStringList kFlatbedNames = {QStringLiteral("Flatbed"), QStringLiteral("Normal"),
                                   QStringLiteral("Document Table")};
const QStringList kLineartNames = {QStringLiteral("Lineart"), QStringLiteral("Binary"),
                                   QStringLiteral("Black & White"), QStringLiteral("Mono")};
const QStringList kGreyNames = {QStringLiteral("Gray"), QStringLiteral("Grayscale"),
                                QStringLiteral("Grey"), QStringLiteral("True Gray")};
const QStringList kColourNames = {QStringLiteral("Color"), QStringLiteral("Colour"),
                                  QStringLiteral("RGB"), QStringLiteral("24bit Color")};

double nearestResolution(const Device &i_Device, int i_Dpi)
{
    Range range;
    QList<int> list;
    i_Device.numericConstraint(SANE_NAME_SCAN_RESOLUTION, range, list);
    // From a list, the value closest to i_Dpi wins. On a tie the earlier entry stays, since only a
    // strictly smaller distance replaces it: {150, 300, 600} with 450 gives 300.
    if (!list.isEmpty()) {
        int best = list.first();
        for (int value : list) {
            if (std::abs(value - i_Dpi) < std::abs(best - i_Dpi)) {
                best = value;
            }
        }
        return best;
    }
    // From a range, i_Dpi is clamped, so 2400 on 50..1200 gives 1200. Without either constraint
    // the request goes through unchanged.
    if (range.isValid()) {
        return std::clamp<double>(i_Dpi, range.min, range.max);
    }
    return i_Dpi;
}

void setArea(Device &i_Device, PaperSize i_Paper, double i_Dpi)
{
    // A3 is 297 by 420 mm; every other paper size gets the A4 area of 210 by 297.
    const double widthMm = i_Paper == PaperSize::A3 ? 297 : 210;
    const double heightMm = i_Paper == PaperSize::A3 ? 420 : 297;
    auto apply = [&](const char *i_Name, double i_Mm) {
        const SANE_Option_Descriptor *d = i_Device.descriptor(i_Device.find(i_Name));
        if (!d) {
            return;
        }
        // Pixel-unit options get millimetres converted at the chosen resolution, so 210 mm at 300
        // dpi is about 2480; options in other units get millimetres. Missing options are skipped,
        // and the setter's status is not checked.
        double value = d->unit == SANE_UNIT_PIXEL ? i_Mm / 25.4 * i_Dpi : i_Mm;
        Range range;
        QList<int> list;
        i_Device.numericConstraint(i_Name, range, list);
        if (range.isValid()) {
            value = std::clamp(value, range.min, range.max);
        }
        i_Device.setNumber(i_Name, value);
    };
    apply(SANE_NAME_SCAN_TL_X, 0);
    apply(SANE_NAME_SCAN_TL_Y, 0);
    apply(SANE_NAME_SCAN_BR_X, widthMm);
    apply(SANE_NAME_SCAN_BR_Y, heightMm);
}

// What configure() chose, for acquire() and finish() to follow: feeder makes the batch loop over
// pages, delivered is the mode the page must end in, and dpi is the resolution actually set.
struct Configured
{
    bool feeder = false;
    bool flatbedFallback = false; // automatic source with both a feeder and a flatbed
    ColourMode delivered = ColourMode::Grey;
    double dpi = 300;
};

SANE_Status configure(Device &i_Device, const ScanRequest &i_Request, Configured &o_Setup)
{
    const QStringList sources = i_Device.stringList(SANE_NAME_SCAN_SOURCE);
    QString source;
    const QString feeder = pick(sources, kFeederNames);
    const QString duplex = pick(sources, kDuplexNames);
    const QString flatbed = pick(sources, kFlatbedNames);
    // Feeder and Automatic prefer the duplex source when duplex is asked and offered, else the
    // simplex feeder. Automatic falls back to the flatbed when no feeder name matched, and sets
    // flatbedFallback when a flatbed exists beside a feeder.
    switch (i_Request.source) {
    case Source::Flatbed:
        source = flatbed;
        break;
    case Source::Feeder:
    case Source::Automatic:
        source = (i_Request.duplex && !duplex.isEmpty()) ? duplex : feeder;
        o_Setup.flatbedFallback = i_Request.source == Source::Automatic && !flatbed.isEmpty();
        if (source.isEmpty() && i_Request.source == Source::Automatic) {
            source = flatbed;
        }
        break;
    }
    // Any source but the flatbed is a feeder. With no source chosen, the device is treated as a
    // flatbed and one page is read. For example, Automatic on ["Flatbed", "ADF"] gives ADF, with
    // both feeder and flatbedFallback true.
    o_Setup.feeder = !source.isEmpty() && source != flatbed;
    if (!source.isEmpty()) {
        const SANE_Status status = i_Device.setString(SANE_NAME_SCAN_SOURCE, source);
        // UNSUPPORTED, for an absent or inactive source option, is tolerated; any other refusal
        // ends the setup.
        if (status != SANE_STATUS_GOOD && status != SANE_STATUS_UNSUPPORTED) {
            return status;
        }
    }
    // Duplex with no duplex source name uses a separate "duplex" option, and its status is ignored
    // when the driver has none.
    if (o_Setup.feeder && i_Request.duplex && duplex.isEmpty()) {
        i_Device.setNumber("duplex", 1); // backends with a separate duplex switch
    }

    const QStringList modes = i_Device.stringList(SANE_NAME_SCAN_MODE);
    QString mode;
    int depth = 8;
    switch (i_Request.colour) {
    case ColourMode::BlackAndWhite:
        mode = pick(modes, kLineartNames);
        // Without a line-art mode, black and white asks for grey at 1 bit. When that depth is not
        // offered, finish() thresholds the grey page instead.
        if (mode.isEmpty()) {
            mode = pick(modes, kGreyNames);
            depth = 1; // a grey mode with 1-bit depth is line art too (test device)
        }
        break;
    case ColourMode::Grey:
        mode = pick(modes, kGreyNames);
        break;
    case ColourMode::Colour:
        mode = pick(modes, kColourNames);
        break;
    }
    if (!mode.isEmpty()) {
        i_Device.setString(SANE_NAME_SCAN_MODE, mode);
    }
    Range depthRange;
    QList<int> depths;
    i_Device.numericConstraint(SANE_NAME_BIT_DEPTH, depthRange, depths);
    // The wanted depth is set when the device lists it, else 8 when that is listed; otherwise the
    // driver's depth stays.
    if (depths.contains(depth)) {
        i_Device.setNumber(SANE_NAME_BIT_DEPTH, depth);
    } else if (depths.contains(8)) {
        i_Device.setNumber(SANE_NAME_BIT_DEPTH, 8);
    }
    // Always the requested mode, whatever the device accepted, so finish() can turn a grey page
    // into black and white.
    o_Setup.delivered = i_Request.colour;

    o_Setup.dpi = nearestResolution(i_Device, i_Request.dpi);
    i_Device.setNumber(SANE_NAME_SCAN_RESOLUTION, o_Setup.dpi);
    setArea(i_Device, i_Request.paper, o_Setup.dpi);
    if (i_Request.brightness) {
        i_Device.setNumber(SANE_NAME_BRIGHTNESS, *i_Request.brightness);
    }
    if (i_Request.contrast) {
        i_Device.setNumber(SANE_NAME_CONTRAST, *i_Request.contrast);
    }
    // Backend-specific options go last, after the common ones; the first one refused ends the
    // setup with its status.
    for (const auto &option : i_Request.backendOptions) {
        const SANE_Status status =
            i_Device.setText(option.first.toUtf8().constData(), option.second);
        if (status != SANE_STATUS_GOOD) {
            return status;
        }
    }
    return SANE_STATUS_GOOD;
}

uchar sample(const uchar *i_Data, int i_Depth, int i_Index)
{
    // 16-bit samples, stored in host byte order, keep their high byte, so 0xABCD gives 0xAB. Other
    // depths are read as one byte per sample.
    if (i_Depth == 16) {
        quint16 value = 0;
        std::memcpy(&value, i_Data + 2 * i_Index, 2); // host byte order
        return static_cast<uchar>(value >> 8);
    }
    return i_Data[i_Index];
}

// Builds the page from the frames read: one grey or RGB frame, or three single-colour frames.
QImage buildImage(const std::vector<std::pair<SANE_Parameters, QByteArray>> &i_Frames)
{
    if (i_Frames.empty()) {
        return {};
    }
    const SANE_Parameters &p = i_Frames.front().first;
    const int bpl = p.bytes_per_line;
    if (bpl <= 0 || p.pixels_per_line <= 0) {
        return {};
    }
    // The height is the number of whole lines in the first frame's data: 10000 bytes at 3000 bytes
    // per line gives 3 lines. A partial last line is dropped, and no complete line means no image.
    const int lines = static_cast<int>(i_Frames.front().second.size() / bpl);
    if (lines <= 0) {
        return {};
    }
    const int width = p.pixels_per_line;
    if (p.format == SANE_FRAME_GRAY && p.depth == 1) {
        QImage image(width, lines, QImage::Format_Mono);
        for (int y = 0; y < lines; ++y) {
            // A set bit is black; colour 0 must be black, so the bits are inverted.
            const auto *in = reinterpret_cast<const uchar *>(i_Frames.front().second.constData()) +
                             static_cast<qsizetype>(y) * bpl;
            uchar *out = image.scanLine(y);
            // Only the (width + 7) / 8 bytes that hold pixels are copied per row; Qt's padding at
            // the end of each row is left as is.
            for (int b = 0; b < (width + 7) / 8; ++b) {
                out[b] = static_cast<uchar>(~in[b]);
            }
        }
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        return image;
    }
    if (p.format == SANE_FRAME_GRAY) {
        QImage image(width, lines, QImage::Format_Grayscale8);
        for (int y = 0; y < lines; ++y) {
            const auto *in = reinterpret_cast<const uchar *>(i_Frames.front().second.constData()) +
                             static_cast<qsizetype>(y) * bpl;
            uchar *out = image.scanLine(y);
            for (int x = 0; x < width; ++x) {
                out[x] = sample(in, p.depth, x);
            }
        }
        return image;
    }
    // Every other format is built as RGB, filled black first, so a colour frame that never came
    // leaves its channel at 0. A frame shorter than the first fills only its own lines.
    QImage image(width, lines, QImage::Format_RGB888);
    image.fill(Qt::black);
    for (const auto &[params, data] : i_Frames) {
        const int frameLines = std::min<int>(lines, static_cast<int>(data.size() / bpl));
        for (int y = 0; y < frameLines; ++y) {
            const auto *in =
                reinterpret_cast<const uchar *>(data.constData()) + static_cast<qsizetype>(y) * bpl;
            uchar *out = image.scanLine(y);
            for (int x = 0; x < width; ++x) {
                if (params.format == SANE_FRAME_RGB) {
                    for (int c = 0; c < 3; ++c) {
                        out[3 * x + c] = sample(in, params.depth, 3 * x + c);
                    }
                } else {
                    // Single-colour frames go into their own channel, and a format that is neither
                    // RED nor GREEN goes to blue.
                    const int channel = params.format == SANE_FRAME_RED     ? 0
                                        : params.format == SANE_FRAME_GREEN ? 1
                                                                            : 2;
                    out[3 * x + channel] = sample(in, params.depth, x);
                }
            }
        }
    }
    return image;
}

// Ends the device's scan, after its last page, a failure or a cancel. The driver's reader thread
// is cancelled asynchronously by sane_cancel: it is first left to end or to block in a system
// call, where a cancel takes no lock with it (see DriverThreads). A reader that keeps running
// past the bound is cancelled anyway, as it would be without the wait.
void cancelScan(SANE_Handle i_Handle, const DriverThreads &i_Readers)
{
    // The outcome of the wait is ignored: past the bound, the cancel goes ahead anyway.
    i_Readers.settle(std::chrono::seconds(1));
    sane_cancel(i_Handle);
}

// Reads one page (all its frames). The status is GOOD for a page, else the failure.
SANE_Status readPage(Device &i_Device, DriverThreads &i_Readers, const std::atomic_bool &i_Cancel,
                     QImage &o_Image)
{
    std::vector<std::pair<SANE_Parameters, QByteArray>> frames;
    // One 256 KiB read buffer serves every read of the page, and each frame's data is appended to
    // its own array.
    std::vector<SANE_Byte> buffer(256 * 1024);
    for (;;) {
        // Each frame starts with its own sane_start, and the threads that appear during it are
        // recorded as the driver's readers for cancelScan.
        const SANE_Status started =
            i_Readers.start([&i_Device] { return sane_start(i_Device.handle()); });
        if (started != SANE_STATUS_GOOD) {
            return started;
        }
        SANE_Parameters params{};
        SANE_Status status = sane_get_parameters(i_Device.handle(), &params);
        if (status != SANE_STATUS_GOOD) {
            return status;
        }
        QByteArray data;
        // Space is reserved only when the driver states the frame's size in advance.
        if (params.lines > 0 && params.bytes_per_line > 0) {
            data.reserve(static_cast<qsizetype>(params.lines) * params.bytes_per_line);
        }
        for (;;) {
            // Checked before every read, so a cancel takes effect within one read. The scan is
            // cancelled here; other failures are left to the caller to cancel.
            if (isCancelled(i_Cancel)) {
                cancelScan(i_Device.handle(), i_Readers);
                return SANE_STATUS_CANCELLED;
            }
            SANE_Int length = 0;
            status = sane_read(i_Device.handle(), buffer.data(),
                               static_cast<SANE_Int>(buffer.size()), &length);
            if (status == SANE_STATUS_EOF) {
                break;
            }
            if (status != SANE_STATUS_GOOD) {
                return status;
            }
            data.append(reinterpret_cast<const char *>(buffer.data()), length);
        }
        frames.emplace_back(params, data);
        // Frames are read until the driver marks one as last, such as the red, green and blue
        // frames of a three-pass device.
        if (params.last_frame) {
            break;
        }
    }
    o_Image = buildImage(frames);
    // A set of frames that yields no image, such as one with no complete line, is reported as an
    // I/O error.
    return o_Image.isNull() ? SANE_STATUS_IO_ERROR : SANE_STATUS_GOOD;
}

QImage finish(QImage i_Image, const Configured &i_Setup)
{
    // Applies only when black and white was asked and the device did not deliver 1-bit data.
    if (i_Setup.delivered == ColourMode::BlackAndWhite && i_Image.format() != QImage::Format_Mono) {
        // A device without line art: grey at the middle level, a pixel at 128 or more is white.
        const QImage grey = i_Image.convertToFormat(QImage::Format_Grayscale8);
        QImage mono(grey.size(), QImage::Format_Mono);
        mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        for (int y = 0; y < grey.height(); ++y) {
            const uchar *in = grey.constScanLine(y);
            uchar *out = mono.scanLine(y);
            std::memset(out, 0, static_cast<size_t>(mono.bytesPerLine()));
            for (int x = 0; x < grey.width(); ++x) {
                // Bits go most significant first in each byte, so x = 10 sets bit 0x20 of byte 1.
                // A grey of 127 stays black (bit 0), while 128 becomes white.
                if (in[x] >= 128) {
                    out[x >> 3] |= static_cast<uchar>(0x80 >> (x & 7));
                }
            }
        }
        i_Image = mono;
    }
    // Resolution in dots per metre: 300 dpi / 0.0254 is about 11811.02, rounded to 11811.
    const int dpm = static_cast<int>(std::lround(i_Setup.dpi / 0.0254));
    i_Image.setDotsPerMeterX(dpm);
    i_Image.setDotsPerMeterY(dpm);
    return i_Image;
}

// The device opened for a quick question, within a use of the library; nullptr (with the
// reason) when it cannot be.
std::unique_ptr<Device> openForQuery(const LibraryUse &i_Use, const QString &i_Device,
                                     QString *o_Error)
{
    // A use that was not taken has already put its reason in o_Error.
    if (!i_Use) {
        return nullptr;
    }
    SANE_Status status = SANE_STATUS_GOOD;
    auto device = Device::open(i_Device, &status);
    if (!device && o_Error) {
        *o_Error = QString::fromUtf8(sane_strstatus(status));
    }
    return device;
}

} // namespace

std::optional<QList<DeviceInfo>> SaneBackend::listDevices(QString *o_Error)
{
    // The use lasts for the whole call, so shutdown() cannot end the library while the list is
    // read.
    const LibraryUse use(o_Error);
    if (!use) {
        return std::nullopt;
    }
    std::lock_guard<std::mutex> lock(SaneLibrary::listLock());
    const SANE_Device **devices = nullptr;
    // SANE_TRUE asks for local devices only.
    const SANE_Status status = sane_get_devices(&devices, SANE_TRUE);
    if (status != SANE_STATUS_GOOD) {
        if (o_Error) {
            *o_Error = QString::fromUtf8(sane_strstatus(status));
        }
        return std::nullopt;
    }
    QList<DeviceInfo> list;
    // The strings are copied while the lock is held, since the array belongs to the library.
    for (const SANE_Device **d = devices; d && *d; ++d) {
        list.append({QString::fromUtf8((*d)->name), QString::fromUtf8((*d)->vendor),
                     QString::fromUtf8((*d)->model), QString::fromUtf8((*d)->type)});
    }
    return list;
}

std::optional<Capabilities> SaneBackend::capabilities(const QString &i_Device, QString *o_Error)
{
    const LibraryUse use(o_Error);
    const auto device = openForQuery(use, i_Device, o_Error);
    if (!device) {
        return std::nullopt;
    }
    Capabilities caps;
    caps.sources = device->stringList(SANE_NAME_SCAN_SOURCE);
    // Feeder and duplex come from the source names, and duplex also from a "duplex" option found
    // at a positive index. A device with no source list at all is taken as a flatbed.
    caps.hasFeeder = !pick(caps.sources, kFeederNames).isEmpty();
    caps.hasDuplex = !pick(caps.sources, kDuplexNames).isEmpty() || device->find("duplex") > 0;
    caps.hasFlatbed = caps.sources.isEmpty() || !pick(caps.sources, kFlatbedNames).isEmpty();
    caps.modes = device->stringList(SANE_NAME_SCAN_MODE);
    device->numericConstraint(SANE_NAME_SCAN_RESOLUTION, caps.resolutionRange, caps.resolutions);
    Range x;
    Range y;
    QList<int> unused;
    device->numericConstraint(SANE_NAME_SCAN_BR_X, x, unused);
    device->numericConstraint(SANE_NAME_SCAN_BR_Y, y, unused);
    // The largest area comes from the bottom-right ranges, in the unit the driver gives them.
    caps.maxWidthMm = x.max;
    caps.maxHeightMm = y.max;
    Range range;
    device->numericConstraint(SANE_NAME_BRIGHTNESS, range, unused);
    // Brightness and contrast are offered only when the driver gives a valid range for them.
    if (range.isValid()) {
        caps.brightness = range;
    }
    range = {};
    device->numericConstraint(SANE_NAME_CONTRAST, range, unused);
    if (range.isValid()) {
        caps.contrast = range;
    }
    caps.currentResolution = device->readNumber(SANE_NAME_SCAN_RESOLUTION);
    caps.currentMode = device->readString(SANE_NAME_SCAN_MODE);
    if (const std::optional<double> depth = device->readNumber(SANE_NAME_BIT_DEPTH)) {
        caps.depth = static_cast<int>(*depth);
    }
    // Left unset when the device has no readable page sensor.
    caps.feederLoaded = device->readBool(SANE_NAME_PAGE_LOADED);
    return caps;
}

FeederPaper SaneBackend::feederPaper(const QString &i_Device, QString *o_Error)
{
    const LibraryUse use(o_Error);
    const auto device = openForQuery(use, i_Device, o_Error);
    // Unknown when the device cannot be opened or has no sensor, so an unknown answer does not
    // mean an empty feeder.
    const std::optional<bool> loaded =
        device ? device->readBool(SANE_NAME_PAGE_LOADED) : std::nullopt;
    if (!loaded) {
        return FeederPaper::Unknown;
    }
    return *loaded ? FeederPaper::Loaded : FeederPaper::Empty;
}

ScanResult SaneBackend::acquire(const ScanRequest &i_Request,
                                const std::function<void(const QImage &, int)> &i_OnPage,
                                const std::atomic_bool &i_Cancel)
{
    QString error;
    const LibraryUse use(&error);
    if (!use) {
        return {ScanStatus::Failed, 0, error};
    }
    // Declared before the device, so the reader threads recorded on each sane_start stay known to
    // every cancelScan. The device, declared after the use, closes before the use is released.
    DriverThreads readers; // the reader threads the driver starts for this batch
    SANE_Status status = SANE_STATUS_GOOD;
    auto device = Device::open(i_Request.device, &status);
    if (!device) {
        return failure(status, 0, QStringLiteral("opening %1").arg(i_Request.device));
    }
    Configured setup;
    status = configure(*device, i_Request, setup);
    if (status != SANE_STATUS_GOOD) {
        return failure(status, 0, QStringLiteral("setting up %1").arg(i_Request.device));
    }
    int images = 0;
    for (;;) {
        // A maxImages of 0 or less sets no limit, and reaching a limit still ends in cancelScan
        // below.
        if (i_Request.maxImages > 0 && images >= i_Request.maxImages) {
            break;
        }
        if (isCancelled(i_Cancel)) {
            cancelScan(device->handle(), readers);
            return {ScanStatus::Cancelled, images, QStringLiteral("cancelled")};
        }
        QImage image;
        status = readPage(*device, readers, i_Cancel, image);
        // An empty feeder after at least one page is the normal end of a batch.
        if (status == SANE_STATUS_NO_DOCS && images > 0) {
            break; // the feeder is empty: the batch is over
        }
        // This happens only on the first page, and only once: both flags are cleared, so a flatbed
        // that also reports no paper fails the batch. The feeder's scan is cancelled before the
        // source changes.
        if (status == SANE_STATUS_NO_DOCS && setup.flatbedFallback) {
            // Automatic source with an empty feeder: one page from the flatbed.
            cancelScan(device->handle(), readers);
            device->setString(SANE_NAME_SCAN_SOURCE,
                              pick(device->stringList(SANE_NAME_SCAN_SOURCE), kFlatbedNames));
            setup.feeder = false;
            setup.flatbedFallback = false;
            continue;
        }
        // Any other failure cancels the scan and reports the pages delivered so far, naming the
        // 1-based page that failed.
        if (status != SANE_STATUS_GOOD) {
            cancelScan(device->handle(), readers);
            return failure(status, images, QStringLiteral("page %1").arg(images + 1));
        }
        ++images;
        // The callback gets the finished page and the 1-based count of pages so far.
        i_OnPage(finish(image, setup), images);
        if (!setup.feeder) {
            break; // the flatbed gives one page per acquisition
        }
    }
    // A batch that ends normally also goes through cancelScan, which ends the device's work and
    // its readers.
    cancelScan(device->handle(), readers);
    return {ScanStatus::Ok, images, {}};
}

SaneBackend::ShutdownOutcome SaneBackend::shutdown()
{
    // Blocks until every use ends; the outcome tells whether sane_exit ran.
    return SaneLibrary::instance().shutdown();
}

} // namespace scanner
