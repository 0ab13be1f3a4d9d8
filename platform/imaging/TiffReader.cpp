#include "platform/imaging/TiffReader.h"

#include "platform/imaging/TiffSession.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tiffio.h>
#include <vector>

namespace imaging {

namespace {

void setError(QString *o_Error, const QString &i_Text)
{
    if (o_Error) {
        *o_Error = i_Text;
    }
}

int toDotsPerMeter(double i_Dpi)
{
    return i_Dpi > 0 ? static_cast<int>(std::lround(i_Dpi / 0.0254)) : 0;
}

bool readInfo(TIFF *i_Tiff, TiffPageInfo &o_Info)
{
    uint32_t width = 0;
    uint32_t height = 0;
    if (!TIFFGetField(i_Tiff, TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(i_Tiff, TIFFTAG_IMAGELENGTH, &height) || width == 0 || height == 0) {
        return false;
    }
    // Beyond int, the size check of the caller refuses the page.
    o_Info.width = static_cast<int>(std::min<uint32_t>(width, INT32_MAX));
    o_Info.height = static_cast<int>(std::min<uint32_t>(height, INT32_MAX));
    uint16_t bits = 1;
    uint16_t samples = 1;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetFieldDefaulted(i_Tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(i_Tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(i_Tiff, TIFFTAG_COMPRESSION, &compression);
    if (!TIFFGetField(i_Tiff, TIFFTAG_PHOTOMETRIC, &photometric)) {
        photometric = samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE;
    }
    o_Info.bitsPerSample = bits;
    o_Info.samplesPerPixel = samples;
    o_Info.compression = compression;
    o_Info.photometric = photometric;
    o_Info.tiled = TIFFIsTiled(i_Tiff) != 0;

    float xres = 0;
    float yres = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(i_Tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    const bool hasX = TIFFGetField(i_Tiff, TIFFTAG_XRESOLUTION, &xres) && xres > 0;
    const bool hasY = TIFFGetField(i_Tiff, TIFFTAG_YRESOLUTION, &yres) && yres > 0;
    const double scale = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    if (unit != RESUNIT_NONE) {
        o_Info.dpiX = hasX ? xres * scale : 0;
        o_Info.dpiY = hasY ? yres * scale : o_Info.dpiX;
        if (!hasX) {
            o_Info.dpiX = o_Info.dpiY;
        }
    }
    return true;
}

// 1-bit strip pages, read line by line so the bits stay bits.
bool readBilevel(TIFF *i_Tiff, const TiffPageInfo &i_Info, QImage &o_Image)
{
    QImage image(i_Info.width, i_Info.height, QImage::Format_Mono);
    if (image.isNull()) {
        return false;
    }
    const bool zeroIsBlack = i_Info.photometric == PHOTOMETRIC_MINISBLACK;
    image.setColorTable(zeroIsBlack ? QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}
                                    : QList<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)});
    const tmsize_t lineSize = TIFFScanlineSize(i_Tiff);
    if (lineSize <= 0 || lineSize > image.bytesPerLine()) {
        return false;
    }
    for (int y = 0; y < i_Info.height; ++y) {
        if (TIFFReadScanline(i_Tiff, image.scanLine(y), static_cast<uint32_t>(y), 0) < 0) {
            return false;
        }
    }
    // Normalise to colour 0 black, colour 1 white, the form every other unit expects.
    if (!zeroIsBlack) {
        image.invertPixels();
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    }
    o_Image = image;
    return true;
}

bool readGrey8(TIFF *i_Tiff, const TiffPageInfo &i_Info, QImage &o_Image)
{
    QImage image(i_Info.width, i_Info.height, QImage::Format_Grayscale8);
    if (image.isNull() || TIFFScanlineSize(i_Tiff) != i_Info.width) {
        return false;
    }
    for (int y = 0; y < i_Info.height; ++y) {
        if (TIFFReadScanline(i_Tiff, image.scanLine(y), static_cast<uint32_t>(y), 0) < 0) {
            return false;
        }
    }
    if (i_Info.photometric == PHOTOMETRIC_MINISWHITE) {
        image.invertPixels();
    }
    o_Image = image;
    return true;
}

// Every other layout (colour, palette, tiles, 16 bits...) through libtiff's RGBA interface.
bool readRgba(TIFF *i_Tiff, const TiffPageInfo &i_Info, QImage &o_Image)
{
    if (i_Info.compression == COMPRESSION_JPEG && i_Info.photometric == PHOTOMETRIC_YCBCR) {
        TIFFSetField(i_Tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    std::vector<uint32_t> raster;
    try {
        raster.resize(static_cast<size_t>(i_Info.width) * static_cast<size_t>(i_Info.height));
    } catch (const std::exception &) { // bad_alloc, length_error
        return false;
    }
    if (!TIFFReadRGBAImageOriented(i_Tiff, static_cast<uint32_t>(i_Info.width),
                                   static_cast<uint32_t>(i_Info.height), raster.data(),
                                   ORIENTATION_TOPLEFT, 0)) {
        return false;
    }
    QImage image(i_Info.width, i_Info.height, QImage::Format_RGB888);
    if (image.isNull()) {
        return false;
    }
    bool grey = true;
    for (int y = 0; y < i_Info.height; ++y) {
        uchar *out = image.scanLine(y);
        const uint32_t *in = raster.data() + static_cast<size_t>(y) * i_Info.width;
        for (int x = 0; x < i_Info.width; ++x) {
            out[3 * x] = static_cast<uchar>(TIFFGetR(in[x]));
            out[3 * x + 1] = static_cast<uchar>(TIFFGetG(in[x]));
            out[3 * x + 2] = static_cast<uchar>(TIFFGetB(in[x]));
            grey = grey && out[3 * x] == out[3 * x + 1] && out[3 * x + 1] == out[3 * x + 2];
        }
    }
    o_Image = (i_Info.samplesPerPixel == 1 && grey)
                  ? image.convertToFormat(QImage::Format_Grayscale8)
                  : image;
    return true;
}

QByteArray readSingleG4Strip(TIFF *i_Tiff)
{
    if (TIFFNumberOfStrips(i_Tiff) != 1) {
        return {};
    }
    uint64_t *counts = nullptr;
    if (!TIFFGetField(i_Tiff, TIFFTAG_STRIPBYTECOUNTS, &counts) || !counts || counts[0] == 0 ||
        counts[0] > (1u << 30)) {
        return {};
    }
    QByteArray data(static_cast<qsizetype>(counts[0]), Qt::Uninitialized);
    const tmsize_t got = TIFFReadRawStrip(i_Tiff, 0, data.data(), data.size());
    if (got <= 0) {
        return {};
    }
    data.truncate(got);
    uint16_t fillOrder = FILLORDER_MSB2LSB;
    TIFFGetFieldDefaulted(i_Tiff, TIFFTAG_FILLORDER, &fillOrder);
    if (fillOrder == FILLORDER_LSB2MSB) {
        TIFFReverseBits(reinterpret_cast<uint8_t *>(data.data()), data.size());
    }
    return data;
}

// The page's JPEG data as one stream: the shared tables (without their end marker) followed by
// the strip (without its start marker).
QByteArray readSingleJpegStrip(TIFF *i_Tiff)
{
    if (TIFFNumberOfStrips(i_Tiff) != 1) {
        return {};
    }
    uint64_t *counts = nullptr;
    if (!TIFFGetField(i_Tiff, TIFFTAG_STRIPBYTECOUNTS, &counts) || !counts || counts[0] < 4 ||
        counts[0] > (1u << 30)) {
        return {};
    }
    QByteArray strip(static_cast<qsizetype>(counts[0]), Qt::Uninitialized);
    const tmsize_t got = TIFFReadRawStrip(i_Tiff, 0, strip.data(), strip.size());
    if (got < 4 || !strip.startsWith("\xFF\xD8")) {
        return {};
    }
    strip.truncate(got);
    uint32_t tableSize = 0;
    void *tables = nullptr;
    if (!TIFFGetField(i_Tiff, TIFFTAG_JPEGTABLES, &tableSize, &tables) || tableSize < 4 ||
        !tables) {
        return strip;
    }
    QByteArray stream(static_cast<const char *>(tables), static_cast<qsizetype>(tableSize));
    if (!stream.startsWith("\xFF\xD8") || !stream.endsWith("\xFF\xD9")) {
        return {};
    }
    stream.chop(2);
    return stream + strip.mid(2);
}

} // namespace

TiffReader::TiffReader(std::unique_ptr<TiffSession> i_Session)
    : m_Session(std::move(i_Session))
{}

TiffReader::~TiffReader() = default;

std::unique_ptr<TiffReader> TiffReader::open(const QString &i_Path, QString *o_Error)
{
    // "m": read, not memory-mapped: a mapped file stays resident as it is read, so reading
    // every page of a long document would grow the program by the file's size.
    auto session = TiffSession::open(i_Path, "rm", o_Error);
    if (!session) {
        return nullptr;
    }
    const tdir_t count = TIFFNumberOfDirectories(session->handle());
    if (count == 0 || session->hasErrors()) {
        setError(o_Error, session->hasErrors() ? session->errors()
                                               : QStringLiteral("no page in %1").arg(i_Path));
        return nullptr;
    }
    // Counting walked every directory: come back to the first one.
    if (!TIFFSetDirectory(session->handle(), 0)) {
        setError(o_Error, session->errors());
        return nullptr;
    }
    std::unique_ptr<TiffReader> reader(new TiffReader(std::move(session)));
    reader->m_PageCount = static_cast<int>(count);
    return reader;
}

bool TiffReader::moveTo(int i_Index, QString *o_Error)
{
    TIFF *tif = m_Session->handle();
    if (i_Index < m_Current || m_Current < 0) {
        if (!TIFFSetDirectory(tif, 0)) {
            setError(o_Error, m_Session->errors());
            return false;
        }
        m_Current = 0;
    }
    while (m_Current < i_Index) {
        if (!TIFFReadDirectory(tif)) {
            setError(o_Error, QStringLiteral("cannot reach page %1: %2")
                                  .arg(i_Index + 1)
                                  .arg(m_Session->errors()));
            return false;
        }
        ++m_Current;
    }
    return true;
}

bool TiffReader::readPage(int i_Index, TiffPage &o_Page, QString *o_Error, bool i_KeepG4,
                          bool i_DecodeKept)
{
    const bool ok = readPageAt(i_Index, o_Page, o_Error, i_KeepG4, i_DecodeKept);
    if (!ok) {
        // libtiff's state after a failure is not to be trusted: the next read starts again
        // from the first directory, with no error left over.
        m_Session->clearErrors();
        m_Current = -1;
    }
    return ok;
}

bool TiffReader::readPageAt(int i_Index, TiffPage &o_Page, QString *o_Error, bool i_KeepG4,
                            bool i_DecodeKept)
{
    if (i_Index < 0 || i_Index >= m_PageCount) {
        setError(o_Error, QStringLiteral("page %1 out of range").arg(i_Index + 1));
        return false;
    }
    if (!moveTo(i_Index, o_Error)) {
        return false;
    }
    TIFF *tif = m_Session->handle();
    TiffPage page;
    if (!readInfo(tif, page.info)) {
        setError(o_Error, QStringLiteral("page %1 has no valid size").arg(i_Index + 1));
        return false;
    }
    const TiffPageInfo &info = page.info;
    if (info.width > MaxPageSide || info.height > MaxPageSide ||
        qint64(info.width) * info.height > MaxPagePixels) {
        setError(o_Error, QStringLiteral("page %1 is too large (%2 x %3 pixels)")
                              .arg(i_Index + 1)
                              .arg(info.width)
                              .arg(info.height));
        return false;
    }
    if (i_KeepG4 && info.compression == COMPRESSION_CCITTFAX4 && info.bitsPerSample == 1 &&
        !info.tiled) {
        page.g4Data = readSingleG4Strip(tif);
        page.g4BlackIs1 = info.photometric == PHOTOMETRIC_MINISBLACK;
    }
    const bool jpegLayout =
        (info.samplesPerPixel == 3 &&
         (info.photometric == PHOTOMETRIC_YCBCR || info.photometric == PHOTOMETRIC_RGB)) ||
        (info.samplesPerPixel == 1 && info.photometric == PHOTOMETRIC_MINISBLACK);
    if (i_KeepG4 && info.compression == COMPRESSION_JPEG && info.bitsPerSample == 8 &&
        !info.tiled && jpegLayout) {
        page.jpegData = readSingleJpegStrip(tif);
        page.jpegIsRgb = info.photometric == PHOTOMETRIC_RGB;
    }
    if (!i_DecodeKept && (!page.g4Data.isEmpty() || !page.jpegData.isEmpty())) {
        o_Page = std::move(page);
        return true;
    }
    const bool strips = !info.tiled && info.samplesPerPixel == 1;
    bool ok = false;
    if (strips && info.bitsPerSample == 1 && info.photometric <= PHOTOMETRIC_MINISBLACK) {
        ok = readBilevel(tif, info, page.image);
    } else if (strips && info.bitsPerSample == 8 && info.photometric <= PHOTOMETRIC_MINISBLACK) {
        ok = readGrey8(tif, info, page.image);
    } else {
        ok = readRgba(tif, info, page.image);
    }
    if (!ok || m_Session->hasErrors()) {
        setError(
            o_Error,
            QStringLiteral("cannot read page %1: %2").arg(i_Index + 1).arg(m_Session->errors()));
        return false;
    }
    page.image.setDotsPerMeterX(toDotsPerMeter(info.dpiX));
    page.image.setDotsPerMeterY(toDotsPerMeter(info.dpiY));
    o_Page = std::move(page);
    return true;
}

bool TiffReader::readAll(const QString &i_Path, QList<TiffPage> &o_Pages, QString *o_Error)
{
    auto reader = open(i_Path, o_Error);
    if (!reader) {
        return false;
    }
    QList<TiffPage> pages;
    for (int i = 0; i < reader->pageCount(); ++i) {
        TiffPage page;
        if (!reader->readPage(i, page, o_Error)) {
            return false;
        }
        pages.append(std::move(page));
    }
    o_Pages = std::move(pages);
    return true;
}

} // namespace imaging
