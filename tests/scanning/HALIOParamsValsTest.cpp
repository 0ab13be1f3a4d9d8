// Image presets and the saving helpers around them.

#include "scanning/HALIOParamsVals.h"
#include "ScanningTestSupport.h"
#include "platform/imaging/TiffReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Presets, ValuesAndScannerRequests)
{
    const THALIOParamsVals bw(true);
    const THALIOParamsVals colour(false);
    EXPECT_EQ(bw.TIFFCompression(), ioTIFF_G4FAX);
    EXPECT_EQ(colour.PDFCompression(), ioPDF_JPEG);
    EXPECT_EQ(colour.JPEGQuality(), 100);
    int type = -1;
    int depth = -1;
    EXPECT_TRUE(bw.TWAIN_PixelInfo(type, depth));
    EXPECT_EQ(type * 10 + depth, 1);
    colour.TWAIN_PixelInfo(type, depth);
    EXPECT_EQ(type * 10 + depth, 28);
    THALIOParamsVals greyJpeg(ioTIFF_JPEG, ioPDF_JPEG, 8, 1, 300, 90, 1);
    EXPECT_FALSE(greyJpeg.IsMonochrome()); // the second constructor leaves the flag as it was
    int intent = -1;
    bw.WIA_ImageType(intent);
    EXPECT_EQ(intent, 4);
    colour.WIA_ImageType(intent);
    EXPECT_EQ(intent, 1);
}

TEST(Presets, ToMIOWritesOneOrEveryPage)
{
    QList<TPageSaveParams> pages(3);
    pages[0].TIFF_JPEGQuality = 55;
    pages[1].DpiX = 200;
    THALIOParamsVals(true).ToMIO(pages, 5, nullptr);
    EXPECT_EQ(pages[0].TIFF_Compression, ioTIFF_LZW); // index beyond the pages: nothing
    QStringList trace;
    THALIOParamsVals(true).ToMIO(pages, -1, &trace);
    for (const auto &page : pages) {
        EXPECT_EQ(page.TIFF_Compression, ioTIFF_G4FAX);
        EXPECT_EQ(page.BitsPerSample, 1);
    }
    EXPECT_EQ(pages[0].PDF_PaperWidth, 595);
    EXPECT_EQ(pages[0].PDF_PaperHeight, 842);
    EXPECT_EQ(pages[1].DpiX, 200);            // only compression information is copied
    EXPECT_EQ(pages[0].TIFF_JPEGQuality, 55); // black and white leaves JPEG settings alone
    EXPECT_TRUE(trace.contains(QStringLiteral("appliqué à tous les frames (3)")));
    THALIOParamsVals(false).ToMIO(pages, 1, nullptr);
    EXPECT_EQ(pages[1].TIFF_JPEGQuality, 100);
    EXPECT_EQ(pages[1].TIFF_JPEGColorSpace, 0);
}

TEST(Presets, SaveAndDeleteHelpers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scan.tif"));
    const QImage page = scanningtest::makePage(400, 500, 300, QImage::Format_Grayscale8);
    const THALIOParamsVals bw(true);
    ASSERT_TRUE(SaveMViewToTIFF({page, page}, {}, path, &bw));
    QList<imaging::TiffPage> pages;
    ASSERT_TRUE(imaging::TiffReader::readAll(path, pages, nullptr));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[1].info.compression, 4);
    EXPECT_FALSE(SaveMViewToTIFF({page}, {}, dir.filePath(QStringLiteral("no/folder/x.tif")), &bw));
    EXPECT_TRUE(DeleteFileWithRetry(path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(DeleteFileWithRetry(path)); // already gone
}
