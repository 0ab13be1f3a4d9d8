// Page edits on a repository of many sources: every count change writes the index at once
// (atomic write, synced), except inside the repository's own multi-page operations.

#include "workspace/DocumentSourceManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A repository of i_Sources one-page sources in a temporary working folder.
struct TFixture
{
    QTemporaryDir dir;
    TDocumentSourceManagerPtr dsm;
    QString tray;

    explicit TFixture(int i_Sources)
    {
        dsm = TDocumentSourceManager::Load(dir.filePath("Temp/1/2"), true);
        tray = dir.filePath("Documents/1/2/101");
        QDir().mkpath(tray);
        const QString source = dir.filePath("in.pdf");
        QFile f(source);
        f.open(QIODevice::WriteOnly);
        f.write("%PDF-1.4");
        f.close();
        for (int i = 0; i < i_Sources; ++i)
            dsm->AddAFile(source, 1, -1, tray + QStringLiteral("/d%1.tif").arg(i));
    }
};

// Copies one page into a document and removes it again: two index writes.
void BM_AddAndDeletePage(benchmark::State &state)
{
    TFixture fx(static_cast<int>(state.range(0)));
    const IDocumentRefPtr from = fx.dsm->LoadDocumentRef(fx.tray + "/d0.tif", 1);
    const IDocumentRefPtr to = fx.dsm->CreateDocumentRef();
    for (auto _ : state) {
        to->AddPageFrom(from->GetPageRefList().MyGetItem(0), -1);
        to->DeletePage(0);
    }
}
BENCHMARK(BM_AddAndDeletePage)->Arg(10)->Arg(500)->Unit(benchmark::kMillisecond);

// The same edits, 100 pages at a time inside one batch: one index write per batch.
void BM_AddAndDelete100PagesBatched(benchmark::State &state)
{
    TFixture fx(static_cast<int>(state.range(0)));
    const IDocumentRefPtr from = fx.dsm->LoadDocumentRef(fx.tray + "/d0.tif", 1);
    const IDocumentRefPtr to = fx.dsm->CreateDocumentRef();
    for (auto _ : state) {
        TDSMIndexBatch batch(fx.dsm);
        for (int i = 0; i < 100; ++i)
            to->AddPageFrom(from->GetPageRefList().MyGetItem(0), -1);
        to->DeleteAllPages();
    }
}
BENCHMARK(BM_AddAndDelete100PagesBatched)->Arg(500)->Unit(benchmark::kMillisecond);

// Imports a 100-page file: one index write for the whole document.
void BM_AddAFile100Pages(benchmark::State &state)
{
    TFixture fx(static_cast<int>(state.range(0)));
    const QString source = fx.dir.filePath("in.pdf");
    int n = 0;
    for (auto _ : state)
        fx.dsm->AddAFile(source, 100, -1, fx.tray + QStringLiteral("/big%1.tif").arg(n++));
}
BENCHMARK(BM_AddAFile100Pages)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
