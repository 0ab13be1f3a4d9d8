/*
 * Describes how scanned pages are saved: a preset of TIFF and PDF compression, bit depth, samples
 * per pixel, resolution and JPEG settings, built for monochrome or colour. ToMIO copies the preset
 * into a list of TPageSaveParams, the per-page record. The free ToTiffParams turns such a record
 * into the imaging TIFF writer's parameters, and the member of the same name chains the two on a
 * fresh record. The TWAIN and WIA helpers derive acquisition values from the TIFF compression and,
 * for JPEG, the monochrome flag. SaveMViewToTIFF and DeleteFileWithRetry repeat a file operation
 * with 100 ms pauses until it succeeds or the tries run out.
 */
#include "scanning/HALIOParamsVals.h"

#include "foundation/QynFileTracer.h"

#include <QFile>
#include <QThread>

namespace {

QString yesNo(bool i_b)
{
    return i_b ? QStringLiteral("OUI") : QStringLiteral("NON");
}

} // namespace

// Delegates through a copy of one of two presets. Monochrome is G4 fax, 1 bit, 1 sample, 300 dpi,
// with -1 in both JPEG fields. Colour is JPEG, 8 bits by 3 samples, 300 dpi, quality 100, colour
// space 0.
THALIOParamsVals::THALIOParamsVals(bool i_bMonochrome)
    : THALIOParamsVals(i_bMonochrome
                           ? THALIOParamsVals(ioTIFF_G4FAX, ioPDF_G4FAX, 1, 1, 300, -1, -1)
                           : THALIOParamsVals(ioTIFF_JPEG, ioPDF_JPEG, 8, 3, 300, 100, 0))
{
    // Set after delegation, because the full constructor does not take it.
    FMonoChrome = i_bMonochrome;
}

THALIOParamsVals::THALIOParamsVals(TIOTIFFCompression i_TIF_Compression,
                                   TIOPDFCompression i_PDF_Compression, int i_BitsPerSample,
                                   int i_SamplesPerPixel, int i_Dpi, int i_JPEGQuality,
                                   int i_JPEGColorSpace)
    : FTIFFCompression(i_TIF_Compression)
    , FPDFCompression(i_PDF_Compression)
    , FBitsPerSample(i_BitsPerSample)
    , FSamplesPerPixel(i_SamplesPerPixel)
    , FDpi(i_Dpi)
    , FJPEGQuality(i_JPEGQuality)
    , FJPEGColorSpace(i_JPEGColorSpace)
{}

void THALIOParamsVals::ToMIO(QList<TPageSaveParams> &zePages, int i_iIndexParam,
                             QStringList *i_lstTrace) const
{
    // -1 means fill page 0 and then spread to the others; an index out of range, or an empty list,
    // leaves both the list and the trace untouched.
    const int index = i_iIndexParam == -1 ? 0 : i_iIndexParam;
    if (index < 0 || index >= zePages.size()) {
        return;
    }
    TraceMIOParam(QStringLiteral("Avant"), i_lstTrace, zePages, index);
    if (i_lstTrace) {
        i_lstTrace->append(QStringLiteral("Monochrome : ") + yesNo(FMonoChrome));
    }
    TPageSaveParams &page = zePages[index];
    page.TIFF_Compression = FTIFFCompression;
    page.DpiX = FDpi;
    page.DpiY = FDpi;
    page.BitsPerSample = FBitsPerSample;
    page.SamplesPerPixel = FSamplesPerPixel;
    page.PDF_Compression = FPDFCompression;
    // Page 0 always gets 595 x 842, the A4 size in PDF points.
    page.PDF_PaperWidth = 595;
    page.PDF_PaperHeight = 842;
    // A monochrome preset leaves the page's JPEG fields as they were.
    if (!FMonoChrome) {
        page.TIFF_JPEGColorSpace = FJPEGColorSpace;
        page.TIFF_JPEGQuality = FJPEGQuality;
    }
    if (i_iIndexParam == -1) {
        if (i_lstTrace) {
            i_lstTrace->append(
                QStringLiteral("appliqué à tous les frames (%1)").arg(zePages.size()));
        }
        // Compression information only: each page keeps its own resolution and paper size.
        for (int i = 1; i < zePages.size(); ++i) {
            zePages[i].TIFF_Compression = page.TIFF_Compression;
            zePages[i].PDF_Compression = page.PDF_Compression;
            zePages[i].BitsPerSample = page.BitsPerSample;
            zePages[i].SamplesPerPixel = page.SamplesPerPixel;
            zePages[i].TIFF_JPEGQuality = page.TIFF_JPEGQuality;
            zePages[i].TIFF_JPEGColorSpace = page.TIFF_JPEGColorSpace;
        }
    }
    TraceMIOParam(QStringLiteral("Après"), i_lstTrace, zePages, index);
}

void THALIOParamsVals::TraceMIOParam(const QString &i_StrPrefix, QStringList *i_lstTrace,
                                     const QList<TPageSaveParams> &zePages, int i_iIndexParam)
{
    if (!i_lstTrace || i_iIndexParam < 0 || i_iIndexParam >= zePages.size()) {
        return;
    }
    const TPageSaveParams &p = zePages[i_iIndexParam];
    i_lstTrace->append(QStringLiteral("%1 Params[%2] :").arg(i_StrPrefix).arg(i_iIndexParam));
    i_lstTrace->append(QStringLiteral("IsNativePixelFormat : ") + yesNo(false));
    i_lstTrace->append(QStringLiteral("TIFF_Compression : %1").arg(p.TIFF_Compression));
    i_lstTrace->append(QStringLiteral("BitsPerSample : %1").arg(p.BitsPerSample));
    i_lstTrace->append(QStringLiteral("SamplesPerPixel : %1").arg(p.SamplesPerPixel));
    i_lstTrace->append(QStringLiteral("DpiX : %1").arg(p.DpiX));
    i_lstTrace->append(QStringLiteral("DpiY : %1").arg(p.DpiY));
    i_lstTrace->append(QStringLiteral("TIFF_JPEGColorSpace : %1").arg(p.TIFF_JPEGColorSpace));
    i_lstTrace->append(QStringLiteral("TIFF_JPEGQuality : %1").arg(p.TIFF_JPEGQuality));
    i_lstTrace->append(QStringLiteral("PDF_Compression : %1").arg(p.PDF_Compression));
    i_lstTrace->append(QStringLiteral("PDF_PaperWidth : %1").arg(p.PDF_PaperWidth));
    i_lstTrace->append(QStringLiteral("PDF_PaperHeight : %1").arg(p.PDF_PaperHeight));
}

bool THALIOParamsVals::TWAIN_PixelInfo(int &o_iPixelType, int &o_iBitDepth) const
{
    // Only G4 fax and JPEG are told apart; any other compression gets the G4 values.
    // ScanColourMode reads type 0 as black and white, 1 as grey and 2 as colour.
    switch (FTIFFCompression) {
    case ioTIFF_G4FAX:
        o_iPixelType = 0;
        o_iBitDepth = 1;
        break;
    case ioTIFF_JPEG:
        o_iPixelType = FMonoChrome ? 1 : 2;
        o_iBitDepth = 8;
        break;
    default:
        o_iPixelType = 0;
        o_iBitDepth = 1;
        break;
    }
    return true;
}

bool THALIOParamsVals::WIA_ImageType(int &o_iImageType) const
{
    o_iImageType = FTIFFCompression == ioTIFF_G4FAX ? 4 : 1;
    return true;
}

imaging::TiffPageParams ToTiffParams(const TPageSaveParams &i_Params)
{
    imaging::TiffPageParams params;
    // The fax and CCITT family all map to G4, both JPEG variants to Jpeg, and any compression not
    // listed to Lzw.
    switch (i_Params.TIFF_Compression) {
    case ioTIFF_G4FAX:
    case ioTIFF_G3FAX1D:
    case ioTIFF_G3FAX2D:
    case ioTIFF_CCITT1D:
        params.compression = imaging::TiffCompression::G4;
        break;
    case ioTIFF_JPEG:
    case ioTIFF_OLDJPEG:
        params.compression = imaging::TiffCompression::Jpeg;
        break;
    case ioTIFF_UNCOMPRESSED:
        params.compression = imaging::TiffCompression::None;
        break;
    default:
        params.compression = imaging::TiffCompression::Lzw;
        break;
    }
    // Collapsed to the writer's two shapes, 1 bit or 8 and 1 sample or 3, so 4 samples becomes 3.
    params.bitsPerSample = i_Params.BitsPerSample == 1 ? 1 : 8;
    params.samplesPerPixel = i_Params.SamplesPerPixel >= 3 ? 3 : 1;
    params.dpi = i_Params.DpiX > 0 ? i_Params.DpiX : 300;
    // A resolution or quality of 0 or less falls back to 300 dpi and 90; the monochrome preset's
    // -1 quality thus becomes 90.
    params.jpegQuality = i_Params.TIFF_JPEGQuality > 0 ? i_Params.TIFF_JPEGQuality : 90;
    return params;
}

imaging::TiffPageParams THALIOParamsVals::ToTiffParams() const
{
    TPageSaveParams page;
    QList<TPageSaveParams> pages{page};
    // Index 0 rather than -1, so the single default page gets the preset's resolution too.
    ToMIO(pages, 0, nullptr);
    return ::ToTiffParams(pages.first());
}

scanner::ColourMode THALIOParamsVals::ScanColourMode() const
{
    int pixelType = 0;
    int depth = 1;
    // The bit depth is read but not used.
    TWAIN_PixelInfo(pixelType, depth);
    return pixelType == 0   ? scanner::ColourMode::BlackAndWhite
           : pixelType == 1 ? scanner::ColourMode::Grey
                            : scanner::ColourMode::Colour;
}

bool SaveMViewToTIFF(const QList<QImage> &i_Pages, const QList<TPageSaveParams> &i_Params,
                     const QString &i_Filename, const THALIOParamsVals *i_Preset)
{
    QList<TPageSaveParams> params = i_Params;
    // Pages with no parameters get default ones; surplus parameters are ignored.
    while (params.size() < i_Pages.size()) {
        params.append(TPageSaveParams());
    }
    for (int attempt = 1; attempt <= 3; ++attempt) {
        if (i_Preset) {
            // Re-applied to every page through -1 on each try; the result is the same each time.
            i_Preset->ToMIO(params, -1, nullptr);
        }
        // A fresh writer per try. It is opened, fed page by page until one page fails, and
        // committed only if all pages were added.
        imaging::TiffWriter writer(i_Filename);
        QString error;
        bool ok = writer.open(&error);
        for (int i = 0; ok && i < i_Pages.size(); ++i) {
            ok = writer.addPage(i_Pages[i], ToTiffParams(params[i]), &error);
        }
        if (ok && writer.commit(&error)) {
            return true;
        }
        QynTrace(QStringLiteral("Saving %1, attempt %2 failed: %3")
                     .arg(i_Filename, QString::number(attempt), error));
        // No pause after the third failure.
        if (attempt < 3) {
            QThread::msleep(100);
        }
    }
    return false;
}

TOutcome DeleteFileWithRetry(const QString &i_Filename)
{
    QFile file(i_Filename);
    // Up to 101 tries 100 ms apart, about ten seconds in all.
    for (int attempt = 0; attempt <= 100; ++attempt) {
        // A file that is not there (any more) is as deleted as it gets.
        if (file.remove() || !file.exists()) {
            return {};
        }
        if (attempt < 100) {
            QThread::msleep(100);
        }
    }
    // Reported with the error of the last removal attempt.
    return TFailure::Writing(i_Filename, file.errorString());
}
