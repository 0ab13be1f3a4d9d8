#include "scanning/PdfRasterRuns.h"

#include "foundation/QynFileTracer.h"
#include "scanning/GsTempFolder.h"
#include "scanning/QynGS.h"
#include "scanning/QynVoodooXConverterMessage.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The pipe a Ghostscript process writes its pages into: the most an unprivileged process may
// ask by default.
constexpr int kPipeBytes = 1 << 20;

// Processor time a running process has used, in seconds; -1 when it cannot be read.
double processorTime_s(qint64 i_Pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(i_Pid));
    if (i_Pid <= 0 || !stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // After the command name (in parentheses, blanks allowed in it) come the fields from the
    // third on: user time is the 14th, system time the 15th, in clock ticks.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (close < 0 || fields.size() < 13) {
        return -1;
    }
    return (fields[11].toDouble() + fields[12].toDouble()) / double(::sysconf(_SC_CLK_TCK));
}

// The processor time a Ghostscript process spends on the page it is on: past the page's bound
// the page is given up.
class PageClock
{
public:
    explicit PageClock(qint64 i_Pid)
        : m_Pid(i_Pid)
    {}
    void nextPage()
    {
        m_Bound_s = TQynGS::PageProcessorTime_s(m_bFirst);
        m_bFirst = false;
        m_Start_s = std::max(0.0, processorTime_s(m_Pid));
    }
    bool overdue() const
    {
        const double now = processorTime_s(m_Pid);
        return m_Bound_s > 0 && now >= 0 && now - m_Start_s > m_Bound_s;
    }
    int bound_s() const { return m_Bound_s; }

private:
    qint64 m_Pid;
    bool m_bFirst = true;
    int m_Bound_s = 0;
    double m_Start_s = 0;
};

// Reads binary PGM pages (Ghostscript's pgmraw device) or binary PBM pages (pbmraw) from a
// running process's output.
class PnmReader
{
public:
    PnmReader(QProcess &io_Process, bool i_Bitonal, const std::atomic<bool> &i_Stop)
        : m_Process(io_Process)
        , m_bBitonal(i_Bitonal)
        , m_Stop(i_Stop)
        , m_Clock(io_Process.processId())
    {}

    // The next page's processor time starts.
    void nextPage() { m_Clock.nextPage(); }
    // A page took longer than its bound: the reading was given up.
    bool overdue() const { return m_bOverdue; }
    int pageBound_s() const { return m_Clock.bound_s(); }

    // The header of the next page; false at the end of the output, when stopped or on a
    // header that is not a binary PBM one (bitonal) or an 8-bit binary PGM one.
    bool header(int &o_Width, int &o_Height)
    {
        char p = 0;
        char kind = 0;
        if (!byte(p) || !byte(kind) || p != 'P' || kind != (m_bBitonal ? '4' : '5') ||
            !number(o_Width) || !number(o_Height) || o_Width <= 0 || o_Height <= 0) {
            return false;
        }
        // number() takes the single blank that ends the header.
        int maxValue = 255;
        return m_bBitonal || (number(maxValue) && maxValue == 255);
    }

    // The bytes of a row of i_Width pixels.
    qint64 rowBytes(int i_Width) const
    {
        return m_bBitonal ? (static_cast<qint64>(i_Width) + 7) / 8 : i_Width;
    }

    bool read(unsigned char *o_Data, qint64 i_Size)
    {
        qint64 done = 0;
        while (done < i_Size) {
            if (!waitForData()) {
                return false;
            }
            const qint64 got =
                m_Process.read(reinterpret_cast<char *>(o_Data) + done, i_Size - done);
            if (got < 0) {
                return false;
            }
            done += got;
        }
        return true;
    }

    // Nothing more comes: the process ended and its output is consumed.
    bool atEnd() { return !waitForData() && !m_Stop; }

private:
    bool waitForData()
    {
        while (m_Process.bytesAvailable() == 0) {
            if (m_Stop) {
                return false;
            }
            if (m_Process.state() == QProcess::NotRunning) {
                return m_Process.bytesAvailable() > 0;
            }
            if (!m_Process.waitForReadyRead(50) && m_Clock.overdue()) {
                m_bOverdue = true;
                return false;
            }
        }
        return true;
    }

    bool byte(char &o_Byte) { return waitForData() && m_Process.getChar(&o_Byte); }

    // A decimal number after blanks and comments, and the one blank character after it.
    bool number(int &o_Value)
    {
        char c = 0;
        do {
            if (!byte(c)) {
                return false;
            }
            if (c == '#') {
                while (c != '\n') {
                    if (!byte(c)) {
                        return false;
                    }
                }
            }
        } while (std::isspace(static_cast<unsigned char>(c)));
        o_Value = 0;
        int digits = 0;
        while (c >= '0' && c <= '9') {
            if (++digits > 9) {
                return false;
            }
            o_Value = o_Value * 10 + (c - '0');
            if (!byte(c)) {
                return false;
            }
        }
        return digits > 0 && std::isspace(static_cast<unsigned char>(c));
    }

    QProcess &m_Process;
    bool m_bBitonal;
    const std::atomic<bool> &m_Stop;
    PageClock m_Clock;
    bool m_bOverdue = false;
};

// A PBM row (1 black) to the layout of a Format_Mono row whose colour 0 is black (1 white).
void invertBits(std::vector<unsigned char> &io_Row)
{
    for (unsigned char &b : io_Row) {
        b = static_cast<unsigned char>(~b);
    }
}

struct PartRun
{
    QList<int> pages;
    QStringList arguments;
    bool bitonal = false;
    int threshold = -1;
    std::unique_ptr<TRasterPageSink> sink;
    std::atomic<int> pagesDone{0};
    std::atomic<bool> finished{false};
    bool ok = false; // written by the worker before finished
    bool overBounds = false; // likewise: ended by a bound of time or memory
    QString error;
};

void stopProcess(QProcess &io_Process)
{
    if (io_Process.state() == QProcess::NotRunning) {
        return;
    }
    io_Process.terminate();
    if (!io_Process.waitForFinished(2000)) {
        io_Process.kill();
        io_Process.waitForFinished(5000);
    }
}

QString outputTail(QProcess &io_Process)
{
    return QString::fromLocal8Bit(io_Process.readAllStandardError().right(1024)).trimmed();
}

// The worker of one part: one Ghostscript process, its pages to the sink as they come.
void renderPart(const QString &i_Gs, PartRun &io_Part, const std::atomic<bool> &i_Stop)
{
    QProcess process;
    process.setProgram(i_Gs);
    process.setArguments(io_Part.arguments);
    process.setWorkingDirectory(QFileInfo(i_Gs).absolutePath());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessEnvironment(GsTempFolder::Environment());
    const imaging::ProgramBounds bounds =
        TQynGS::RasterBounds(static_cast<int>(io_Part.pages.size()));
    imaging::BoundProgram(process, bounds);
    // A page is megabytes of grey: through the default 64 KB pipe, Ghostscript and this reader
    // wake each other over a hundred times a page. Set in the child, on its end of the pipe,
    // after the bounds (a process has one child modifier: the bounds' one is kept and called).
    process.setChildProcessModifier([bound = process.childProcessModifier()] {
        if (bound) {
            bound();
        }
        ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, kPipeBytes);
    });
    process.start();
    const auto fail = [&](const QString &i_Error) {
        // Killed by its processor-time bound, or out of its address space (Ghostscript says
        // VMerror): the file costs more than a run may spend on it.
        const bool crashed =
            process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::CrashExit;
        const bool outOfMemory = i_Error.contains(QLatin1String("VMerror"));
        io_Part.overBounds = io_Part.overBounds || outOfMemory ||
                             (crashed && imaging::EndedByProcessorTimeBound(process.exitCode()));
        stopProcess(process);
        io_Part.error = i_Error;
    };
    if (!process.waitForStarted()) {
        io_Part.error = QStringLiteral("cannot start %1: %2").arg(i_Gs, process.errorString());
    } else {
        PnmReader reader(process, io_Part.bitonal, i_Stop);
        std::vector<unsigned char> row;
        bool pagesOk = true;
        for (const int page : std::as_const(io_Part.pages)) {
            int width = 0;
            int height = 0;
            reader.nextPage();
            if (!reader.header(width, height) || !io_Part.sink->BeginPage(page, width, height)) {
                pagesOk = false;
                if (reader.overdue()) {
                    io_Part.overBounds = true;
                    fail(QStringLiteral("page %1 did not come within %2 s of processor time")
                             .arg(page)
                             .arg(reader.pageBound_s()));
                } else {
                    fail(QStringLiteral("page %1 did not come: %2")
                             .arg(page)
                             .arg(outputTail(process)));
                }
                break;
            }
            row.resize(static_cast<size_t>(reader.rowBytes(width)));
            for (int y = 0; y < height && pagesOk; ++y) {
                pagesOk = reader.read(row.data(), static_cast<qint64>(row.size()));
                if (pagesOk) {
                    if (io_Part.threshold == 0) {
                        // Every grey level is at least 0; Ghostscript leaves pure black black.
                        std::fill(row.begin(), row.end(), 0xFF);
                    } else if (io_Part.bitonal) {
                        invertBits(row);
                    }
                    io_Part.sink->Row(y, row.data());
                }
            }
            if (!pagesOk || !io_Part.sink->EndPage()) {
                pagesOk = false;
                io_Part.overBounds = io_Part.overBounds || reader.overdue();
                fail(QStringLiteral("page %1 incomplete: %2").arg(page).arg(outputTail(process)));
                break;
            }
            ++io_Part.pagesDone;
        }
        if (pagesOk) {
            if (!reader.atEnd()) {
                fail(i_Stop ? QStringLiteral("stopped")
                            : QStringLiteral("more pages than asked for"));
            } else if (process.exitStatus() == QProcess::CrashExit &&
                       imaging::EndedByProcessorTimeBound(process.exitCode())) {
                io_Part.overBounds = true;
                io_Part.error =
                    QStringLiteral("Ghostscript ended: more than %1 s of processor time")
                        .arg(bounds.cpuTime_s);
            } else if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
                io_Part.error =
                    QStringLiteral("Ghostscript ended with code %1: %2")
                        .arg(process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1)
                        .arg(outputTail(process));
            } else if (!io_Part.sink->Finish()) {
                io_Part.error = QStringLiteral("the pages could not be kept");
            } else {
                io_Part.ok = true;
            }
        }
    }
    stopProcess(process); // reaped here in every case
    io_Part.finished = true;
}

QStringList partArguments(const QString &i_PdfFilename, const QList<int> &i_Pages,
                          int i_Resolution_dpi, int i_Threshold)
{
    QStringList arguments = TQynGS::RasterParameters(i_Resolution_dpi);
    // Raw grey or black-and-white pages on the standard output; Ghostscript's own messages go
    // to its errors.
    arguments.replaceInStrings(QStringLiteral("-sDEVICE=tiffgray"),
                               i_Threshold >= 0 ? QStringLiteral("-sDEVICE=pbmraw")
                                                : QStringLiteral("-sDEVICE=pgmraw"));
    arguments.prepend(QStringLiteral("-dSAFER"));
    arguments << QStringLiteral("-q") << QStringLiteral("-sstdout=%stderr");
    const bool consecutive = i_Pages.last() - i_Pages.first() + 1 == i_Pages.size();
    if (consecutive) {
        arguments << QStringLiteral("-dFirstPage=%1").arg(i_Pages.first())
                  << QStringLiteral("-dLastPage=%1").arg(i_Pages.last());
    } else {
        QStringList list;
        for (const int page : i_Pages) {
            list << QString::number(page);
        }
        arguments << QStringLiteral("-sPageList=") + list.join(QLatin1Char(','));
    }
    arguments << QStringLiteral("-sOutputFile=-");
    if (i_Threshold >= 0) {
        // A transfer function of only 0 and 1 leaves the black-and-white device nothing to
        // halftone: each pixel is its grey level (as the grey device would give it, in 0..255)
        // compared with the threshold.
        arguments << QStringLiteral("-c")
                  << QStringLiteral("{255 mul round %1 ge {1} {0} ifelse} settransfer")
                         .arg(std::clamp(i_Threshold, 0, 255))
                  << QStringLiteral("-f");
    }
    arguments << QFileInfo(i_PdfFilename).absoluteFilePath();
    return arguments;
}

} // namespace

int TPdfRasterRuns::ProcessCount(int i_Pages, int i_Wanted, double i_Load)
{
    if (i_Pages <= 1) {
        return 1;
    }
    if (i_Wanted > 0) {
        return std::min(i_Wanted, i_Pages);
    }
    const int cores = std::max(1, QThread::idealThreadCount());
    double load = i_Load;
    if (load < 0 && ::getloadavg(&load, 1) != 1) {
        load = 0;
    }
    const int most = std::clamp(cores / 2, 1, kMaxProcesses);
    const int free = cores - static_cast<int>(std::lround(load));
    const int allowed = std::clamp(free, std::min(kBusyProcesses, most), most);
    return std::clamp(i_Pages / kPagesPerProcess, 1, allowed);
}

QList<QList<int>> TPdfRasterRuns::Split(const QList<int> &i_Pages, int i_Parts)
{
    const qsizetype count = i_Pages.size();
    const qsizetype parts = std::clamp<qsizetype>(i_Parts, 1, std::max<qsizetype>(count, 1));
    QList<QList<int>> shares;
    for (qsizetype k = 0; k < parts; ++k) {
        const qsizetype from = k * count / parts;
        const qsizetype to = (k + 1) * count / parts;
        if (to > from) {
            shares.append(i_Pages.mid(from, to - from));
        }
    }
    return shares;
}

bool TPdfRasterRuns::Run(const QString &i_PdfFilename, const QList<QList<int>> &i_Parts,
                         int i_Resolution_dpi, int i_Threshold, const TFuncMakeSink &i_MakeSink,
                         const TFuncParameterizedProcessMessage &i_FuncProcessMessage,
                         const TFuncAppClosing &i_FuncAppClosing,
                         const std::function<void()> &i_OnTick, bool *o_bOverBounds)
{
    if (o_bOverBounds != nullptr) {
        *o_bOverBounds = false;
    }
    const QString gs = TQynGS::GetGSFilename();
    if (gs.isEmpty() || !QFileInfo(i_PdfFilename).isFile() || i_Parts.isEmpty()) {
        return false;
    }
    std::vector<std::unique_ptr<PartRun>> parts;
    int total = 0;
    for (int k = 0; k < i_Parts.size(); ++k) {
        auto part = std::make_unique<PartRun>();
        part->pages = i_Parts[k];
        part->sink = i_MakeSink(k);
        if (part->pages.isEmpty() || !part->sink) {
            return false;
        }
        part->arguments = partArguments(i_PdfFilename, part->pages, i_Resolution_dpi, i_Threshold);
        part->bitonal = i_Threshold >= 0;
        part->threshold = i_Threshold;
        total += static_cast<int>(part->pages.size());
        parts.push_back(std::move(part));
    }

    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    workers.reserve(parts.size());
    for (auto &part : parts) {
        workers.emplace_back(renderPart, gs, std::ref(*part), std::cref(stop));
    }
    int reported = 0;
    bool cancelled = false;
    for (;;) {
        int done = 0;
        bool allFinished = true;
        bool anyFailed = false;
        for (const auto &part : parts) {
            done += part->pagesDone;
            const bool finished = part->finished;
            allFinished = allFinished && finished;
            anyFailed = anyFailed || (finished && !part->ok);
        }
        // "Page n" goes out when page n is under way: all before it are done.
        while (reported < std::min(total, done + 1)) {
            const TQynVoodooXConverterMessage message(total, ++reported, QString());
            if (i_FuncProcessMessage) {
                i_FuncProcessMessage(&message);
            }
        }
        if (i_FuncProcessMessage) {
            i_FuncProcessMessage(nullptr);
        }
        if (i_OnTick) {
            i_OnTick();
        }
        if (allFinished) {
            break;
        }
        if (!stop && i_FuncAppClosing && i_FuncAppClosing()) {
            cancelled = true;
            stop = true;
        }
        if (anyFailed) {
            stop = true; // one part failing fails them all: no use rendering the rest
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (std::thread &worker : workers) {
        worker.join();
    }
    if (i_OnTick) {
        i_OnTick();
    }
    bool ok = !cancelled;
    for (const auto &part : parts) {
        if (!part->ok && !part->error.isEmpty() && !cancelled) {
            QynTrace(QStringLiteral("Rendering pages %1 to %2 of %3: %4")
                         .arg(part->pages.first())
                         .arg(part->pages.last())
                         .arg(i_PdfFilename, part->error));
        }
        ok = ok && part->ok;
        if (o_bOverBounds != nullptr && part->overBounds && !cancelled) {
            *o_bOverBounds = true;
        }
    }
    if (cancelled) {
        QynTrace(QStringLiteral("Rendering of %1 given up: the application is closing")
                     .arg(i_PdfFilename));
    }
    return ok;
}
