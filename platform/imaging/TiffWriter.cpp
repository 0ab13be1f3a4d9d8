/*
 * Writes a multi-page TIFF through one TiffSession opened on a temporary file beside the
 * destination, then moves that file over the destination in commit(). Pages arrive two ways:
 * addPage converts a QImage (prepare), sets its tags (setTags) and codes its rows (writeRows),
 * while addRawPage reaches a page of another TIFF through openRawSource and copies its tags and
 * still-compressed strips or tiles. Both end each page with TIFFWriteDirectory and count it in
 * m_Pages, which numbers the next page's tag. The calls run as open, then any mix of the two
 * adders, then commit; the raw source handle and its index are shared across raw pages and dropped
 * on failure and at commit.
 */
#include "platform/imaging/TiffWriter.h"

#include "platform/files/DurableFile.h"

#include "platform/imaging/G4Encoder.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/TiffReader.h"
#include "platform/imaging/TiffSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cstdio>
#include <limits>
#include <tiffio.h>
#include <unistd.h>

namespace imaging {

namespace {

// Every caller may pass a null o_Error when it does not want the reason.
void setError(QString *o_Error, const QString &i_Text)
{
    if (o_Error) {
        *o_Error = i_Text;
    }
}

// The page as the parameters want its samples: Mono (0 black), Grayscale8 or RGB888.
QImage prepare(const QImage &i_Image, const TiffPageParams &i_Params)
{
    // 1-bit pages end as Format_Mono with colour 0 black, which matches the MINISBLACK tag that
    // setTags writes; an image that is not already two-level goes through threshold at 128 instead
    // of a plain conversion.
    if (i_Params.bitsPerSample == 1) {
        if (!isMonochrome(i_Image)) {
            return threshold(i_Image, 128);
        }
        QImage mono = i_Image.convertToFormat(QImage::Format_Mono);
        // A two-colour table whose first entry is the lighter one, such as white then black, is
        // flipped: the bits are inverted and the table replaced, so the pixels look the same but
        // index 0 now means black.
        if (mono.colorCount() == 2 && qGray(mono.color(0)) > qGray(mono.color(1))) {
            mono.invertPixels(); // colour 0 must be black
            mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        }
        return mono;
    }
    // 8-bit pages: one sample gives grey through toGrey, three give packed RGB888, which matches
    // the three contiguous samples that setTags declares.
    if (i_Params.samplesPerPixel == 1) {
        return toGrey(i_Image);
    }
    return i_Image.convertToFormat(QImage::Format_RGB888);
}

bool setTags(TIFF *i_Tiff, const QImage &i_Image, const TiffPageParams &i_Params, int i_Page)
{
    // The tags follow the prepared image, not the parameters: its format alone decides 1 or 8 bits
    // and 1 or 3 samples.
    const bool bilevel = i_Image.format() == QImage::Format_Mono;
    const int samples = i_Image.format() == QImage::Format_RGB888 ? 3 : 1;
    uint16_t compression = COMPRESSION_NONE;
    // A 1-bit page can only be G4 or uncompressed, and an 8-bit one is never G4: G4 asked for an
    // 8-bit page gives LZW, and JPEG asked for a 1-bit page gives G4.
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
    // Each TIFFSetField returns 0 on failure, and the && chain stops at the first one. The page
    // number is 0-based from m_Pages, with 0 written as the total.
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
    // Colour JPEG is stored as YCbCr, and JPEGCOLORMODE_RGB has libtiff convert the RGB rows it is
    // given, so writeRows still hands over RGB888 lines. The early return keeps the predictor and
    // the default strip size away from this case. The quality is clamped, so 0 becomes 1 and 150
    // becomes 100.
    if (compression == COMPRESSION_JPEG && samples == 3) {
        ok = TIFFSetField(i_Tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR) &&
             TIFFSetField(i_Tiff, TIFFTAG_JPEGQUALITY, qBound(1, i_Params.jpegQuality, 100)) &&
             TIFFSetField(i_Tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB) &&
             // One strip: the page's JPEG data can then be copied into a PDF as it is.
             TIFFSetField(i_Tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(i_Image.height()));
        return ok;
    }
    // Grey JPEG, LZW and uncompressed pages: MINISBLACK for one sample, RGB for three.
    ok = TIFFSetField(i_Tiff, TIFFTAG_PHOTOMETRIC,
                      samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    if (compression == COMPRESSION_JPEG) {
        ok = ok && TIFFSetField(i_Tiff, TIFFTAG_JPEGQUALITY, qBound(1, i_Params.jpegQuality, 100));
    }
    // The horizontal predictor is set only for 8-bit LZW; a 1-bit page asked as LZW is left
    // without it.
    if (compression == COMPRESSION_LZW && !bilevel) {
        ok = ok && TIFFSetField(i_Tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    }
    // One strip per 1-bit page: its G4 data can then be copied into a PDF as it is.
    const uint32_t rows =
        bilevel ? static_cast<uint32_t>(i_Image.height()) : TIFFDefaultStripSize(i_Tiff, 0);
    // TIFFDefaultStripSize works from the width, bits and samples set above, so the strip height
    // is chosen only after them. A bilevel page is one strip of its full height, which writeRows
    // relies on when it writes strip 0 alone.
    return ok && TIFFSetField(i_Tiff, TIFFTAG_ROWSPERSTRIP, rows);
}

// Copies one single-valued tag. A tag the source does not have counts as success, so only a failed
// set returns false. T must match the tag's libtiff type, as the callers below group them.
template<typename T> bool copyField(TIFF *i_From, TIFF *i_To, uint32_t i_Tag)
{
    T value{};
    return !TIFFGetField(i_From, i_Tag, &value) || TIFFSetField(i_To, i_Tag, value);
}

// Same rule for a tag read and set as two 16-bit values.
bool copyPair(TIFF *i_From, TIFF *i_To, uint32_t i_Tag)
{
    uint16_t first = 0;
    uint16_t second = 0;
    return !TIFFGetField(i_From, i_Tag, &first, &second) ||
           TIFFSetField(i_To, i_Tag, first, second);
}

// Same rule for a tag read and set as a count followed by a data pointer, which copyLayoutTags
// uses for the JPEG tables.
bool copyCountedArray(TIFF *i_From, TIFF *i_To, uint32_t i_Tag)
{
    uint32_t count = 0;
    void *data = nullptr;
    return !TIFFGetField(i_From, i_Tag, &count, &data) || TIFFSetField(i_To, i_Tag, count, data);
}

// The tags that describe how the stored data decodes, copied from the source's current
// directory; page numbering is the writer's own.
bool copyLayoutTags(TIFF *i_From, TIFF *i_To, int i_Page)
{
    // ok is chained so that after the first failure no further tag is touched; each tag the source
    // lacks is skipped without effect.
    bool ok = true;
    for (const uint32_t tag : {TIFFTAG_IMAGEWIDTH, TIFFTAG_IMAGELENGTH, TIFFTAG_ROWSPERSTRIP,
                               TIFFTAG_TILEWIDTH, TIFFTAG_TILELENGTH}) {
        ok = ok && copyField<uint32_t>(i_From, i_To, tag);
    }
    for (const uint32_t tag :
         {TIFFTAG_BITSPERSAMPLE, TIFFTAG_SAMPLESPERPIXEL, TIFFTAG_PLANARCONFIG, TIFFTAG_COMPRESSION,
          TIFFTAG_PHOTOMETRIC, TIFFTAG_FILLORDER, TIFFTAG_ORIENTATION, TIFFTAG_RESOLUTIONUNIT,
          TIFFTAG_PREDICTOR, TIFFTAG_SAMPLEFORMAT, TIFFTAG_INKSET}) {
        ok = ok && copyField<uint16_t>(i_From, i_To, tag);
    }
    for (const uint32_t tag : {TIFFTAG_XRESOLUTION, TIFFTAG_YRESOLUTION}) {
        ok = ok && copyField<float>(i_From, i_To, tag);
    }
    ok = ok && copyField<uint32_t>(i_From, i_To, TIFFTAG_GROUP3OPTIONS) &&
         copyField<uint32_t>(i_From, i_To, TIFFTAG_GROUP4OPTIONS) &&
         copyPair(i_From, i_To, TIFFTAG_YCBCRSUBSAMPLING) &&
         copyCountedArray(i_From, i_To, TIFFTAG_JPEGTABLES);
    // Array-valued tags are read as pointers into the source's directory and set on the
    // destination while that directory is still current.
    float *refBlackWhite = nullptr;
    if (TIFFGetField(i_From, TIFFTAG_REFERENCEBLACKWHITE, &refBlackWhite)) {
        ok = ok && TIFFSetField(i_To, TIFFTAG_REFERENCEBLACKWHITE, refBlackWhite);
    }
    uint16_t extraCount = 0;
    uint16_t *extra = nullptr;
    if (TIFFGetField(i_From, TIFFTAG_EXTRASAMPLES, &extraCount, &extra)) {
        ok = ok && TIFFSetField(i_To, TIFFTAG_EXTRASAMPLES, extraCount, extra);
    }
    uint16_t *red = nullptr;
    uint16_t *green = nullptr;
    uint16_t *blue = nullptr;
    if (TIFFGetField(i_From, TIFFTAG_COLORMAP, &red, &green, &blue)) {
        ok = ok && TIFFSetField(i_To, TIFFTAG_COLORMAP, red, green, blue);
    }
    // The source's own subfile type and page number are replaced by the writer's, with i_Page
    // 0-based as in setTags.
    return ok && TIFFSetField(i_To, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE) &&
           TIFFSetField(i_To, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(i_Page),
                        static_cast<uint16_t>(0));
}

// Copies every strip or tile of the source's current directory without decoding it.
bool copyRawData(TIFF *i_From, TIFF *i_To)
{
    // The strip or tile count comes from the source's layout, and each index i is written at the
    // same index in the destination, whose layout tags were copied first.
    const bool tiled = TIFFIsTiled(i_From);
    const uint32_t count = tiled ? TIFFNumberOfTiles(i_From) : TIFFNumberOfStrips(i_From);
    const uint64_t *sizes = nullptr;
    if (!TIFFGetField(i_From, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &sizes) ||
        !sizes) {
        return false;
    }
    QByteArray buffer;
    for (uint32_t i = 0; i < count; ++i) {
        // The stored count may be damaged; the data read is what gets copied.
        const uint64_t size = sizes[i];
        // A size above the int range is refused before the buffer is resized to it; zero passes
        // and reads nothing.
        if (size > static_cast<uint64_t>(std::numeric_limits<int>::max())) {
            return false;
        }
        buffer.resize(static_cast<qsizetype>(size));
        const tmsize_t read = tiled ? TIFFReadRawTile(i_From, i, buffer.data(), buffer.size())
                                    : TIFFReadRawStrip(i_From, i, buffer.data(), buffer.size());
        // The number of bytes the raw read returned, not the stored count, is what gets written,
        // and a short write fails the page.
        if (read < 0) {
            return false;
        }
        const tmsize_t written = tiled ? TIFFWriteRawTile(i_To, i, buffer.data(), read)
                                       : TIFFWriteRawStrip(i_To, i, buffer.data(), read);
        if (written != read) {
            return false;
        }
    }
    return true;
}

} // namespace

TiffWriter::TiffWriter(QString i_Destination)
    : m_Destination(std::move(i_Destination))
{}

// The session closes before the removal, so the file is no longer open. After a successful commit
// m_TempPath is empty and nothing is removed.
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
    // Short and random, not derived from the destination: a destination name that fits in
    // its folder must not fail for a longer temporary name.
    m_TempPath = target.absoluteDir().filePath(
        QStringLiteral(".tiff-%1.part").arg(QUuid::createUuid().toString(QUuid::Id128)));
    // A failed open may still have created the file, so it is removed and the path cleared,
    // leaving the destructor nothing to do.
    m_Session = TiffSession::open(m_TempPath, "w", o_Error);
    if (!m_Session) {
        QFile::remove(m_TempPath);
        m_TempPath.clear();
        return false;
    }
    return true;
}

namespace {

// The rows of a page whose tags are set: G4 pages are coded here in one strip (several times
// faster than libtiff's coder, with the same data), others through libtiff.
bool writeRows(TIFF *io_Tiff, const QImage &i_Image)
{
    // The compression is read back from the tags that setTags just set, so both coding paths agree
    // with the directory.
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetField(io_Tiff, TIFFTAG_COMPRESSION, &compression);
    if (compression == COMPRESSION_CCITTFAX4) {
        // The encoder takes the Format_Mono rows as they are, and its whole output goes into strip
        // 0, which setTags sized to the full page height; a short write fails the page.
        G4Encoder encoder(i_Image.width());
        for (int y = 0; y < i_Image.height(); ++y) {
            encoder.addRow(i_Image.constScanLine(y));
        }
        QByteArray strip = encoder.finish();
        return TIFFWriteRawStrip(io_Tiff, 0, strip.data(), strip.size()) == strip.size();
    }
    // Other pages go row by row. TIFFScanlineSize gives the bytes per row from the tags, such as 3
    // * width for RGB888 or (width + 7) / 8 for 1-bit, and that many bytes are copied from each
    // image row, whose own line may be longer because of Qt's padding.
    const tmsize_t lineSize = TIFFScanlineSize(io_Tiff);
    QByteArray line(static_cast<qsizetype>(lineSize), Qt::Uninitialized);
    for (int y = 0; y < i_Image.height(); ++y) {
        // The row is copied into a writable buffer because TIFFWriteScanline takes a non-const
        // pointer, and its encoders, such as the horizontal predictor, may alter the data.
        memcpy(line.data(), i_Image.constScanLine(y), static_cast<size_t>(lineSize));
        if (TIFFWriteScanline(io_Tiff, line.data(), static_cast<uint32_t>(y), 0) < 0) {
            return false;
        }
    }
    return true;
}

} // namespace

bool TiffWriter::addPage(const QImage &i_Image, const TiffPageParams &i_Params, QString *o_Error)
{
    // A null image is refused before any tag is set, so the directory under construction is left
    // untouched.
    if (!m_Session || i_Image.isNull()) {
        setError(o_Error, m_Session ? QStringLiteral("empty page") : QStringLiteral("not open"));
        return false;
    }
    const QImage image = prepare(i_Image, i_Params);
    TIFF *tif = m_Session->handle();
    // m_Pages is both the 0-based number for the tag and, plus one, the page named in errors.
    if (!setTags(tif, image, i_Params, m_Pages)) {
        setError(o_Error, QStringLiteral("cannot set the tags of page %1: %2")
                              .arg(m_Pages + 1)
                              .arg(m_Session->errors()));
        return false;
    }
    if (!writeRows(tif, image)) {
        setError(
            o_Error,
            QStringLiteral("cannot write page %1: %2").arg(m_Pages + 1).arg(m_Session->errors()));
        return false;
    }
    // TIFFWriteDirectory writes this page's directory and starts the next one. Errors libtiff
    // reported during the page still fail it, even when every call returned success.
    if (!TIFFWriteDirectory(tif) || m_Session->hasErrors()) {
        setError(
            o_Error,
            QStringLiteral("cannot finish page %1: %2").arg(m_Pages + 1).arg(m_Session->errors()));
        return false;
    }
    ++m_Pages;
    return true;
}

bool TiffWriter::openRawSource(const QString &i_Source, int i_Page, QString *o_Error)
{
    // The cached index is reused only for the same source path. A new source drops the handle and
    // path first, so a failed index lookup leaves no stale pair behind.
    if (m_RawSourcePath != i_Source || !m_RawIndex) {
        m_RawSource.reset();
        m_RawSourcePath.clear();
        m_RawIndex = TiffReader::sharedIndex(i_Source, o_Error);
        if (!m_RawIndex) {
            return false;
        }
        m_RawSourcePath = i_Source;
    }
    // Page numbers are 0-based indexes into the index's directory offsets; the message shows them
    // 1-based.
    if (i_Page < 0 || i_Page >= static_cast<int>(m_RawIndex->directories.size())) {
        setError(o_Error,
                 QStringLiteral("page %1 of %2: no such page").arg(i_Page + 1).arg(i_Source));
        return false;
    }
    const quint64 directory = m_RawIndex->directories[static_cast<size_t>(i_Page)];
    // Already on that directory, such as the same page asked for twice: nothing to do.
    if (m_RawSource && TIFFCurrentDirOffset(m_RawSource->handle()) == directory) {
        return true;
    }
    // The next page follows the current one's link; any other is opened at its own offset.
    if (m_RawSource && TIFFReadDirectory(m_RawSource->handle()) &&
        TIFFCurrentDirOffset(m_RawSource->handle()) == directory) {
        return true;
    }
    // "c": no strip chopping, so the strips read are the strips stored; "m": read, not mapped,
    // so that the pages copied do not stay resident.
    m_RawSource = TiffSession::openAt(i_Source, directory, o_Error, "rcm");
    // Assigning the new session closes the previous handle. A null result leaves no handle, with
    // the reason written by openAt.
    return m_RawSource != nullptr;
}

bool TiffWriter::addRawPage(const QString &i_Source, int i_Page, QString *o_Error)
{
    if (!m_Session) {
        setError(o_Error, QStringLiteral("not open"));
        return false;
    }
    // On failure the handle is dropped so the next call reopens, while the index may stay cached.
    if (!openRawSource(i_Source, i_Page, o_Error)) {
        m_RawSource.reset();
        return false;
    }
    TIFF *from = m_RawSource->handle();
    // Reports the reason, preferring the source's errors to the destination's, as in "page 3 of
    // a.tif: cannot copy the tags (reason)". It always returns false, so each check can return it
    // directly.
    const auto fail = [&](const QString &i_What) {
        const QString cause =
            m_RawSource->hasErrors() ? m_RawSource->errors() : m_Session->errors();
        setError(o_Error,
                 QStringLiteral("page %1 of %2: %3%4")
                     .arg(i_Page + 1)
                     .arg(i_Source, i_What,
                          cause.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(cause)));
        // A failed read leaves libtiff's state unknown: start afresh next time.
        m_RawSource.reset();
        m_RawSourcePath.clear();
        m_RawIndex.reset();
        return false;
    };
    // Errors reported while reading the directory that reaches this page stop the copy before
    // anything is written.
    if (m_RawSource->hasErrors()) {
        return fail(QStringLiteral("cannot read the page"));
    }
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(from, TIFFTAG_COMPRESSION, &compression);
    // Old-style JPEG is refused before any tag reaches the destination.
    if (compression == COMPRESSION_OJPEG) {
        return fail(QStringLiteral("old-style JPEG data cannot be copied"));
    }
    TIFF *to = m_Session->handle();
    // Tags go first: copyRawData writes at the strip or tile indexes that the copied layout
    // defines.
    if (!copyLayoutTags(from, to, m_Pages)) {
        return fail(QStringLiteral("cannot copy the tags"));
    }
    // Errors reported on the source while reading the raw data fail the page, even when every read
    // returned data.
    if (!copyRawData(from, to) || m_RawSource->hasErrors()) {
        return fail(QStringLiteral("cannot copy the data"));
    }
    if (!TIFFWriteDirectory(to) || m_Session->hasErrors()) {
        return fail(QStringLiteral("cannot finish the page"));
    }
    // The page is counted only after its directory is written, so a failed page leaves the next
    // page's number unchanged.
    ++m_Pages;
    return true;
}

bool TiffWriter::commit(QString *o_Error)
{
    // The raw source closes first, which matters when it is the destination file itself, before
    // that file is replaced.
    m_RawSource.reset();
    m_RawSourcePath.clear();
    m_RawIndex.reset();
    if (!m_Session || m_Pages == 0) {
        setError(o_Error, QStringLiteral("nothing to save"));
        return false;
    }
    // The errors are read before the session is destroyed, since destroying it takes them with it.
    const bool closed = m_Session->close();
    const QString errors = m_Session->errors();
    m_Session.reset();
    if (!closed) {
        setError(o_Error, errors);
        return false;
    }
    // On the disk before it replaces the destination in one step, the folder synced after.
    if (const TDurableOutcome synced = TDurableFile::Sync(m_TempPath); !synced) {
        setError(o_Error, synced.Detail());
        return false;
    }
    const TDurableOutcome renamed = TDurableFile::Rename(m_TempPath, m_Destination, true);
    // Only a failure at the step named "rename" keeps m_TempPath, so the destructor removes the
    // temporary file. On any other outcome the path is forgotten first, so the destructor touches
    // nothing, and a failure is still reported with its detail.
    if (!renamed && renamed.FailedStep == QLatin1String("rename")) {
        setError(o_Error,
                 QStringLiteral("cannot replace %1: %2").arg(m_Destination, renamed.Detail()));
        return false;
    }
    m_TempPath.clear();
    if (!renamed) {
        setError(o_Error, renamed.Detail());
        return false;
    }
    return true;
}

bool TiffWriter::writeAll(const QString &i_Destination, const QList<QImage> &i_Pages,
                          const TiffPageParams &i_Params, QString *o_Error)
{
    // Any early return leaves the destructor to remove the temporary file, so only commit touches
    // the destination.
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
