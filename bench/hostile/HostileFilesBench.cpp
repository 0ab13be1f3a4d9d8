// Each job runs in a child process and reports its wall time and the peak resident memory it
// (and the processes it waited for) reached above the bench's own; see CMakeLists.txt.

#include "HostileFiles.h"
#include "app/acquire/PageImages.h"
#include "platform/files/DurableFile.h"
#include "platform/imaging/TiffWriter.h"
#include "scanning/QynPdfDocument.h"
#include "scanning/QynVoodooPdfToTifConverter.h"
#include "scanning/QynVoodooTifToTifConverter.h"
#include "tests/support/PeakMemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/stat.h>

namespace {

using scanningtest::RawTiffPage;

// Only the jobs whose name this regular expression finds (the bench's first argument), when
// given.
QString gOnly;

void measure(const char *i_Job, const std::function<int()> &i_Work, unsigned i_HangGuard_s = 600)
{
    if (!gOnly.isEmpty() && !QString::fromLatin1(i_Job).contains(QRegularExpression(gOnly)))
        return;
    QElapsedTimer clock;
    clock.start();
    const peakmemory::Run run = peakmemory::Measure(i_Work, qint64(8) << 30, i_HangGuard_s);
    std::printf("%-58s %8.2f s %8.1f MB %s\n", i_Job, clock.elapsed() / 1000.0,
                std::max(0LL, run.growthBytes) / 1048576.0,
                run.exited && run.exitCode == 0 ? "" : "(failed)");
}

int thumbnails(const QString &i_Path, int i_Pages)
{
    TPageImages images;
    for (int page = 0; page < i_Pages; ++page)
        images.Thumbnail(i_Path, page, QSize(120, 160));
    images.WaitForIdle();
    return 0;
}

// Import of black-and-white pages whose resolution tag is far below the 300 dpi of the import.
void lowResolutionTags(const QString &i_Dir)
{
    const struct
    {
        const char *job;
        int side;
        int dpi;
        int pages;
    } cases[] = {
        {"import of a 2000 x 2000 G4 page tagged 1 dpi", 2000, 1, 1},
        {"import of a 2000 x 2000 G4 page tagged 12 dpi", 2000, 12, 1},
        {"import of a 2000 x 2000 G4 page tagged 30 dpi", 2000, 30, 1},
        {"import of 4 pages of 3000 x 3000 G4 tagged 20 dpi", 3000, 20, 4},
    };
    for (const auto &c : cases) {
        const QString path = i_Dir + QStringLiteral("/low.tif");
        imaging::TiffPageParams params;
        params.compression = imaging::TiffCompression::G4;
        params.bitsPerSample = 1;
        params.dpi = c.dpi;
        QImage page(c.side, c.side, QImage::Format_Mono);
        page.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        page.fill(1);
        imaging::TiffWriter::writeAll(path, QList<QImage>(c.pages, page), params, nullptr);
        measure(c.job, [&] {
            const int pages = TQynVoodooTifToTifConverter({}, {}).DoJob(
                path, i_Dir + QStringLiteral("/low-out.tif"), -1, -1, true, 170);
            return pages == c.pages ? 0 : 1;
        });
    }
}

// Views of pictures whose decoders hold more than four bytes a pixel, or far less than the
// picture, and imports of large pages that do not fit side by side.
void picturesAndLargePages(const QString &i_Dir)
{
    const QString mono = i_Dir + QStringLiteral("/white.png");
    {
        QImage white(16000, 16000, QImage::Format_Mono);
        white.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        white.fill(1);
        white.save(mono, "PNG");
    }
    measure("thumbnail of a white 1-bit PNG of 16000 x 16000", [&] { return thumbnails(mono, 1); });
    const QString progressive = scanningtest::writeFixture(
        i_Dir, "declared.jpg", scanningtest::truncatedProgressiveJpeg(16000));
    measure("full view of a truncated progressive JPEG of 16000 x 16000", [&] {
        return TPageImages::Decode(progressive, 0).isNull() ? 0 : 1; // refused
    });
    const QString deep = i_Dir + QStringLiteral("/deep.png");
    const QString photo = i_Dir + QStringLiteral("/photo.jpg");
    // Made in a child of their own: Qt converts large pictures on its thread pool, whose threads
    // the jobs' children, forked from this process, would believe they have.
    peakmemory::Measure(
        [&] {
            QImage image(12000, 9000, QImage::Format_RGBX64);
            image.fill(QColor(30, 90, 160));
            image.save(deep, "PNG");
            QImage colour(12000, 9000, QImage::Format_RGB32);
            colour.fill(QColor(30, 90, 160));
            return colour.save(photo, "JPG", 90) ? 0 : 1;
        },
        qint64(8) << 30);
    measure("full view of a 108 MP 16-bit PNG", [&] {
        return TPageImages::Decode(deep, 0).isNull() ? 0 : 1; // refused
    });
    measure("full view of a 108 MP JPEG photo",
            [&] { return TPageImages::Decode(photo, 0).size() == QSize(12000, 9000) ? 0 : 1; });
    measure("thumbnail of a 108 MP JPEG photo", [&] { return thumbnails(photo, 1); });

    const QString a3 = i_Dir + QStringLiteral("/a3.tif");
    peakmemory::Measure(
        [&] {
            QImage page(7016, 9921, QImage::Format_RGB888);
            page.fill(QColor(200, 180, 150));
            imaging::TiffPageParams params;
            params.compression = imaging::TiffCompression::Jpeg;
            params.bitsPerSample = 8;
            params.samplesPerPixel = 3;
            params.dpi = 600;
            return imaging::TiffWriter::writeAll(a3, QList<QImage>(3, page), params, nullptr) ? 0
                                                                                              : 1;
        },
        qint64(8) << 30);
    measure("import of 3 A3 colour pages at 600 dpi", [&] {
        return TQynVoodooTifToTifConverter({}, {}).DoJob(a3, i_Dir + QStringLiteral("/a3-out.tif"),
                                                         -1, -1, true, 170) == 3
                   ? 0
                   : 1;
    });
    QFile::remove(a3);
    const quint32 width = 14032;
    const quint32 height = 19843;
    const QByteArray blank = scanningtest::deflatedBlanks(qint64(width) * height);
    const QString grey =
        scanningtest::writeFixture(i_Dir, "grey.tif",
                                   scanningtest::rawTiff(QList<RawTiffPage>(
                                       4, RawTiffPage{width, height, 8, 1, 1, 8, blank})));
    measure("import of 4 grey pages of the largest size", [&] {
        return TQynVoodooTifToTifConverter({}, {}).DoJob(
                   grey, i_Dir + QStringLiteral("/grey-out.tif"), -1, -1, true, 170) == 4
                   ? 0
                   : 1;
    });
}

// The copy of what is not a regular file (a FIFO no one writes to; /dev/zero behind a link),
// which the import must refuse at once.
void filesThatAreNotFiles(const QString &i_Dir)
{
    const QString fifo = i_Dir + QStringLiteral("/Tube.pdf");
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    const QString zero = i_Dir + QStringLiteral("/Zero.docx");
    QFile::link(QStringLiteral("/dev/zero"), zero);
    for (const QString &source : {fifo, zero}) {
        const QByteArray job = QStringLiteral("copy of %1 (refused; 10 s guard)")
                                   .arg(QFileInfo(source).fileName())
                                   .toLatin1();
        measure(
            job.constData(),
            [&] {
                return TDurableFile::Copy(source, i_Dir + QStringLiteral("/copy.bin"), true) ? 1
                                                                                             : 0;
            },
            10);
        QFile::remove(i_Dir + QStringLiteral("/copy.bin"));
    }
}

// Ghostscript's runs on a long document with one hostile page, and on a file converted one run
// a page (its page tree loops: qpdf cannot count the pages).
void longGhostscriptJobs(const QString &i_Dir)
{
    const QString hostile = scanningtest::writeFixture(
        i_Dir, "hostile-first.pdf", scanningtest::contentStreamBombPdf(qint64(1) << 30, 3, 149));
    measure("import rendering of 150 pages, the first 1 GiB of drawing operators", [&] {
        return TQynVoodooPdfToTifConverter({}, {}).DoJob(
                   hostile, i_Dir + QStringLiteral("/hostile.tif"), -1, -1, true, 170) == 0
                   ? 0
                   : 1;
    });
    const QString looped =
        scanningtest::writeFixture(i_Dir, "looped.pdf", scanningtest::loopedPageTreePdf(3000));
    measure(
        "import rendering of 3,000 pages of a looped page tree (300 s guard)",
        [&] {
            return TQynVoodooPdfToTifConverter({}, {}).DoJob(
                       looped, i_Dir + QStringLiteral("/looped.tif"), -1, -1, true, 170) == 0
                       ? 0
                       : 1;
        },
        300);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1)
        gOnly = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir dir;
    std::printf("%-58s %10s %11s\n", "job", "time", "peak above");
    picturesAndLargePages(dir.path());

    const QString bomb = scanningtest::writeFixture(
        dir.path(), "bomb.pdf", scanningtest::objectStreamBombPdf(qint64(2) << 30));
    measure("import checks of a 2 GB object-stream bomb PDF", [&] {
        TQynPdfDocument pdf;
        try {
            pdf.CheckIsPdfAOrSigned(bomb);
            pdf.CheckIsFacturX(bomb);
            return 1;
        } catch (const std::exception &) {
            return 0; // unreadable, as expected
        }
    });

    // The raw marker search on 1 GiB of data without the markers (read from the page cache
    // after the first pass), then on 256 GiB of holes, which its processor-time bound ends.
    const QString data = dir.filePath("data.pdf");
    {
        QFile file(data);
        file.open(QIODevice::WriteOnly);
        const QByteArray block = QByteArray(1 << 20, 'x');
        for (int i = 0; i < 1024; ++i)
            file.write(block);
    }
    for (int pass = 1; pass <= 2; ++pass)
        measure(pass == 1 ? "raw marker search of 1 GiB of data"
                          : "raw marker search of 1 GiB of data, again",
                [&] {
                    return TQynPdfDocument::FindTextInFile(
                               data, {QStringLiteral("xmlns:pdfaid"), QStringLiteral("/SigFlags")})
                               ? 1
                               : 0;
                });
    QFile::remove(data);
    const QString holes = dir.filePath("holes.pdf");
    {
        // resize() of a file that is not there yet fails: it is created first.
        QFile file(holes);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(256) << 30))
            std::printf("cannot make %s\n", qPrintable(holes));
    }
    measure("read-only state of 256 GiB of holes (bounded)", [&] {
        return TQynPdfDocument().ReadOnlyState(holes) == TQynPdfDocument::TeReadOnly::Unanswered
                   ? 0
                   : 1;
    });
    QFile::remove(holes);

    // Ghostscript on one page of 16 MiB of drawing operators, then of 1 GiB (ended by the
    // processor-time bound of its run).
    for (const qint64 operators : {qint64(16) << 20, qint64(1) << 30}) {
        const QString dense = scanningtest::writeFixture(
            dir.path(), "dense.pdf", scanningtest::contentStreamBombPdf(operators));
        const QByteArray job = QStringLiteral("import rendering of %1 MiB of drawing operators")
                                   .arg(operators >> 20)
                                   .toLatin1();
        measure(job.constData(), [&] {
            const int pages = TQynVoodooPdfToTifConverter({}, {}).DoJob(
                dense, dir.filePath("dense.tif"), -1, -1, true, 170);
            return pages == (operators < (qint64(1) << 30) ? 1 : 0) ? 0 : 1;
        });
    }

    constexpr quint32 kWidth = 14032;
    constexpr quint32 kHeight = 19843;
    QList<RawTiffPage> empty;
    for (int i = 0; i < 7; ++i)
        empty.append({kWidth, kHeight, 8, 3, 2, 1, QByteArray(1, 'x')});
    const QString emptyPath =
        scanningtest::writeFixture(dir.path(), "empty.tif", scanningtest::rawTiff(empty));
    measure("thumbnails of 7 empty full-size colour pages",
            [&] { return thumbnails(emptyPath, 7); });

    const RawTiffPage full{
        kWidth, kHeight, 8, 3, 2, 8, scanningtest::deflatedBlanks(qint64(kWidth) * kHeight * 3)};
    const QString fullPath =
        scanningtest::writeFixture(dir.path(), "full.tif", scanningtest::rawTiff({full}));
    measure("thumbnail of a valid full-size colour page (Deflate)",
            [&] { return thumbnails(fullPath, 1); });
    measure("full view of that page", [&] {
        TPageImages images;
        images.FullPage(fullPath, 0);
        images.WaitForIdle();
        return images.FullPage(fullPath, 0).isNull() ? 1 : 0;
    });

    // Import conversions of tiny TIFF files describing one full-size page each, whose
    // compressions have no usable expansion bound or whose pages decode through the 4-byte
    // RGBA raster (libtiff's values: 6 old-style JPEG, 50000 ZSTD, 34925 LZMA, 34661 JBIG).
    const struct
    {
        const char *job;
        RawTiffPage page;
    } tiny[] = {
        {"import of a tiny TIFF: old-style JPEG colour page", {kWidth, kHeight, 8, 3, 2, 6, {}}},
        {"import of a tiny TIFF: ZSTD 16-bit grey page", {kWidth, kHeight, 16, 1, 1, 50000, {}}},
        {"import of a tiny TIFF: LZMA CMYK page", {kWidth, kHeight, 8, 4, 5, 34925, {}}},
        {"import of a tiny TIFF: JBIG palette page", {kWidth, kHeight, 8, 1, 3, 34661, {}}},
    };
    for (const auto &t : tiny) {
        RawTiffPage page = t.page;
        page.data = QByteArray(16, '\x5a');
        const QByteArray bytes = scanningtest::rawTiff({page});
        const QString path = scanningtest::writeFixture(dir.path(), "tiny.tif", bytes);
        const QByteArray job = QStringLiteral("%1 (%2 bytes)")
                                   .arg(QString::fromLatin1(t.job))
                                   .arg(bytes.size())
                                   .toLatin1();
        measure(job.constData(), [&] {
            const int pages = TQynVoodooTifToTifConverter({}, {}).DoJob(
                path, dir.filePath("tiny-out.tif"), -1, -1, true, 170);
            return pages == 0 ? 0 : 1;
        });
    }

    lowResolutionTags(dir.path());
    filesThatAreNotFiles(dir.path());
    longGhostscriptJobs(dir.path());

    const QString longPath =
        scanningtest::writeFixture(dir.path(), "long.tif", scanningtest::manyPageTiff(100000));
    measure("100,000-page TIFF: page count",
            [&] { return TPageImages::PageCount(longPath) > 0 ? 0 : 1; });
    measure("100,000-page TIFF: page count, then 200 page views", [&] {
        TPageImages::PageCount(longPath);
        for (int k = 0; k < 200; ++k)
            if (TPageImages::Decode(longPath, (k * 7919) % 100000).isNull())
                return 1;
        return 0;
    });
    return 0;
}
