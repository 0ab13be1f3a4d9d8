#include "platform/imaging/TiffReader.h"

#include "platform/imaging/TiffSession.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <list>
#include <mutex>
#include <sys/stat.h>
#include <tiffio.h>
#include <unordered_set>
#include <vector>

namespace imaging {

namespace {

void setError(QString *o_Error, const QString &i_Text)
{
    if (o_Error) {
        *o_Error = i_Text;
    }
}

// An unsigned number of i_Size bytes at i_At in i_Bytes (0 when they are not all there).
quint64 number(const QByteArray &i_Bytes, int i_At, int i_Size, bool i_Little)
{
    if (i_Bytes.size() < i_At + i_Size) {
        return 0;
    }
    quint64 value = 0;
    for (int i = 0; i < i_Size; ++i) {
        const quint64 byte = quint8(i_Bytes[i_At + (i_Little ? i_Size - 1 - i : i)]);
        value = (value << 8) | byte;
    }
    return value;
}

// Small reads at scattered offsets, served from the last 64 KB block read: the directories of
// a long document mostly lie close together.
class BlockFile
{
public:
    explicit BlockFile(const QString &i_Path)
        : m_File(i_Path)
    {
        m_File.open(QIODevice::ReadOnly);
    }
    QByteArray bytes(quint64 i_At, int i_Size)
    {
        constexpr quint64 kBlock = 1 << 16;
        if (i_At < m_Start || i_At + i_Size > m_Start + quint64(m_Block.size())) {
            m_Start = i_At & ~(kBlock - 1);
            if (!m_File.seek(qint64(m_Start))) {
                m_Block.clear();
                return {};
            }
            m_Block = m_File.read(qint64(std::max<quint64>(kBlock, i_At - m_Start + i_Size)));
        }
        return i_At >= m_Start ? m_Block.mid(qsizetype(i_At - m_Start), i_Size) : QByteArray();
    }

private:
    QFile m_File;
    QByteArray m_Block;
    quint64 m_Start = 0;
};

int toDotsPerMeter(double i_Dpi)
{
    return i_Dpi > 0 ? static_cast<int>(std::lround(i_Dpi / 0.0254)) : 0;
}

// A resolution a scanner or a program writing pages could have written: anything else (a
// billion dpi, a tag left at its largest value) would shrink the page to nothing when brought
// to the program's resolution, and is read as no resolution at all.
bool plausibleDpi(double i_Dpi)
{
    return i_Dpi >= TiffReader::MinDpi && i_Dpi <= TiffReader::MaxDpi;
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
        const double dpiX = hasX ? xres * scale : 0;
        const double dpiY = hasY ? yres * scale : 0;
        o_Info.dpiX = plausibleDpi(dpiX) ? dpiX : 0;
        o_Info.dpiY = plausibleDpi(dpiY) ? dpiY : o_Info.dpiX;
        if (o_Info.dpiX == 0) {
            o_Info.dpiX = o_Info.dpiY;
        }
        // Two resolutions no scanner pairs would turn the page into a strip: neither is believed.
        const double across = std::max(o_Info.dpiX, o_Info.dpiY);
        const double down = std::min(o_Info.dpiX, o_Info.dpiY);
        if (down > 0 && across / down > TiffReader::MaxDpiRatio) {
            o_Info.dpiX = 0;
            o_Info.dpiY = 0;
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

// How many times its stored size a page's data can expand at most, by compression (an upper
// bound, so that no genuine page is refused); 0 for a compression without a known bound.
quint64 maxExpansion(int i_Compression, quint64 i_RowBytes)
{
    switch (i_Compression) {
    case COMPRESSION_NONE:
        return 1;
    case COMPRESSION_PACKBITS:
        return 64; // two bytes for 128 repeated ones
    case COMPRESSION_LZW:
        return 4096; // a 12-bit code stands for at most about 4,000 bytes
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE:
        return 1032; // Deflate's own limit
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG:
        return 1024; // at least a few bits per 8 x 8 block
    case COMPRESSION_ZSTD:
        return 1 << 15; // a 4-byte run block stands for at most 128 KiB
    case COMPRESSION_LZMA:
        return 1 << 14; // about 7,000 on zeros, the most its coder reaches
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        return std::max<quint64>(1, i_RowBytes * 8); // at least one bit per row
    default:
        return 0;
    }
}

// Above this decoded size, a page in a compression without a known bound is refused.
constexpr quint64 kMaxUnboundedRawBytes = quint64(64) << 20;

// The page's strips or tiles are all stored inside the file and hold enough bytes to fill the
// page: checked before any raster is allocated, as a header alone can ask for a gigabyte.
bool storedDataCanFill(TIFF *i_Tiff, const TiffPageInfo &i_Info, quint64 i_FileSize)
{
    const bool tiled = TIFFIsTiled(i_Tiff) != 0;
    const quint64 pieces = tiled ? TIFFNumberOfTiles(i_Tiff) : TIFFNumberOfStrips(i_Tiff);
    uint64_t *offsets = nullptr;
    uint64_t *counts = nullptr;
    if (pieces == 0 ||
        !TIFFGetField(i_Tiff, tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS, &offsets) ||
        !TIFFGetField(i_Tiff, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) ||
        !offsets || !counts) {
        return false;
    }
    quint64 stored = 0;
    for (quint64 i = 0; i < pieces; ++i) {
        if (counts[i] == 0 || offsets[i] > i_FileSize || counts[i] > i_FileSize - offsets[i]) {
            return false;
        }
        stored += counts[i];
    }
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(i_Tiff, TIFFTAG_PLANARCONFIG, &planar);
    const quint64 rowBytes = quint64(TIFFScanlineSize64(i_Tiff));
    const quint64 raw = tiled ? quint64(TIFFTileSize64(i_Tiff)) * pieces
                              : rowBytes * quint64(i_Info.height) *
                                    (planar == PLANARCONFIG_SEPARATE ? i_Info.samplesPerPixel : 1);
    const quint64 expansion = maxExpansion(i_Info.compression, rowBytes);
    return expansion == 0 ? raw <= kMaxUnboundedRawBytes : stored >= raw / expansion;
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

// 255 times the number of bits set in each byte value (a table: the build targets processors
// without a population-count instruction).
constexpr std::array<uint32_t, 256> kSetBitsTimes255 = [] {
    std::array<uint32_t, 256> table{};
    for (int v = 0; v < 256; ++v) {
        table[size_t(v)] = 255u * static_cast<uint32_t>(std::popcount(static_cast<unsigned>(v)));
    }
    return table;
}();

// Where the bits of a 1-bit row fall among blocks of a few pixels, so that a row is summed a
// byte at a time (a count of set bits per block a byte touches) rather than a bit at a time.
class BitBlocks
{
public:
    // For the first i_Pixels pixels of a row, in blocks of i_Factor.
    BitBlocks(int i_Pixels, int i_Factor)
    {
        const int bytes = (i_Pixels + 7) / 8;
        m_First.reserve(static_cast<size_t>(bytes) + 1);
        for (int b = 0; b < bytes; ++b) {
            m_First.push_back(static_cast<uint32_t>(m_Pieces.size()));
            for (int bit = 0; bit < 8 && 8 * b + bit < i_Pixels; ++bit) {
                const auto block = static_cast<uint32_t>((8 * b + bit) / i_Factor);
                const auto mask = static_cast<uint8_t>(0x80 >> bit);
                if (m_Pieces.size() > m_First.back() && m_Pieces.back().block == block) {
                    m_Pieces.back().mask |= mask;
                } else {
                    m_Pieces.push_back({block, mask});
                }
            }
        }
        m_First.push_back(static_cast<uint32_t>(m_Pieces.size()));
    }

    // Adds 255 per bit of i_Row that differs from i_Background (0x00 or 0xFF: the paper's
    // bits) to the sum of its block. A page is mostly paper: its bytes are skipped eight at a
    // time, so the cost follows the ink, not the page's size.
    void add(const uint8_t *i_Row, uint8_t i_Background, uint32_t *io_Sums) const
    {
        const size_t bytes = m_First.size() - 1;
        const uint64_t paper = i_Background ? ~uint64_t(0) : 0;
        size_t b = 0;
        while (b < bytes) {
            if (b + 8 <= bytes) {
                uint64_t eight = 0;
                std::memcpy(&eight, i_Row + b, sizeof eight);
                if (eight == paper) {
                    b += 8;
                    continue;
                }
            }
            const uint8_t byte = i_Row[b] ^ i_Background;
            if (byte != 0) {
                for (uint32_t p = m_First[b]; p < m_First[b + 1]; ++p) {
                    io_Sums[m_Pieces[p].block] += kSetBitsTimes255[byte & m_Pieces[p].mask];
                }
            }
            ++b;
        }
    }

private:
    struct Piece
    {
        uint32_t block;
        uint8_t mask;
    };
    std::vector<uint32_t> m_First; // byte b's pieces: m_First[b] .. m_First[b + 1] - 1
    std::vector<Piece> m_Pieces;
};

// Adds the samples of i_Blocks blocks of i_Factor pixels of an 8-bit row to their block's sums.
void addBlocks(const uint8_t *i_Row, int i_Blocks, int i_Factor, int i_Channels, uint32_t *io_Sums)
{
    for (int block = 0; block < i_Blocks; ++block) {
        uint32_t *sum = io_Sums + static_cast<size_t>(block) * i_Channels;
        for (int k = 0; k < i_Factor; ++k) {
            for (int c = 0; c < i_Channels; ++c) {
                sum[c] += *i_Row++;
            }
        }
    }
}

} // namespace

TiffReader::TiffReader(QString i_Path, std::shared_ptr<const TiffIndex> i_Index)
    : m_Path(std::move(i_Path))
    , m_Index(std::move(i_Index))
{}

TiffReader::~TiffReader() = default;

std::shared_ptr<const TiffIndex> TiffReader::readIndex(const QString &i_Path, QString *o_Error)
{
    BlockFile file(i_Path);
    const QByteArray header = file.bytes(0, 16);
    const bool little = header.startsWith("II");
    if (header.size() < 8 || !(little || header.startsWith("MM"))) {
        setError(o_Error, QStringLiteral("%1 is no TIFF file").arg(i_Path));
        return nullptr;
    }
    const quint64 version = number(header, 2, 2, little);
    const bool big = version == 43;
    if ((version != 42 && !big) || (big && header.size() < 16)) {
        setError(o_Error, QStringLiteral("%1 is no TIFF file").arg(i_Path));
        return nullptr;
    }
    // Classic: 2-byte entry count, 12-byte entries, 4-byte link; BigTIFF: 8, 20, 8.
    const int countSize = big ? 8 : 2;
    const int entrySize = big ? 20 : 12;
    const int linkSize = big ? 8 : 4;
    auto index = std::make_shared<TiffIndex>();
    std::unordered_set<quint64> seen;
    quint64 next = number(header, big ? 8 : 4, linkSize, little);
    while (next != 0) {
        if (index->directories.size() >= size_t(MaxPages) || !seen.insert(next).second) {
            setError(o_Error,
                     index->directories.size() >= size_t(MaxPages)
                         ? QStringLiteral("%1 has more than %2 pages").arg(i_Path).arg(MaxPages)
                         : QStringLiteral("%1: directory loop").arg(i_Path));
            return nullptr;
        }
        const QByteArray count = file.bytes(next, countSize);
        const quint64 entries = number(count, 0, countSize, little);
        const quint64 linkAt = next + countSize + entries * entrySize;
        const QByteArray link = count.size() == countSize && entries < (1u << 20)
                                    ? file.bytes(linkAt, linkSize)
                                    : QByteArray();
        if (link.size() != linkSize) {
            setError(o_Error, QStringLiteral("%1: page %2 lies outside the file")
                                  .arg(i_Path)
                                  .arg(index->directories.size() + 1));
            return nullptr;
        }
        index->directories.push_back(next);
        next = number(link, 0, linkSize, little);
    }
    if (index->directories.empty()) {
        setError(o_Error, QStringLiteral("no page in %1").arg(i_Path));
        return nullptr;
    }
    return index;
}

std::shared_ptr<const TiffIndex> TiffReader::sharedIndex(const QString &i_Path, QString *o_Error)
{
    struct stat info
    {};
    if (::stat(QFile::encodeName(i_Path).constData(), &info) != 0) {
        setError(o_Error, QStringLiteral("cannot open TIFF file %1").arg(i_Path));
        return nullptr;
    }
    const QString key = QStringLiteral("%1|%2|%3.%4|%5")
                            .arg(i_Path)
                            .arg(info.st_ino)
                            .arg(info.st_mtim.tv_sec)
                            .arg(info.st_mtim.tv_nsec)
                            .arg(info.st_size);
    constexpr size_t kFilesKept = 8;
    static std::mutex mutex;
    static std::list<std::pair<QString, std::shared_ptr<const TiffIndex>>> recent;
    {
        const std::lock_guard lock(mutex);
        for (const auto &entry : recent) {
            if (entry.first == key) {
                return entry.second;
            }
        }
    }
    std::shared_ptr<const TiffIndex> index = readIndex(i_Path, o_Error);
    if (index) {
        const std::lock_guard lock(mutex);
        recent.emplace_front(key, index);
        if (recent.size() > kFilesKept) {
            recent.pop_back();
        }
    }
    return index;
}

std::unique_ptr<TiffReader> TiffReader::open(const QString &i_Path, QString *o_Error)
{
    std::shared_ptr<const TiffIndex> index = sharedIndex(i_Path, o_Error);
    return index ? open(i_Path, std::move(index), o_Error) : nullptr;
}

std::unique_ptr<TiffReader>
TiffReader::open(const QString &i_Path, std::shared_ptr<const TiffIndex> i_Index, QString *o_Error)
{
    if (!i_Index || i_Index->directories.empty()) {
        setError(o_Error, QStringLiteral("no page in %1").arg(i_Path));
        return nullptr;
    }
    std::unique_ptr<TiffReader> reader(new TiffReader(i_Path, std::move(i_Index)));
    if (!reader->moveTo(0, o_Error)) {
        return nullptr;
    }
    return reader;
}

bool TiffReader::moveTo(int i_Index, QString *o_Error)
{
    if (m_Session && i_Index == m_Current) {
        return true;
    }
    // The next page follows the current one's link; any other is opened at its own offset.
    if (m_Session && i_Index == m_Current + 1 && TIFFReadDirectory(m_Session->handle()) &&
        TIFFCurrentDirOffset(m_Session->handle()) == m_Index->directories[size_t(i_Index)]) {
        m_Current = i_Index;
        return true;
    }
    m_Current = -1;
    // "m" inside: read, not memory-mapped, so that the pages read do not stay resident.
    m_Session = TiffSession::openAt(m_Path, m_Index->directories[size_t(i_Index)], o_Error);
    if (!m_Session) {
        return false;
    }
    if (m_Session->hasErrors()) {
        setError(
            o_Error,
            QStringLiteral("cannot reach page %1: %2").arg(i_Index + 1).arg(m_Session->errors()));
        m_Session.reset();
        return false;
    }
    m_Current = i_Index;
    return true;
}

bool TiffReader::readPage(int i_Index, TiffPage &o_Page, QString *o_Error, bool i_KeepG4,
                          bool i_DecodeKept)
{
    const bool ok = readPageAt(i_Index, o_Page, o_Error, i_KeepG4, i_DecodeKept);
    if (!ok) {
        // libtiff's state after a failure is not to be trusted: the next read opens the file
        // again at its page.
        m_Session.reset();
        m_Current = -1;
    }
    return ok;
}

bool TiffReader::readHeader(int i_Index, TiffPageInfo &o_Info, QString *o_Error)
{
    if (i_Index < 0 || i_Index >= pageCount()) {
        setError(o_Error, QStringLiteral("page %1 out of range").arg(i_Index + 1));
        return false;
    }
    if (!moveTo(i_Index, o_Error)) {
        return false;
    }
    TIFF *tif = m_Session->handle();
    if (!readInfo(tif, o_Info)) {
        setError(o_Error, QStringLiteral("page %1 has no valid size").arg(i_Index + 1));
        return false;
    }
    if (o_Info.width > MaxPageSide || o_Info.height > MaxPageSide ||
        qint64(o_Info.width) * o_Info.height > MaxPagePixels) {
        setError(o_Error, QStringLiteral("page %1 is too large (%2 x %3 pixels)")
                              .arg(i_Index + 1)
                              .arg(o_Info.width)
                              .arg(o_Info.height));
        return false;
    }
    if (!storedDataCanFill(tif, o_Info, quint64(QFileInfo(m_Path).size()))) {
        setError(o_Error, QStringLiteral("page %1 has too little data for its size (%2 x %3 "
                                         "pixels)")
                              .arg(i_Index + 1)
                              .arg(o_Info.width)
                              .arg(o_Info.height));
        return false;
    }
    return true;
}

bool TiffReader::readPageInfo(int i_Index, TiffPageInfo &o_Info, QString *o_Error)
{
    const bool ok = readHeader(i_Index, o_Info, o_Error);
    if (!ok) {
        m_Session.reset();
        m_Current = -1;
    }
    return ok;
}

bool TiffReader::isStreamable(const TiffPageInfo &i_Info)
{
    if (i_Info.tiled || i_Info.compression == COMPRESSION_OJPEG || i_Info.bitsPerSample > 8) {
        return false;
    }
    const bool grey = i_Info.samplesPerPixel == 1 && i_Info.photometric <= PHOTOMETRIC_MINISBLACK &&
                      (i_Info.bitsPerSample == 1 || i_Info.bitsPerSample == 8);
    const bool colour =
        i_Info.samplesPerPixel == 3 && i_Info.bitsPerSample == 8 &&
        (i_Info.photometric == PHOTOMETRIC_RGB ||
         (i_Info.photometric == PHOTOMETRIC_YCBCR && i_Info.compression == COMPRESSION_JPEG));
    return grey || colour;
}

qint64 TiffReader::decodeBytes(const TiffPageInfo &i_Info)
{
    const qint64 pixels = qint64(i_Info.width) * i_Info.height;
    if (isStreamable(i_Info)) {
        return i_Info.bitsPerSample == 1 ? pixels / 8 + i_Info.height
                                         : pixels * i_Info.samplesPerPixel;
    }
    return pixels * 8; // the RGBA raster, the RGB image and its grey copy
}

qint64 TiffReader::reducedBytes(const TiffPageInfo &i_Info, int i_Factor)
{
    const int factor = std::max(1, i_Factor);
    const qint64 channels = i_Info.samplesPerPixel == 3 ? 3 : 1;
    // The reduced image, then one decoded row and the block sums of a row of blocks.
    return qint64(i_Info.width / factor + 1) * (i_Info.height / factor + 1) * channels +
           qint64(i_Info.width) * (channels + 4);
}

DecodeBudget::Share TiffReader::takeBudget(int i_Index, qint64 i_Bytes, QString *o_Error)
{
    DecodeBudget::Share share = m_Budget->take(i_Bytes);
    if (!share) {
        setError(o_Error, QStringLiteral("page %1 needs %2 MB to decode, more than the %3 MB "
                                         "allowed")
                              .arg(i_Index + 1)
                              .arg(i_Bytes >> 20)
                              .arg(m_Budget->total() >> 20));
    }
    return share;
}

bool TiffReader::readReduced(int i_Index, int i_Factor, TiffPage &o_Page, QString *o_Error)
{
    TiffPage page;
    bool ok = readHeader(i_Index, page.info, o_Error);
    if (ok && !isStreamable(page.info)) {
        setError(o_Error, QStringLiteral("page %1 cannot be read row by row").arg(i_Index + 1));
        ok = false;
    }
    DecodeBudget::Share share;
    if (ok) {
        share = takeBudget(i_Index, reducedBytes(page.info, i_Factor), o_Error);
        ok = bool(share);
    }
    ok = ok && reduceRows(i_Index, i_Factor, page, o_Error);
    if (!ok) {
        m_Session.reset();
        m_Current = -1;
        return false;
    }
    o_Page = std::move(page);
    return true;
}

bool TiffReader::reduceRows(int i_Index, int i_Factor, TiffPage &io_Page, QString *o_Error)
{
    TIFF *tif = m_Session->handle();
    const TiffPageInfo &info = io_Page.info;
    const int factor = std::clamp(i_Factor, 1, std::min(info.width, info.height));
    const int width = info.width / factor;
    const int height = info.height / factor;
    const int channels = info.samplesPerPixel == 3 ? 3 : 1;
    if (info.compression == COMPRESSION_JPEG && info.photometric == PHOTOMETRIC_YCBCR) {
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    const tmsize_t needed =
        info.bitsPerSample == 1 ? (qint64(info.width) + 7) / 8 : qint64(info.width) * channels;
    if (lineSize < needed) {
        setError(o_Error, QStringLiteral("page %1 has an unexpected row size").arg(i_Index + 1));
        return false;
    }
    QImage out(width, height, channels == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    if (out.isNull()) {
        return false;
    }
    std::vector<uint8_t> line(static_cast<size_t>(lineSize));
    std::vector<uint32_t> sums(static_cast<size_t>(width) * channels);
    const BitBlocks bits(info.bitsPerSample == 1 ? width * factor : 0, factor);
    // Grey level of a stored sample: min-is-white pages store black as the highest value.
    const bool inverted = channels == 1 && info.photometric == PHOTOMETRIC_MINISWHITE;
    const uint32_t area = uint32_t(factor) * uint32_t(factor);
    // The bits of white paper: set on min-is-black pages, clear on min-is-white ones.
    const uint8_t paper = info.bitsPerSample == 1 && !inverted ? 0xFF : 0x00;
    for (int y = 0; y < height * factor; ++y) {
        if (TIFFReadScanline(tif, line.data(), static_cast<uint32_t>(y), 0) < 0) {
            setError(o_Error, QStringLiteral("cannot read page %1: %2")
                                  .arg(i_Index + 1)
                                  .arg(m_Session->errors()));
            return false;
        }
        if (factor == 1 && info.bitsPerSample == 8) {
            // Nothing to reduce: the row is the output row.
            uchar *row = out.scanLine(y);
            std::copy_n(line.data(), sums.size(), row);
            if (inverted) {
                std::transform(row, row + sums.size(), row, [](uchar v) { return uchar(255 - v); });
            }
            continue;
        }
        if (info.bitsPerSample == 1) {
            bits.add(line.data(), paper, sums.data());
        } else {
            addBlocks(line.data(), width, factor, channels, sums.data());
        }
        if ((y + 1) % factor == 0) {
            uchar *row = out.scanLine(y / factor);
            for (size_t i = 0; i < sums.size(); ++i) {
                // 1-bit rows counted the bits that are not the paper's: back to the set ones.
                const uint32_t set = paper != 0 ? 255 * area - sums[i] : sums[i];
                const uint32_t value = set / area;
                row[i] = static_cast<uchar>(inverted ? 255 - value : value);
                sums[i] = 0;
            }
        }
    }
    if (m_Session->hasErrors()) {
        setError(
            o_Error,
            QStringLiteral("cannot read page %1: %2").arg(i_Index + 1).arg(m_Session->errors()));
        return false;
    }
    out.setDotsPerMeterX(toDotsPerMeter(info.dpiX / factor));
    out.setDotsPerMeterY(toDotsPerMeter(info.dpiY / factor));
    io_Page.image = out;
    return true;
}

bool TiffReader::readPageAt(int i_Index, TiffPage &o_Page, QString *o_Error, bool i_KeepG4,
                            bool i_DecodeKept)
{
    TiffPage page;
    if (!readHeader(i_Index, page.info, o_Error)) {
        return false;
    }
    TIFF *tif = m_Session->handle();
    const TiffPageInfo &info = page.info;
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
    const DecodeBudget::Share share = takeBudget(i_Index, decodeBytes(info), o_Error);
    if (!share) {
        return false;
    }
    const bool strips = !info.tiled && info.samplesPerPixel == 1;
    bool ok = false;
    if (strips && info.bitsPerSample == 1 && info.photometric <= PHOTOMETRIC_MINISBLACK) {
        ok = readBilevel(tif, info, page.image);
    } else if (strips && info.bitsPerSample == 8 && info.photometric <= PHOTOMETRIC_MINISBLACK) {
        ok = readGrey8(tif, info, page.image);
    } else if (isStreamable(info)) {
        ok = reduceRows(i_Index, 1, page, o_Error); // colour rows straight into RGB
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
