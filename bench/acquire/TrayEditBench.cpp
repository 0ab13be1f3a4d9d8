// Merging and splitting long documents of a tray: pages are copied as stored, each source read
// in page order, so the time per page stays flat as documents grow and the memory does not
// grow with the page count. Pages are A4 at 200 dpi, black and white (G4), with some text-like
// marks so that each page has a realistic compressed size.

#include "app/acquire/TrayDocumentEditor.h"

#include "platform/imaging/TiffWriter.h"
#include "workspace/DocumentSourceManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

long PeakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A rendering of i_Pages pages, made once per page count and copied for each run.
QString PrototypeDocument(int i_Pages)
{
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("proto-%1.tif").arg(i_Pages));
    if (QFile::exists(file))
        return file;
    imaging::TiffWriter writer(file);
    imaging::TiffPageParams params;
    params.compression = imaging::TiffCompression::G4;
    params.bitsPerSample = 1;
    params.dpi = 200;
    QString error;
    writer.open(&error);
    for (int page = 0; page < i_Pages; ++page) {
        QImage image(1654, 2339, QImage::Format_Grayscale8);
        image.fill(Qt::white);
        QPainter painter(&image);
        for (int line = 0; line < 60; ++line)
            for (int word = 0; word < 12; ++word)
                painter.fillRect(120 + word * 120, 150 + line * 35, 40 + (page + line + word) % 60,
                                 18, Qt::black);
        painter.end();
        writer.addPage(image, params, &error);
    }
    writer.commit(&error);
    return file;
}

struct TTray
{
    QTemporaryDir dir;
    QString tray;
    TDocumentSourceManagerPtr dsm;

    TTray()
    {
        tray = dir.filePath(QStringLiteral("Documents/1/2/101"));
        QDir().mkpath(tray);
        dsm = TDocumentSourceManager::Load(dir.filePath(QStringLiteral("Temp/1/2")), true,
                                           dir.filePath(QStringLiteral("Documents/1/2")));
    }

    // A document of i_Pages pages referring to one imported source.
    QString Add(const QString &i_StrName, int i_Pages)
    {
        const QString file = tray + QLatin1Char('/') + i_StrName;
        QFile::copy(PrototypeDocument(i_Pages), file);
        const QString source = dir.filePath(i_StrName + QStringLiteral(".pdf"));
        QFile f(source);
        f.open(QIODevice::WriteOnly);
        f.write("%PDF-1.4");
        f.close();
        dsm->AddAFile(source, i_Pages, 170, file);
        return file;
    }
};

// Two documents of half the pages each merged into one.
void BM_Merge(benchmark::State &state)
{
    const int pages = static_cast<int>(state.range(0));
    PrototypeDocument(pages / 2);
    long growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TTray tray;
        const QStringList files{tray.Add(QStringLiteral("A.tif"), pages / 2),
                                tray.Add(QStringLiteral("B.tif"), pages / 2)};
        TTrayDocumentEditor editor(tray.tray, tray.dsm);
        const long before = PeakRssKb();
        state.ResumeTiming();
        if (!editor.MergeDocuments(files).Ok())
            state.SkipWithError("merge failed");
        state.PauseTiming();
        growth = std::max(growth, PeakRssKb() - before);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * pages);
    state.counters["peak_rss_growth_kB"] = static_cast<double>(growth);
}
BENCHMARK(BM_Merge)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(3);

// One document split into parts of range(1) pages.
void BM_Split(benchmark::State &state)
{
    const int pages = static_cast<int>(state.range(0));
    const int perPart = static_cast<int>(state.range(1));
    PrototypeDocument(pages);
    long growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TTray tray;
        const QString file = tray.Add(QStringLiteral("Facture.tif"), pages);
        TTrayDocumentEditor editor(tray.tray, tray.dsm);
        const long before = PeakRssKb();
        state.ResumeTiming();
        if (!editor.SplitDocument(file, perPart).Ok())
            state.SkipWithError("split failed");
        state.PauseTiming();
        growth = std::max(growth, PeakRssKb() - before);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * pages);
    state.counters["peak_rss_growth_kB"] = static_cast<double>(growth);
}
BENCHMARK(BM_Split)
    ->Args({100, 2})
    ->Args({300, 2})
    ->Args({300, 1})
    ->Args({300, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
