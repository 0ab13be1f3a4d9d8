// The imaging platform layer against real libtiff, qpdf and Ghostscript.

#include "HostileFiles.h"
#include "ScanningTestSupport.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/PdfImageWriter.h"
#include "platform/imaging/PdfInspector.h"
#include "platform/imaging/TiffReader.h"
#include "platform/imaging/TiffWriter.h"

#include "tests/support/BytesRead.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <vector>

using namespace imaging;
using scanningtest::makePage;

namespace {

TiffPageParams params(TiffCompression i_Compression, int i_Bits, int i_Samples, int i_Dpi)
{
    TiffPageParams p;
    p.compression = i_Compression;
    p.bitsPerSample = i_Bits;
    p.samplesPerPixel = i_Samples;
    p.dpi = i_Dpi;
    return p;
}

// Rewrites one entry of directory i_Dir of a little-endian classic TIFF file as a single
// value of type i_Type (3 SHORT, 4 LONG), the way a damaged or hostile file would carry it.
void patchTag(const QString &i_Path, int i_Dir, uint16_t i_Tag, uint16_t i_Type, uint32_t i_Value)
{
    QFile file(i_Path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("II*"));
    const auto u16 = [&](qsizetype at) {
        return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
    };
    const auto u32 = [&](qsizetype at) { return uint32_t(u16(at) | uint32_t(u16(at + 2)) << 16); };
    qsizetype ifd = u32(4);
    for (int d = 0; d < i_Dir; ++d) {
        ifd = u32(ifd + 2 + 12 * u16(ifd));
    }
    for (int e = 0; e < u16(ifd); ++e) {
        const qsizetype entry = ifd + 2 + 12 * e;
        if (u16(entry) == i_Tag) {
            const char patch[10] = {char(i_Type),
                                    char(i_Type >> 8),
                                    1,
                                    0,
                                    0,
                                    0,
                                    char(i_Value),
                                    char(i_Value >> 8),
                                    char(i_Value >> 16),
                                    char(i_Value >> 24)};
            bytes.replace(entry + 2, 10, QByteArray(patch, 10));
            file.seek(0);
            file.write(bytes);
            return;
        }
    }
    FAIL() << "tag " << i_Tag << " not found";
}

} // namespace

// The threshold rule of the whole program: grey >= threshold is white, else black.
TEST(ImageOps, ThresholdKeepsTheBoundaryWhite)
{
    QImage grey(3, 1, QImage::Format_Grayscale8);
    grey.scanLine(0)[0] = 169;
    grey.scanLine(0)[1] = 170;
    grey.scanLine(0)[2] = 171;
    const QImage mono = threshold(grey, 170);
    ASSERT_EQ(mono.format(), QImage::Format_Mono);
    EXPECT_EQ(qGray(mono.pixel(0, 0)), 0);
    EXPECT_EQ(qGray(mono.pixel(1, 0)), 255);
    EXPECT_EQ(qGray(mono.pixel(2, 0)), 255);
    EXPECT_EQ(threshold(grey, kNoThreshold), grey); // -1: untouched
}

// The row threshold (wide steps for long rows) gives exactly the rule's pixels for every width
// remainder and level, the boundary value included.
TEST(ImageOps, ThresholdRowMatchesTheRuleForEveryWidthAndLevel)
{
    std::vector<uchar> grey(2480);
    unsigned seed = 12345;
    for (uchar &g : grey) {
        seed = seed * 1103515245u + 12345u;
        g = static_cast<uchar>(seed >> 16);
    }
    grey[0] = 170;
    grey[17] = 169;
    for (const int width : {1, 7, 8, 15, 16, 17, 31, 32, 33, 2479, 2480})
        for (const int level : {0, 1, 127, 128, 169, 170, 255, 256}) {
            std::vector<uchar> mono((width + 7) / 8, 0xAA);
            imaging::thresholdRow(grey.data(), width, level, mono.data());
            for (int x = 0; x < width; ++x) {
                const bool white = (mono[x / 8] >> (7 - x % 8)) & 1;
                ASSERT_EQ(white, grey[x] >= level) << width << " " << level << " x " << x;
            }
            for (int x = width; x < (width + 7) / 8 * 8; ++x)
                ASSERT_FALSE((mono[x / 8] >> (7 - x % 8)) & 1) << "padding bit " << x;
        }
}

TEST(ImageOps, RotationAndResampling)
{
    const QImage page = makePage(200, 100, 200, QImage::Format_Grayscale8);
    EXPECT_EQ(rotate(page, 90).size(), QSize(100, 200));
    EXPECT_EQ(rotate(page, -270).size(), QSize(100, 200));
    EXPECT_EQ(rotate(page, 360), page);
    const QImage resampled = resample(page, 200, 300);
    EXPECT_EQ(resampled.size(), QSize(300, 150));
    EXPECT_NEAR(resampled.dotsPerMeterX() * 0.0254, 300, 0.5);
    EXPECT_EQ(resample(page, 300, 300), page);
    EXPECT_EQ(resample(page, 200, 100, 300).size(), QSize(300, 300)); // fax resolution
}

// Catches the shortcuts of 1-bit and RGB pages (grey from a byte of bits at a time, a 1-bit page
// thresholded by keeping, inverting or filling its bits) giving other pixels than the plain
// rule: each pixel's grey is qGray of its colour, white from the threshold up. Widths leave a
// part of a byte; the colour tables are the ones TIFF pages bring (black or white first, grey
// levels, both colours on one side of the threshold).
TEST(ImageOps, GreyAndThresholdFollowEachPixelsColour)
{
    constexpr int kWidth = 37;
    constexpr int kHeight = 5;
    unsigned seed = 99;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    QList<QImage> images;
    const struct
    {
        QImage::Format format;
        int grey0;
        int grey1;
    } tables[] = {{QImage::Format_Mono, 0, 255},    {QImage::Format_Mono, 255, 0},
                  {QImage::Format_MonoLSB, 255, 0}, {QImage::Format_MonoLSB, 0, 255},
                  {QImage::Format_Mono, 100, 200},  {QImage::Format_Mono, 200, 220},
                  {QImage::Format_Mono, 10, 50},    {QImage::Format_MonoLSB, 170, 169}};
    for (const auto &t : tables) {
        QImage mono(kWidth, kHeight, t.format);
        mono.setColorTable({qRgb(t.grey0, t.grey0, t.grey0), qRgb(t.grey1, t.grey1, t.grey1)});
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                mono.setPixel(x, y, next() & 1);
        images.append(mono);
    }
    for (const QImage::Format format : {QImage::Format_RGB888, QImage::Format_ARGB32}) {
        QImage colour(kWidth, kHeight, format);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                colour.setPixel(x, y,
                                qRgb(int(next() & 255), int(next() & 255), int(next() & 255)));
        images.append(colour);
    }
    for (qsizetype i = 0; i < images.size(); ++i) {
        const QImage &image = images[i];
        const QImage grey = toGrey(image);
        const QImage mono170 = threshold(image, 170);
        const QImage mono100 = threshold(image, 100);
        ASSERT_EQ(grey.format(), QImage::Format_Grayscale8) << "image " << i;
        ASSERT_EQ(mono170.size(), image.size()) << "image " << i;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int expected = qGray(image.pixel(x, y));
                ASSERT_EQ(grey.constScanLine(y)[x], expected) << "image " << i << " x " << x;
                ASSERT_EQ(qGray(mono170.pixel(x, y)), expected >= 170 ? 255 : 0)
                    << "image " << i << " x " << x;
                ASSERT_EQ(qGray(mono100.pixel(x, y)), expected >= 100 ? 255 : 0)
                    << "image " << i << " x " << x;
            }
    }
}

// Catches a grey scaler whose taps are out of place or whose weights do not add up to one: a
// flat page stays flat to the level, and a page of bars, text-like edges and gradients scaled
// up (200 to 300 dpi, fax to 300 dpi) and down (600 to 300 dpi) stays within a few levels of
// Qt's own smooth scaling of the same page; a tap one pixel off moves whole edges.
TEST(ImageOps, GreyScalingMatchesSmoothScaling)
{
    for (const int level : {0, 1, 127, 254, 255}) {
        QImage flat(101, 67, QImage::Format_Grayscale8);
        flat.fill(qRgb(level, level, level));
        for (const double to : {150.0, 300.0, 451.0}) {
            const QImage scaled = resample(flat, 200, to);
            for (int y = 0; y < scaled.height(); ++y)
                for (int x = 0; x < scaled.width(); ++x)
                    ASSERT_EQ(scaled.constScanLine(y)[x], level) << level << " to " << to;
        }
    }
    QImage page(331, 217, QImage::Format_Grayscale8);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const bool bar = (x / 7) % 3 == 0 || (y / 5) % 4 == 1;
            page.scanLine(y)[x] = static_cast<uchar>(bar ? 20 : 120 + (x + 2 * y) % 130);
        }
    const struct
    {
        double fromX;
        double fromY;
    } scales[] = {{200, 200}, {200, 100}, {600, 600}, {250, 400}};
    for (const auto &s : scales) {
        const QImage ours = resample(page, s.fromX, s.fromY, 300);
        const QImage qts =
            page.convertToFormat(QImage::Format_RGB32)
                .scaled(ours.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        ASSERT_EQ(ours.format(), QImage::Format_Grayscale8);
        int worst = 0;
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x)
                worst =
                    std::max(worst, std::abs(ours.constScanLine(y)[x] - qGray(qts.pixel(x, y))));
        EXPECT_LE(worst, 6) << s.fromX << " x " << s.fromY << " dpi";
    }
}

// Catches a reduced read of a 1-bit page that loses or invents ink: paper skipped a word at a
// time must not skip the ink in it, whichever bit the paper is (min-is-white and min-is-black
// pages), on rows that end in a part of a byte and blocks that straddle bytes. Each reduced
// pixel is the mean grey of its block in the page read whole.
TEST(TiffFiles, ReducedOneBitPagesKeepEveryBlocksInk)
{
    constexpr int kWidth = 203; // not a whole number of bytes, of blocks or of 8-byte words
    constexpr int kHeight = 61;
    constexpr int kRowBytes = (kWidth + 7) / 8;
    unsigned seed = 7;
    QByteArray ink(kRowBytes * kHeight, '\0'); // 1 = ink
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            // Mostly paper: a rare dot, a short stroke on some rows, a lone pixel at row ends.
            const bool dot = (seed >> 16) % 97 == 0;
            const bool stroke = y % 9 == 4 && x >= 60 + y && x < 75 + y;
            const bool edge = y % 5 == 0 && x == kWidth - 1;
            if (dot || stroke || edge)
                ink[y * kRowBytes + x / 8] = char(ink[y * kRowBytes + x / 8] | (0x80 >> (x % 8)));
        }
    QByteArray inverted = ink;
    for (char &byte : inverted)
        byte = char(~byte);
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        const char *file;
        quint16 photometric;
        QByteArray data;
    } pages[] = {{"min-is-white", "white.tif", 0, ink}, {"min-is-black", "black.tif", 1, inverted}};
    for (const auto &p : pages) {
        const QString path = scanningtest::writeFixture(
            dir.path(), p.file,
            scanningtest::rawTiff({{kWidth, kHeight, 1, 1, p.photometric, 1, p.data}}));
        auto reader = TiffReader::open(path, nullptr);
        ASSERT_TRUE(reader) << p.name;
        TiffPage whole;
        ASSERT_TRUE(reader->readPage(0, whole, nullptr)) << p.name;
        for (const int factor : {2, 3, 7, 8, 13}) {
            TiffPage reduced;
            ASSERT_TRUE(reader->readReduced(0, factor, reduced, nullptr)) << p.name;
            ASSERT_EQ(reduced.image.size(), QSize(kWidth / factor, kHeight / factor));
            for (int by = 0; by < kHeight / factor; ++by)
                for (int bx = 0; bx < kWidth / factor; ++bx) {
                    int sum = 0;
                    for (int y = by * factor; y < (by + 1) * factor; ++y)
                        for (int x = bx * factor; x < (bx + 1) * factor; ++x)
                            sum += qGray(whole.image.pixel(x, y));
                    const double mean = double(sum) / (factor * factor);
                    ASSERT_NEAR(reduced.image.constScanLine(by)[bx], mean, 1.0)
                        << p.name << " factor " << factor << " block " << bx << "," << by;
                }
        }
    }
}

// Each compression comes back with its pixels, resolution and compression tag.
TEST(TiffFiles, RoundTripPerPageParameters)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.tif"));
    TiffWriter writer(path);
    ASSERT_TRUE(writer.open(nullptr));
    const QImage bw = threshold(makePage(800, 1000, 200, QImage::Format_Grayscale8), 128);
    const QImage grey = makePage(600, 800, 150, QImage::Format_Grayscale8);
    const QImage colour = makePage(500, 700, 100, QImage::Format_RGB888);
    QString error;
    ASSERT_TRUE(writer.addPage(bw, params(TiffCompression::G4, 1, 1, 200), &error))
        << error.toStdString();
    ASSERT_TRUE(writer.addPage(grey, params(TiffCompression::Lzw, 8, 1, 150), &error));
    ASSERT_TRUE(writer.addPage(colour, params(TiffCompression::Jpeg, 8, 3, 100), &error));
    ASSERT_TRUE(writer.commit(&error)) << error.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1); // no temporary left

    auto reader = TiffReader::open(path, &error);
    ASSERT_TRUE(reader) << error.toStdString();
    ASSERT_EQ(reader->pageCount(), 3);
    struct Expected
    {
        int compression;
        int bits;
        int samples;
        double dpi;
        QSize size;
    } expected[] = {
        {4, 1, 1, 200, {800, 1000}}, {5, 8, 1, 150, {600, 800}}, {7, 8, 3, 100, {500, 700}}};
    for (int i = 0; i < 3; ++i) {
        TiffPage page;
        ASSERT_TRUE(reader->readPage(i, page, &error, true)) << error.toStdString();
        EXPECT_EQ(page.info.compression, expected[i].compression) << i;
        EXPECT_EQ(page.info.bitsPerSample, expected[i].bits) << i;
        EXPECT_EQ(page.info.samplesPerPixel, expected[i].samples) << i;
        EXPECT_DOUBLE_EQ(page.info.dpiX, expected[i].dpi) << i;
        EXPECT_EQ(page.image.size(), expected[i].size) << i;
        EXPECT_EQ(page.g4Data.isEmpty(), i != 0) << i;
    }
    TiffPage first;
    ASSERT_TRUE(reader->readPage(0, first, &error)); // going back works too
    EXPECT_EQ(first.image, bw);
}

// A failed save must leave the previous rendering as it was.
TEST(TiffFiles, FailedSaveKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.tif"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous");
    old.close();
    {
        TiffWriter writer(path);
        ASSERT_TRUE(writer.open(nullptr));
        ASSERT_TRUE(writer.addPage(makePage(100, 100, 300, QImage::Format_Grayscale8),
                                   params(TiffCompression::Lzw, 8, 1, 300), nullptr));
        // abandoned without commit
    }
    QFile check(path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("previous"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// Unchanged pages are copied as stored: same compressed bytes, same pixels, any order, even
// when the file is rewritten in place.
TEST(TiffFiles, RawPageCopyKeepsTheStoredData)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.tif"));
    const QImage bw = threshold(makePage(800, 1000, 200, QImage::Format_Grayscale8), 128);
    const QImage grey = makePage(600, 800, 150, QImage::Format_Grayscale8);
    const QImage colour = makePage(500, 700, 100, QImage::Format_RGB888);
    QString error;
    {
        TiffWriter writer(source);
        ASSERT_TRUE(writer.open(&error));
        ASSERT_TRUE(writer.addPage(bw, params(TiffCompression::G4, 1, 1, 200), &error));
        ASSERT_TRUE(writer.addPage(grey, params(TiffCompression::Lzw, 8, 1, 150), &error));
        ASSERT_TRUE(writer.addPage(colour, params(TiffCompression::Jpeg, 8, 3, 100), &error));
        ASSERT_TRUE(writer.commit(&error)) << error.toStdString();
    }
    QList<TiffPage> original;
    ASSERT_TRUE(TiffReader::readAll(source, original, &error)) << error.toStdString();

    const QString copy = dir.filePath(QStringLiteral("copy.tif"));
    const QList<int> order{2, 0, 1, 0};
    {
        TiffWriter writer(copy);
        ASSERT_TRUE(writer.open(&error));
        for (const int page : order) {
            ASSERT_TRUE(writer.addRawPage(source, page, &error)) << error.toStdString();
        }
        // A raw page and an encoded one mix in one file.
        ASSERT_TRUE(writer.addPage(grey, params(TiffCompression::Lzw, 8, 1, 150), &error));
        ASSERT_TRUE(writer.commit(&error)) << error.toStdString();
    }
    auto reader = TiffReader::open(copy, &error);
    ASSERT_TRUE(reader) << error.toStdString();
    ASSERT_EQ(reader->pageCount(), 5);
    for (int i = 0; i < order.size(); ++i) {
        const TiffPage &expected = original[order[i]];
        TiffPage page;
        ASSERT_TRUE(reader->readPage(i, page, &error, true)) << error.toStdString();
        EXPECT_EQ(page.image, expected.image) << i;
        EXPECT_EQ(page.info.compression, expected.info.compression) << i;
        EXPECT_DOUBLE_EQ(page.info.dpiX, expected.info.dpiX) << i;
        TiffPage expectedRaw;
        auto sourceReader = TiffReader::open(source, &error);
        ASSERT_TRUE(sourceReader->readPage(order[i], expectedRaw, &error, true));
        EXPECT_EQ(page.g4Data, expectedRaw.g4Data) << i;
        EXPECT_EQ(page.jpegData, expectedRaw.jpegData) << i;
    }

    // In place: the file is its own source until the commit replaces it.
    {
        TiffWriter writer(copy);
        ASSERT_TRUE(writer.open(&error));
        ASSERT_TRUE(writer.addRawPage(copy, 1, &error)) << error.toStdString();
        ASSERT_TRUE(writer.addRawPage(copy, 0, &error)) << error.toStdString();
        ASSERT_TRUE(writer.commit(&error)) << error.toStdString();
    }
    QList<TiffPage> rewritten;
    ASSERT_TRUE(TiffReader::readAll(copy, rewritten, &error)) << error.toStdString();
    ASSERT_EQ(rewritten.size(), 2);
    EXPECT_EQ(rewritten[0].image, bw);
    EXPECT_EQ(rewritten[1].image, original[2].image);
}

// Catches a copy that counts or walks the source's directories for every page: 200 pages of a
// 100,000-page document copied back and forth read less than the document once.
TEST(TiffFiles, RawCopiesOfALongDocumentReachPagesByTheirOffsets)
{
    QTemporaryDir dir;
    const QByteArray bytes = scanningtest::manyPageTiff(100000);
    const QString source = scanningtest::writeFixture(dir.path(), "long.tif", bytes);
    QString error;
    ASSERT_TRUE(TiffReader::sharedIndex(source, &error)) << error.toStdString(); // read once
    const qint64 before = BytesRead();
    TiffWriter writer(dir.filePath(QStringLiteral("copy.tif")));
    ASSERT_TRUE(writer.open(&error));
    QList<int> order;
    for (int k = 0; k < 200; ++k) {
        order.append((k * 7919 + 99999 * (k % 2)) % 100000);
        ASSERT_TRUE(writer.addRawPage(source, order.last(), &error)) << error.toStdString();
    }
    EXPECT_LT(BytesRead() - before, bytes.size());
    ASSERT_TRUE(writer.commit(&error)) << error.toStdString();
    auto copy = TiffReader::open(dir.filePath(QStringLiteral("copy.tif")), &error);
    ASSERT_TRUE(copy) << error.toStdString();
    for (const int i : {0, 1, 199}) {
        TiffPage page;
        ASSERT_TRUE(copy->readPage(i, page, &error)) << error.toStdString();
        EXPECT_EQ(page.image.width(), scanningtest::manyPageTiffWidth(order[i])) << i;
    }
}

// A missing page or source fails the copy; the destination is left as it was.
TEST(TiffFiles, RawPageCopyErrors)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("one.tif"));
    QString error;
    ASSERT_TRUE(TiffWriter::writeAll(source, {makePage(100, 100, 300, QImage::Format_Grayscale8)},
                                     params(TiffCompression::Lzw, 8, 1, 300), &error));
    TiffWriter writer(source);
    ASSERT_TRUE(writer.open(&error));
    for (const int page : {1, -1}) {
        error.clear();
        EXPECT_FALSE(writer.addRawPage(source, page, &error)) << page;
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_FALSE(writer.addRawPage(dir.filePath(QStringLiteral("missing.tif")), 0, &error));
    ASSERT_TRUE(writer.addRawPage(source, 0, &error)) << error.toStdString(); // still usable
    EXPECT_EQ(writer.pageCount(), 1);
}

TEST(TiffFiles, DamagedFilesGiveErrors)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.tif"));
    ASSERT_TRUE(TiffWriter::writeAll(path,
                                     {makePage(400, 400, 300, QImage::Format_Grayscale8),
                                      makePage(400, 400, 300, QImage::Format_Grayscale8)},
                                     params(TiffCompression::Lzw, 8, 1, 300), nullptr));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    file.resize(bytes.size() / 3);
    file.close();
    QString error;
    auto reader = TiffReader::open(path, &error);
    if (reader) {
        TiffPage page;
        bool allRead = true;
        for (int i = 0; i < reader->pageCount(); ++i) {
            allRead = allRead && reader->readPage(i, page, &error);
        }
        EXPECT_FALSE(allRead);
    }
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(TiffReader::open(dir.filePath(QStringLiteral("none.tif")), &error));
}

// A header asking for a huge raster is refused before anything is allocated.
TEST(TiffFiles, OversizedPagesAreRefusedUpFront)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tiny.tif"));
    struct Case
    {
        uint32_t width;
        uint32_t height;
    } cases[] = {{40000, 40000}, {100000, 100000}, {0xFFFFFFFF, 1}, {1, 0xFFFFFFFF}};
    for (const Case &c : cases) {
        ASSERT_TRUE(TiffWriter::writeAll(path, {makePage(8, 8, 300, QImage::Format_RGB888)},
                                         params(TiffCompression::None, 8, 3, 300), nullptr));
        ASSERT_NO_FATAL_FAILURE(patchTag(path, 0, 256, 4, c.width));
        ASSERT_NO_FATAL_FAILURE(patchTag(path, 0, 257, 4, c.height));
        QString error;
        auto reader = TiffReader::open(path, &error);
        if (!reader) { // libtiff itself may refuse the directory
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        TiffPage page;
        EXPECT_FALSE(reader->readPage(0, page, &error)) << c.width;
        EXPECT_TRUE(error.contains(QStringLiteral("too large"))) << error.toStdString();
        EXPECT_TRUE(page.image.isNull());
    }
}

// One damaged page leaves the reader usable for every other page, in any order.
TEST(TiffFiles, ReaderRecoversAfterADamagedPage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.tif"));
    const QImage bw = threshold(makePage(300, 400, 200, QImage::Format_Grayscale8), 128);
    ASSERT_TRUE(
        TiffWriter::writeAll(path, {bw, bw, bw}, params(TiffCompression::G4, 1, 1, 200), nullptr));
    ASSERT_NO_FATAL_FAILURE(
        patchTag(path, 1, 273, 4, 0x7FFFFFF0)); // page 2's only strip lies beyond the file's end
    QString error;
    auto reader = TiffReader::open(path, &error);
    ASSERT_TRUE(reader) << error.toStdString();
    const struct
    {
        int page;
        bool readable;
    } steps[] = {{0, true}, {1, false}, {2, true}, {1, false}, {0, true}, {2, true}};
    for (const auto &step : steps) {
        TiffPage page;
        EXPECT_EQ(reader->readPage(step.page, page, &error), step.readable) << step.page;
        if (step.readable) {
            EXPECT_EQ(page.image, bw) << step.page;
        }
    }
}

// G4 data goes into the PDF as it is, and shows the same page (not inverted) once rendered.
TEST(PdfImageWriterTest, G4PagesArePassedThroughAndRenderRight)
{
    QTemporaryDir dir;
    const QString tif = dir.filePath(QStringLiteral("bw.tif"));
    const QImage bw = threshold(makePage(1654, 2339, 200, QImage::Format_Grayscale8), 128);
    ASSERT_TRUE(TiffWriter::writeAll(tif, {bw}, params(TiffCompression::G4, 1, 1, 200), nullptr));
    auto reader = TiffReader::open(tif, nullptr);
    TiffPage page;
    ASSERT_TRUE(reader->readPage(0, page, nullptr, true));
    ASSERT_FALSE(page.g4Data.isEmpty());

    PdfImageWriter pdf;
    pdf.addG4Page(page.g4Data, 1654, 2339, page.g4BlackIs1, 595, 842);
    const QString out = dir.filePath(QStringLiteral("bw.pdf"));
    QString error;
    ASSERT_TRUE(pdf.write(out, &error)) << error.toStdString();
    ASSERT_EQ(scanningtest::pageImages(out).size(), 1);
    EXPECT_EQ(scanningtest::pageImages(out)[0].filter, QStringLiteral("/CCITTFaxDecode"));
    EXPECT_EQ(scanningtest::pageSizes(out), QList<QSizeF>{QSizeF(595, 842)});
    EXPECT_EQ(PdfInspector::pageCount(out), 1);
    EXPECT_LT(QFileInfo(out).size(), QFileInfo(tif).size() + 2000);

    const QString png = dir.filePath(QStringLiteral("render.png"));
    ASSERT_EQ(scanningtest::run(QStringLiteral("gs"),
                                {QStringLiteral("-q"), QStringLiteral("-dSAFER"),
                                 QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                                 QStringLiteral("-sDEVICE=pnggray"), QStringLiteral("-r72"),
                                 QStringLiteral("-sOutputFile=") + png, out}),
              0);
    const QImage rendered(png);
    ASSERT_FALSE(rendered.isNull());
    EXPECT_NEAR(scanningtest::darkRatio(rendered), scanningtest::darkRatio(bw), 0.02);
}

// Page data given by producers is asked for only while the file is written, goes in as it is,
// and a producer that fails fails the write without leaving a file.
TEST(PdfImageWriterTest, ProducersAreReadWhenWriting)
{
    QTemporaryDir dir;
    const QString tif = dir.filePath(QStringLiteral("bw.tif"));
    const QImage bw = threshold(makePage(400, 600, 100, QImage::Format_Grayscale8), 128);
    ASSERT_TRUE(
        TiffWriter::writeAll(tif, {bw, bw}, params(TiffCompression::G4, 1, 1, 100), nullptr));
    TiffPage page;
    ASSERT_TRUE(TiffReader::open(tif, nullptr)->readPage(0, page, nullptr, true));
    int calls = 0;
    bool fail = false;
    const PdfImageWriter::TStreamData produce = [&](QByteArray &o_Data, QString *o_Error) {
        ++calls;
        if (fail) {
            *o_Error = QStringLiteral("source gone");
            return false;
        }
        o_Data = page.g4Data;
        return true;
    };
    PdfImageWriter pdf;
    pdf.addG4Page(produce, 400, 600, page.g4BlackIs1, 288, 432);
    pdf.addImagePage(bw, 288, 432); // spooled until the write
    pdf.addG4Page(produce, 400, 600, page.g4BlackIs1, 288, 432);
    EXPECT_EQ(calls, 0);
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    QString error;
    ASSERT_TRUE(pdf.write(out, &error)) << error.toStdString();
    EXPECT_GE(calls, 2);
    EXPECT_EQ(PdfInspector::pageCount(out), 3);
    const auto images = scanningtest::pageImages(out);
    ASSERT_EQ(images.size(), 3);
    EXPECT_EQ(images[0].filter, QStringLiteral("/CCITTFaxDecode"));
    EXPECT_EQ(images[1].bitsPerComponent, 1);
    EXPECT_EQ(images[2].filter, QStringLiteral("/CCITTFaxDecode"));
    const QString png = dir.filePath(QStringLiteral("page%d.png"));
    ASSERT_EQ(scanningtest::run(QStringLiteral("gs"),
                                {QStringLiteral("-q"), QStringLiteral("-dSAFER"),
                                 QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                                 QStringLiteral("-sDEVICE=pnggray"), QStringLiteral("-r100"),
                                 QStringLiteral("-sOutputFile=") + png, out}),
              0);
    for (int n = 1; n <= 3; ++n) {
        const QImage rendered(dir.filePath(QStringLiteral("page%1.png").arg(n)));
        EXPECT_EQ(threshold(rendered, 128), bw) << n;
    }

    fail = true;
    const QString failed = dir.filePath(QStringLiteral("failed.pdf"));
    EXPECT_FALSE(pdf.write(failed, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("source gone"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(failed));
}

TEST(PdfInspectorTest, BrokenFilesGiveFailureValues)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("three.pdf"));
    ASSERT_TRUE(scanningtest::makePdf(pdf, 3));
    EXPECT_EQ(PdfInspector::pageCount(pdf), 3);
    EXPECT_EQ(PdfInspector::attachmentNames(pdf).value_or(QStringList{"x"}), QStringList());
    const QString junk = dir.filePath(QStringLiteral("junk.pdf"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a pdf at all /SigFlags");
    file.close();
    QString error;
    EXPECT_EQ(PdfInspector::pageCount(junk, &error), -1);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(PdfInspector::attachmentNames(junk).has_value());
    EXPECT_FALSE(PdfInspector::isSigned(junk));
    EXPECT_EQ(PdfInspector::pdfaPart(junk), 0);

    // The page tree is lost (the file was cut before it) but the catalog and trailer are
    // there: no page is an error, not an empty document.
    const QString cut = dir.filePath(QStringLiteral("cut.pdf"));
    QFile truncated(cut);
    ASSERT_TRUE(truncated.open(QIODevice::WriteOnly));
    truncated.write("%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                    "trailer << /Root 1 0 R /Size 3 >>\n%%EOF\n");
    truncated.close();
    error.clear();
    EXPECT_EQ(PdfInspector::pageCount(cut, &error), -1);
    EXPECT_FALSE(error.isEmpty());
}

namespace {

// A one-page PDF whose XMP metadata is i_Xmp compressed twice (no cross-reference table:
// readers rebuild it, as they do for many real files).
QByteArray pdfWithDoublyCompressedXmp(const QByteArray &i_Xmp)
{
    const QByteArray once = qCompress(i_Xmp, 9).mid(4); // without qCompress's length prefix
    const QByteArray twice = qCompress(once, 9).mid(4);
    return "%PDF-1.4\n"
           "1 0 obj << /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >> endobj\n"
           "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
           "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >> endobj\n"
           "4 0 obj << /Type /Metadata /Subtype /XML /Filter [/FlateDecode /FlateDecode] "
           "/Length " +
           QByteArray::number(twice.size()) + " >>\nstream\n" + twice +
           "\nendstream\nendobj\ntrailer << /Root 1 0 R /Size 5 >>\n%%EOF\n";
}

} // namespace

// Metadata that expands past the cap is not decoded to the end and claims nothing; the same
// claim within the cap is read through both filters.
TEST(PdfInspectorTest, MetadataDecodingIsCapped)
{
    QTemporaryDir dir;
    const QByteArray claim = "<x:xmpmeta><pdfaid:part>1</pdfaid:part></x:xmpmeta>";
    struct Case
    {
        qsizetype padding;
        int part;
    } cases[] = {{1000, 1}, {qsizetype(PdfInspector::MaxMetadataBytes) * 16, 0}};
    for (const Case &c : cases) {
        const QString path = dir.filePath(QStringLiteral("xmp.pdf"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdfWithDoublyCompressedXmp(QByteArray(c.padding, ' ') + claim));
        file.close();
        EXPECT_EQ(PdfInspector::pageCount(path), 1);
        EXPECT_EQ(PdfInspector::pdfaPart(path), c.part) << c.padding;
    }
}
