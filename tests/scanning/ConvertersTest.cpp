// The PDF-to-TIFF and TIFF-to-TIFF converters with the real Ghostscript and libtiff.

#include "HostileFiles.h"
#include "ScanningTestSupport.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/TiffReader.h"
#include "platform/imaging/TiffWriter.h"
#include "scanning/QynGS.h"
#include "scanning/QynVoodooPdfToTifConverter.h"
#include "scanning/QynVoodooTifToTifConverter.h"
#include "scanning/QynVoodooXConverterMessage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tiffio.h>

namespace {

QList<imaging::TiffPage> readAll(const QString &i_Path)
{
    QList<imaging::TiffPage> pages;
    imaging::TiffReader::readAll(i_Path, pages, nullptr);
    return pages;
}

class Converters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TQynGS::SetGSFilenameSetting(QString());
        m_Pdf = m_Dir.filePath(QStringLiteral("three.pdf"));
        ASSERT_TRUE(scanningtest::makePdf(m_Pdf, 3));
    }
    QStringList files() const
    {
        return QDir(m_Dir.path())
            .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QTemporaryDir m_Dir;
    QString m_Pdf;
};

} // namespace

TEST(ConverterMessage, Percentages)
{
    EXPECT_DOUBLE_EQ(TQynVoodooXConverterMessage(0, 1, {}).Progression_prct(), 0);
    EXPECT_DOUBLE_EQ(TQynVoodooXConverterMessage(3, 3, {}).Progression_prct(), 100);
    EXPECT_NEAR(TQynVoodooXConverterMessage(3, 2, {}).Progression_prct(), 66.667, 0.001);
    const QString name =
        TQynVoodooXConverter::GetTemporaryFilename(QStringLiteral("/tmp/"), QStringLiteral(".tif"));
    EXPECT_TRUE(name.startsWith(QStringLiteral("/tmp/")) &&
                !name.startsWith(QStringLiteral("/tmp//")));
    EXPECT_EQ(QFileInfo(name).fileName().size(), 36);
    EXPECT_EQ(QFileInfo(name).completeBaseName(), QFileInfo(name).completeBaseName().toUpper());
}

// Every page, black and white at 170, in one run and in one run per page: same result.
TEST_F(Converters, PdfEveryPageToG4)
{
    QList<QList<imaging::TiffPage>> results;
    for (bool oneRun : {true, false}) {
        scanningtest::ConverterProgress progress;
        TQynVoodooPdfToTifConverter converter(progress.callback(), {});
        converter.SetRasterInOneRun(oneRun);
        const QString out = m_Dir.filePath(QStringLiteral("out.tif"));
        ASSERT_EQ(converter.DoJob(m_Pdf, out, -1, -1, true, 170), 3) << oneRun;
        EXPECT_EQ(progress.pages, (QList<QPair<int, int>>{{1, 3}, {2, 3}, {3, 3}})) << oneRun;
        const auto pages = readAll(out);
        ASSERT_EQ(pages.size(), 3);
        for (const auto &page : pages) {
            EXPECT_EQ(page.info.compression, 4);
            EXPECT_EQ(page.info.bitsPerSample, 1);
            EXPECT_DOUBLE_EQ(page.info.dpiX, 300);
            EXPECT_NEAR(page.image.width(), 2480, 3);
            EXPECT_GT(scanningtest::darkRatio(page.image), 0.001); // the text is there
            EXPECT_LT(scanningtest::darkRatio(page.image), 0.2);   // and not inverted
        }
        EXPECT_EQ(files(), QStringList({QStringLiteral("out.tif"), QStringLiteral("three.pdf")}));
        results.append(pages);
        QFile::remove(out);
    }
    // The faster single run gives the very pages of the one-run-per-page way.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(results[0][i].image, results[1][i].image) << i;
    }
}

TEST_F(Converters, PdfSinglePageGreyAndOutOfRange)
{
    TQynVoodooPdfToTifConverter converter({}, {});
    const QString out = m_Dir.filePath(QStringLiteral("page2.tif"));
    ASSERT_EQ(converter.DoJob(m_Pdf, out, 1, 150, false, -1), 1);
    const auto pages = readAll(out);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].info.compression, 5);
    EXPECT_EQ(pages[0].info.bitsPerSample, 8);
    EXPECT_EQ(pages[0].info.photometric, 1); // black is zero
    EXPECT_DOUBLE_EQ(pages[0].info.dpiX, 150);
    const QString none = m_Dir.filePath(QStringLiteral("none.tif"));
    EXPECT_EQ(converter.DoJob(m_Pdf, none, 3, -1, true, 170), 0);
    EXPECT_FALSE(QFileInfo::exists(none));
}

// A damaged PDF, a cancelled job and a failing Ghostscript write no destination, and an earlier
// file of that name survives.
TEST_F(Converters, PdfFailuresKeepTheEarlierDestination)
{
    const QString out = m_Dir.filePath(QStringLiteral("out.tif"));
    auto writeEarlier = [&] {
        QFile earlier(out);
        earlier.open(QIODevice::WriteOnly);
        earlier.write("earlier");
    };
    auto earlierIntact = [&] {
        QFile earlier(out);
        earlier.open(QIODevice::ReadOnly);
        return earlier.readAll() == "earlier";
    };
    const QString junk = m_Dir.filePath(QStringLiteral("junk.pdf"));
    QFile file(junk);
    file.open(QIODevice::WriteOnly);
    file.write("%PDF-1.4\nthis is not a PDF\n");
    file.close();
    writeEarlier();
    EXPECT_EQ(TQynVoodooPdfToTifConverter({}, {}).DoJob(junk, out, -1, -1, true, 170), 0);
    EXPECT_TRUE(earlierIntact());

    int polls = 0;
    TQynVoodooPdfToTifConverter cancelled({}, [&polls] { return ++polls > 1; });
    EXPECT_EQ(cancelled.DoJob(m_Pdf, out, -1, -1, true, 170), 0);
    EXPECT_TRUE(earlierIntact());

    TQynGS::SetGSFilenameSetting(scanningtest::fakeGs());
    qputenv("FAKE_GS_MODE", "fail");
    EXPECT_EQ(TQynVoodooPdfToTifConverter({}, {}).DoJob(m_Pdf, out, -1, -1, true, 170), 0);
    qunsetenv("FAKE_GS_MODE");
    TQynGS::SetGSFilenameSetting(QString());
    EXPECT_TRUE(earlierIntact());
    EXPECT_EQ(files().size(), 3); // no temporary file left
}

// Ghostscript exiting with 0 yet leaving out a page (here a stand-in that renders pages 1 to 2
// of 3): the job fails in both ways of running Ghostscript, and leaves nothing behind.
TEST_F(Converters, MissingPageFailsTheJob)
{
    const QString script = m_Dir.filePath(QStringLiteral("short-gs.sh"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/bash\nargs=(\"$@\"); last=\"${args[-1]}\"; unset 'args[-1]'\n"
               "exec gs \"${args[@]}\" -dLastPage=2 \"$last\"\n");
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    TQynGS::SetGSFilenameSetting(script);
    const QString out = m_Dir.filePath(QStringLiteral("out.tif"));
    for (bool oneRun : {true, false}) {
        TQynVoodooPdfToTifConverter converter({}, {});
        converter.SetRasterInOneRun(oneRun);
        EXPECT_EQ(converter.DoJob(m_Pdf, out, -1, -1, true, 170), 0) << oneRun;
    }
    TQynGS::SetGSFilenameSetting(QString());
    EXPECT_EQ(files(), (QStringList{QStringLiteral("short-gs.sh"), QStringLiteral("three.pdf")}));
}

// A file qpdf cannot open but Ghostscript can (PostScript under a .pdf name): pages are
// rasterised one by one until one does not come out, with progress totals of 0.
TEST_F(Converters, PdfWithoutPageCountKeepsReadablePages)
{
    const QString source = m_Dir.filePath(QStringLiteral("postscript.pdf"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%!PS\n/Helvetica findfont 40 scalefont setfont\n"
               "72 600 moveto (One) show showpage\n72 600 moveto (Two) show showpage\n"
               "72 600 moveto (Three) show showpage\n");
    file.close();
    scanningtest::ConverterProgress progress;
    TQynVoodooPdfToTifConverter converter(progress.callback(), {});
    const QString tif = m_Dir.filePath(QStringLiteral("t.tif"));
    EXPECT_EQ(converter.DoJob(source, tif, -1, 50, true, 170), 3);
    EXPECT_EQ(readAll(tif).size(), 3);
    ASSERT_FALSE(progress.pages.isEmpty());
    EXPECT_EQ(progress.pages.first(), qMakePair(1, 0));
    EXPECT_EQ(files().size(), 3); // three.pdf, postscript.pdf, t.tif and nothing else
    EXPECT_TRUE(files().contains(QStringLiteral("t.tif")));
}

// Catches a Ghostscript run without bound: a one-page PDF of under a kilobyte whose content
// stream decodes to 1 GiB of drawing operators (minutes of Ghostscript's time) is stopped by the
// processor-time bound of its run (lowered here to 1 s) and fails like an unreadable PDF, in
// one run and in one run per page, leaving neither file nor process behind. The 16 MiB variant
// (about 3 s of Ghostscript) is honest work within the real bound and converts.
TEST_F(Converters, ContentStreamBombIsStoppedByItsBound)
{
    const QString big = scanningtest::writeFixture(
        m_Dir.path(), "big.pdf", scanningtest::contentStreamBombPdf(qint64(1) << 30));
    EXPECT_LT(QFileInfo(big).size(), 1100);
    const QString out = m_Dir.filePath(QStringLiteral("out.tif"));
    TQynGS::SetRasterProcessorTime(1);
    for (bool oneRun : {true, false}) {
        TQynVoodooPdfToTifConverter converter({}, {});
        converter.SetRasterInOneRun(oneRun);
        QStringList errors;
        converter.SetErrorHandler([&errors](const QString &i_Text) {
            errors << i_Text;
            return 0;
        });
        EXPECT_EQ(converter.DoJob(big, out, -1, -1, true, 170), 0) << oneRun;
        EXPECT_EQ(scanningtest::runningChildren("gs"), 0);
        // Told as a file too costly to read, not as a failure without reason.
        EXPECT_EQ(errors, QStringList{TQynVoodooPdfToTifConverter::TooCostlyText()}) << oneRun;
    }
    TQynGS::SetRasterProcessorTime(0);
    EXPECT_EQ(files(), (QStringList{QStringLiteral("big.pdf"), QStringLiteral("three.pdf")}));

    const QString small = scanningtest::writeFixture(
        m_Dir.path(), "small.pdf", scanningtest::contentStreamBombPdf(qint64(16) << 20));
    EXPECT_LT(QFileInfo(small).size(), 1100);
    EXPECT_EQ(TQynVoodooPdfToTifConverter({}, {}).DoJob(small, out, -1, -1, true, 170), 1);
    EXPECT_EQ(readAll(out).size(), 1);
}

// Catches the processor-time bound of a run growing with the pages it was given (10 s and 2 s
// a page: a 150-page file whose first page is 1 GiB of drawing operators was refused after
// minutes): the page that has not come within its own bound (lowered here to 2 s) ends the run,
// so the file is refused in seconds whatever its length, as too costly, with no process left.
TEST_F(Converters, HostilePageEndsTheRunWithinItsOwnBound)
{
    const QString pdf = scanningtest::writeFixture(
        m_Dir.path(), "long.pdf", scanningtest::contentStreamBombPdf(qint64(1) << 30, 3, 59));
    const QString out = m_Dir.filePath(QStringLiteral("out.tif"));
    TQynGS::SetPageProcessorTime(2);
    TQynVoodooPdfToTifConverter converter({}, {});
    QStringList errors;
    converter.SetErrorHandler([&errors](const QString &i_Text) {
        errors << i_Text;
        return 0;
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(converter.DoJob(pdf, out, -1, -1, true, 170), 0);
    // The whole run's bound for its share of the 60 pages is 50 s of processor time.
    EXPECT_LT(clock.elapsed(), 40000);
    TQynGS::SetPageProcessorTime(0);
    EXPECT_EQ(errors, QStringList{TQynVoodooPdfToTifConverter::TooCostlyText()});
    EXPECT_EQ(scanningtest::runningChildren("gs"), 0);
    EXPECT_FALSE(QFileInfo::exists(out));
}

// A PDF whose page tree qpdf rejects (a loop back to the root) is converted one Ghostscript run
// a page, each reading the whole file again: past the path's bounds (lowered here to 10 pages)
// the file is refused as too costly, where its 40 pages were all converted however long it took.
TEST_F(Converters, OneRunAPageStopsAtItsBounds)
{
    const QString pdf =
        scanningtest::writeFixture(m_Dir.path(), "loop.pdf", scanningtest::loopedPageTreePdf(40));
    const QString out = m_Dir.filePath(QStringLiteral("out.tif"));
    TQynVoodooPdfToTifConverter converter({}, {});
    QStringList errors;
    converter.SetErrorHandler([&errors](const QString &i_Text) {
        errors << i_Text;
        return 0;
    });
    converter.SetOneRunEachBounds({10, 120 * 1000});
    EXPECT_EQ(converter.DoJob(pdf, out, -1, 72, true, 170), 0);
    EXPECT_EQ(errors, QStringList{TQynVoodooPdfToTifConverter::TooCostlyText()});
    EXPECT_FALSE(QFileInfo::exists(out));
    // Within the bounds it converts.
    converter.SetOneRunEachBounds({100, 120 * 1000});
    EXPECT_EQ(converter.DoJob(pdf, out, -1, 72, true, 170), 40);
}

// A PDF whose inspection did not answer (the catalog in an object stream that inflates to
// 2 GiB) is not converted: no Ghostscript run at all, where pages were formerly rasterised one
// Ghostscript after the other until one failed.
TEST_F(Converters, UnansweredInspectionIsNeverRasterised)
{
    const QString bomb = scanningtest::writeFixture(
        m_Dir.path(), "bomb.pdf", scanningtest::objectStreamBombPdf(qint64(2) << 30));
    const QString log = m_Dir.filePath(QStringLiteral("gs.log"));
    TQynGS::SetGSFilenameSetting(scanningtest::fakeGs());
    qputenv("FAKE_GS_LOG", QFile::encodeName(log));
    QStringList errors;
    TQynVoodooPdfToTifConverter converter({}, {});
    converter.SetErrorHandler([&errors](const QString &i_Text) {
        errors << i_Text;
        return 0;
    });
    const QString out = m_Dir.filePath(QStringLiteral("out.tif"));
    EXPECT_EQ(converter.DoJob(bomb, out, -1, -1, true, 170), 0);
    qunsetenv("FAKE_GS_LOG");
    TQynGS::SetGSFilenameSetting(QString());
    EXPECT_FALSE(QFileInfo::exists(log));
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_EQ(errors, QStringList{QStringLiteral(
                          "Le fichier n'a pas pu être examiné dans les limites de temps et de "
                          "mémoire.")});
}

TEST(TifToTif, ResamplesToTheTargetResolution)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.tif"));
    imaging::TiffPageParams params;
    params.compression = imaging::TiffCompression::Lzw;
    params.dpi = 200;
    ASSERT_TRUE(imaging::TiffWriter::writeAll(
        source,
        {scanningtest::makePage(1654, 2339, 200, QImage::Format_Grayscale8),
         scanningtest::makePage(1654, 2339, 200, QImage::Format_Grayscale8)},
        params, nullptr));
    scanningtest::ConverterProgress progress;
    TQynVoodooTifToTifConverter converter(progress.callback(), {});
    const QString out = dir.filePath(QStringLiteral("out.tif"));
    ASSERT_EQ(converter.DoJob(source, out, -1, -1, true, 170), 2);
    const auto pages = readAll(out);
    ASSERT_EQ(pages.size(), 2);
    for (const auto &page : pages) {
        EXPECT_EQ(page.image.size(), QSize(2481, 3509)); // A4 at 300 dpi, as on paper
        EXPECT_DOUBLE_EQ(page.info.dpiX, 300);
        EXPECT_EQ(page.info.compression, 4);
    }
    EXPECT_EQ(progress.pages, (QList<QPair<int, int>>{{1, 2}, {2, 2}}));
    // Pages already at the target keep their pixels.
    const QString again = dir.filePath(QStringLiteral("again.tif"));
    ASSERT_EQ(converter.DoJob(out, again, -1, 300, true, 170), 2);
    EXPECT_EQ(readAll(again)[0].image, pages[0].image);
}

// Catches pages prepared side by side coming out of order, mixed up or changed: a document of
// more pages than are prepared at once, each of another kind (G4 at 200 dpi, grey, colour, 1-bit
// at fax resolution) and with its own marks, comes out page for page as each page converted on
// its own, in black and white and in grey.
TEST(TifToTif, PagesOfEveryKindComeOutInOrder)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("mixed.tif"));
    struct Kind
    {
        imaging::TiffCompression compression;
        int bits;
        int samples;
        QImage::Format format;
        int dpiX;
        int dpiY;
    };
    const Kind kinds[] = {
        {imaging::TiffCompression::G4, 1, 1, QImage::Format_Mono, 200, 200},
        {imaging::TiffCompression::Lzw, 8, 1, QImage::Format_Grayscale8, 300, 300},
        {imaging::TiffCompression::Lzw, 8, 3, QImage::Format_RGB888, 150, 150},
        {imaging::TiffCompression::G4, 1, 1, QImage::Format_Mono, 200, 100},
    };
    constexpr int kPages = 9;
    QList<QImage> originals;
    {
        imaging::TiffWriter writer(source);
        ASSERT_TRUE(writer.open(nullptr));
        for (int i = 0; i < kPages; ++i) {
            const Kind &kind = kinds[i % std::size(kinds)];
            QImage page = scanningtest::makePage(600, 800, kind.dpiX, QImage::Format_RGB32);
            QPainter painter(&page);
            painter.fillRect(40 + 50 * i, 600, 30, 120, Qt::black); // this page's own mark
            painter.end();
            page = kind.format == QImage::Format_Mono
                       ? page.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                       : page.convertToFormat(kind.format);
            page.setDotsPerMeterY(static_cast<int>(kind.dpiY / 0.0254 + 0.5));
            imaging::TiffPageParams params;
            params.compression = kind.compression;
            params.bitsPerSample = kind.bits;
            params.samplesPerPixel = kind.samples;
            params.dpi = kind.dpiX;
            QString error;
            ASSERT_TRUE(writer.addPage(page, params, &error)) << error.toStdString();
        }
        ASSERT_TRUE(writer.commit(nullptr));
    }
    const QList<imaging::TiffPage> stored = readAll(source);
    ASSERT_EQ(stored.size(), kPages);
    for (const bool monochrome : {true, false}) {
        SCOPED_TRACE(monochrome ? "black and white" : "grey");
        const QString out =
            dir.filePath(monochrome ? QStringLiteral("bw.tif") : QStringLiteral("grey.tif"));
        TQynVoodooTifToTifConverter converter({}, {});
        ASSERT_EQ(converter.DoJob(source, out, -1, -1, monochrome, 170), kPages);
        const QList<imaging::TiffPage> pages = readAll(out);
        ASSERT_EQ(pages.size(), kPages);
        for (int i = 0; i < kPages; ++i) {
            const imaging::TiffPage &page = stored[i];
            const QImage sized =
                imaging::resample(imaging::toGrey(page.image), page.info.dpiX, page.info.dpiY, 300);
            const QImage expected =
                monochrome ? imaging::threshold(sized, 170) : imaging::toGrey(sized);
            EXPECT_EQ(imaging::toGrey(pages[i].image), imaging::toGrey(expected)) << "page " << i;
        }
    }
}

TEST(TifToTif, SinglePageAndErrors)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("two.tif"));
    imaging::TiffPageParams params;
    ASSERT_TRUE(imaging::TiffWriter::writeAll(
        source,
        {scanningtest::makePage(300, 400, 300, QImage::Format_RGB888),
         scanningtest::makePage(300, 400, 300, QImage::Format_RGB888)},
        params, nullptr));
    QStringList errors;
    scanningtest::ConverterProgress progress;
    TQynVoodooTifToTifConverter converter(progress.callback(), {});
    converter.SetErrorHandler([&errors](const QString &i_Text) {
        errors.append(i_Text);
        return 0;
    });
    const QString out = dir.filePath(QStringLiteral("out.tif"));
    EXPECT_EQ(converter.DoJob(source, out, 1, -1, false, -1), 1);
    EXPECT_EQ(progress.pages, (QList<QPair<int, int>>{{2, 2}}));
    EXPECT_EQ(readAll(out).size(), 1);
    EXPECT_EQ(readAll(out)[0].info.bitsPerSample, 8);
    EXPECT_EQ(converter.DoJob(source, dir.filePath(QStringLiteral("x.tif")), 2, -1, true, 170), 0);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0],
              QStringLiteral("Une erreur est survenue durant la conversion de two.tif."));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x.tif"))));
    // The application closing: nothing written.
    TQynVoodooTifToTifConverter closing({}, [] { return true; });
    EXPECT_EQ(closing.DoJob(source, dir.filePath(QStringLiteral("y.tif")), -1, -1, true, 170), 0);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("y.tif"))));
}

// A resolution tag far below the target asks the resampling for pages of hundreds of thousands
// of pixels a side: the page comes out at the largest size the reader accepts, its proportions
// kept, and reads back.
TEST(TifToTif, LowResolutionTagsGiveTheLargestPageTheReaderAccepts)
{
    QTemporaryDir dir;
    struct Case
    {
        int width;
        int height;
        int dpi;
    };
    for (const Case &c : {Case{2000, 2000, 1}, Case{1000, 500, 30}, Case{600, 300, 2}}) {
        SCOPED_TRACE(c.dpi);
        const QString source = dir.filePath(QStringLiteral("low-%1.tif").arg(c.dpi));
        imaging::TiffPageParams params;
        params.compression = imaging::TiffCompression::G4;
        params.bitsPerSample = 1;
        params.dpi = c.dpi;
        ASSERT_TRUE(imaging::TiffWriter::writeAll(
            source,
            {scanningtest::makePage(c.width, c.height, c.dpi, QImage::Format_RGB32)
                 .convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)},
            params, nullptr));
        const QString out = dir.filePath(QStringLiteral("out-%1.tif").arg(c.dpi));
        TQynVoodooTifToTifConverter converter({}, {});
        ASSERT_EQ(converter.DoJob(source, out, -1, -1, true, 170), 1);
        auto reader = imaging::TiffReader::open(out, nullptr);
        ASSERT_TRUE(reader);
        imaging::TiffPageInfo info;
        QString error;
        ASSERT_TRUE(reader->readPageInfo(0, info, &error)) << error.toStdString();
        const qint64 asked = qint64(c.width) * 300 / c.dpi * (qint64(c.height) * 300 / c.dpi);
        const qint64 pixels = qint64(info.width) * info.height;
        EXPECT_LE(pixels, imaging::TiffReader::MaxPagePixels);
        EXPECT_GT(pixels, asked > imaging::TiffReader::MaxPagePixels
                              ? imaging::TiffReader::MaxPagePixels * 99 / 100
                              : asked * 99 / 100);
        EXPECT_NEAR(double(info.width) / info.height, double(c.width) / c.height, 0.01);
    }
}

// Catches a resolution tag no scanner writes taken at its word: an A4 page at 300 dpi tagged
// 4294967295 dpi came out as one pixel, tagged 10000 dpi as 74 x 105, and contradictory tags
// made it a strip. Such tags are read as no resolution (the page is at the target already),
// while a fax's unequal but real resolutions are still honoured.
TEST(TifToTif, ResolutionTagsNoScannerWritesKeepThePage)
{
    QTemporaryDir dir;
    struct Case
    {
        float dpiX;
        float dpiY;
        QSize expected;
    };
    const Case cases[] = {
        {4294967295.0f, 4294967295.0f, {2480, 3508}},
        {10000, 10000, {2480, 3508}},
        {1, 300, {2480, 3508}},
        {300, 1000000, {2480, 3508}},
        {300, 3.4e38f, {2480, 3508}},
        {204, 98, {3647, 10739}}, // a fax's: brought to 300 dpi both ways
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2 dpi").arg(c.dpiX).arg(c.dpiY).toStdString());
        const QString source = dir.filePath(QStringLiteral("tagged.tif"));
        TIFF *tiff = TIFFOpen(QFile::encodeName(source).constData(), "w");
        ASSERT_TRUE(tiff);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 2480u);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 3508u);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 3508u);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, c.dpiX);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, c.dpiY);
        QByteArray row(2480 / 8, '\0');
        for (int y = 0; y < 3508; ++y) {
            row[y % 310] = y % 3 == 0 ? char(0xff) : '\0'; // some ink, that a strip would lose
            ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0), 1);
        }
        TIFFClose(tiff);
        const QString out = dir.filePath(QStringLiteral("out.tif"));
        TQynVoodooTifToTifConverter converter({}, {});
        ASSERT_EQ(converter.DoJob(source, out, -1, 300, true, 170), 1);
        const QList<imaging::TiffPage> pages = readAll(out);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(pages[0].image.size(), c.expected);
    }
}

// Catches a refusal without its reason: PDFs whose references loop (the catalog, the page tree),
// whose page box is empty or beyond any number, or whose forms nest without end were refused at
// once, but the import told only that an error occurred. Each is now refused with a reason, in
// French.
TEST_F(Converters, BrokenPdfsAreRefusedWithTheirReason)
{
    const QByteArray content = "<</Length 8>>stream\n0 0 m S\n\nendstream";
    // 20,000 forms, each drawing the next.
    QList<QByteArray> deep = {"<</Type/Catalog/Pages 2 0 R>>",
                              "<</Type/Pages/Kids[3 0 R]/Count 1>>",
                              "<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]/Contents 4 0 R"
                              "/Resources<</XObject<</F 5 0 R>>>>>>",
                              "<</Length 6>>stream\n/F Do\nendstream"};
    constexpr int kForms = 20000;
    for (int i = 0; i < kForms; ++i) {
        const QByteArray next = QByteArray::number(i + 6);
        deep.append(i + 1 < kForms
                        ? "<</Type/XObject/Subtype/Form/BBox[0 0 9 9]/Resources<</XObject"
                          "<</F " +
                              next + " 0 R>>>>/Length 6>>stream\n/F Do\nendstream"
                        : QByteArray("<</Type/XObject/Subtype/Form/BBox[0 0 9 9]"
                                     "/Length 8>>stream\n0 0 m S\n\nendstream"));
    }
    const auto withBox = [&](const QByteArray &i_Box) {
        return scanningtest::classicPdf(
            {"<</Type/Catalog/Pages 2 0 R>>", "<</Type/Pages/Kids[3 0 R]/Count 1>>",
             "<</Type/Page/Parent 2 0 R/MediaBox[" + i_Box + "]/Contents 4 0 R>>", content});
    };
    const struct
    {
        const char *name;
        QByteArray pdf;
    } cases[] = {
        {"root.pdf", scanningtest::classicPdf({"1 0 R"})},
        {"pages.pdf", scanningtest::classicPdf({"<</Type/Catalog/Pages 2 0 R>>",
                                                "<</Type/Pages/Kids[2 0 R]/Count 1>>"})},
        {"zero.pdf", withBox("0 0 0 0")},
        {"infinite.pdf", withBox("0 0 1e400 1e400")},
        {"forms.pdf", scanningtest::classicPdf(deep)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = scanningtest::writeFixture(m_Dir.path(), c.name, c.pdf);
        for (const bool oneRun : {true, false}) {
            QStringList errors;
            TQynVoodooPdfToTifConverter converter({}, {});
            converter.SetRasterInOneRun(oneRun);
            converter.SetErrorHandler([&errors](const QString &i_Text) {
                errors.append(i_Text);
                return 0;
            });
            const QString out = m_Dir.filePath(QStringLiteral("out.tif"));
            EXPECT_EQ(converter.DoJob(source, out, -1, -1, true, 170), 0) << oneRun;
            ASSERT_EQ(errors.size(), 1) << oneRun;
            EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Le fichier")))
                << errors[0].toStdString();
            EXPECT_FALSE(QFileInfo::exists(out));
        }
    }
}

// Catches a converter that waits on a page without letting the window turn: "Annuler" clicked
// while a large page was prepared was first seen seconds later, once the page was done, and the
// window did not answer meanwhile. The window now turns while a page is prepared, and a cancel
// seen then ends the job at once, leaving nothing.
TEST(TifToTif, TheWindowTurnsAndACancelIsHeardWhileAPageIsPrepared)
{
    QTemporaryDir dir;
    constexpr quint32 kWidth = 10000;
    constexpr quint32 kHeight = 14000;
    const scanningtest::RawTiffPage page{
        kWidth, kHeight, 8, 1, 1, 8, scanningtest::deflatedBlanks(qint64(kWidth) * kHeight)};
    const QString source =
        scanningtest::writeFixture(dir.path(), "large.tif", scanningtest::rawTiff({page, page}));
    int turns = 0;
    bool cancelled = false;
    TQynVoodooTifToTifConverter converter(
        [&](const TQynProcessMessage *i_Message) {
            if (i_Message == nullptr) {
                ++turns;
                cancelled = true; // "Annuler", clicked while the first page is prepared
            }
        },
        [&] { return cancelled; });
    const QString out = dir.filePath(QStringLiteral("out.tif"));
    EXPECT_EQ(converter.DoJob(source, out, -1, -1, true, 170), 0);
    EXPECT_GT(turns, 0) << "the window did not turn while the page was prepared";
    EXPECT_FALSE(QFileInfo::exists(out));
}
