// Page images of hostile and very long TIFF documents: the memory and the reads their views
// take stay bounded.

#include "app/acquire/PageImages.h"
#include "HostileFiles.h"
#include "tests/support/BytesRead.h"
#include "tests/support/PeakMemory.h"

#include <QFile>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <malloc.h>

namespace {

using scanningtest::RawTiffPage;

// The largest page the TIFF reader accepts.
constexpr quint32 kFullWidth = 14032;
constexpr quint32 kFullHeight = 19843;

// Asks the thumbnail of every page at once, as a tray view does, and waits for the answers;
// the number of pages that came back.
int thumbnailsOf(TPageImages &io_Images, const QString &i_Path, int i_Pages)
{
    QSignalSpy ready(&io_Images, &TPageImages::Ready);
    for (int page = 0; page < i_Pages; ++page)
        io_Images.Thumbnail(i_Path, page, QSize(120, 160));
    io_Images.WaitForIdle();
    return int(ready.count());
}

// The run ended by itself, everything it checked held, and it stayed within i_Bytes.
void expectWithin(const peakmemory::Run &i_Run, qint64 i_Bytes)
{
    EXPECT_TRUE(i_Run.exited);
    EXPECT_EQ(i_Run.exitCode, 0);
    EXPECT_LT(i_Run.growthBytes, i_Bytes);
}

} // namespace

// Catches a reader that walks every directory before each page (100,000 one-pixel pages: each
// view cost the whole file again) and a page reached by counting directories from the first.
TEST(PageImagesTest, PagesOfALongDocumentAreReachedByTheirOwnOffsets)
{
    QTemporaryDir dir;
    const QByteArray bytes = scanningtest::manyPageTiff(100000);
    const QString path = scanningtest::writeFixture(dir.path(), "long.tif", bytes);
    ASSERT_EQ(TPageImages::PageCount(path), 100000);
    const qint64 before = BytesRead();
    for (int k = 0; k < 200; ++k) {
        const int page = (k * 7919 + 99999 * (k % 2)) % 100000; // back and forth
        QString error;
        const QImage image = TPageImages::Decode(path, page, &error);
        ASSERT_FALSE(image.isNull()) << page << ": " << error.toStdString();
        EXPECT_EQ(image.width(), scanningtest::manyPageTiffWidth(page)) << page;
    }
    // Each view reads its page, not the file: 200 of them read less than the file once.
    EXPECT_LT(BytesRead() - before, bytes.size());
}

// Catches a raster allocated (and zeroed) before the page's data is known to exist: seven
// full-size pages without data, in a file of under a kilobyte, took gigabytes through the
// thumbnail threads.
TEST(PageImagesTest, FullSizePagesWithoutDataFailBeforeAnyRasterIsAllocated)
{
    QTemporaryDir dir;
    QList<RawTiffPage> pages;
    for (const quint16 compression : {1, 1, 8, 8, 1, 8, 1}) {
        RawTiffPage page{kFullWidth, kFullHeight, 8, 3, 2, compression, QByteArray(1, 'x')};
        pages.append(page);
    }
    const QByteArray bytes = scanningtest::rawTiff(pages);
    ASSERT_LT(bytes.size(), 1024);
    const QString path = scanningtest::writeFixture(dir.path(), "empty.tif", bytes);
    const auto run = peakmemory::Measure(
        [&] {
            TPageImages images;
            QSignalSpy failed(&images, &TPageImages::Failed);
            const int ready = thumbnailsOf(images, path, 7);
            images.FullPage(path, 3);
            images.WaitForIdle();
            return ready == 0 && failed.count() == 8 ? 0 : 1;
        },
        qint64(3) << 30);
    expectWithin(run, qint64(64) << 20);
}

// Catches a thumbnail decoded at full size first: a valid full-size colour page of 800 KB
// (Deflate) took 2 GB for a thumbnail of 120 x 160 pixels.
TEST(PageImagesTest, ThumbnailOfAFullSizePageIsDecodedAtThumbnailSize)
{
    QTemporaryDir dir;
    const RawTiffPage page{kFullWidth,
                           kFullHeight,
                           8,
                           3,
                           2,
                           8,
                           scanningtest::deflatedBlanks(qint64(kFullWidth) * kFullHeight * 3)};
    const QString path =
        scanningtest::writeFixture(dir.path(), "full.tif", scanningtest::rawTiff({page}));
    const auto run = peakmemory::Measure(
        [&] {
            TPageImages images;
            if (thumbnailsOf(images, path, 1) != 1)
                return 1;
            const QImage thumb = images.Thumbnail(path, 0, QSize(120, 160));
            // Every sample of the page is a blank (32): a grey of 32.
            return thumb.size() == QSize(113, 160) && qGray(thumb.pixel(50, 80)) == 32 ? 0 : 2;
        },
        qint64(3) << 30);
    expectWithin(run, qint64(64) << 20);
}

// Catches decoding threads that each take what their page needs, together any amount: pages
// decoded whole (16-bit grey, about 35 MB each) wait for their share of a 48 MB budget, and a
// page needing more than the whole budget fails instead of waiting forever.
TEST(PageImagesTest, DecodesTogetherStayWithinTheBudget)
{
    QTemporaryDir dir;
    constexpr quint32 kWidth = 2000;
    constexpr quint32 kHeight = 2500;
    QList<RawTiffPage> pages;
    for (int i = 0; i < 6; ++i) {
        pages.append({kWidth, kHeight, 16, 1, 1, 8,
                      scanningtest::deflatedBlanks(qint64(kWidth) * kHeight * 2)});
    }
    const QString path =
        scanningtest::writeFixture(dir.path(), "grey16.tif", scanningtest::rawTiff(pages));
    const auto run = peakmemory::Measure(
        [&] {
            // Freed rasters back to the system at once (no heap kept per thread), so that the
            // peak shows what the decodes held together.
            mallopt(M_MMAP_THRESHOLD, 1 << 20);
            TPageImages images(nullptr, std::make_shared<imaging::DecodeBudget>(qint64(48) << 20));
            if (thumbnailsOf(images, path, 6) != 6)
                return 1;
            TPageImages small(nullptr, std::make_shared<imaging::DecodeBudget>(qint64(16) << 20));
            QSignalSpy failed(&small, &TPageImages::Failed);
            small.FullPage(path, 0);
            small.WaitForIdle();
            return failed.count() == 1 ? 0 : 2;
        },
        qint64(2) << 30);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory aside (its quarantine): the peak then adds up every
    // decode, not the ones held together.
    expectWithin(run, qint64(512) << 20);
#else
    expectWithin(run, qint64(64) << 20);
#endif
}

// Catches caches that keep every image asked (20,000 thumbnails held 1.5 GB; six full pages
// were kept whatever their size): each holds at most its bytes, the least recently asked
// images dropped first, the last one stored always kept.
TEST(PageImagesTest, CachesStayWithinTheirBytes)
{
    QTemporaryDir dir;
    constexpr int kPages = 12;
    QList<RawTiffPage> pages;
    for (int i = 0; i < kPages; ++i)
        pages.append({400, 300, 8, 1, 1, 1, QByteArray(400 * 300, char(10 * i))});
    const QString path =
        scanningtest::writeFixture(dir.path(), "grey.tif", scanningtest::rawTiff(pages));
    TPageImages images;
    const QSize box(40, 30); // 1,200 bytes a thumbnail
    images.SetCacheBounds(5 * 1200, 3 * 400 * 300);
    for (int page = 0; page < kPages; ++page) {
        images.Thumbnail(path, page, box);
        images.WaitForIdle();
        images.Thumbnail(path, 0, box); // page 0 stays the most recently asked
    }
    EXPECT_FALSE(images.CachedThumbnail(path, 0, box).isNull());
    EXPECT_FALSE(images.CachedThumbnail(path, kPages - 1, box).isNull());
    EXPECT_TRUE(images.CachedThumbnail(path, 1, box).isNull());
    EXPECT_LE(images.CachedBytes(), 5 * 1200);

    for (int page = 0; page < kPages; ++page) {
        images.FullPage(path, page);
        images.WaitForIdle();
    }
    EXPECT_LE(images.CachedBytes(), 5 * 1200 + 3 * 400 * 300);
    EXPECT_FALSE(images.FullPage(path, kPages - 1).isNull());
    EXPECT_TRUE(images.FullPage(path, kPages - 4).isNull());

    // A page larger than the whole bound is still kept while it is the last one stored.
    images.SetCacheBounds(5 * 1200, 1000);
    EXPECT_FALSE(images.FullPage(path, kPages - 1).isNull());
    images.WaitForIdle();
}

// Catches Qt's own allocation limit of 128 MB refusing a phone photo of 48 megapixels (8000 x
// 6000, 192 MB decoded): the page view shows it in full, its thumbnail comes, and a photo past
// the decode budget is still refused.
TEST(PageImagesTest, PhoneSizedPhotosAreShownInFull)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath("Photo.jpg");
    {
        QImage image(8000, 6000, QImage::Format_RGB888);
        image.fill(QColor(200, 120, 40));
        ASSERT_TRUE(image.save(photo, "JPG", 90));
    }
    TPageImages images;
    QSignalSpy ready(&images, &TPageImages::Ready);
    images.FullPage(photo, 0);
    images.Thumbnail(photo, 0, QSize(120, 160));
    images.WaitForIdle();
    EXPECT_EQ(ready.count(), 2);
    EXPECT_EQ(images.FullPage(photo, 0).size(), QSize(8000, 6000));
    EXPECT_EQ(images.CachedThumbnail(photo, 0, QSize(120, 160)).size(), QSize(120, 90));
    EXPECT_EQ(TPageImages::Decode(photo, 0).size(), QSize(8000, 6000));
    TPageImages small(nullptr, std::make_shared<imaging::DecodeBudget>(qint64(128) << 20));
    QSignalSpy failed(&small, &TPageImages::Failed);
    small.FullPage(photo, 0);
    small.WaitForIdle();
    EXPECT_EQ(failed.count(), 1);
}

// Catches a page one pixel high or wide that fits into no thumbnail (its thumbnail was zero
// pixels high, so none came and the tree showed no picture): 1-bit, grey and picture pages of
// 65535 x 1 and 1 x 65535 get a thumbnail one pixel across at least.
TEST(PageImagesTest, PagesOnePixelHighOrWideHaveThumbnails)
{
    QTemporaryDir dir;
    const QSize box(120, 160);
    QImage strip(20000, 1, QImage::Format_RGB32);
    strip.fill(Qt::black);
    const QString png = dir.filePath("strip.png");
    ASSERT_TRUE(strip.save(png, "PNG"));
    const struct
    {
        const char *name;
        QString path;
        QSize expected;
    } cases[] = {
        {"wide.tif",
         scanningtest::writeFixture(
             dir.path(), "wide.tif",
             scanningtest::rawTiff({{65535, 1, 1, 1, 0, 1, QByteArray(8192, char(0xaa))}})),
         {120, 1}},
        {"high.tif",
         scanningtest::writeFixture(
             dir.path(), "high.tif",
             scanningtest::rawTiff({{1, 65535, 1, 1, 0, 1, QByteArray(65535, char(0x80))}})),
         {1, 160}},
        {"wide-grey.tif",
         scanningtest::writeFixture(
             dir.path(), "wide-grey.tif",
             scanningtest::rawTiff({{65535, 1, 8, 1, 1, 1, QByteArray(65535, char(40))}})),
         {120, 1}},
        {"high-grey.tif",
         scanningtest::writeFixture(
             dir.path(), "high-grey.tif",
             scanningtest::rawTiff({{1, 65535, 8, 1, 1, 1, QByteArray(65535, char(40))}})),
         {1, 160}},
        {"strip.png", png, {120, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TPageImages images;
        ASSERT_EQ(thumbnailsOf(images, c.path, 1), 1);
        EXPECT_EQ(images.CachedThumbnail(c.path, 0, box).size(), c.expected);
    }
}

// Catches a picture budgeted at four bytes a pixel whatever its decoder holds: a white 1-bit PNG
// of 16000 x 16000 (51 KB) took a gigabyte for its thumbnail (Qt scaled it after widening it to
// four bytes a pixel), a truncated progressive JPEG declaring 16000 x 16000 took 756 MB for its
// full view (its decoder's coefficients). The first gets its thumbnail within little memory, the
// second is refused before anything is decoded.
TEST(PageImagesTest, PicturesAreDecodedWithinWhatTheirDecoderHolds)
{
    QTemporaryDir dir;
    const QString mono = dir.filePath("white.png");
    {
        QImage white(16000, 16000, QImage::Format_Mono);
        white.fill(1);
        white.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        ASSERT_TRUE(white.save(mono, "PNG"));
    }
    const QByteArray jpeg = scanningtest::truncatedProgressiveJpeg(16000);
    ASSERT_FALSE(jpeg.isEmpty());
    const QString progressive = scanningtest::writeFixture(dir.path(), "declared.jpg", jpeg);
    const auto run = peakmemory::Measure(
        [&] {
            mallopt(M_MMAP_THRESHOLD, 1 << 20);
            TPageImages images;
            QSignalSpy failed(&images, &TPageImages::Failed);
            if (thumbnailsOf(images, mono, 1) != 1)
                return 1;
            const QImage thumb = images.CachedThumbnail(mono, 0, QSize(120, 160));
            if (thumb.size() != QSize(120, 120) || qGray(thumb.pixel(60, 60)) != 255)
                return 2;
            images.FullPage(progressive, 0);
            images.Thumbnail(progressive, 0, QSize(120, 160));
            images.WaitForIdle();
            QString reason;
            const QImage page = TPageImages::DecodePicture(
                progressive, {}, *imaging::DecodeBudget::shared(), nullptr, &reason);
            return failed.count() == 2 && page.isNull() && reason.contains(QStringLiteral("Mo"))
                       ? 0
                       : 3;
        },
        qint64(3) << 30);
    expectWithin(run, qint64(128) << 20);
}

// Catches a 16-bit picture counted at four bytes a pixel: its decode holds eight, and its 8-bit
// copy four more. A 16-bit PNG that fits a budget at four bytes a pixel but not at what its
// decode holds is refused rather than decoded past the budget; an 8-bit one of the same size
// is shown.
TEST(PageImagesTest, SixteenBitPicturesAreCountedAtWhatTheirDecodeHolds)
{
    QTemporaryDir dir;
    QImage deep(3000, 2500, QImage::Format_RGBX64);
    deep.fill(QColor(30, 60, 90));
    const QString deepPath = dir.filePath("deep.png");
    ASSERT_TRUE(deep.save(deepPath, "PNG"));
    ASSERT_EQ(QImageReader(deepPath).imageFormat(), QImage::Format_RGBX64);
    const QString flatPath = dir.filePath("flat.png");
    ASSERT_TRUE(deep.convertToFormat(QImage::Format_RGB32).save(flatPath, "PNG"));
    const auto budget = std::make_shared<imaging::DecodeBudget>(qint64(64) << 20);
    TPageImages images(nullptr, budget);
    QSignalSpy failed(&images, &TPageImages::Failed);
    QSignalSpy ready(&images, &TPageImages::Ready);
    images.FullPage(deepPath, 0);
    images.FullPage(flatPath, 0);
    images.WaitForIdle();
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed[0][0].toString(), deepPath);
    ASSERT_EQ(ready.count(), 1);
    EXPECT_EQ(ready[0][0].toString(), flatPath);
}
