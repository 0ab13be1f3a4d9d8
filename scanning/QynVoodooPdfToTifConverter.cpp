#include "scanning/QynVoodooPdfToTifConverter.h"

#include "foundation/QynFileTracer.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/PdfInspector.h"
#include "platform/imaging/TiffReader.h"
#include "platform/imaging/TiffWriter.h"
#include "scanning/QynGS.h"
#include "scanning/QynVoodooXConverterMessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <climits>
#include <exception>
#include <functional>

namespace {

// Removes a temporary file when the job leaves, whatever the way out.
class TempFile
{
public:
    explicit TempFile(QString i_Path)
        : m_Path(std::move(i_Path))
    {}
    ~TempFile() { QFile::remove(m_Path); }
    const QString &path() const { return m_Path; }

private:
    QString m_Path;
};

struct JobSettings
{
    int resolution = 300;
    bool monochrome = true;
    int threshold = 127;
};

imaging::TiffPageParams pageParams(const JobSettings &i_Job)
{
    imaging::TiffPageParams params;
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
        const QImage image = i_Job.monochrome ? imaging::threshold(page.image, i_Job.threshold)
                                              : imaging::toGrey(page.image);
        if (!io_Writer.addPage(image, pageParams(i_Job), &error)) {
            QynTrace(error);
            return false;
        }
    }
    return true;
}

// Appends the pages of one Ghostscript page file (the file is removed once read).
bool appendPageFile(const QString &i_PageFile, const JobSettings &i_Job,
                    imaging::TiffWriter &io_Writer)
{
    const bool appended = appendPages(i_PageFile, 1, i_Job, io_Writer);
    QFile::remove(i_PageFile);
    return appended;
}

// The pages i_First to i_Last in one Ghostscript run; i_Progress(total, page) before each page.
bool rasterInOneRun(const QString &i_SourceFilename, const QString &i_Folder, int i_First,
                    int i_Last, const JobSettings &i_Job, imaging::TiffWriter &io_Writer,
                    const std::function<void(int, int)> &i_Progress,
                    const TFuncParameterizedProcessMessage &i_FuncProcessMessage,
                    const TFuncAppClosing &i_FuncAppClosing)
{
    // One page file per page: a page is thresholded and encoded as soon as Ghostscript starts
    // the next one ("Page n" lines), so both work at once; the lines also give the progress.
    QTemporaryDir pages(QDir(i_Folder).filePath(QStringLiteral(".raster-XXXXXX")));
    if (!pages.isValid()) {
        QynTrace(
            QStringLiteral("No temporary folder in %1: %2").arg(i_Folder, pages.errorString()));
        return false;
    }
    const int total = i_Last - i_First + 1;
    static const QRegularExpression pageLine(QStringLiteral("^Page (\\d+)"));
    int reported = 0;
    int appended = 0;
    bool waitForEnd = false; // a page file not readable yet is read after the run
    auto onLine = [&](const QByteArray &i_Line) {
        const auto match = pageLine.match(QString::fromLatin1(i_Line));
        const int started = match.hasMatch() ? match.captured(1).toInt() - i_First + 1 : 0;
        while (reported < started && reported < total) {
            ++reported;
            i_Progress(total, reported);
        }
        while (!waitForEnd && appended < std::min(started - 1, total)) {
            const QString file = TQynGS::PageFilename(pages.path(), appended + 1);
            if (!appendPages(file, 1, i_Job, io_Writer)) {
                waitForEnd = true;
                break;
            }
            QFile::remove(file);
            ++appended;
        }
    };
    QStringList parameters = TQynGS::RasterParameters(i_Job.resolution);
    parameters << QStringLiteral("-dFirstPage=%1").arg(i_First)
               << QStringLiteral("-dLastPage=%1").arg(i_Last);
    if (!TQynGS::ConvertToPageFiles(i_SourceFilename, pages.path(), parameters,
                                    i_FuncProcessMessage, i_FuncAppClosing, 5, onLine) ||
        (i_FuncAppClosing && i_FuncAppClosing())) {
        return false;
    }
    if (io_Writer.pageCount() != appended ||
        QFileInfo::exists(TQynGS::PageFilename(pages.path(), total + 1))) {
        QynTrace(
            QStringLiteral("Ghostscript gave other pages than %1 to %2").arg(i_First).arg(i_Last));
        return false;
    }
    for (int k = appended + 1; k <= total; ++k) {
        if (!appendPageFile(TQynGS::PageFilename(pages.path(), k), i_Job, io_Writer)) {
            return false;
        }
    }
    return true;
}

} // namespace

int TQynVoodooPdfToTifConverter::DoJob(const QString &i_SourceFilename,
                                       const QString &i_DestinationFilename, int i_PageIndex,
                                       int i_Resolution_dpi, bool i_Monochrome, int i_BWThreshold)
{
    try {
        JobSettings job;
        job.resolution = TargetResolution(i_Resolution_dpi);
        job.monochrome = i_Monochrome;
        job.threshold = i_BWThreshold >= 0 ? i_BWThreshold : GetThresholdByDefault();

        if (!QFileInfo::exists(i_SourceFilename)) {
            return 0;
        }
        QString error;
        const int counted = imaging::PdfInspector::pageCount(i_SourceFilename, &error);
        const bool countKnown = counted >= 0;
        if (!countKnown) {
            QynTrace(QStringLiteral("Page count of %1 unknown (%2): pages are rasterised until "
                                    "one fails")
                         .arg(i_SourceFilename, error));
        }
        const int pageCount = countKnown ? counted : INT_MAX;
        int first = 1;
        int last = pageCount;
        if (i_PageIndex >= 0) {
            if (i_PageIndex >= pageCount) {
                return 0;
            }
            first = last = i_PageIndex + 1;
        }
        if (last < first) {
            return 0;
        }
        const int total = countKnown ? last - first + 1 : 0;
        const QString folder = QFileInfo(i_DestinationFilename).absolutePath();
        const QString extension = QLatin1Char('.') + QFileInfo(i_DestinationFilename).suffix();
        imaging::TiffWriter writer(i_DestinationFilename);
        if (!writer.open(&error)) {
            QynTrace(error);
            return 0;
        }

        if (countKnown && FRasterInOneRun && last > first) {
            auto progress = [this](int i_Total, int i_Page) {
                const TQynVoodooXConverterMessage message(i_Total, i_Page, QString());
                ProcessMessage(&message);
            };
            if (!rasterInOneRun(i_SourceFilename, folder, first, last, job, writer, progress,
                                FFuncProcessMessage, FFuncAppClosing) ||
                IsAppClosing()) {
                return 0;
            }
        } else {
            for (int n = first; n <= last; ++n) {
                const TQynVoodooXConverterMessage message(total, n - first + 1, QString());
                ProcessMessage(&message);
                TempFile raster(GetTemporaryFilename(folder, extension));
                const bool ran = TQynGS::ConvertAndSplit(i_SourceFilename, raster.path(), n, n,
                                                         TQynGS::RasterParameters(job.resolution),
                                                         5, FFuncProcessMessage, FFuncAppClosing);
                if (IsAppClosing()) {
                    return 0;
                }
                if (!ran || !appendPages(raster.path(), 1, job, writer)) {
                    // Without a page count, the first page that does not come out is taken as
                    // the end of the document.
                    if (!countKnown && writer.pageCount() > 0) {
                        break;
                    }
                    return 0;
                }
            }
        }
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
