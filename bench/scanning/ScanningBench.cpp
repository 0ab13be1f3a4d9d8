// Times the import and send conversions against plain tool runs; see README.md.

#include "platform/imaging/PdfInspector.h"
#include "scanning/QynGS.h"
#include "scanning/QynVoodooPdfToTifConverter.h"
#include "scanning/SendConverter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

bool runTool(const QString &i_Program, const QStringList &i_Arguments)
{
    QProcess process;
    process.start(i_Program, i_Arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

bool makeTextPdf(const QString &i_Path, int i_Pages, const QString &i_Work)
{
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
    const QString source = QDir(i_Work).filePath(QStringLiteral("text.ps"));
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || file.write(ps) != ps.size()) {
        return false;
    }
    file.close();
    return runTool(QStringLiteral("gs"),
                   {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                    QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=pdfwrite"),
                    QStringLiteral("-sOutputFile=") + i_Path, source});
}

// Best of i_Runs wall-clock times in seconds; negative when a run failed.
double best(int i_Runs, const std::function<bool()> &i_Job)
{
    double fastest = 1e9;
    for (int i = 0; i < i_Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!i_Job()) {
            return -1;
        }
        fastest = std::min(fastest, timer.nsecsElapsed() / 1e9);
    }
    return fastest;
}

QString size(const QString &i_Path)
{
    return QStringLiteral("%1 KB").arg(QFileInfo(i_Path).size() / 1024.0, 0, 'f', 1);
}

// Times the job, then prints the line with what i_Extra says about its output.
void line(const char *i_Label, int i_Runs, const std::function<bool()> &i_Job,
          const std::function<QString()> &i_Extra)
{
    const double seconds = best(i_Runs, i_Job);
    if (seconds < 0) {
        std::printf("  %-58s   failed\n", i_Label);
        return;
    }
    std::printf("  %-58s %8.2f s  %s\n", i_Label, seconds, qPrintable(i_Extra()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int pages = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    QTemporaryDir work;
    const QString dir = work.path();
    const QString pdf = QDir(dir).filePath(QStringLiteral("input.pdf"));
    if (!makeTextPdf(pdf, pages, dir)) {
        std::fprintf(stderr, "cannot make the input PDF (is gs installed?)\n");
        return 1;
    }
    std::printf("Input: %d-page text PDF (%s), best of %d runs, Ghostscript %s\n\n", pages,
                qPrintable(size(pdf)), runs, qPrintable(TQynGS::GetGSFilename()));

    std::printf("PDF -> black-and-white TIFF rendering (300 dpi, threshold 170)\n");
    const QString oneRun = QDir(dir).filePath(QStringLiteral("one-run.tif"));
    const QString perPage = QDir(dir).filePath(QStringLiteral("per-page.tif"));
    const QString plainGs = QDir(dir).filePath(QStringLiteral("plain-gs.tif"));
    line(
        "converter, one Ghostscript run for all pages", runs,
        [&] {
            TQynVoodooPdfToTifConverter converter({}, {});
            return converter.DoJob(pdf, oneRun, -1, -1, true, 170) == pages;
        },
        [&] { return size(oneRun); });
    line(
        "converter, one Ghostscript run per page", runs,
        [&] {
            TQynVoodooPdfToTifConverter converter({}, {});
            converter.SetRasterInOneRun(false);
            return converter.DoJob(pdf, perPage, -1, -1, true, 170) == pages;
        },
        [&] { return size(perPage); });
    line(
        "plain gs -sDEVICE=tiffg4 -r300 over the whole file", runs,
        [&] {
            return runTool(TQynGS::GetGSFilename(),
                           {QStringLiteral("-q"), QStringLiteral("-dSAFER"),
                            QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                            QStringLiteral("-sDEVICE=tiffg4"), QStringLiteral("-r300"),
                            QStringLiteral("-sOutputFile=") + plainGs, pdf});
        },
        [&] { return size(plainGs); });

    std::printf("\nBlack-and-white TIFF rendering -> PDF/A (sending)\n");
    const QString sendDir = QDir(dir).filePath(QStringLiteral("send"));
    QDir().mkpath(sendDir);
    TSendConverter converter({QStringLiteral("user@example.com"), QStringLiteral("Folianta"),
                              QStringLiteral(FOLIANTA_VERSION)},
                             {}, {});
    QString sent;
    const QString plainPdf = QDir(dir).filePath(QStringLiteral("plain.pdf"));
    line(
        "TIFF -> PDF only (G4 pages copied)", runs,
        [&] {
            THALIOParamsVals preset(true);
            return TSendConverter::WriteImagePdf(oneRun, plainPdf, &preset, nullptr);
        },
        [&] { return size(plainPdf); });
    line(
        "converter: TIFF -> PDF -> PDF/A", runs,
        [&] {
            sent = converter.ConvertOnSend_BlackAndWhite(oneRun, sendDir);
            return !sent.isEmpty();
        },
        [&] {
            return size(sent) +
                   QStringLiteral(", PDF/A-%1").arg(imaging::PdfInspector::pdfaPart(sent));
        });
    const QString img2pdf = QDir(dir).filePath(QStringLiteral("img2pdf.pdf"));
    const QString img2pdfA = QDir(dir).filePath(QStringLiteral("img2pdf-a.pdf"));
    line(
        "img2pdf only", runs,
        [&] {
            return runTool(QStringLiteral("img2pdf"), {oneRun, QStringLiteral("-o"), img2pdf});
        },
        [&] { return size(img2pdf); });
    line(
        "img2pdf, then the same Ghostscript PDF/A step", runs,
        [&] {
            return runTool(QStringLiteral("img2pdf"), {oneRun, QStringLiteral("-o"), img2pdf}) &&
                   converter.MakePdfA(img2pdf, img2pdfA);
        },
        [&] { return size(img2pdfA); });
    std::printf("\n  TIFF rendering: %s\n", qPrintable(size(oneRun)));
    return 0;
}
