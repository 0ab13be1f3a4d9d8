/*
 * Converts a PDF into one multi-page TIFF by one of two paths. When the inspector gives a page
 * count and range mode is on, rasterInParts shares the pages among Ghostscript processes. Each
 * process streams rows into a TiffPartSink that encodes pages on its own thread into a part file,
 * and the parts' encoded pages are then copied in order into the destination writer. Otherwise
 * every page gets its own Ghostscript run into a temporary TIFF, and appendPages reads, thresholds
 * or greys, and re-encodes it. Those runs are bounded together by page count and by the children's
 * processor time. The writer is committed only after every page is in.
 */
#include "scanning/QynVoodooPdfToTifConverter.h"

#include "foundation/MessageFormat.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynTranslate.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/PdfInspector.h"
#include "platform/imaging/TiffReader.h"
#include "platform/imaging/TiffWriter.h"
#include "scanning/PdfRasterRuns.h"
#include "scanning/QynGS.h"
#include "scanning/QynPdfDocument.h"
#include "scanning/QynVoodooXConverterMessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <climits>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <sys/resource.h>
#include <thread>

namespace {

// Processor time of the child processes ended and reaped so far, in milliseconds.
qint64 childrenProcessorTime_ms()
{
    // RUSAGE_CHILDREN counts only children that have already been waited for, so a run adds its
    // time once it has ended. A failing call reads as 0.
    rusage usage = {};
    if (::getrusage(RUSAGE_CHILDREN, &usage) != 0) {
        return 0;
    }
    const auto ms = [](const timeval &i_Time) {
        // User and system time are summed. For example, 2 s and 345678 µs give 2000 + 345 = 2345
        // ms.
        return qint64(i_Time.tv_sec) * 1000 + i_Time.tv_usec / 1000;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Removes a temporary file when the job leaves, whatever the way out.
class TempFile
{
public:
    explicit TempFile(QString i_Path)
        : m_Path(std::move(i_Path))
    {}
    // Runs on every way out of the page's turn, whether or not Ghostscript ever created the file.
    ~TempFile() { QFile::remove(m_Path); }
    const QString &path() const { return m_Path; }

private:
    QString m_Path;
};

// DoJob sets all three fields before use. The threshold is a grey level that matters only for
// monochrome jobs.
struct JobSettings
{
    int resolution = 300;
    bool monochrome = true;
    int threshold = 127;
};

imaging::TiffPageParams pageParams(const JobSettings &i_Job)
{
    imaging::TiffPageParams params;
    // Both paths write the same page format: monochrome as 1-bit G4, grey as 8-bit LZW, one sample
    // a pixel, at the job's resolution.
    params.compression =
        i_Job.monochrome ? imaging::TiffCompression::G4 : imaging::TiffCompression::Lzw;
    params.bitsPerSample = i_Job.monochrome ? 1 : 8;
    params.samplesPerPixel = 1;
    params.dpi = i_Job.resolution;
    return params;
}

// Appends the pages of a Ghostscript TIFF to the output; false on a damaged or missing page.
bool appendPages(const QString &i_RasterFile, int i_Expected, const JobSettings &i_Job,
                 imaging::TiffWriter &io_Writer)
{
    QString error;
    auto reader = imaging::TiffReader::open(i_RasterFile, &error);
    // Any page count other than the expected one counts as damage. The traced error is empty when
    // the file opened but the count differed.
    if (!reader || reader->pageCount() != i_Expected) {
        QynTrace(QStringLiteral("Rasterised pages unreadable (%1 expected): %2")
                     .arg(i_Expected)
                     .arg(error));
        return false;
    }
    for (int i = 0; i < i_Expected; ++i) {
        imaging::TiffPage page;
        if (!reader->readPage(i, page, &error)) {
            QynTrace(error);
            return false;
        }
        // On this path the thresholding happens here, unlike TiffPartSink, whose pages arrive
        // already thresholded.
        const QImage image = i_Job.monochrome ? imaging::threshold(page.image, i_Job.threshold)
                                              : imaging::toGrey(page.image);
        if (!io_Writer.addPage(image, pageParams(i_Job), &error)) {
            QynTrace(error);
            return false;
        }
    }
    return true;
}

// The pages of one part in a TIFF file of their own (monochrome jobs get them thresholded by
// Ghostscript): each complete page is encoded on a thread of the part's own while the next page
// is read, because encoding (G4) costs more than Ghostscript takes to render a text page, and
// Ghostscript waits while its pipe is not read.
class TiffPartSink : public TRasterPageSink
{
public:
    TiffPartSink(const QString &i_Path, const JobSettings &i_Job)
        : m_Writer(i_Path)
        , m_Job(i_Job)
    {}
    ~TiffPartSink() override { StopEncoder(); }
    bool open()
    {
        // The encoder thread starts only once the part file is open. A sink whose open fails has
        // no thread, so its destructor finds nothing to join.
        if (!m_Writer.open(&m_Error)) {
            return false;
        }
        m_Encoder = std::thread([this] { Encode(); });
        return true;
    }
    bool BeginPage(int, int i_Width, int i_Height) override
    {
        // The page index is ignored because pages arrive in the part's order. A null image, one
        // that could not be allocated, refuses the page.
        m_Page = QImage(i_Width, i_Height,
                        m_Job.monochrome ? QImage::Format_Mono : QImage::Format_Grayscale8);
        if (m_Page.isNull()) {
            return false;
        }
        if (m_Job.monochrome) {
            // Index 0 is black and index 1 is white. Filling with 0 clears the padding bits at
            // each row's end.
            m_Page.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
            m_Page.fill(0);
        }
        return true;
    }
    void Row(int i_Y, const unsigned char *i_Pixels) override
    {
        // Monochrome rows hold 8 pixels a byte, rounded up: a 2481-pixel row is 311 bytes. i_Y
        // must lie within the page begun by BeginPage.
        const int bytes = m_Job.monochrome ? (m_Page.width() + 7) / 8 : m_Page.width();
        std::copy_n(i_Pixels, bytes, m_Page.scanLine(i_Y));
    }
    bool EndPage() override
    {
        std::unique_lock lock(m_Mutex);
        // At most two pages wait: memory stays bounded whatever the page count.
        m_Changed.wait(lock, [this] { return m_Queue.size() < 2 || m_bFailed; });
        // A failure on the encoder wakes this wait, so the part fails at once instead of blocking
        // Ghostscript.
        if (m_bFailed) {
            return false;
        }
        m_Queue.push_back(std::move(m_Page));
        m_Page = QImage();
        m_Changed.notify_all();
        return true;
    }
    bool Finish() override
    {
        // The encoder must drain the queue before the commit, since both use m_Writer. A failure
        // the encoder found surfaces here or in the next EndPage.
        StopEncoder();
        return !m_bFailed && m_Writer.commit(&m_Error);
    }
    const QString &error() const { return m_Error; }

private:
    void Encode()
    {
        for (;;) {
            QImage page;
            {
                std::unique_lock lock(m_Mutex);
                // The encoder leaves only when the queue is empty after a stop, or after a
                // failure, so pages queued before the stop are still encoded.
                m_Changed.wait(lock, [this] { return !m_Queue.empty() || m_bStop; });
                if (m_Queue.empty() || m_bFailed) {
                    return;
                }
                page = std::move(m_Queue.front());
                m_Queue.pop_front();
            }
            QString error;
            // addPage runs outside the lock, so EndPage can queue the next page while this one is
            // encoded.
            const bool ok = m_Writer.addPage(page, pageParams(m_Job), &error);
            std::lock_guard lock(m_Mutex);
            if (!ok) {
                // After a failure the loop returns at its next turn, and any queued pages are
                // dropped.
                m_bFailed = true;
                m_Error = error;
            }
            m_Changed.notify_all();
        }
    }
    // Lets the encoder finish the pages queued, then joins it.
    void StopEncoder()
    {
        {
            std::lock_guard lock(m_Mutex);
            m_bStop = true;
            m_Changed.notify_all();
        }
        // Both Finish and the destructor call this. The second call finds the thread already
        // joined.
        if (m_Encoder.joinable()) {
            m_Encoder.join();
        }
    }

    imaging::TiffWriter m_Writer;
    JobSettings m_Job;
    QImage m_Page;
    QString m_Error;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<QImage> m_Queue;
    bool m_bStop = false;
    bool m_bFailed = false;
    std::thread m_Encoder;
};

// Pages i_First to i_Last over several Ghostscript processes (i_Processes, 0 for as many as
// suit the document and the machine), gathered in order into io_Writer.
bool rasterInParts(const QString &i_SourceFilename, const QString &i_Folder, int i_First,
                   int i_Last, int i_Processes, const JobSettings &i_Job,
                   imaging::TiffWriter &io_Writer,
                   const TFuncParameterizedProcessMessage &i_FuncProcessMessage,
                   const TFuncAppClosing &i_FuncAppClosing, bool *o_bOverBounds)
{
    // The part files live in a temporary folder beside the destination, removed with its contents
    // when work leaves scope, after their pages have been copied.
    QTemporaryDir work(QDir(i_Folder).filePath(QStringLiteral(".raster-XXXXXX")));
    if (!work.isValid()) {
        QynTrace(QStringLiteral("No temporary folder in %1: %2").arg(i_Folder, work.errorString()));
        return false;
    }
    QList<int> pages;
    for (int n = i_First; n <= i_Last; ++n) {
        pages.append(n);
    }
    const QList<QList<int>> parts = TPdfRasterRuns::Split(
        pages, TPdfRasterRuns::ProcessCount(static_cast<int>(pages.size()), i_Processes));
    QStringList partFiles;
    for (int k = 0; k < parts.size(); ++k) {
        partFiles << work.filePath(QStringLiteral("part-%1.tif").arg(k));
    }
    // Each part's sink is made when its run asks for it. A nullptr tells the run that the part
    // file could not be opened.
    auto makeSink = [&](int i_Part) -> std::unique_ptr<TRasterPageSink> {
        auto sink = std::make_unique<TiffPartSink>(partFiles[i_Part], i_Job);
        if (!sink->open()) {
            QynTrace(sink->error());
            return nullptr;
        }
        return sink;
    };
    // -1 asks for grey pages. Otherwise the threshold is clamped, so 300 becomes 255.
    const int threshold = i_Job.monochrome ? std::clamp(i_Job.threshold, 0, 255) : -1;
    if (!TPdfRasterRuns::Run(i_SourceFilename, parts, i_Job.resolution, threshold, makeSink,
                             i_FuncProcessMessage, i_FuncAppClosing, {}, o_bOverBounds)) {
        return false;
    }
    // The parts' pages, copied as encoded, in page order.
    QString error;
    for (int k = 0; k < parts.size(); ++k) {
        for (int i = 0; i < parts[k].size(); ++i) {
            // addRawPage copies the i-th encoded page of a part file without decoding it again.
            if (!io_Writer.addRawPage(partFiles[k], i, &error)) {
                QynTrace(error);
                return false;
            }
        }
    }
    return true;
}

} // namespace

QString TQynVoodooPdfToTifConverter::TooCostlyText()
{
    return qynTr("Le fichier n'a pas pu être converti dans les limites de temps et de mémoire.");
}

QString TQynVoodooPdfToTifConverter::UnreadableText(int i_Page)
{
    // Pages are numbered from 1 for the user. 0 or less gives the text for the whole file.
    return i_Page > 0 ? TMessageFormat::Fill(qynTr("Le fichier PDF est endommagé ou mal construit "
                                                   ": la page %d n'a pas pu être lue."),
                                             {QString::number(i_Page)})
                      : qynTr("Le fichier PDF est endommagé ou mal construit : ses pages n'ont "
                              "pas pu être lues.");
}

int TQynVoodooPdfToTifConverter::DoJob(const QString &i_SourceFilename,
                                       const QString &i_DestinationFilename, int i_PageIndex,
                                       int i_Resolution_dpi, bool i_Monochrome, int i_BWThreshold)
{
    try {
        JobSettings job;
        job.resolution = TargetResolution(i_Resolution_dpi);
        job.monochrome = i_Monochrome;
        // A negative threshold takes the converter's default.
        job.threshold = i_BWThreshold >= 0 ? i_BWThreshold : GetThresholdByDefault();

        if (!QFileInfo::exists(i_SourceFilename)) {
            // A missing source gives 0 pages and reports no error.
            return 0;
        }
        QString error;
        bool unanswered = false;
        const int counted = imaging::PdfInspector::pageCount(i_SourceFilename, &error, &unanswered);
        if (unanswered) {
            // Nothing is known of a file past the inspection's bounds: Ghostscript, which
            // would parse it again for each page, is not given it.
            QynTrace(QStringLiteral("%1 is unreadable: its inspection did not answer (%2)")
                         .arg(i_SourceFilename, error));
            ReportError(TQynPdfDocument::UnansweredText());
            return 0;
        }
        // A negative count with an error means the inspector could not read the file, and only the
        // one-run-a-page path is then tried.
        const bool countKnown = counted >= 0;
        if (!countKnown) {
            QynTrace(QStringLiteral("Page count of %1 unknown (%2): pages are rasterised until "
                                    "one fails")
                         .arg(i_SourceFilename, error));
        }
        // With an unknown count, last becomes INT_MAX. The per-page loop then runs until a page
        // fails or the bounds stop it.
        const int pageCount = countKnown ? counted : INT_MAX;
        int first = 1;
        int last = pageCount;
        // i_PageIndex counts from 0 and Ghostscript pages count from 1, so index 4 converts page 5
        // alone. An index past a known count gives 0 without a message.
        if (i_PageIndex >= 0) {
            if (i_PageIndex >= pageCount) {
                return 0;
            }
            first = last = i_PageIndex + 1;
        }
        // Only a known count of 0 reaches this: counted 0 gives first 1 and last 0.
        if (last < first) {
            ReportError(UnreadableText(-1)); // no page at all
            return 0;
        }
        // An unknown count gives the progress message a total of 0.
        const int total = countKnown ? last - first + 1 : 0;
        const QString folder = QFileInfo(i_DestinationFilename).absolutePath();
        const QString extension = QLatin1Char('.') + QFileInfo(i_DestinationFilename).suffix();
        imaging::TiffWriter writer(i_DestinationFilename);
        if (!writer.open(&error)) {
            QynTrace(error);
            return 0;
        }

        bool overBounds = false;
        // The file costs more than its bounds allow: told as such, not as a generic failure.
        const auto refuseOverBounds = [&] {
            QynTrace(QStringLiteral("%1: Ghostscript ended by its bounds").arg(i_SourceFilename));
            ReportError(TooCostlyText());
            return 0;
        };
        // The range path needs the page list in advance, so an unknown count always takes the
        // per-page path, whatever FRasterInOneRun says.
        if (countKnown && FRasterInOneRun) {
            if (!rasterInParts(i_SourceFilename, folder, first, last, FProcessCount, job, writer,
                               FFuncProcessMessage, FFuncAppClosing, &overBounds) ||
                IsAppClosing()) {
                // Closing is tested first, then bounds, so a job given up while closing is never
                // reported. A run that succeeded but saw the application closing also ends here
                // with 0.
                if (IsAppClosing()) {
                    return 0;
                }
                if (overBounds) {
                    return refuseOverBounds();
                }
                ReportError(UnreadableText(-1));
                return 0;
            }
        } else {
            const qint64 cpuBefore_ms = childrenProcessorTime_ms();
            for (int n = first; n <= last; ++n) {
                // Each run reads the whole file again: the runs together are bounded too.
                const qint64 cpu_ms = childrenProcessorTime_ms() - cpuBefore_ms;
                // With the default bounds, the job is refused before the 301st page (n - first is
                // 300), or once the ended runs have used more than 60000 ms since the job began.
                if (n - first >= FOneRunEachBounds.pages || cpu_ms > FOneRunEachBounds.cpu_ms) {
                    QynTrace(QStringLiteral("%1: past %2 pages or %3 s of processor time, one "
                                            "Ghostscript run a page")
                                 .arg(i_SourceFilename)
                                 .arg(FOneRunEachBounds.pages)
                                 .arg(FOneRunEachBounds.cpu_ms / 1000));
                    return refuseOverBounds();
                }
                const TQynVoodooXConverterMessage message(total, n - first + 1, QString());
                ProcessMessage(&message);
                // Page n alone goes into its own temporary file in the destination's folder,
                // removed when raster leaves scope at the end of this turn.
                TempFile raster(GetTemporaryFilename(folder, extension));
                const bool ran = TQynGS::ConvertAndSplit(
                    i_SourceFilename, raster.path(), n, n, TQynGS::RasterParameters(job.resolution),
                    5, FFuncProcessMessage, FFuncAppClosing, &overBounds);
                if (IsAppClosing()) {
                    return 0;
                }
                if (overBounds) {
                    return refuseOverBounds();
                }
                if (!ran || !appendPages(raster.path(), 1, job, writer)) {
                    // Without a page count, the first page that does not come out is taken as
                    // the end of the document.
                    if (!countKnown && writer.pageCount() > 0) {
                        break;
                    }
                    ReportError(UnreadableText(n));
                    return 0;
                }
            }
        }
        // The count is read before the commit. A close or a failed commit gives 0 even when pages
        // were written.
        const int written = writer.pageCount();
        if (IsAppClosing() || !writer.commit(&error)) {
            if (!error.isEmpty()) {
                QynTrace(error);
            }
            return 0;
        }
        return written;
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("PDF to TIFF, (silent)"), e);
        return 0;
    }
}
