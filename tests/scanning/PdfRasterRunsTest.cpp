// PDF pages rendered by several Ghostscript processes at once: the very pages of one run, in
// order, with per-page progress; a cancel or a failing part ends every process and leaves nothing.

#include "scanning/PdfRasterRuns.h"
#include "ScanningTestSupport.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/TiffReader.h"
#include "scanning/QynGS.h"
#include "scanning/QynVoodooPdfToTifConverter.h"
#include "scanning/QynVoodooXConverterMessage.h"
#include "scanning/ThresholdedPdfPages.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

QList<QList<int>> pagesFrom(std::initializer_list<std::initializer_list<int>> i_Parts)
{
    QList<QList<int>> parts;
    for (const auto &part : i_Parts) {
        parts.append(QList<int>(part));
    }
    return parts;
}

QList<int> range(int i_First, int i_Last)
{
    QList<int> pages;
    for (int n = i_First; n <= i_Last; ++n) {
        pages.append(n);
    }
    return pages;
}

// Processes whose parent is this test (running or not yet reaped).
int childProcesses()
{
    int count = 0;
    const QString self = QString::number(getpid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!pid.front().isDigit() || !stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // pid (name) state ppid ...: the name may hold blanks, the last ')' ends it.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        count += fields.size() > 1 && fields[1] == self.toLatin1() ? 1 : 0;
    }
    return count;
}

class PdfRasterRuns : public ::testing::Test
{
protected:
    void TearDown() override { TQynGS::SetGSFilenameSetting(QString()); }

    QString Pdf(int i_Pages)
    {
        const QString pdf = m_Dir.filePath(QStringLiteral("doc%1.pdf").arg(i_Pages));
        if (!QFile::exists(pdf)) {
            EXPECT_TRUE(scanningtest::makePdf(pdf, i_Pages));
        }
        return pdf;
    }
    // Real Ghostscript behind a script: i_Body runs before it (its arguments in "$@"), and
    // every run is counted.
    void WrapGs(const QString &i_Body, const QString &i_Exec = QStringLiteral("exec gs \"$@\""))
    {
        const QString script = m_Dir.filePath(QStringLiteral("wrapped-gs.sh"));
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("#!/bin/sh\necho run >> '%1'\n%2\n%3\n")
                       .arg(Log(), i_Body, i_Exec)
                       .toUtf8());
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        QFile::remove(Log());
        TQynGS::SetGSFilenameSetting(script);
    }
    QString Log() const { return m_Dir.filePath(QStringLiteral("runs.log")); }
    int Runs() const
    {
        QFile log(Log());
        return log.open(QIODevice::ReadOnly) ? static_cast<int>(log.readAll().count('\n')) : 0;
    }
    QStringList Files() const
    {
        return QDir(m_Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_Dir;
};

} // namespace

TEST(PdfRasterRunsSplit, SharesAndProcessCounts)
{
    EXPECT_EQ(TPdfRasterRuns::Split(range(1, 7), 3), pagesFrom({{1, 2}, {3, 4}, {5, 6, 7}}));
    EXPECT_EQ(TPdfRasterRuns::Split(range(1, 3), 8), pagesFrom({{1}, {2}, {3}}));
    EXPECT_EQ(TPdfRasterRuns::Split({4}, 4), pagesFrom({{4}}));
    EXPECT_EQ(TPdfRasterRuns::Split({2, 5, 9, 10}, 2), pagesFrom({{2, 5}, {9, 10}}));
    EXPECT_TRUE(TPdfRasterRuns::Split({}, 3).isEmpty());
    // Half the cores, at most 3 (more processes slowed each other down), no more than the
    // cores left free but 2 on a busy machine, one per 10 pages.
    const int cores = std::max(1, QThread::idealThreadCount());
    const int most = std::clamp(cores / 2, 1, 3);
    const struct
    {
        int pages;
        int wanted;
        double load;
        int expected;
    } counts[] = {{1, 0, 0, 1},
                  {1, 4, 0, 1},
                  {19, 0, 0, 1},
                  {20, 0, 0, std::min(2, most)},
                  {50, 0, 0.4, most},
                  {3, 8, 0, 3},
                  {50, 3, 0, 3},
                  {50, 3, 40, 3},
                  {200, 0, 0, most},
                  {5000, 0, 0, most},
                  {200, 0, cores - 2.0, std::min(2, most)},
                  {200, 0, cores - 0.6, std::min(2, most)},
                  {200, 0, 5.0 * cores, std::min(2, most)},
                  {15, 0, 5.0 * cores, 1},
                  {0, 0, 0, 1}};
    for (const auto &c : counts) {
        EXPECT_EQ(TPdfRasterRuns::ProcessCount(c.pages, c.wanted, c.load), c.expected)
            << c.pages << " pages, " << c.wanted << " wanted, load " << c.load;
    }
}

// Odd page counts, one page, more processes than pages, black and white or grey: the split
// rendering writes the very pages of the single run, in order, with one message per page.
TEST_F(PdfRasterRuns, SplitEqualsTheSingleRun)
{
    const struct
    {
        int pages;
        int processes;
        bool monochrome;
    } cases[] = {{7, 3, true}, {1, 4, true}, {3, 8, true}, {5, 2, false}};
    for (const auto &c : cases) {
        const QString pdf = Pdf(c.pages);
        QList<QList<imaging::TiffPage>> results;
        for (const int processes : {1, c.processes}) {
            WrapGs(QString());
            scanningtest::ConverterProgress progress;
            TQynVoodooPdfToTifConverter converter(progress.callback(), {});
            converter.SetProcessCount(processes);
            const QString out = m_Dir.filePath(QStringLiteral("out.tif"));
            ASSERT_EQ(converter.DoJob(pdf, out, -1, 100, c.monochrome, 170), c.pages)
                << c.pages << " pages, " << processes << " processes";
            EXPECT_EQ(Runs(), std::min(processes, c.pages));
            QList<QPair<int, int>> expected;
            for (int n = 1; n <= c.pages; ++n) {
                expected.append({n, c.pages});
            }
            EXPECT_EQ(progress.pages, expected) << processes;
            QList<imaging::TiffPage> pages;
            ASSERT_TRUE(imaging::TiffReader::readAll(out, pages, nullptr));
            results.append(pages);
            QFile::remove(out);
        }
        ASSERT_EQ(results[0].size(), c.pages);
        ASSERT_EQ(results[1].size(), c.pages);
        for (int i = 0; i < c.pages; ++i) {
            EXPECT_EQ(results[1][i].image, results[0][i].image) << "page " << i + 1;
            EXPECT_EQ(results[1][i].info.compression, results[0][i].info.compression);
            EXPECT_EQ(results[1][i].info.dpiX, 100);
        }
        // Pages differ from each other: a page out of order would show.
        if (c.pages > 1) {
            EXPECT_NE(results[1][0].image, results[1][1].image);
        }
        EXPECT_EQ(Files().size(), 3) << c.pages; // the PDF, the script and its log
        QFile::remove(pdf);
    }
}

// The threshold of chosen pages of a PDF: several page-list runs give the pages of one run.
TEST_F(PdfRasterRuns, ThresholdedPagesSplitEqualsOneRun)
{
    const QString pdf = Pdf(7);
    const QList<TPdfPageRequest> requests = {{6, 0}, {0, 0}, {2, 90}, {3, 0}, {5, 0}, {2, 0}};
    QList<QMap<int, QImage>> results;
    for (const int processes : {1, 3}) {
        WrapGs(QString());
        QMap<int, QImage> got;
        ASSERT_TRUE(TThresholdedPdfPages::Render(
            pdf, requests, 150,
            [&](int i_Request, const QImage &i_Page) { got[i_Request] = i_Page; }, {}, {}, 100,
            processes));
        EXPECT_EQ(Runs(), processes);
        results.append(got);
    }
    ASSERT_EQ(results[0].size(), requests.size());
    EXPECT_EQ(results[1], results[0]);
}

// Keeps every page of a run as a QImage: grey, or black and white as the rows come.
class KeepSink : public TRasterPageSink
{
public:
    KeepSink(bool i_Bitonal, QList<QImage> &o_Pages)
        : m_bBitonal(i_Bitonal)
        , m_Pages(o_Pages)
    {}
    bool BeginPage(int, int i_Width, int i_Height) override
    {
        m_Page =
            QImage(i_Width, i_Height, m_bBitonal ? QImage::Format_Mono : QImage::Format_Grayscale8);
        m_Page.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        return true;
    }
    void Row(int i_Y, const unsigned char *i_Pixels) override
    {
        std::copy_n(i_Pixels, m_bBitonal ? (m_Page.width() + 7) / 8 : m_Page.width(),
                    m_Page.scanLine(i_Y));
    }
    bool EndPage() override
    {
        m_Pages.append(m_Page);
        return true;
    }
    bool Finish() override { return true; }

private:
    bool m_bBitonal;
    QList<QImage> &m_Pages;
    QImage m_Page;
};

// Pages thresholded by Ghostscript as it renders are the grey pages thresholded here at every
// level: a picture holding every grey level, black text, a page width that is no multiple of 8
// (826 pixels at 100 dpi), two processes. Ghostscript's grey device gives some levels one lower
// than they are (a sample of 1 as 0, 3 as 2): a pixel shown there one below the threshold may be
// white in black and white, where its own level is compared.
TEST_F(PdfRasterRuns, BlackAndWhitePagesAreTheGreyPagesThresholded)
{
    const QString ps = m_Dir.filePath(QStringLiteral("levels.ps"));
    QByteArray program = "%!PS\n/Helvetica findfont 40 scalefont setfont\n";
    QByteArray levels;
    for (int v = 0; v < 256; ++v) {
        levels += QByteArray::number(v, 16).rightJustified(2, '0');
    }
    for (int page = 1; page <= 2; ++page) {
        program += "<< /PageSize [595 842] >> setpagedevice\n"
                   "gsave 30 300 translate 535 " +
                   QByteArray::number(200 * page) + " scale 256 1 8 [256 0 0 1 0 0] {<" + levels +
                   ">} image grestore 0 setgray 60 100 moveto (Page " + QByteArray::number(page) +
                   ") show showpage\n";
    }
    QFile file(ps);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(program);
    file.close();
    const QString pdf = m_Dir.filePath(QStringLiteral("levels.pdf"));
    ASSERT_EQ(scanningtest::run(QStringLiteral("gs"),
                                {QStringLiteral("-q"), QStringLiteral("-dSAFER"),
                                 QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                                 QStringLiteral("-sDEVICE=pdfwrite"),
                                 QStringLiteral("-sOutputFile=") + pdf, ps}),
              0);
    const auto render = [&](int i_Threshold) {
        QList<QImage> parts[2]; // each part's sink works on a thread of its own
        EXPECT_TRUE(TPdfRasterRuns::Run(
            pdf, {{1}, {2}}, 100, i_Threshold,
            [&](int i_Part) { return std::make_unique<KeepSink>(i_Threshold >= 0, parts[i_Part]); },
            {}, {}));
        return parts[0] + parts[1];
    };
    const QList<QImage> grey = render(-1);
    ASSERT_EQ(grey.size(), 2);
    ASSERT_EQ(grey[0].width() % 8, 2);
    for (const int level : {0, 1, 100, 170, 254, 255}) {
        const QList<QImage> bitonal = render(level);
        ASSERT_EQ(bitonal.size(), 2) << level;
        for (int i = 0; i < 2; ++i) {
            const QImage expected = imaging::threshold(grey[i], level);
            int differ = 0;
            for (int y = 0; y < expected.height(); ++y) {
                for (int x = 0; x < expected.width(); ++x) {
                    if (bitonal[i].pixelIndex(x, y) == expected.pixelIndex(x, y)) {
                        continue;
                    }
                    const bool roundedDown =
                        qGray(grey[i].pixel(x, y)) == level - 1 && bitonal[i].pixelIndex(x, y) == 1;
                    differ += roundedDown ? 0 : 1;
                }
            }
            EXPECT_EQ(differ, 0) << "level " << level << ", page " << i + 1;
        }
    }
}

// A cancel while every process runs: each one is ended and reaped, no output is left, and the
// earlier destination survives. Ghostscript is kept running after its pages by a endless loop.
TEST_F(PdfRasterRuns, CancelEndsAndReapsEveryProcess)
{
    const QString pdf = Pdf(8);
    WrapGs(QString(), QStringLiteral("exec gs \"$@\" -c '{} loop'"));
    const QString out = m_Dir.filePath(QStringLiteral("out.tif"));
    QFile earlier(out);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    int seen = 0;
    const auto allRunning = [&] {
        seen = std::max(seen, childProcesses());
        return seen >= 4;
    };
    TQynVoodooPdfToTifConverter converter({}, allRunning);
    converter.SetProcessCount(4);
    EXPECT_EQ(converter.DoJob(pdf, out, -1, 100, true, 170), 0);
    EXPECT_EQ(seen, 4);
    EXPECT_EQ(childProcesses(), 0);
    EXPECT_EQ(QFileInfo(out).size(), 7);

    seen = 0;
    EXPECT_FALSE(TThresholdedPdfPages::Render(
        pdf, {{0, 0}, {2, 0}, {4, 0}, {6, 0}}, 150, [](int, const QImage &) {}, {}, allRunning, 100,
        4));
    EXPECT_EQ(seen, 4);
    EXPECT_EQ(childProcesses(), 0);
    EXPECT_EQ(Files().size(), 4); // the PDF, the script, its log and the earlier file
}

// One part failing (an error, a crash, pages left out with exit code 0) fails the whole job:
// the other processes are ended, nothing is written, the earlier destination survives.
TEST_F(PdfRasterRuns, AFailingPartFailsTheWhole)
{
    const QString pdf = Pdf(7);
    const QString out = m_Dir.filePath(QStringLiteral("out.tif"));
    QFile earlier(out);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    // The middle part of three is pages 3 and 4.
    const QString middle = QStringLiteral("case \" $* \" in *\" -dFirstPage=3 \"*) %1 ;; esac");
    for (const QString &failure :
         {middle.arg(QStringLiteral("echo broken >&2; exit 1")),
          middle.arg(QStringLiteral("kill -9 $$")),
          middle.arg(QStringLiteral("last=\"\"; for a; do last=\"$a\"; done; "
                                    "exec gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pbmraw "
                                    "-sstdout=%stderr -r100 -dFirstPage=3 -dLastPage=3 "
                                    "-sOutputFile=- \"$last\""))}) {
        WrapGs(failure);
        TQynVoodooPdfToTifConverter converter({}, {});
        converter.SetProcessCount(3);
        EXPECT_EQ(converter.DoJob(pdf, out, -1, 100, true, 170), 0) << failure.toStdString();
        EXPECT_GE(Runs(), 1); // the others may be ended before their script got going
        EXPECT_EQ(childProcesses(), 0);
        EXPECT_EQ(QFileInfo(out).size(), 7);
        EXPECT_EQ(Files().size(), 4) << Files().join(QLatin1Char(' ')).toStdString();
    }
}
