// The G4 coder against libtiff's: the same strip, byte for byte, for rows of every run length,
// noise, a rendered text page and odd widths; and pages written with it read back as they were.

#include "platform/imaging/G4Encoder.h"
#include "ScanningTestSupport.h"
#include "platform/imaging/TiffReader.h"
#include "platform/imaging/TiffWriter.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tiffio.h>

namespace {

// The strip libtiff's own G4 coder writes for i_Page (one strip, rows as they are).
QByteArray libtiffStrip(const QImage &i_Page, const QString &i_Path)
{
    TIFF *tif = TIFFOpen(QFile::encodeName(i_Path).constData(), "w");
    if (tif == nullptr) {
        return {};
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(i_Page.width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(i_Page.height()));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(i_Page.height()));
    QByteArray row(i_Page.bytesPerLine(), '\0');
    for (int y = 0; y < i_Page.height(); ++y) {
        std::copy_n(i_Page.constScanLine(y), row.size(), row.data());
        TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0);
    }
    TIFFClose(tif);
    tif = TIFFOpen(QFile::encodeName(i_Path).constData(), "r");
    if (tif == nullptr) {
        return {};
    }
    QByteArray strip(static_cast<qsizetype>(TIFFRawStripSize(tif, 0)), '\0');
    TIFFReadRawStrip(tif, 0, strip.data(), strip.size());
    TIFFClose(tif);
    return strip;
}

QByteArray ourStrip(const QImage &i_Page)
{
    imaging::G4Encoder encoder(i_Page.width());
    for (int y = 0; y < i_Page.height(); ++y) {
        encoder.addRow(i_Page.constScanLine(y));
    }
    return encoder.finish();
}

QImage blankPage(int i_Width, int i_Height)
{
    QImage page(i_Width, i_Height, QImage::Format_Mono);
    page.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    page.fill(1);
    return page;
}

// Rows made of runs of every length from 0 to 2700 in both colours, each row shifted against
// the one above so that every coding mode comes.
QImage everyRunLength()
{
    const int width = 3000;
    QImage page = blankPage(width, 0);
    std::vector<std::vector<int>> rows;
    for (int start = 0; start <= 2700;) {
        std::vector<int> runs;
        int used = 0;
        while (start <= 2700 && used + start + 1 <= width) {
            runs.push_back(start);
            used += start + 1; // the run and one pixel of the other colour
            ++start;
        }
        rows.push_back(runs);
        if (runs.empty()) {
            break;
        }
    }
    page = blankPage(width, static_cast<int>(rows.size()) * 3);
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int copy = 0; copy < 3; ++copy) {
            int x = copy; // a shift of 0, 1, 2 against the row above
            int bit = copy % 2;
            for (const int run : rows[r]) {
                for (int i = 0; i < run && x < width; ++i, ++x) {
                    page.setPixel(x, static_cast<int>(r) * 3 + copy, static_cast<uint>(bit));
                }
                bit = 1 - bit;
                if (x < width) {
                    page.setPixel(x++, static_cast<int>(r) * 3 + copy, static_cast<uint>(bit));
                }
            }
        }
    }
    return page;
}

QImage noise(int i_Width, int i_Height, int i_OnePercent)
{
    QImage page = blankPage(i_Width, i_Height);
    QRandomGenerator random(7);
    for (int y = 0; y < i_Height; ++y) {
        for (int x = 0; x < i_Width; ++x) {
            page.setPixel(x, y, random.bounded(100) < i_OnePercent ? 1u : 0u);
        }
    }
    return page;
}

// A text page as the import renders it: Ghostscript at 300 dpi, thresholded.
QImage textPage(const QTemporaryDir &i_Dir)
{
    const QString pdf = i_Dir.filePath(QStringLiteral("text.pdf"));
    const QString pbm = i_Dir.filePath(QStringLiteral("text.pbm"));
    if (!scanningtest::makePdf(pdf, 1) ||
        scanningtest::run(QStringLiteral("gs"),
                          {QStringLiteral("-q"), QStringLiteral("-dSAFER"),
                           QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                           QStringLiteral("-sDEVICE=pbmraw"), QStringLiteral("-r300"),
                           QStringLiteral("-sOutputFile=") + pbm, pdf}) != 0) {
        return {};
    }
    QImage page = QImage(pbm).convertToFormat(QImage::Format_Mono);
    page.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    return page;
}

} // namespace

TEST(G4Encoder, CodesWhatLibtiffCodesAndReadsBackAsWritten)
{
    QTemporaryDir dir;
    // Padding bits past the width set, in a width that is no multiple of 8.
    QImage padded = noise(13, 40, 30);
    for (int y = 0; y < padded.height(); ++y) {
        padded.scanLine(y)[1] |= 0x07;
    }
    QImage allOnes = blankPage(2479, 50);
    QImage allZeros = blankPage(2479, 50);
    allZeros.fill(0);
    const struct
    {
        const char *name;
        QImage page;
    } cases[] = {{"every run length", everyRunLength()},
                 {"sparse noise", noise(2479, 300, 3)},
                 {"dense noise", noise(1001, 300, 50)},
                 {"text page", textPage(dir)},
                 {"all ones", allOnes},
                 {"all zeros", allZeros},
                 {"one pixel wide", noise(1, 64, 50)},
                 {"padding bits set", padded}};
    for (const auto &c : cases) {
        ASSERT_FALSE(c.page.isNull()) << c.name;
        const QByteArray libtiff = libtiffStrip(c.page, dir.filePath(QStringLiteral("lib.tif")));
        ASSERT_FALSE(libtiff.isEmpty()) << c.name;
        EXPECT_EQ(ourStrip(c.page), libtiff) << c.name;

        // Written by the program's writer (which codes with it) and read back.
        const QString path = dir.filePath(QStringLiteral("page.tif"));
        QFile::remove(path);
        imaging::TiffWriter writer(path);
        imaging::TiffPageParams g4;
        g4.compression = imaging::TiffCompression::G4;
        g4.bitsPerSample = 1;
        QString error;
        ASSERT_TRUE(writer.open(&error) && writer.addPage(c.page, g4, &error) &&
                    writer.commit(&error))
            << c.name << ": " << error.toStdString();
        QList<imaging::TiffPage> pages;
        ASSERT_TRUE(imaging::TiffReader::readAll(path, pages, &error)) << error.toStdString();
        ASSERT_EQ(pages.size(), 1);
        const QImage read = pages[0].image.convertToFormat(QImage::Format_Mono);
        ASSERT_EQ(read.size(), c.page.size()) << c.name;
        int differ = 0;
        for (int y = 0; y < read.height(); ++y) {
            for (int x = 0; x < read.width(); ++x) {
                differ += qGray(read.pixel(x, y)) != qGray(c.page.pixel(x, y)) ? 1 : 0;
            }
        }
        EXPECT_EQ(differ, 0) << c.name;
    }
}
