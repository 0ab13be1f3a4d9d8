#include "scanning/QynVoodooTifToTifConverter.h"

#include "foundation/MessageFormat.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynTranslate.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/TiffReader.h"
#include "platform/imaging/TiffWriter.h"
#include "scanning/QynVoodooXConverterMessage.h"

#include <QFileInfo>
#include <exception>
#include <stdexcept>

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
        for (int i = first; i <= last; ++i) {
            const TQynVoodooXConverterMessage message(count, i + 1, QString());
            ProcessMessage(&message);
            if (IsAppClosing()) {
                return 0;
            }
            imaging::TiffPage page;
            if (!reader->readPage(i, page, &error)) {
                throw std::runtime_error(error.toStdString());
            }
            // A page without resolution tag is taken as being at the target already.
            const double ownX = page.info.dpiX > 0 ? page.info.dpiX : target;
            const double ownY = page.info.dpiY > 0 ? page.info.dpiY : target;
            const QImage sized = imaging::resample(page.image, ownX, ownY, target);
            const QImage image =
                i_Monochrome ? imaging::threshold(sized, threshold) : imaging::toGrey(sized);
            if (!writer.addPage(image, params, &error)) {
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
