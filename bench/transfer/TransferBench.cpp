// Moving 500 one-page documents (rendering, .docref, .mdt) from a journal tray to the trash,
// and re-thresholding every page of a 100-page document whose source is one PDF. The figures
// are wall-clock times of one run each; "gs_runs" counts the Ghostscript processes started.

#include "app/acquire/DocumentThreshold.h"
#include "app/acquire/SupportedFileTables.h"
#include "app/acquire/TrayDocumentTransfer.h"
#include "platform/imaging/TiffWriter.h"
#include "scanning/QynGS.h"
#include "scanning/QynVoodooPdfToTifConverter.h"
#include "workspace/DocumentRef.h"
#include "workspace/DocumentSourceManager.h"
#include "workspace/MyMetadata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <list>

namespace {

// Parent folders are created first, because metadata and script paths may sit in folders not yet
// made.
void WriteFile(const QString &i_StrPath, const QByteArray &i_Bytes)
{
    QDir().mkpath(QFileInfo(i_StrPath).path());
    QFile file(i_StrPath);
    file.open(QIODevice::WriteOnly);
    file.write(i_Bytes);
}

// A company with a journal tray and a trash under a temporary working folder.
struct TCompany
{
    // Its destruction removes the whole working folder, trays and repository included.
    QTemporaryDir dir;
    TDocumentSourceManagerPtr dsm;
    QString journal;
    QString trash;
    TSupportedFileTables tables;

    TCompany()
    {
        // The repository lives under Temp/1/2 with Documents/1/2 as its documents root; the
        // journal tray 101 and the Trash sit under that root.
        dsm = TDocumentSourceManager::Load(dir.filePath("Temp/1/2"), true,
                                           dir.filePath("Documents/1/2"));
        journal = dir.filePath("Documents/1/2/101");
        trash = dir.filePath("Documents/1/2/Trash");
        QDir().mkpath(journal);
        QDir().mkpath(trash);
        TSupportedFileHandlers handlers;
        tables.RegisterSupportedFiles(handlers);
    }
};

void BM_Move500DocumentsToTrash(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    // A list keeps every company, and its folder, alive until the function returns, so deleting
    // the moved files stays outside the timed loop; adding to a list never relocates earlier
    // entries.
    std::list<TCompany> companies; // freed after the timing
    for (auto _ : state) {
        // Setup is untimed: the model page, the source and all the documents are built before
        // timing resumes.
        state.PauseTiming();
        TCompany &company = companies.emplace_back();
        // A4 at 300 dpi, 1-bit, written once with G4 compression and then copied for each
        // document.
        QImage page(2480, 3508, QImage::Format_Mono);
        page.fill(1);
        const QString model = company.dir.filePath("page.tif");
        imaging::TiffPageParams params;
        params.compression = imaging::TiffCompression::G4;
        params.bitsPerSample = 1;
        imaging::TiffWriter::writeAll(model, {page}, params, nullptr);
        const QString source = company.dir.filePath("in.pdf");
        // One placeholder PDF is the registered source of every document.
        WriteFile(source, "%PDF-1.4");
        QStringList files;
        for (int i = 0; i < count; ++i) {
            // Padded to four digits: i = 7 gives "Document 0007.tif".
            const QString file =
                company.journal + QStringLiteral("/Document %1.tif").arg(i, 4, 10, QChar('0'));
            QFile::copy(model, file);
            company.dsm->AddAFile(source, 1, 170, file);
            // Each document gets its own metadata file beside it, with readOnly set to "0".
            WriteFile(TMyMetadata::GetMetadataFilename(company.journal, QFileInfo(file).fileName()),
                      "\xEF\xBB\xBF{\"document[readOnly]\":\"0\"}");
            files.append(file);
        }
        TTrayDocumentTransfer transfer(company.dsm, company.tables);
        // Only the move itself falls inside the measured time.
        state.ResumeTiming();
        const TMoveDocumentsResult result = transfer.MoveDocumentsToTray(
            files, TrayKind::Journal, {TrayKind::Trash, company.trash});
        // The counter is set with timing paused, so recording it costs nothing in the figure.
        state.PauseTiming();
        state.counters["moved"] = static_cast<double>(result.Moved.size());
        state.ResumeTiming();
    }
}
// One iteration gives the single wall-clock run the figures describe.
BENCHMARK(BM_Move500DocumentsToTrash)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Rethreshold100PagePdf(benchmark::State &state)
{
    const int pages = static_cast<int>(state.range(0));
    TCompany company;
    // Ghostscript behind a script that counts its runs.
    const QString log = company.dir.filePath("gs-runs.log");
    const QString script = company.dir.filePath("counting-gs.sh");
    // Each run of the script appends one line to the log and then execs gs with the same
    // arguments, so the log counts Ghostscript starts.
    WriteFile(script,
              QStringLiteral("#!/bin/sh\necho run >> '%1'\nexec gs \"$@\"\n").arg(log).toUtf8());
    QFile(script).setPermissions(QFile(script).permissions() | QFileDevice::ExeOwner);
    const QString pdf = company.dir.filePath("long.pdf");
    // The PDF is made with the real gs, not the script, so its creation is not counted; the
    // PostScript loop draws a gray and a black rectangle on each page.
    QProcess::execute("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite", "-sPAPERSIZE=a4",
                             "-sOutputFile=" + pdf, "-c",
                             QStringLiteral("1 1 %1 { pop 0.7 setgray 100 300 300 300 rectfill "
                                            "0 setgray 100 100 100 100 rectfill showpage } for")
                                 .arg(pages)});
    const QString file = company.journal + "/long.tif";
    // The conversion also runs before the counting script is installed, so none of its runs are
    // counted.
    TQynVoodooPdfToTifConverter({}, {}).DoJob(pdf, file, -1, -1, true, 170);
    company.dsm->AddAFile(pdf, pages, 170, file);
    TQynGS::SetGSFilenameSetting(script);
    // Every page index from 0 to pages - 1 is re-thresholded.
    QList<int> all;
    for (int i = 0; i < pages; ++i)
        all.append(i);
    int threshold = 200;
    for (auto _ : state) {
        TDocumentThreshold rethreshold(company.dsm, {}, {});
        const QList<int> replaced = rethreshold.Apply(file, all, threshold).Replaced;
        state.PauseTiming();
        state.counters["replaced"] = static_cast<double>(replaced.size());
        // Alternates between 200 and 120, so each iteration asks for a threshold other than the
        // one just applied.
        threshold = threshold == 200 ? 120 : 200;
        state.ResumeTiming();
    }
    QFile runs(log);
    runs.open(QIODevice::ReadOnly);
    // One line per script run, covering only the timed iterations.
    state.counters["gs_runs"] = static_cast<double>(runs.readAll().count('\n'));
    TQynGS::SetGSFilenameSetting(QString());
}
BENCHMARK(BM_Rethreshold100PagePdf)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The application object exists for the whole run of the benchmarks.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
