// Times the import and send conversions against plain tool runs, side by side in one run on the
// same generated inputs, and measures the PDF/A size overhead and the peak memory; see README.md.

#include "platform/imaging/ImageOps.h"
#include "platform/imaging/PdfInspector.h"
#include "platform/imaging/TiffReader.h"
#include "platform/imaging/TiffWriter.h"
#include "scanning/PdfRasterRuns.h"
#include "scanning/QynGS.h"
#include "scanning/QynVoodooPdfToTifConverter.h"
#include "scanning/QynVoodooTifToTifConverter.h"
#include "scanning/SendConverter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Runs a program to its end with no time limit and counts the run as done only when it exited
// normally with code 0, so a crash, a nonzero exit code and a program that could not be started
// all give false.
bool runTool(const QString &i_Program, const QStringList &i_Arguments)
{
    QProcess process;
    process.start(i_Program, i_Arguments);
    // waitForFinished(-1) waits with no timeout, and it returns false when the process never
    // started, so a missing tool gives false rather than a wait forever.
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Writes the PostScript to source.ps in i_Work, then has the gs found on the search path turn it
// into a PDF at i_Path with the pdfwrite device. Every call reuses the same source.ps, so calls
// that share a work directory must run one after another.
bool makePdf(const QString &i_Path, const QByteArray &i_PostScript, const QString &i_Work)
{
    const QString source = QDir(i_Work).filePath(QStringLiteral("source.ps"));
    QFile file(source);
    // A short write counts as a failure, so a full disk cannot leave a truncated source that
    // Ghostscript would still convert.
    if (!file.open(QIODevice::WriteOnly) || file.write(i_PostScript) != i_PostScript.size()) {
        return false;
    }
    // The file is closed before Ghostscript opens it, so every buffered byte is on disk when gs
    // reads it.
    file.close();
    return runTool(QStringLiteral("gs"),
                   {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                    QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=pdfwrite"),
                    QStringLiteral("-sOutputFile=") + i_Path, source});
}

// Pages of invoice-like text lines.
QByteArray textPages(int i_Pages)
{
    // Each page is A4 in points (595 x 842) with 60 lines spaced 12 points apart, from y = 790
    // down to 790 - 12 * 59 = 82.
    QByteArray ps = "%!PS\n/Helvetica findfont 11 scalefont setfont\n";
    for (int page = 1; page <= i_Pages; ++page) {
        ps += "<< /PageSize [595 842] >> setpagedevice\n";
        for (int line = 0; line < 60; ++line) {
            ps += "50 " + QByteArray::number(790 - 12 * line) + " moveto (Page " +
                  QByteArray::number(page) + " line " + QByteArray::number(line) +
                  ": invoice 2026-0042, amount 1 234,56 EUR, VAT 20 %, due 30 days) show\n";
        }
        ps += "showpage\n";
    }
    return ps;
}

// Pages with a large colour picture (a smooth, noisy RGB image like a photo or a scanned
// brochure, made once, drawn on every page under a tint of its own) and a few lines of text.
QByteArray colourPages(int i_Pages)
{
    // The picture is 400 x 560 samples, built once as an array of rows. Red rises with x (x * 255
    // / w), green rises with y, and blue falls with x. Each channel gets random noise (0 to 31 for
    // red and green, 0 to 15 for blue) and is clipped at 255. For x = 200, red is 127 plus noise.
    // Because of srand 1, the same noise comes back on every run.
    QByteArray ps = "%!PS\n/Helvetica findfont 14 scalefont setfont 1 srand\n"
                    "/w 400 def /h 560 def /rows h array def\n"
                    "0 1 h 1 sub { /y exch def /row w 3 mul string def\n"
                    "  0 1 w 1 sub { /x exch def\n"
                    "    row x 3 mul x 255 mul w idiv rand 32 mod add 255 min put\n"
                    "    row x 3 mul 1 add y 255 mul h idiv rand 32 mod add 255 min put\n"
                    "    row x 3 mul 2 add 255 x 255 mul w idiv sub rand 16 mod add 255 min put\n"
                    "  } for rows y row put } for\n";
    for (int page = 1; page <= i_Pages; ++page) {
        ps += "<< /PageSize [595 842] >> setpagedevice\n";
        // The picture is scaled to 515 x 600 points at (40, 200). The matrix with h neg puts row 0
        // at the top. /y is reset to 0 on each page so the data procedure hands out the stored
        // rows from the first one again.
        ps += "gsave 40 200 translate 515 600 scale /y 0 def\n"
              "w h 8 [w 0 0 h neg 0 h] { rows y get /y y 1 add def } false 3 colorimage "
              "grestore\n";
        // The tint changes from page to page: red is (page % 10) / 10 and the bar's height is 20 +
        // page % 50. On page 13 that is red 0.3 and a 33-point bar.
        ps += QByteArray::number((page % 10) / 10.0) + " 0.3 0.6 setrgbcolor 40 100 515 " +
              QByteArray::number(20 + page % 50) + " rectfill 0 setgray\n";
        for (int line = 0; line < 8; ++line) {
            ps += "50 " + QByteArray::number(170 - 18 * line) + " moveto (Page " +
                  QByteArray::number(page) + " colour line " + QByteArray::number(line) +
                  ") show\n";
        }
        ps += "showpage\n";
    }
    return ps;
}

// Takes its vector by value, so sorting leaves the caller's times alone. With an even count it
// returns the upper middle value (index 2 of 4). An empty vector gives -1, the same value a failed
// timing gives.
double median(std::vector<double> i_Values)
{
    std::sort(i_Values.begin(), i_Values.end());
    return i_Values.empty() ? -1 : i_Values[i_Values.size() / 2];
}

// Median wall-clock time over i_Rounds in seconds; negative when a round failed.
double timed(int i_Rounds, const std::function<bool()> &i_Job)
{
    // The first failing round returns -1 at once, so a broken job never shows up as a time.
    std::vector<double> times;
    for (int i = 0; i < i_Rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!i_Job()) {
            return -1;
        }
        times.push_back(timer.nsecsElapsed() / 1e9);
    }
    return median(times);
}

// Restricts the calling thread to CPUs 0 to i_Count - 1, capped at the hardware count. Processes
// started afterwards inherit this mask, so the converter's and plain Ghostscript's children run on
// the same cores.
void setCpus(int i_Count)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    const int all = static_cast<int>(std::thread::hardware_concurrency());
    for (int cpu = 0; cpu < std::min(i_Count, all); ++cpu) {
        CPU_SET(cpu, &set);
    }
    sched_setaffinity(0, sizeof set, &set);
}

// Prints bytes as kilobytes with one decimal, keeping the sign: 1536 gives "1.5 KB", and -2048
// gives "-2.0 KB".
QString kb(qint64 i_Bytes)
{
    return QStringLiteral("%1 KB").arg(i_Bytes / 1024.0, 0, 'f', 1);
}

// A process count of 0 leaves the choice to the converter. The job counts as done only when the
// converter reports exactly i_Pages pages. The threshold of 170 matches the transfer function used
// in splitMode.
bool importJob(const QString &i_Pdf, const QString &i_Out, int i_Processes, int i_Pages)
{
    TQynVoodooPdfToTifConverter converter({}, {});
    converter.SetProcessCount(i_Processes);
    return converter.DoJob(i_Pdf, i_Out, -1, -1, true, 170) == i_Pages;
}

// The baseline that every ratio divides by: one Ghostscript run, with the same executable the
// converter uses, writing a G4 TIFF at 300 dpi.
bool plainGs(const QString &i_Pdf, const QString &i_Out)
{
    return runTool(TQynGS::GetGSFilename(),
                   {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                    QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=tiffg4"),
                    QStringLiteral("-r300"), QStringLiteral("-sOutputFile=") + i_Out, i_Pdf});
}

// Every send measurement builds its converter here, so all runs use the same fixed identity
// values.
TSendConverter sendConverter()
{
    return TSendConverter({QStringLiteral("user@example.com"), QStringLiteral("Folianta"),
                           QStringLiteral(FOLIANTA_VERSION)},
                          {}, {});
}

// Child mode: one job, then the peak resident memory of this process alone (Ghostscript, a
// child of its own, not counted).
int peakMode(const QStringList &i_Args)
{
    // The arguments are the mode, the input, the output, and for import the expected page count.
    // An unknown mode leaves ok false, so the child prints -1 and exits with 1.
    bool ok = false;
    if (i_Args.value(0) == QLatin1String("import")) {
        ok = importJob(i_Args.value(1), i_Args.value(2), 0, i_Args.value(3).toInt());
    } else if (i_Args.value(0) == QLatin1String("send")) {
        TSendConverter converter = sendConverter();
        QString pdf;
        ok = converter.ConvertOnSend_BlackAndWhite(i_Args.value(1), i_Args.value(2), &pdf).Ok();
    } else if (i_Args.value(0) == QLatin1String("plainpdf")) {
        THALIOParamsVals preset(true);
        ok = TSendConverter::WriteImagePdf(i_Args.value(1), i_Args.value(2), &preset).Ok();
    }
    // VmHWM, not getrusage: the latter keeps the parent's size from before the exec.
    QFile status(QStringLiteral("/proc/self/status"));
    long peakKb = -1;
    if (ok && status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:")) {
                // A line such as "VmHWM:    51200 kB" gives 51200: the text after the
                // six-character key is trimmed, and its first token is the size in kB.
                peakKb = line.mid(6).trimmed().split(' ').value(0).toLong();
            }
        }
    }
    // The parent reads this number from standard output. It is -1 when the job failed or the line
    // was not found.
    std::printf("%ld\n", peakKb);
    return peakKb > 0 ? 0 : 1;
}

// Reruns this same executable with --peak, so the high-water mark belongs to a fresh process that
// did only this one job. The child's kB become MB here: 204800 prints as "200.0 MB".
QString peak(const QStringList &i_Args)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--peak")} + i_Args);
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        return QStringLiteral("failed");
    }
    return QStringLiteral("%1 MB").arg(child.readAllStandardOutput().trimmed().toLong() / 1024.0, 0,
                                       'f', 1);
}

// Processor time of this program and of its reaped children, in seconds.
double processorSeconds()
{
    // Adds user and system time, with the microsecond fields summed before the division, so two
    // fields of 600000 µs add up to 1.2 s.
    const auto seconds = [](int i_Who) {
        rusage usage{};
        getrusage(i_Who, &usage);
        return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    // RUSAGE_CHILDREN counts only children that have ended and been waited for, so Ghostscript's
    // time is included once its QProcess has finished.
    return seconds(RUSAGE_SELF) + seconds(RUSAGE_CHILDREN);
}

// Where the time of a text import goes, and how it changes with the number of processes:
// Ghostscript's start, the page count, rendering alone (to /dev/null, grey and black and white),
// the whole converter (rendering thresholded by Ghostscript, pipe, G4) with 1 to 8 processes, on
// all cores and on 2.
int splitMode(int i_Pages, int i_Rounds)
{
    QTemporaryDir work;
    const QDir dir(work.path());
    const QString pdf = dir.filePath(QStringLiteral("text.pdf"));
    // Builds one text PDF that every measurement of this mode reuses.
    if (!makePdf(pdf, textPages(i_Pages), work.path())) {
        return 1;
    }
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    QFile load(QStringLiteral("/proc/loadavg"));
    std::printf("Text, %d pages, 300 dpi, median of %d rounds, load average at start: %s\n",
                i_Pages, i_Rounds,
                load.open(QIODevice::ReadOnly) ? load.readAll().trimmed().constData() : "?");
    const QString gs = TQynGS::GetGSFilename();
    // Ghostscript starting and quitting with no document. It is timed over three times as many
    // rounds because it is short, and it is later subtracted from the render times to get a
    // per-page cost.
    const double start = timed(i_Rounds * 3, [&] {
        return runTool(gs, {QStringLiteral("-q"), QStringLiteral("-dSAFER"),
                            QStringLiteral("-dNODISPLAY"), QStringLiteral("-dBATCH"),
                            QStringLiteral("-c"), QStringLiteral("quit")});
    });
    // Counts the pages in process, with no Ghostscript run.
    const double count = timed(i_Rounds * 3, [&] {
        QString error;
        return imaging::PdfInspector::pageCount(pdf, &error) == i_Pages;
    });
    // Grey pages, or black-and-white ones thresholded at 170 by a transfer function as the
    // converter has Ghostscript make them.
    const auto render = [&](int i_First, int i_Last, bool i_Bitonal = false) {
        // Every page goes to /dev/null, so the time is rendering alone with no file writing.
        QStringList arguments = {QStringLiteral("-q"),
                                 QStringLiteral("-dSAFER"),
                                 QStringLiteral("-dBATCH"),
                                 QStringLiteral("-dNOPAUSE"),
                                 i_Bitonal ? QStringLiteral("-sDEVICE=pbmraw")
                                           : QStringLiteral("-sDEVICE=pgmraw"),
                                 QStringLiteral("-r300"),
                                 QStringLiteral("-dFirstPage=%1").arg(i_First),
                                 QStringLiteral("-dLastPage=%1").arg(i_Last),
                                 QStringLiteral("-sOutputFile=/dev/null")};
        if (i_Bitonal) {
            // The -c code installs a transfer function before -f names the PDF. A level of 170/255
            // or above becomes white, and anything below becomes black. A grey of 0.7 gives 178.5,
            // which rounds to 179, and 179 >= 170 means white.
            arguments << QStringLiteral("-c")
                      << QStringLiteral("{255 mul round 170 ge {1} {0} ifelse} settransfer")
                      << QStringLiteral("-f");
        }
        return runTool(gs, arguments << pdf);
    };
    const double renderAll = timed(i_Rounds, [&] { return render(1, i_Pages); });
    const double renderBitonal = timed(i_Rounds, [&] { return render(1, i_Pages, true); });
    const double renderOne = timed(i_Rounds, [&] { return render(1, 1); });
    const QString out = dir.filePath(QStringLiteral("import.tif"));
    const QString gsOut = dir.filePath(QStringLiteral("plain.tif"));
    const double plain = timed(i_Rounds, [&] { return plainGs(pdf, gsOut); });
    // Our side of one page: read through the pipe, threshold, G4 encoding.
    const QString pgm = dir.filePath(QStringLiteral("page.pgm"));
    // Renders page 1 once to page.pgm. That file feeds the in-process threshold and encoding
    // timings and the pipe test below.
    runTool(gs, {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                 QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=pgmraw"),
                 QStringLiteral("-r300"), QStringLiteral("-dFirstPage=1"),
                 QStringLiteral("-dLastPage=1"), QStringLiteral("-sOutputFile=") + pgm, pdf});
    // The conversion guarantees 8-bit grey rows, which is what thresholdRow reads.
    const QImage grey = QImage(pgm).convertToFormat(QImage::Format_Grayscale8);
    QImage mono(grey.size(), QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // Each timed round handles the page 20 times, and the median is divided by 20. With a 2 s
    // median that gives 100 ms a page.
    const int repeat = 20;
    const double threshold =
        timed(i_Rounds,
              [&] {
                  for (int r = 0; r < repeat; ++r)
                      for (int y = 0; y < grey.height(); ++y)
                          imaging::thresholdRow(grey.constScanLine(y), grey.width(), 170,
                                                mono.scanLine(y));
                  return true;
              }) /
        repeat;
    imaging::TiffPageParams g4;
    g4.compression = imaging::TiffCompression::G4;
    g4.bitsPerSample = 1;
    const double encode =
        timed(i_Rounds,
              [&] {
                  // A fresh writer each round puts the 20 pages into one file, including its
                  // commit, so opening and committing are shared among the 20 pages.
                  imaging::TiffWriter writer(dir.filePath(QStringLiteral("g4.tif")));
                  QString error;
                  bool ok = writer.open(&error);
                  for (int r = 0; r < repeat && ok; ++r)
                      ok = writer.addPage(mono, g4, &error);
                  return ok && writer.commit(&error);
              }) /
        repeat;
    // The converter's pipes are enlarged to 1 MB; the default is 64 KB.
    const auto throughPipe = [&](int i_PipeBytes) {
        // Imitates the converter's pipe: a shell writes page.pgm to its standard output i_Pages
        // times, and this process drains it in 1 MiB reads.
        QProcess cat;
        if (i_PipeBytes > 0) {
            // The modifier runs in the child after the fork and before the exec, so F_SETPIPE_SZ
            // resizes the pipe that becomes the shell's standard output. A size of 0 keeps the
            // default.
            cat.setChildProcessModifier(
                [i_PipeBytes] { ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, i_PipeBytes); });
        }
        cat.start(QStringLiteral("sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral("for i in $(seq %1); do cat '%2'; done").arg(i_Pages).arg(pgm)});
        std::vector<char> buffer(1 << 20);
        // The outer loop ends after one second with no new data and nothing left buffered. The
        // inner loop empties whatever QProcess has buffered each time.
        while (cat.waitForReadyRead(1000) || cat.bytesAvailable() > 0)
            while (cat.read(buffer.data(), qint64(buffer.size())) > 0) {
            }
        cat.waitForFinished(-1);
        return cat.exitStatus() == QProcess::NormalExit && cat.exitCode() == 0;
    };
    const double pipe = timed(i_Rounds, [&] { return throughPipe(0); });
    const double bigPipe = timed(i_Rounds, [&] { return throughPipe(1 << 20); });
    std::printf("  one page (%dx%d): threshold %.1f ms, G4 encoding and writing %.1f ms\n",
                grey.width(), grey.height(), 1000 * threshold, 1000 * encode);
    std::printf("  %d grey pages through a pipe (QProcess)  %6.3f s, with a 1 MB pipe %6.3f s\n",
                i_Pages, pipe, bigPipe);
    std::printf("  Ghostscript start and end          %6.3f s\n", start);
    std::printf("  page count (this program)          %6.3f s\n", count);
    std::printf("  render 1 page, grey, no output     %6.3f s\n", renderOne);
    // The per-page figure leaves out Ghostscript's start: with 5.0 s in total, a 0.2 s start and
    // 50 pages, it is (5.0 - 0.2) / 50 = 96 ms.
    std::printf("  render %3d pages, grey, no output  %6.3f s  (%.1f ms a page)\n", i_Pages,
                renderAll, 1000 * (renderAll - start) / i_Pages);
    std::printf("  the same, black and white at 170   %6.3f s  (%.1f ms a page)\n", renderBitonal,
                1000 * (renderBitonal - start) / i_Pages);
    std::printf("  plain gs -sDEVICE=tiffg4           %6.3f s\n", plain);
    // The rows are timed round by round, each once a round, so that a change of the machine's
    // load during the table weighs on every row alike.
    struct Row
    {
        int processes; // 0: as the converter chooses
        int cpus;
        std::vector<double> times;
        int chosen = 0; // the count the converter chose, at the last round
    };
    // The rows come in pairs, all cores then 2 cores, for process counts 0 to 8, followed by the
    // plain gs pair. That makes 20 rows, and the all-cores row of a pair always sits at an even
    // index.
    std::vector<Row> rows;
    for (int processes = 0; processes <= 8; ++processes) {
        rows.push_back({processes, cores, {}});
        rows.push_back({processes, 2, {}});
    }
    rows.push_back({-1, cores, {}}); // plain gs
    rows.push_back({-1, 2, {}});
    std::vector<double> loads;
    for (int round = 0; round < i_Rounds; ++round) {
        double load = 0;
        getloadavg(&load, 1);
        loads.push_back(load);
        for (Row &row : rows) {
            // Each row sets its own CPU set before it runs, and all cores are restored after the
            // round.
            setCpus(row.cpus);
            if (row.processes == 0) {
                // Only the rows that leave the choice to the converter record ProcessCount. It is
                // overwritten each round, so the last round's value is printed.
                row.chosen = TPdfRasterRuns::ProcessCount(i_Pages, 0);
            }
            QElapsedTimer timer;
            timer.start();
            const bool ok = row.processes < 0 ? plainGs(pdf, gsOut)
                                              : importJob(pdf, out, row.processes, i_Pages);
            // A failed run is stored as -1, and the median then includes that -1.
            row.times.push_back(ok ? timer.nsecsElapsed() / 1e9 : -1);
        }
        setCpus(cores);
    }
    // The plain gs pair is the last two rows: all cores, then 2 cores.
    const double plainAll = median(rows[rows.size() - 2].times);
    const double plainTwo = median(rows.back().times);
    std::printf("  load average (1 min) at each round:");
    for (const double load : loads) {
        std::printf(" %.1f", load);
    }
    std::printf("\n  rows timed round by round; plain gs all cores %.3f s, 2 cores %.3f s\n",
                plainAll, plainTwo);
    // Each ratio is to the plain run on the same cores.
    std::printf("  processes | all %2d cores  ratio | 2 cores  ratio\n", cores);
    // Starting at 2 skips the pair with processes 0, and r + 2 < size stops before the plain gs
    // pair. The comparison is written as r + 2 < size so the unsigned index cannot wrap.
    for (size_t r = 2; r + 2 < rows.size(); r += 2) {
        const double all = median(rows[r].times);
        const double two = median(rows[r + 1].times);
        std::printf("  %9d | %12.3f %6.2fx | %7.3f %6.2fx\n", rows[r].processes, all,
                    all / plainAll, two, two / plainTwo);
    }
    const double automatic = median(rows[0].times);
    const double automaticTwo = median(rows[1].times);
    // Processor time (this program and its reaped Ghostscript children) of one run: what the
    // work costs whatever else the machine runs.
    const auto cpu = [&](const std::function<bool()> &i_Job) {
        // The cost of one run is the rise in processor time across it. The job's success is not
        // looked at.
        const double before = processorSeconds();
        i_Job();
        return processorSeconds() - before;
    };
    std::printf("  processor time of one run: plain gs %.2f s, 1 process %.2f s, chosen %.2f s\n",
                cpu([&] { return plainGs(pdf, gsOut); }),
                cpu([&] { return importJob(pdf, out, 1, i_Pages); }),
                cpu([&] { return importJob(pdf, out, 0, i_Pages); }));
    // The pair of chosen counts is the converter's choice on all cores and on 2 cores, printed as
    // "all / two".
    std::printf("  chosen (%d / %d) | %9.3f %6.2fx | %7.3f %6.2fx\n", rows[0].chosen,
                rows[1].chosen, automatic, automatic / plainAll, automaticTwo,
                automaticTwo / plainTwo);
    return 0;
}

// Median wall time and processor time of i_Rounds runs, in seconds; negative on a failure.
std::pair<double, double> timedWithProcessor(int i_Rounds, const std::function<bool()> &i_Job)
{
    // Processor time is measured around each round, together with the wall time, so both medians
    // come from the same runs.
    std::vector<double> walls;
    std::vector<double> processors;
    for (int i = 0; i < i_Rounds; ++i) {
        const double before = processorSeconds();
        QElapsedTimer timer;
        timer.start();
        if (!i_Job()) {
            return {-1, -1};
        }
        walls.push_back(timer.nsecsElapsed() / 1e9);
        processors.push_back(processorSeconds() - before);
    }
    return {median(walls), median(processors)};
}

// TIFF imports against PDF imports of the same pages at the same resolution: G4 at 200 and 300
// dpi, JPEG colour and LZW grey at 300 dpi, i_Pages pages each, made by Ghostscript and tiffcp.
// Only the rows whose name contains i_Only (all when empty).
int tiffMode(int i_Pages, int i_Rounds, const QString &i_Only)
{
    QTemporaryDir work;
    const QDir dir(work.path());
    const QString text = dir.filePath(QStringLiteral("text.pdf"));
    const QString colour = dir.filePath(QStringLiteral("colour.pdf"));
    if (!makePdf(text, textPages(i_Pages), work.path()) ||
        !makePdf(colour, colourPages(i_Pages), work.path())) {
        return 1;
    }
    // All TIFF inputs are made from the same two PDFs, so the PDF rows and the TIFF rows convert
    // the same pages.
    const QString gs = TQynGS::GetGSFilename();
    const auto render = [&](const QString &i_Pdf, const QString &i_Device, int i_Dpi,
                            const QString &i_Out, const QStringList &i_Extra = {}) {
        // The extra options go before the input PDF, so they are in force when Ghostscript renders
        // it.
        return runTool(gs, QStringList{QStringLiteral("-q"), QStringLiteral("-dSAFER"),
                                       QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                                       QStringLiteral("-sDEVICE=") + i_Device,
                                       QStringLiteral("-r%1").arg(i_Dpi),
                                       QStringLiteral("-sOutputFile=") + i_Out} +
                               i_Extra + QStringList{i_Pdf});
    };
    const QString g4At200 = dir.filePath(QStringLiteral("g4-200.tif"));
    const QString g4At300 = dir.filePath(QStringLiteral("g4-300.tif"));
    const QString rgb = dir.filePath(QStringLiteral("rgb.tif"));
    const QString jpeg = dir.filePath(QStringLiteral("jpeg.tif"));
    const QString grey = dir.filePath(QStringLiteral("grey-lzw.tif"));
    // Four inputs are made: G4 at 200 and 300 dpi from the text, and uncompressed RGB from the
    // colour pages, which tiffcp turns into JPEG at quality 90 with 64 rows a strip. The LZW grey
    // file is also rendered from the colour pages. A failure at any step stops the mode.
    if (!render(text, QStringLiteral("tiffg4"), 200, g4At200) ||
        !render(text, QStringLiteral("tiffg4"), 300, g4At300) ||
        !render(colour, QStringLiteral("tiff24nc"), 300, rgb) ||
        !runTool(QStringLiteral("tiffcp"),
                 {QStringLiteral("-c"), QStringLiteral("jpeg:90"), QStringLiteral("-r"),
                  QStringLiteral("64"), rgb, jpeg}) ||
        !render(colour, QStringLiteral("tiffgray"), 300, grey,
                {QStringLiteral("-sCompression=lzw")})) {
        std::fprintf(stderr, "cannot make the TIFF inputs\n");
        return 1;
    }
    // The uncompressed RGB was only a step towards the JPEG TIFF.
    QFile::remove(rgb);
    QFile load(QStringLiteral("/proc/loadavg"));
    std::printf("Import to black-and-white TIFF at 300 dpi, %d pages, median of %d rounds, load "
                "average at start: %s\n",
                i_Pages, i_Rounds,
                load.open(QIODevice::ReadOnly) ? load.readAll().trimmed().constData() : "?");
    std::printf("  %-24s %9s %9s | %9s %9s\n", "input", "wall s", "ms/page", "processor",
                "ms/page");
    const QString out = dir.filePath(QStringLiteral("import.tif"));
    const auto row = [&](const char *i_Name, const std::function<bool()> &i_Job) {
        // An empty i_Only is contained in every name, so all rows run.
        if (!QString::fromLatin1(i_Name).contains(i_Only)) {
            return;
        }
        const auto [wall, processor] = timedWithProcessor(i_Rounds, i_Job);
        std::printf("  %-24s %9.3f %9.1f | %9.3f %9.1f\n", i_Name, wall, 1000 * wall / i_Pages,
                    processor, 1000 * processor / i_Pages);
    };
    // The PDF rows come first, with the converter's own choice and with one process, as the
    // reference for the TIFF rows.
    row("PDF text, chosen", [&] { return importJob(text, out, 0, i_Pages); });
    row("PDF text, 1 process", [&] { return importJob(text, out, 1, i_Pages); });
    row("PDF colour, chosen", [&] { return importJob(colour, out, 0, i_Pages); });
    row("PDF colour, 1 process", [&] { return importJob(colour, out, 1, i_Pages); });
    const struct
    {
        const char *name;
        QString path;
    } tiffs[] = {{"TIFF G4, 200 dpi", g4At200},
                 {"TIFF G4, 300 dpi", g4At300},
                 {"TIFF JPEG colour, 300 dpi", jpeg},
                 {"TIFF LZW grey, 300 dpi", grey}};
    for (const auto &tiff : tiffs) {
        row(tiff.name, [&] {
            TQynVoodooTifToTifConverter converter({}, {});
            // Every input holds i_Pages pages, so a different count means the import failed.
            return converter.DoJob(tiff.path, out, -1, -1, true, 170) == i_Pages;
        });
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // The child mode started by peak(). It must be checked before any other mode so the child runs
    // only its one job.
    if (args.value(0) == QLatin1String("--peak")) {
        return peakMode(args.mid(1));
    }
    if (args.value(0) == QLatin1String("--split")) {
        // The defaults are 50 pages and 5 rounds. The round count is raised to at least 1, and the
        // page count is not adjusted.
        return splitMode(args.value(1, QStringLiteral("50")).toInt(),
                         std::max(1, args.value(2, QStringLiteral("5")).toInt()));
    }
    if (args.value(0) == QLatin1String("--tiff")) {
        return tiffMode(args.value(1, QStringLiteral("20")).toInt(),
                        std::max(1, args.value(2, QStringLiteral("3")).toInt()), args.value(3));
    }
    // With no mode flag, the first argument is the round count, 3 by default.
    const int rounds = std::max(1, args.value(0, QStringLiteral("3")).toInt());
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    QTemporaryDir work;
    const QDir dir(work.path());
    std::printf("Ghostscript %s, %d cores, median of %d rounds, load average at start: ",
                qPrintable(TQynGS::GetGSFilename()), cores, rounds);
    QFile load(QStringLiteral("/proc/loadavg"));
    std::printf("%s\n",
                load.open(QIODevice::ReadOnly) ? load.readAll().trimmed().constData() : "?");

    std::printf("\nImport: PDF -> black-and-white TIFF (300 dpi, threshold 170), seconds and "
                "times one plain gs -sDEVICE=tiffg4 run\n");
    std::printf("  %-18s %9s | %9s %7s | %9s %7s | %9s %7s %9s %7s\n", "input", "plain gs", "auto",
                "ratio", "1 process", "ratio", "2 cores", "ratio", "gs 2 cores", "ratio");
    const struct
    {
        const char *name;
        int pages;
        bool colour;
    } inputs[] = {{"text, 50 pages", 50, false},
                  {"text, 200 pages", 200, false},
                  {"colour, 50 pages", 50, true},
                  {"colour, 200 pages", 200, true}};
    QString text50Tif;
    QString text200Pdf;
    // For each input, the times are: plain gs, the converter's choice and one process on all
    // cores, then the converter's choice and plain gs on 2 cores. Every ratio is to plain gs on
    // all cores.
    for (const auto &input : inputs) {
        // The names follow "%1-%2.pdf", so the 50-page text input is text-50.pdf, which the size
        // section below reuses.
        const QString pdf = dir.filePath(
            QStringLiteral("%1-%2.pdf").arg(input.colour ? "colour" : "text").arg(input.pages));
        if (!makePdf(pdf, input.colour ? colourPages(input.pages) : textPages(input.pages),
                     work.path())) {
            std::fprintf(stderr, "cannot make %s\n", input.name);
            return 1;
        }
        const QString out = dir.filePath(QStringLiteral("import.tif"));
        const QString gsOut = dir.filePath(QStringLiteral("plain.tif"));
        setCpus(cores);
        const double gs = timed(rounds, [&] { return plainGs(pdf, gsOut); });
        const double automatic = timed(rounds, [&] { return importJob(pdf, out, 0, input.pages); });
        const double single = timed(rounds, [&] { return importJob(pdf, out, 1, input.pages); });
        setCpus(2);
        const double two = timed(rounds, [&] { return importJob(pdf, out, 0, input.pages); });
        const double gsTwo = timed(rounds, [&] { return plainGs(pdf, gsOut); });
        setCpus(cores);
        std::printf("  %-18s %9.2f | %9.2f %6.2fx | %9.2f %6.2fx | %9.2f %6.2fx %9.2f %6.2fx\n",
                    input.name, gs, automatic, automatic / gs, single, single / gs, two, two / gs,
                    gsTwo, gsTwo / gs);
        // The 50-page text import is kept as the input of the send timings and the size table.
        if (!input.colour && input.pages == 50) {
            text50Tif = dir.filePath(QStringLiteral("text50.tif"));
            importJob(pdf, text50Tif, 0, input.pages);
        }
        // The 200-page text PDF is remembered for the peak memory measurement.
        if (!input.colour && input.pages == 200) {
            text200Pdf = pdf;
        }
    }

    std::printf("\nSend: 50-page black-and-white rendering -> PDF/A, seconds\n");
    const QString sendDir = dir.filePath(QStringLiteral("send"));
    QDir().mkpath(sendDir);
    TSendConverter converter = sendConverter();
    QString sent;
    // The converter's whole send path is set against img2pdf followed by the same MakePdfA step,
    // so the two differ only in how the PDF is built.
    const double ours = timed(rounds, [&] {
        return converter.ConvertOnSend_BlackAndWhite(text50Tif, sendDir, &sent).Ok();
    });
    const QString img2pdf = dir.filePath(QStringLiteral("img2pdf.pdf"));
    const QString img2pdfA = dir.filePath(QStringLiteral("img2pdf-a.pdf"));
    const double theirs = timed(rounds, [&] {
        return runTool(QStringLiteral("img2pdf"), {text50Tif, QStringLiteral("-o"), img2pdf}) &&
               converter.MakePdfA(img2pdf, img2pdfA).Ok();
    });
    std::printf("  converter (TIFF -> PDF -> PDF/A)            %6.2f s  %s\n", ours,
                qPrintable(kb(QFileInfo(sent).size())));
    // A ratio below 1 means the converter was faster than img2pdf followed by MakePdfA.
    std::printf("  img2pdf, then the same Ghostscript step     %6.2f s  %s  (ratio %.2fx)\n",
                theirs, qPrintable(kb(QFileInfo(img2pdfA).size())), ours / theirs);

    std::printf("\nPDF/A size beyond the TIFF rendering (output profile %s, %s)\n",
                qPrintable(QFileInfo(TSendConverter::OutputIntentProfile()).fileName()),
                qPrintable(kb(QFileInfo(TSendConverter::OutputIntentProfile()).size())));
    // The size overhead for a one-page, a three-page and a 50-page document. The smaller ones are
    // cut from the same text PDF.
    for (const int pages : {1, 3, 50}) {
        const QString tif = dir.filePath(QStringLiteral("doc%1.tif").arg(pages));
        TQynVoodooPdfToTifConverter pick({}, {});
        if (pages == 50) {
            QFile::copy(text50Tif, tif);
        } else {
            // The first pages of the text document: a one-page invoice, a three-page document.
            const QString pdf = dir.filePath(QStringLiteral("text-50.pdf"));
            const QString first = dir.filePath(QStringLiteral("first.pdf"));
            // qpdf writes the first pages of text-50.pdf to first.pdf, which is then imported as
            // the TIFF to send.
            runTool(QStringLiteral("qpdf"),
                    {pdf, QStringLiteral("--pages"), pdf, QStringLiteral("1-%1").arg(pages),
                     QStringLiteral("--"), first});
            pick.DoJob(first, tif, -1, -1, true, 170);
        }
        QString pdfa;
        if (!converter.ConvertOnSend_BlackAndWhite(tif, sendDir, &pdfa))
            std::printf("  %2d page(s): not converted\n", pages);
        // The overhead is the PDF/A size minus the TIFF size. It can be negative, and kb keeps the
        // sign.
        const qint64 tiffSize = QFileInfo(tif).size();
        const qint64 pdfaSize = QFileInfo(pdfa).size();
        std::printf("  %2d page(s): TIFF %10s  PDF/A %10s  overhead %10s\n", pages,
                    qPrintable(kb(tiffSize)), qPrintable(kb(pdfaSize)),
                    qPrintable(kb(pdfaSize - tiffSize)));
    }

    std::printf("\nPeak resident memory of the program (Ghostscript not counted)\n");
    // The import's peak is taken in a child process, so it does not include what this process
    // already holds.
    std::printf(
        "  import, 200-page text PDF                   %s\n",
        qPrintable(peak({QStringLiteral("import"), text200Pdf,
                         dir.filePath(QStringLiteral("peak.tif")), QStringLiteral("200")})));
    const QString tif200 = dir.filePath(QStringLiteral("text200.tif"));
    // A 200-page TIFF is made so the send peak can be compared on two document sizes.
    importJob(text200Pdf, tif200, 0, 200);
    for (const QString &tif : {text50Tif, tif200}) {
        std::printf("  send conversion, %s (%s)   %s\n", qPrintable(QFileInfo(tif).fileName()),
                    qPrintable(kb(QFileInfo(tif).size())),
                    qPrintable(peak({QStringLiteral("send"), tif, sendDir})));
    }
    return 0;
}
