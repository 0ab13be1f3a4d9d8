/*
 * Renders the requested PDF pages through TPdfRasterRuns and gives each thresholded image to the
 * caller without writing to disk. Render groups the requests by page index so each PDF page is
 * rendered once, splits the ascending 1-based page numbers into parts, and gives each part its own
 * ThresholdSink. A sink copies Ghostscript's rows into one page image, then rotates and thresholds
 * it once per request and pushes the result into a queue shared under a mutex. The handOver
 * callback given to Run drains that queue, passes each image to i_OnPage and counts them; success
 * needs that count to equal the number of requests.
 */
#include "scanning/ThresholdedPdfPages.h"

#include "foundation/QynFileTracer.h"
#include "platform/imaging/ImageOps.h"
#include "scanning/PdfRasterRuns.h"

#include <QFileInfo>
#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Keeps the page of one part (grey, or already black and white), then queues it, turned and
// thresholded, once per request.
class ThresholdSink : public TRasterPageSink
{
public:
    using TQueue = std::vector<std::pair<int, QImage>>;
    // The sink keeps references only: the request map, the request list, the mutex and the queue
    // are locals of Render and must outlive every sink, which holds because Run returns before
    // Render does.
    ThresholdSink(const std::map<int, std::vector<int>> &i_RequestsOfPage,
                  const QList<TPdfPageRequest> &i_Pages, int i_Threshold, bool i_Bitonal,
                  std::mutex &io_Lock, TQueue &io_Ready)
        : m_RequestsOfPage(i_RequestsOfPage)
        , m_Pages(i_Pages)
        , m_Threshold(i_Threshold)
        , m_bBitonal(i_Bitonal)
        , m_Lock(io_Lock)
        , m_Ready(io_Ready)
    {}
    bool BeginPage(int i_PageNumber, int i_Width, int i_Height) override
    {
        // Ghostscript numbers pages from 1 while the map is keyed by 0-based index: page 3 becomes
        // key 2.
        m_PageIndex = i_PageNumber - 1;
        m_Page =
            QImage(i_Width, i_Height, m_bBitonal ? QImage::Format_Mono : QImage::Format_Grayscale8);
        if (m_bBitonal) {
            m_Page.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        }
        // False when the image could not be allocated or when no request names this page.
        return !m_Page.isNull() && m_RequestsOfPage.count(m_PageIndex) > 0;
    }
    void Row(int i_Y, const unsigned char *i_Pixels) override
    {
        // Bitonal rows hold 8 pixels per byte, rounded up: a width of 2481 copies 311 bytes; grey
        // rows copy one byte per pixel.
        std::copy_n(i_Pixels, m_bBitonal ? (m_Page.width() + 7) / 8 : m_Page.width(),
                    m_Page.scanLine(i_Y));
    }
    bool EndPage() override
    {
        // One queued image per request, so a page asked twice with two angles yields two images;
        // the lock covers only the push, so rotating and thresholding run in parallel across
        // parts.
        for (const int request : m_RequestsOfPage.at(m_PageIndex)) {
            QImage page = imaging::threshold(imaging::rotate(m_Page, m_Pages[request].Rotation_deg),
                                             m_Threshold);
            const std::lock_guard<std::mutex> lock(m_Lock);
            m_Ready.emplace_back(request, std::move(page));
        }
        return true;
    }
    bool Finish() override { return true; }

private:
    const std::map<int, std::vector<int>> &m_RequestsOfPage;
    const QList<TPdfPageRequest> &m_Pages;
    int m_Threshold;
    bool m_bBitonal;
    std::mutex &m_Lock;
    TQueue &m_Ready;
    int m_PageIndex = -1;
    QImage m_Page;
};

} // namespace

bool TThresholdedPdfPages::Render(const QString &i_PdfFilename,
                                  const QList<TPdfPageRequest> &i_Pages, int i_Threshold,
                                  const TFuncPage &i_OnPage,
                                  const TFuncParameterizedProcessMessage &i_FuncProcessMessage,
                                  const TFuncAppClosing &i_FuncAppClosing, int i_Resolution_dpi,
                                  int i_Processes)
{
    // Ghostscript renders each page once, in ascending order.
    std::map<int, std::vector<int>> requestsOfPage;
    // Maps each page index to the positions of the requests naming it; a negative index fails the
    // whole call before Ghostscript starts.
    for (int i = 0; i < i_Pages.size(); ++i) {
        if (i_Pages[i].PageIndex < 0) {
            return false;
        }
        requestsOfPage[i_Pages[i].PageIndex].push_back(i);
    }
    // No requests: true at once, and i_OnPage is never called.
    if (requestsOfPage.empty()) {
        return true;
    }
    if (!QFileInfo(i_PdfFilename).isFile()) {
        return false;
    }
    // std::map keeps its keys ascending, so requests for indices {4, 0, 4} give the page list [1,
    // 5].
    QList<int> pages;
    for (const auto &entry : requestsOfPage) {
        pages.append(entry.first + 1);
    }
    const QList<QList<int>> parts = TPdfRasterRuns::Split(
        pages, TPdfRasterRuns::ProcessCount(static_cast<int>(pages.size()), i_Processes));

    // The pages come on the parts' threads; they are handed over on this one.
    std::mutex lock;
    ThresholdSink::TQueue ready;
    // Counted even when i_OnPage is empty, so the final check still works without a callback.
    int handed = 0;
    const auto handOver = [&] {
        ThresholdSink::TQueue batch;
        {
            const std::lock_guard<std::mutex> guard(lock);
            batch.swap(ready);
        }
        for (auto &[request, page] : batch) {
            ++handed;
            if (i_OnPage) {
                i_OnPage(request, page);
            }
        }
    };
    // Quarter turns keep the pixels as they are, so Ghostscript may threshold; other angles
    // turn the grey page smoothly before thresholding it.
    const bool bitonal =
        i_Threshold >= 0 && i_Threshold <= 255 &&
        std::all_of(i_Pages.begin(), i_Pages.end(),
                    [](const TPdfPageRequest &i_Page) { return i_Page.Rotation_deg % 90 == 0; });
    // In the bitonal case Ghostscript thresholds at i_Threshold itself; otherwise -1 is passed and
    // the sink thresholds the grey page after rotating it. A threshold outside 0..255 always takes
    // the grey path.
    const bool rendered = TPdfRasterRuns::Run(
        i_PdfFilename, parts, i_Resolution_dpi, bitonal ? i_Threshold : -1,
        [&](int) {
            // Called once per part; the part number is ignored, and every sink shares the same
            // lock and queue.
            return std::make_unique<ThresholdSink>(requestsOfPage, i_Pages, i_Threshold, bitonal,
                                                   lock, ready);
        },
        i_FuncProcessMessage, i_FuncAppClosing, handOver);
    // A request that was never handed over, for example after a cancel, makes the result false
    // even when Run succeeded.
    return rendered && handed == i_Pages.size();
}
