#include "platform/imaging/TiffWriter.h"

#include "platform/imaging/ImageOps.h"
#include "platform/imaging/TiffSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cstdio>
#include <tiffio.h>
#include <unistd.h>

namespace imaging {

namespace {

void setError(QString *o_Error, const QString &i_Text)
{
    if (o_Error) {
        *o_Error = i_Text;
    }
}

// The page as the parameters want its samples: Mono (0 black), Grayscale8 or RGB888.
QImage prepare(const QImage &i_Image, const TiffPageParams &i_Params)
{
    if (i_Params.bitsPerSample == 1) {
        if (!isMonochrome(i_Image)) {
            return threshold(i_Image, 128);
        }
        QImage mono = i_Image.convertToFormat(QImage::Format_Mono);
        if (mono.colorCount() == 2 && qGray(mono.color(0)) > qGray(mono.color(1))) {
            mono.invertPixels(); // colour 0 must be black
            mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        }
        return mono;
    }
    if (i_Params.samplesPerPixel == 1) {
        return toGrey(i_Image);
    }
    return i_Image.convertToFormat(QImage::Format_RGB888);
}

bool setTags(TIFF *i_Tiff, const QImage &i_Image, const TiffPageParams &i_Params, int i_Page)
{
    const bool bilevel = i_Image.format() == QImage::Format_Mono;
    const int samples = i_Image.format() == QImage::Format_RGB888 ? 3 : 1;
    uint16_t compression = COMPRESSION_NONE;
    switch (i_Params.compression) {
    case TiffCompression::G4:
        compression = bilevel ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW;
        break;
    case TiffCompression::Lzw:
        compression = COMPRESSION_LZW;
        break;
    case TiffCompression::Jpeg:
        compression = bilevel ? COMPRESSION_CCITTFAX4 : COMPRESSION_JPEG;
        break;
    case TiffCompression::None:
        break;
    }
    bool ok = TIFFSetField(i_Tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(i_Image.width())) &&
              TIFFSetField(i_Tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(i_Image.height())) &&
              TIFFSetField(i_Tiff, TIFFTAG_BITSPERSAMPLE, bilevel ? 1 : 8) &&
              TIFFSetField(i_Tiff, TIFFTAG_SAMPLESPERPIXEL, samples) &&
              TIFFSetField(i_Tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(i_Tiff, TIFFTAG_COMPRESSION, compression) &&
              TIFFSetField(i_Tiff, TIFFTAG_XRESOLUTION, static_cast<float>(i_Params.dpi)) &&
              TIFFSetField(i_Tiff, TIFFTAG_YRESOLUTION, static_cast<float>(i_Params.dpi)) &&
              TIFFSetField(i_Tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
              TIFFSetField(i_Tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE) &&
              TIFFSetField(i_Tiff, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(i_Page),
                           static_cast<uint16_t>(0)) &&
              TIFFSetField(i_Tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (!ok) {
        return false;
    }
    if (compression == COMPRESSION_JPEG && samples == 3) {
        ok = TIFFSetField(i_Tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR) &&
             TIFFSetField(i_Tiff, TIFFTAG_JPEGQUALITY, qBound(1, i_Params.jpegQuality, 100)) &&
             TIFFSetField(i_Tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB) &&
             // One strip: the page's JPEG data can then be copied into a PDF as it is.
             TIFFSetField(i_Tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(i_Image.height()));
        return ok;
    }
    ok = TIFFSetField(i_Tiff, TIFFTAG_PHOTOMETRIC,
                      samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    if (compression == COMPRESSION_JPEG) {
        ok = ok && TIFFSetField(i_Tiff, TIFFTAG_JPEGQUALITY, qBound(1, i_Params.jpegQuality, 100));
    }
    if (compression == COMPRESSION_LZW && !bilevel) {
        ok = ok && TIFFSetField(i_Tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    }
    // One strip per 1-bit page: its G4 data can then be copied into a PDF as it is.
    const uint32_t rows =
        bilevel ? static_cast<uint32_t>(i_Image.height()) : TIFFDefaultStripSize(i_Tiff, 0);
    return ok && TIFFSetField(i_Tiff, TIFFTAG_ROWSPERSTRIP, rows);
}

} // namespace

TiffWriter::TiffWriter(QString i_Destination)
    : m_Destination(std::move(i_Destination))
{}

TiffWriter::~TiffWriter()
{
    m_Session.reset();
    if (!m_TempPath.isEmpty()) {
        QFile::remove(m_TempPath);
    }
}

bool TiffWriter::open(QString *o_Error)
{
    const QFileInfo target(m_Destination);
    m_TempPath = target.absoluteDir().filePath(
        QStringLiteral(".%1.%2.part")
            .arg(target.fileName(), QUuid::createUuid().toString(QUuid::WithoutBraces)));
    m_Session = TiffSession::open(m_TempPath, "w", o_Error);
    if (!m_Session) {
        QFile::remove(m_TempPath);
        m_TempPath.clear();
        return false;
    }
    return true;
}

bool TiffWriter::addPage(const QImage &i_Image, const TiffPageParams &i_Params, QString *o_Error)
{
    if (!m_Session || i_Image.isNull()) {
        setError(o_Error, m_Session ? QStringLiteral("empty page") : QStringLiteral("not open"));
        return false;
    }
    const QImage image = prepare(i_Image, i_Params);
    TIFF *tif = m_Session->handle();
    if (!setTags(tif, image, i_Params, m_Pages)) {
        setError(o_Error, QStringLiteral("cannot set the tags of page %1: %2")
                              .arg(m_Pages + 1)
                              .arg(m_Session->errors()));
        return false;
    }
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    QByteArray line(static_cast<qsizetype>(lineSize), Qt::Uninitialized);
    for (int y = 0; y < image.height(); ++y) {
        memcpy(line.data(), image.constScanLine(y), static_cast<size_t>(lineSize));
        if (TIFFWriteScanline(tif, line.data(), static_cast<uint32_t>(y), 0) < 0) {
            setError(o_Error, QStringLiteral("cannot write page %1: %2")
                                  .arg(m_Pages + 1)
                                  .arg(m_Session->errors()));
            return false;
        }
    }
    if (!TIFFWriteDirectory(tif) || m_Session->hasErrors()) {
        setError(
            o_Error,
            QStringLiteral("cannot finish page %1: %2").arg(m_Pages + 1).arg(m_Session->errors()));
        return false;
    }
    ++m_Pages;
    return true;
}

bool TiffWriter::commit(QString *o_Error)
{
    if (!m_Session || m_Pages == 0) {
        setError(o_Error, QStringLiteral("nothing to save"));
        return false;
    }
    const bool closed = m_Session->close();
    const QString errors = m_Session->errors();
    m_Session.reset();
    if (!closed) {
        setError(o_Error, errors);
        return false;
    }
    // rename() replaces the destination in one step; QFile::rename refuses an existing target.
    if (::rename(QFile::encodeName(m_TempPath).constData(),
                 QFile::encodeName(m_Destination).constData()) != 0) {
        setError(o_Error, QStringLiteral("cannot replace %1").arg(m_Destination));
        return false;
    }
    m_TempPath.clear();
    return true;
}

bool TiffWriter::writeAll(const QString &i_Destination, const QList<QImage> &i_Pages,
                          const TiffPageParams &i_Params, QString *o_Error)
{
    TiffWriter writer(i_Destination);
    if (!writer.open(o_Error)) {
        return false;
    }
    for (const QImage &page : i_Pages) {
        if (!writer.addPage(page, i_Params, o_Error)) {
            return false;
        }
    }
    return writer.commit(o_Error);
}

} // namespace imaging
