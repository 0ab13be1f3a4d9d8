// Each job runs in a child process and reports its wall time and the peak resident memory it
// (and the processes it waited for) reached above the bench's own; see CMakeLists.txt.

#include "HostileFiles.h"
#include "app/acquire/PageImages.h"
#include "scanning/QynPdfDocument.h"
#include "scanning/QynVoodooPdfToTifConverter.h"
#include "scanning/QynVoodooTifToTifConverter.h"
#include "tests/support/PeakMemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using scanningtest::RawTiffPage;

void measure(const char *i_Job, const std::function<int()> &i_Work)
{
    QElapsedTimer clock;
    clock.start();
    const peakmemory::Run run = peakmemory::Measure(i_Work, qint64(8) << 30, 600);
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("%-58s %10s %11s\n", "job", "time", "peak above");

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
