// Timed figures of the main window's model on A4 pages at 300 dpi (1-bit, G4):
// - a tray of N documents of 1 to 3 pages: listing with page counts, the tree filled, and
//   every tray thumbnail decoded on the worker threads (with the memory they hold);
// - a document of P pages: opening it and showing its first page;
// - saving that document with one page turned (the others copied as stored).

#include "app/acquire/AcquireModel.h"
#include "platform/imaging/TiffWriter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>
#include <sys/resource.h>

namespace {

// An A4 page at 300 dpi with lines of "text" (black bars), as a scanned invoice would be.
QImage A4Page(int i_iSeed)
{
    QImage page(2480, 3508, QImage::Format_Mono);
    page.fill(1);
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    for (int line = 0; line < 60; ++line) {
        const int y = 200 + line * 50;
        const int width = 600 + (line * 37 + i_iSeed * 101) % 1500;
        for (int dy = 0; dy < 18; ++dy) {
            uchar *row = page.scanLine(y + dy);
            for (int x = 200 / 8; x < (200 + width) / 8; ++x)
                row[x] = (x + line) % 7 == 0 ? 0xFF : 0x00;
        }
    }
    return page;
}

void WriteDocument(const QString &i_File, int i_iPages, const QList<QImage> &i_Pool)
{
    imaging::TiffWriter writer(i_File);
    imaging::TiffPageParams g4;
    g4.compression = imaging::TiffCompression::G4;
    g4.bitsPerSample = 1;
    QString error;
    if (!writer.open(&error))
        qFatal("%s", qPrintable(error));
    for (int i = 0; i < i_iPages; ++i)
        writer.addPage(i_Pool[i % i_Pool.size()], g4, &error);
    if (!writer.commit(&error))
        qFatal("%s", qPrintable(error));
}

CompanyChoice Choice(const QString &i_WorkingDir)
{
    CompanyChoice c;
    c.WorkingDir = i_WorkingDir;
    c.FirmId = "1";
    c.CompanyId = "2";
    c.CompanyName = "Bench";
    c.Journals = {{"10", "Achats", "ACH"}, {"11", "Long", "ACH"}};
    return c;
}

// Processor time of this process, all threads, in seconds: what the work costs whatever else
// the machine runs.
double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int documents = argc > 1 ? atoi(argv[1]) : 500;
    const int pages = argc > 2 ? atoi(argv[2]) : 300;
    QTemporaryDir dir;
    QList<QImage> pool;
    for (int i = 0; i < 8; ++i)
        pool.append(A4Page(i));

    // The trays' files, written once (not timed). One file is written and copied.
    const QString tray = dir.path() + "/Documents/1/2/10";
    const QString longTray = dir.path() + "/Documents/1/2/11";
    QDir().mkpath(tray);
    QDir().mkpath(longTray);
    for (int n = 1; n <= 3; ++n)
        WriteDocument(QStringLiteral("%1/model%2.tif").arg(dir.path()).arg(n), n, pool);
    for (int i = 0; i < documents; ++i)
        QFile::copy(QStringLiteral("%1/model%2.tif").arg(dir.path()).arg(1 + i % 3),
                    QStringLiteral("%1/Facture %2.tif").arg(tray).arg(i, 4, 10, QChar('0')));
    const QString longDoc = longTray + "/Long.tif";
    WriteDocument(longDoc, pages, pool);
    const QString longCopy = dir.path() + "/Long.tif";
    QFile::copy(longDoc, longCopy);

    TAcquireModel model;
    model.Tables.Handlers().ViewPage = [](const QString &, int) {};
    model.Tables.Handlers().ViewThumbnail_TIF = [](const QString &) {};
    model.Documents.AddSaveHandlers(model.Tables.Handlers());
    model.Tables.Build();
    if (!model.Session.Open(Choice(dir.path())))
        return 1;

    // 1. The tray: listing, tree, thumbnails.
    QElapsedTimer t;
    t.start();
    model.Session.SetCurrentTray(model.Session.IndexOfFolder("10"));
    const qint64 listed = t.elapsed();
    QTreeWidget tree;
    QList<QTreeWidgetItem *> nodes;
    int pageNodes = 0;
    for (int i = 0; i < model.Documents.Count(); ++i) {
        auto *node = new QTreeWidgetItem(QStringList(model.Documents.At(i).Name));
        for (int p = 0; p < model.Documents.At(i).PageCount; ++p, ++pageNodes)
            node->addChild(new QTreeWidgetItem(QStringList(QStringLiteral("Page %1").arg(p + 1))));
        nodes.append(node);
    }
    tree.addTopLevelItems(nodes);
    const qint64 treeFilled = t.elapsed();
    const QSize box(353, 488); // the tray view's largest thumbnail
    const double processorBefore = ProcessorSeconds();
    for (int i = 0; i < model.Documents.Count(); ++i)
        model.Images.Thumbnail(model.Documents.FileName(i), 0, box);
    const qint64 queued = t.elapsed();
    model.Images.WaitForIdle();
    const qint64 decoded = t.elapsed();
    const double processor = ProcessorSeconds() - processorBefore;
    QFile load("/proc/loadavg");
    std::printf("load average: %s\n",
                load.open(QIODevice::ReadOnly) ? load.readAll().trimmed().constData() : "?");
    std::printf("tray of %d documents (%d page nodes): listed in %lld ms, tree filled at %lld ms, "
                "%d thumbnails queued at %lld ms, all decoded at %lld ms (processor time of the "
                "thumbnails %.2f s), holding %.1f MB\n",
                model.Documents.Count(), pageNodes, listed, treeFilled, model.Documents.Count(),
                queued, decoded, processor, model.Images.CachedBytes() / 1048576.0);

    // 2. The long document: opened, first page shown.
    model.Images.Clear();
    model.Session.SetCurrentTray(model.Session.IndexOfFolder("11"));
    t.restart();
    if (!model.Documents.Open(0))
        qFatal("the long document did not open");
    const qint64 opened = t.elapsed();
    const QImage first = model.Documents.Pages().Image(0);
    const qint64 shown = t.elapsed();
    std::printf("document of %d pages: opened in %lld ms, first page (%dx%d) shown at %lld ms\n",
                model.Documents.Pages().Count(), opened, first.width(), first.height(), shown);

    // 3. Saving it with one page turned (best of three, from the same file each time).
    qint64 best = -1;
    for (int run = 0; run < 3; ++run) {
        if (!model.Documents.Forget())
            qFatal("the long document was not let go");
        QFile::remove(longDoc);
        QFile::copy(longCopy, longDoc);
        if (!model.Documents.Open(0))
            qFatal("the long document did not open");
        if (!model.Documents.RotatePages({pages / 2}, 90))
            qFatal("rotation failed");
        t.restart();
        if (!model.Documents.CommitCurrent())
            qFatal("save failed");
        const qint64 saved = t.elapsed();
        best = best < 0 ? saved : qMin(best, saved);
    }
    std::printf("document of %d pages with one page turned: saved in %lld ms (best of 3), "
                "%.1f MB on disk\n",
                pages, best, QFileInfo(longDoc).size() / 1048576.0);
    if (!model.Documents.Forget())
        qFatal("the long document was not let go");
    return 0;
}
