// The per-page costs of scanning into a tray: the blank-page rule on A4 pages at 300 dpi, the
// G4 encoding of a document, and how long the window waits at the end of a batch when each
// document is written while the next one is scanned. See README.md.

#include "app/acquire/ScanSession.h"
#include "platform/imaging/TiffWriter.h"
#include "scanning/BlankPageRule.h"
#include "workspace/DocumentSourceManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <thread>

namespace {

constexpr int kA4Width = 2480; // 210 mm at 300 dpi
constexpr int kA4Height = 3508;

// An A4 page at 300 dpi with lines of "text" (black bars), in the given format.
QImage a4Page(QImage::Format i_Format)
{
    QImage rgb(kA4Width, kA4Height, QImage::Format_RGB32);
    rgb.fill(Qt::white);
    QPainter painter(&rgb);
    for (int y = 300; y < kA4Height - 300; y += 60)
        painter.fillRect(250, y, kA4Width - 500 - (y % 700), 25, Qt::black);
    painter.end();
    QImage page = rgb.convertToFormat(i_Format, Qt::ThresholdDither);
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    return page;
}

void BM_BlankRule(benchmark::State &state)
{
    const QImage page = a4Page(static_cast<QImage::Format>(state.range(0)));
    const TBlankPageSettings settings;
    for (auto _ : state)
        benchmark::DoNotOptimize(TBlankPageRule::Judge(page, settings));
}
BENCHMARK(BM_BlankRule)
    ->Arg(QImage::Format_Mono)
    ->Arg(QImage::Format_Grayscale8)
    ->Unit(benchmark::kMillisecond);

// Encoding one 2-page document as G4 (what a split hands to a worker thread).
void BM_WriteTwoPageDocument(benchmark::State &state)
{
    QTemporaryDir dir;
    const QList<QImage> pages{a4Page(QImage::Format_Mono), a4Page(QImage::Format_Mono)};
    const imaging::TiffPageParams params{imaging::TiffCompression::G4, 1, 1, 300, 90};
    for (auto _ : state) {
        QString error;
        benchmark::DoNotOptimize(
            imaging::TiffWriter::writeAll(dir.filePath("d.tif"), pages, params, &error));
    }
}
BENCHMARK(BM_WriteTwoPageDocument)->Unit(benchmark::kMillisecond);

struct NullObserver : IScanSessionObserver
{
    void DocumentStarted(const QString &, const QImage &) override {}
    void PageAdded(const QString &, int, const QImage &) override {}
    void DocumentSaved(const QString &, bool) override {}
    void ShowError(const QString &) override {}
};

// A batch of 10 pages, 2 per document, arriving every state.range(0) ms (a scanner's pace):
// the time measured is the wait at the end of the batch (Finish), which is what the user sees
// after the last sheet left the feeder.
void BM_SessionWaitAfterLastPage(benchmark::State &state)
{
    const QImage page = a4Page(QImage::Format_Mono);
    const auto gap = std::chrono::milliseconds(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString tray = dir.filePath("tray");
        QDir().mkpath(tray);
        TScanTray target;
        target.Folder = tray;
        target.DSM = TDocumentSourceManager::Load(dir.filePath("Temp"), true);
        TScanSessionSettings settings;
        settings.Mode = TModeDigitalisation::mdMultiDocuments;
        settings.iPagesPerDocument = 2;
        settings.PageParams = {imaging::TiffCompression::G4, 1, 1, 300, 90};
        NullObserver observer;
        TScanSession session(target, settings, &observer);
        for (int i = 0; i < 10; ++i) {
            session.OnPage(page);
            std::this_thread::sleep_for(gap);
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(session.Finish({}));
    }
}
BENCHMARK(BM_SessionWaitAfterLastPage)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
