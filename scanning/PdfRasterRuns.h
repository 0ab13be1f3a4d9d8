#pragma once

// Renders pages of one PDF in 8-bit grey, or in black and white at a threshold, (fitted to A4,
// as the import does) with several Ghostscript processes at once, each given its own share of the
// pages, so that a long document uses every core. Each process streams its pages through a pipe (no
// page files) to a worker thread of its own, which hands every row to the part's sink as it
// arrives: thresholding and encoding go on while Ghostscript renders, and no part holds more than
// the page it is on.
//
// The calling thread waits: it reports progress (a TQynVoodooXConverterMessage before each page,
// pages counted over all parts), pumps the progress callback with nullptr meanwhile and watches
// the cancellation test. Cancelling, or any part failing, ends every process, reaps it and
// fails the whole run. Each process runs under the bounds of its share of the pages
// (TQynGS::RasterBounds), and each of its pages under its own processor time
// (TQynGS::PageProcessorTime_s): one past them fails the run.

#include "foundation/QynCallbacks.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

// Receives the pages of one part, on that part's worker thread, in the part's page order.
class TRasterPageSink
{
public:
    virtual ~TRasterPageSink() = default;
    // Page i_PageNumber (counted from 1) of i_Width x i_Height pixels starts; false fails the run.
    virtual bool BeginPage(int i_PageNumber, int i_Width, int i_Height) = 0;
    // Row i_Y of the current page. Grey runs: i_Width grey levels, 0 black to 255 white.
    // Black-and-white runs: (i_Width + 7) / 8 bytes, first pixel in the highest bit, 1 white
    // (the layout of a QImage::Format_Mono row with the colour table black, white).
    virtual void Row(int i_Y, const unsigned char *i_Pixels) = 0;
    // The current page is complete; false fails the run.
    virtual bool EndPage() = 0;
    // Every page of the part came and Ghostscript ended well; false fails the run.
    virtual bool Finish() = 0;
};

class TPdfRasterRuns
{
public:
    using TFuncMakeSink = std::function<std::unique_ptr<TRasterPageSink>(int i_Part)>;

    // Pages a process takes at least: a start (about 50 ms of wall time, 85 ms of processor
    // time) costs what about 10 text pages at 300 dpi take to render and code (3 and 4 ms), and
    // every process added slows the others down (bench_scanning --split).
    static constexpr int kPagesPerProcess = 10;
    // Each process keeps two threads busy (Ghostscript, and the part's coder): on an idle 8-core
    // machine 2 or 3 processes were quickest for 50 and 200 pages, 4 took 13 to 37% longer.
    static constexpr int kMaxProcesses = 3;
    // Processes kept on a busy machine: two took at most 6% longer than one at any load
    // measured (a load average of 9 to 49 on 8 cores), and up to 40% less at a load of 9 to
    // 27; four took up to 42% longer than one at a load of 40.
    static constexpr int kBusyProcesses = 2;

    // How many processes for i_Pages pages: half the cores available (at most kMaxProcesses),
    // no more than the cores the machine leaves free but not fewer than kBusyProcesses, no
    // more than one per kPagesPerProcess pages, at least 1. Ghostscript processes rendering
    // side by side contend for the memory and caches they share (on 8 virtual cores, 8 of them
    // took 3 to 4 times the processor time of one), and on a busy machine many of them only
    // slow each other down. i_Load is the machine's load average (-1: read it now).
    // i_Wanted > 0 asks for that many (no more than the pages).
    static int ProcessCount(int i_Pages, int i_Wanted = 0, double i_Load = -1);
    // i_Pages (ascending page numbers) cut into i_Parts shares of consecutive entries whose
    // sizes differ by one at most.
    static QList<QList<int>> Split(const QList<int> &i_Pages, int i_Parts);

    // Renders every share of i_Parts with its own Ghostscript process and sink (i_MakeSink is
    // called on the calling thread, once per part, before any process starts). i_Threshold < 0
    // gives grey rows; 0..255 gives black-and-white rows, a pixel white where its grey level is
    // at least i_Threshold: Ghostscript thresholds as it renders, so that an eighth of the bytes
    // cross the pipe and nothing is thresholded here. i_OnTick runs on the calling thread
    // between waits. True only when every process exited with 0 after giving exactly its pages
    // and every sink accepted them. *o_bOverBounds (when given) tells a failure by a process
    // ended by its bounds: the run's processor time or address space, or a page that took
    // more than its processor time (TQynGS::PageProcessorTime_s).
    static bool Run(const QString &i_PdfFilename, const QList<QList<int>> &i_Parts,
                    int i_Resolution_dpi, int i_Threshold, const TFuncMakeSink &i_MakeSink,
                    const TFuncParameterizedProcessMessage &i_FuncProcessMessage,
                    const TFuncAppClosing &i_FuncAppClosing,
                    const std::function<void()> &i_OnTick = {}, bool *o_bOverBounds = nullptr);
};
