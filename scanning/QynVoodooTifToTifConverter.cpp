#include "scanning/QynVoodooTifToTifConverter.h"

#include "foundation/MessageFormat.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynTranslate.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/TiffReader.h"
#include "platform/imaging/TiffWriter.h"
#include "scanning/QynVoodooXConverterMessage.h"

#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <exception>
#include <future>
#include <stdexcept>
#include <vector>

namespace {

// Pages prepared at once: each holds its decoded, resampled and thresholded images meanwhile.
constexpr int kPagesAtOnce = 4;

struct TPreparedPage
{
    QImage image;
    QString error; // empty when the page is ready
};

// One page read from the source and brought to the target resolution, thresholded or grey.
TPreparedPage PreparePage(const QString &i_Source, int i_Page, int i_Target, bool i_Monochrome,
                          int i_Threshold)
{
    TPreparedPage prepared;
    auto reader = imaging::TiffReader::open(i_Source, &prepared.error);
    imaging::TiffPage page;
    if (!reader || !reader->readPage(i_Page, page, &prepared.error)) {
        return prepared;
    }
    // A page without resolution tag is taken as being at the target already. Grey first: the
    // scaling then works on one sample a pixel.
    const double ownX = page.info.dpiX > 0 ? page.info.dpiX : i_Target;
    const double ownY = page.info.dpiY > 0 ? page.info.dpiY : i_Target;
    const QImage source =
        imaging::isMonochrome(page.image) ? page.image : imaging::toGrey(page.image);
    page.image = QImage();
    const QImage sized = imaging::resample(source, ownX, ownY, i_Target);
    prepared.image = i_Monochrome ? imaging::threshold(sized, i_Threshold) : imaging::toGrey(sized);
    return prepared;
}

} // namespace

int TQynVoodooTifToTifConverter::DoJob(const QString &i_SourceFilename,
                                       const QString &i_DestinationFilename, int i_PageIndex,
                                       int i_Resolution_dpi, bool i_Monochrome, int i_BWThreshold)
{
    try {
        const int target = TargetResolution(i_Resolution_dpi);
        const int threshold = i_BWThreshold >= 0 ? i_BWThreshold : GetThresholdByDefault();
        QString error;
        auto reader = imaging::TiffReader::open(i_SourceFilename, &error);
        if (!reader) {
            throw std::runtime_error(error.toStdString());
        }
        const int count = reader->pageCount();
        int first = 0;
        int last = count - 1;
        if (i_PageIndex >= 0) {
            if (i_PageIndex >= count) {
                throw std::out_of_range("page index beyond the pages of the file");
            }
            first = last = i_PageIndex;
        }
        reader.reset();
        imaging::TiffPageParams params;
        params.compression =
            i_Monochrome ? imaging::TiffCompression::G4 : imaging::TiffCompression::Lzw;
        params.bitsPerSample = i_Monochrome ? 1 : 8;
        params.samplesPerPixel = 1;
        params.dpi = target;
        imaging::TiffWriter writer(i_DestinationFilename);
        if (!writer.open(&error)) {
            throw std::runtime_error(error.toStdString());
        }
        // A few pages are prepared side by side (each on a reader of its own), then written in
        // order while the next ones are prepared.
        const int atOnce = std::clamp(QThread::idealThreadCount() / 2, 1, kPagesAtOnce);
        std::vector<std::future<TPreparedPage>> pending;
        int next = first;
        const auto startMore = [&] {
            while (next <= last && int(pending.size()) < atOnce) {
                pending.push_back(std::async(std::launch::async, PreparePage, i_SourceFilename,
                                             next++, target, i_Monochrome, threshold));
            }
        };
        for (int i = first; i <= last; ++i) {
            const TQynVoodooXConverterMessage message(count, i + 1, QString());
            ProcessMessage(&message);
            if (IsAppClosing()) {
                return 0; // the pages under way end with the futures
            }
            startMore();
            TPreparedPage page = pending.front().get();
            pending.erase(pending.begin());
            if (!page.error.isEmpty() || page.image.isNull()) {
                throw std::runtime_error(page.error.toStdString());
            }
            if (!writer.addPage(page.image, params, &error)) {
                throw std::runtime_error(error.toStdString());
            }
        }
        if (IsAppClosing()) {
            return 0;
        }
        if (!writer.commit(&error)) {
            throw std::runtime_error(error.toStdString());
        }
        return last - first + 1;
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("TIFF to TIFF, (silent)"), e);
        ReportError(
            TMessageFormat::Fill(qynTr("Une erreur est survenue durant la conversion de %s."),
                                 {QFileInfo(i_SourceFilename).fileName()}));
        return 0;
    }
}
