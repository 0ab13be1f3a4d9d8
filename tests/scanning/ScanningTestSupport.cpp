/*
 * Helpers for the scanning tests, all of them Linux-specific through /proc and a thread id
 * syscall. run() starts a program with merged output and a 120-second limit, and makePdf builds
 * its PDFs with Ghostscript through run(). makePage draws test images, and ConverterProgress
 * records the converter's page messages. pageSizes, pageImages and info read a PDF back through
 * the qpdf library. ChildSlower pauses the first child forked by the thread that built it, and
 * runningChildren counts this process's children by command name.
 */
#include "ScanningTestSupport.h"

#include "scanning/QynVoodooXConverterMessage.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <sys/syscall.h>
#include <unistd.h>

namespace scanningtest {

// Returns -1 when the program cannot start, runs past 120000 ms or crashes, and otherwise its exit
// code; output is captured only after a finished run.
int run(const QString &i_Program, const QStringList &i_Arguments, QByteArray *o_Output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(i_Program, i_Arguments);
    if (!process.waitForStarted() || !process.waitForFinished(120000)) {
        return -1;
    }
    if (o_Output) {
        *o_Output = process.readAll();
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool makePdf(const QString &i_Path, int i_Pages)
{
    QTemporaryDir dir;
    const QString ps = dir.filePath(QStringLiteral("pages.ps"));
    QByteArray program = "%!PS\n/Helvetica findfont 96 scalefont setfont\n";
    for (int i = 1; i <= i_Pages; ++i) {
        program += "<< /PageSize [595 842] >> setpagedevice\n";
        // Each page has its number and a line rising 20 × i points, so every page differs from the
        // others.
        program += "0 setgray 72 600 moveto (Page " + QByteArray::number(i) + ") show\n";
        program += "72 100 moveto 400 " + QByteArray::number(20 * i) + " rlineto stroke\n";
        program += "showpage\n";
    }
    QFile file(ps);
    if (!file.open(QIODevice::WriteOnly) || file.write(program) != program.size()) {
        return false;
    }
    file.close();
    // True only if Ghostscript exits with 0; the temporary folder and its script are deleted when
    // dir goes out of scope.
    return run(QStringLiteral("gs"),
               {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=pdfwrite"),
                QStringLiteral("-sOutputFile=") + i_Path, ps}) == 0;
}

QImage makePage(int i_Width, int i_Height, int i_Dpi, QImage::Format i_Format)
{
    QImage image(i_Width, i_Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(i_Width / 10, i_Height / 10, i_Width / 2, i_Height / 20, Qt::black);
    painter.fillRect(i_Width / 10, i_Height / 2, i_Width / 3, i_Height / 30, QColor(40, 90, 200));
    painter.end();
    QImage out = i_Format == QImage::Format_Mono
                     ? image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                     : image.convertToFormat(i_Format);
    // Rounds dpi to dots per metre: 100 dpi gives 3937.0 + 0.5, stored as 3937.
    const int dpm = static_cast<int>(i_Dpi / 0.0254 + 0.5);
    out.setDotsPerMeterX(dpm);
    out.setDotsPerMeterY(dpm);
    return out;
}

TFuncParameterizedProcessMessage ConverterProgress::callback()
{
    return [this](const TQynProcessMessage *i_Message) {
        // Only converter messages are recorded, as (current page, total pages) pairs; other
        // messages are ignored.
        if (auto *m = dynamic_cast<const TQynVoodooXConverterMessage *>(i_Message)) {
            pages.append({m->CurrentPage(), m->TotalPage()});
        }
    };
}

QString fakeGs()
{
    return QStringLiteral(QYN_TEST_SOURCE_DIR "/fake-gs.sh");
}

double darkRatio(const QImage &i_Image)
{
    const QImage grey = i_Image.convertToFormat(QImage::Format_Grayscale8);
    qint64 dark = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            dark += line[x] < 128 ? 1 : 0;
        }
    }
    // A null image skips the loops, and the check keeps the division from running on zero pixels.
    return grey.isNull() ? 0 : static_cast<double>(dark) / (grey.width() * grey.height());
}

QByteArray qpdfJson(const QString &i_Path)
{
    QByteArray out;
    // The output stays empty when qpdf fails, since run() fills it only on success.
    run(QStringLiteral("qpdf"),
        {QStringLiteral("--json"), QStringLiteral("--json-key=qpdf"), i_Path}, &out);
    return out;
}

QList<QSizeF> pageSizes(const QString &i_Path)
{
    QList<QSizeF> sizes;
    QPDF pdf;
    pdf.processFile(QFile::encodeName(i_Path).constData());
    for (auto &page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        QPDFObjectHandle box = page.getObjectHandle().getKey("/MediaBox");
        // Width and height are the differences of the MediaBox corners: [0 0 595 842] gives 595 ×
        // 842.
        sizes.append(
            QSizeF(box.getArrayItem(2).getNumericValue() - box.getArrayItem(0).getNumericValue(),
                   box.getArrayItem(3).getNumericValue() - box.getArrayItem(1).getNumericValue()));
    }
    return sizes;
}

QList<PdfImageInfo> pageImages(const QString &i_Path)
{
    QList<PdfImageInfo> images;
    QPDF pdf;
    pdf.processFile(QFile::encodeName(i_Path).constData());
    for (auto &page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        PdfImageInfo info;
        // Only the first image of a page is read, because of the break; a page without images gets
        // a default PdfImageInfo.
        for (auto &[name, image] : page.getImages()) {
            QPDFObjectHandle dict = image.getDict();
            QPDFObjectHandle filter = dict.getKey("/Filter");
            // Of a filter chain, only the first filter is kept.
            if (filter.isArray() && filter.getArrayNItems() > 0) {
                filter = filter.getArrayItem(0);
            }
            info.filter = filter.isName() ? QString::fromStdString(filter.getName()) : QString();
            info.bitsPerComponent =
                dict.getKey("/BitsPerComponent").isInteger()
                    ? static_cast<int>(dict.getKey("/BitsPerComponent").getIntValue())
                    : 0;
            QPDFObjectHandle space = dict.getKey("/ColorSpace");
            info.colourSpace =
                space.isName() ? QString::fromStdString(space.getName()) : QStringLiteral("other");
            break;
        }
        images.append(info);
    }
    return images;
}

QString info(const QString &i_Path, const QString &i_Key)
{
    QPDF pdf;
    pdf.processFile(QFile::encodeName(i_Path).constData());
    QPDFObjectHandle infoDict = pdf.getTrailer().getKey("/Info");
    // An empty string stands for both a missing Info dictionary and a missing key.
    if (!infoDict.isDictionary() || !infoDict.hasKey(i_Key.toStdString())) {
        return {};
    }
    return QString::fromStdString(infoDict.getKey(i_Key.toStdString()).getUTF8Value());
}

namespace {

QList<int> childrenOf(const QString &i_TaskFolder)
{
    // A task's children file lists only the children forked by that thread, separated by spaces;
    // simplified drops the trailing newline.
    QFile file(i_TaskFolder + QStringLiteral("/children"));
    QList<int> pids;
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray &pid : file.readAll().simplified().split(' '))
            if (!pid.isEmpty())
                pids.append(pid.toInt());
    return pids;
}

} // namespace

ChildSlower::ChildSlower(int i_Stop_ms)
{
    // The task path is that of the constructing thread, so the child to slow must be started from
    // that same thread.
    const QString task =
        QStringLiteral("/proc/%1/task/%2").arg(getpid()).arg(long(syscall(SYS_gettid)));
    m_Watcher = std::thread([this, task, i_Stop_ms] {
        // Looks without pause: the child may need only milliseconds.
        while (!m_bDone) {
            // The loop runs until the destructor sets m_bDone or a child appears.
            const QList<int> children = childrenOf(task);
            if (children.isEmpty()) {
                std::this_thread::yield();
                continue;
            }
            // SIGSTOP freezes only the first child found, for i_Stop_ms; m_bSlowed is set after
            // SIGCONT so a test can tell whether a child was caught.
            kill(children.first(), SIGSTOP);
            std::this_thread::sleep_for(std::chrono::milliseconds(i_Stop_ms));
            kill(children.first(), SIGCONT);
            m_bSlowed = true;
            return;
        }
    });
}

ChildSlower::~ChildSlower()
{
    // m_bDone ends the search when no child appeared; join may still wait out a stop that is under
    // way.
    m_bDone = true;
    m_Watcher.join();
}

int runningChildren(const QByteArray &i_Name)
{
    const QString self = QStringLiteral("/proc/%1/task").arg(getpid());
    int count = 0;
    // Children are listed per thread, so every task of this process is searched.
    for (const QString &task : QDir(self).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const int pid : childrenOf(self + QLatin1Char('/') + task)) {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == i_Name)
                ++count;
        }
    }
    return count;
}

} // namespace scanningtest
