#include "scanning/QynVoodooTifToTifConverter.h"

#include "foundation/MessageFormat.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynTranslate.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/TiffReader.h"
#include "platform/imaging/TiffWriter.h"
#include "scanning/QynVoodooXConverterMessage.h"

#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Pages prepared at once: each holds its decoded, resampled and thresholded images meanwhile.
constexpr int kPagesAtOnce = 4;
// What the pages prepared side by side may hold together: a page past it waits until it can be
// prepared alone, so that an import of large pages holds one of them at a time.
constexpr qint64 kSideBySideBytes = qint64(256) << 20;
// How long the converter waits on a page before it lets the program answer its window.
constexpr std::chrono::milliseconds kWaitStep{40};

struct TPreparedPage
{
    QImage image;
    QString error;  // empty when the page is ready
    QString reason; // for the user, when the page is refused rather than unreadable
};

// The memory a page's preparation holds at once: the decoded page, its grey copy, the scaling
// and the thresholded result.
qint64 PreparationBytes(const imaging::TiffPageInfo &i_Info, const QSize &i_Target,
                        bool i_bMonochrome)
{
    const QSize size(i_Info.width, i_Info.height);
    const bool oneBit = i_Info.bitsPerSample == 1 && i_Info.samplesPerPixel == 1;
    // A colour page read as it is stored gets a grey copy here; the decode of other pages
    // counts its own.
    const bool greyCopy = imaging::TiffReader::isStreamable(i_Info) && i_Info.samplesPerPixel >= 3;
    const qint64 pixels = qint64(size.width()) * size.height();
    const qint64 target = qint64(i_Target.width()) * i_Target.height();
    return imaging::TiffReader::decodeBytes(i_Info) + (greyCopy ? pixels : 0) +
           imaging::resampleBytes(size, oneBit, i_Target, i_bMonochrome) + target / 8 +
           i_Target.height();
}

// One page read from the source and brought to the target resolution, thresholded or grey,
// within the decode budget.
TPreparedPage PreparePage(const QString &i_Source, int i_Page, int i_Target, bool i_Monochrome,
                          int i_Threshold, const std::shared_ptr<const std::atomic<bool>> &i_Stop)
{
    TPreparedPage prepared;
    if (*i_Stop) {
        return prepared;
    }
    auto reader = imaging::TiffReader::open(i_Source, &prepared.error);
    imaging::TiffPageInfo info;
    if (!reader || !reader->readPageInfo(i_Page, info, &prepared.error)) {
        return prepared;
    }
    // A page without resolution tag is taken as being at the target already.
    const double ownX = info.dpiX > 0 ? info.dpiX : i_Target;
    const double ownY = info.dpiY > 0 ? info.dpiY : i_Target;
    const QSize target =
        imaging::resampledSize(QSize(info.width, info.height), ownX, ownY, i_Target);
    if (*i_Stop) {
        return prepared;
    }
    // One share for the whole preparation; the reader then decodes within it.
    const auto budget = imaging::DecodeBudget::shared();
    const qint64 bytes = PreparationBytes(info, target, i_Monochrome);
    const imaging::DecodeBudget::Share share = budget->take(bytes);
    if (!share) {
        prepared.error = QStringLiteral("page %1 needs %2 MB, more than the %3 MB allowed")
                             .arg(i_Page + 1)
                             .arg(bytes >> 20)
                             .arg(budget->total() >> 20);
        prepared.reason = TMessageFormat::Fill(
            qynTr("La page %d demande trop de mémoire pour être convertie (%d Mo, plus que les "
                  "%d Mo permis)."),
            {QString::number(i_Page + 1), QString::number(bytes >> 20),
             QString::number(budget->total() >> 20)});
        return prepared;
    }
    reader->setBudget(std::make_shared<imaging::DecodeBudget>(budget->total()));
    imaging::TiffPage page;
    if (!reader->readPage(i_Page, page, &prepared.error)) {
        return prepared;
    }
    if (*i_Stop) {
        return prepared;
    }
    // Grey first: the scaling then works on one sample a pixel.
    const QImage source =
        imaging::isMonochrome(page.image) ? page.image : imaging::toGrey(page.image);
    page.image = QImage();
    prepared.image = i_Monochrome
                         ? imaging::resampleThresholded(source, ownX, ownY, i_Target, i_Threshold)
                         : imaging::toGrey(imaging::resample(source, ownX, ownY, i_Target));
    if (prepared.image.isNull()) {
        prepared.error = QStringLiteral("page %1 not brought to %2 x %3 pixels")
                             .arg(i_Page + 1)
                             .arg(target.width())
                             .arg(target.height());
    }
    return prepared;
}

// What preparing page i_Page of i_Reader's file holds, as PreparePage counts it; 0 when its
// description cannot be read (the preparation then tells why).
qint64 PageBytes(imaging::TiffReader &i_Reader, int i_Page, int i_Target, bool i_Monochrome)
{
    imaging::TiffPageInfo info;
    if (!i_Reader.readPageInfo(i_Page, info, nullptr)) {
        return 0;
    }
    const double ownX = info.dpiX > 0 ? info.dpiX : i_Target;
    const double ownY = info.dpiY > 0 ? info.dpiY : i_Target;
    return PreparationBytes(
        info, imaging::resampledSize(QSize(info.width, info.height), ownX, ownY, i_Target),
        i_Monochrome);
}

// Pages under preparation, oldest first. Dropped while pages are still prepared (the import
// cancelled, the program closing), it tells them to stop and lets them end on their own thread:
// the caller goes on at once.
class TPreparations
{
public:
    TPreparations() = default;
    TPreparations(const TPreparations &) = delete;
    TPreparations &operator=(const TPreparations &) = delete;
    ~TPreparations()
    {
        *m_Stop = true;
        if (!m_Pages.empty()) {
            std::thread([pages = std::move(m_Pages)]() mutable { pages.clear(); }).detach();
        }
    }

    bool empty() const { return m_Pages.empty(); }
    int size() const { return int(m_Pages.size()); }
    qint64 bytes() const { return m_Bytes; }

    void start(const QString &i_Source, int i_Page, int i_Target, bool i_Monochrome,
               int i_Threshold, qint64 i_Bytes)
    {
        m_Pages.push_back({std::async(std::launch::async, PreparePage, i_Source, i_Page, i_Target,
                                      i_Monochrome, i_Threshold, m_Stop),
                           i_Bytes});
        m_Bytes += i_Bytes;
    }

    // Whether the oldest page is ready, after waiting for it at most i_Wait.
    bool oldestReadyWithin(std::chrono::milliseconds i_Wait) const
    {
        return m_Pages.front().page.wait_for(i_Wait) == std::future_status::ready;
    }

    TPreparedPage takeOldest()
    {
        TPreparedPage page = m_Pages.front().page.get();
        m_Bytes -= m_Pages.front().bytes;
        m_Pages.erase(m_Pages.begin());
        return page;
    }

private:
    struct Pending
    {
        std::future<TPreparedPage> page;
        qint64 bytes = 0;
    };
    std::vector<Pending> m_Pages;
    qint64 m_Bytes = 0;
    std::shared_ptr<std::atomic<bool>> m_Stop = std::make_shared<std::atomic<bool>>(false);
};

} // namespace

int TQynVoodooTifToTifConverter::DoJob(const QString &i_SourceFilename,
                                       const QString &i_DestinationFilename, int i_PageIndex,
                                       int i_Resolution_dpi, bool i_Monochrome, int i_BWThreshold)
{
    QString reason; // why a page was refused, for the user
    try {
        const int target = TargetResolution(i_Resolution_dpi);
        const int threshold = i_BWThreshold >= 0 ? i_BWThreshold : GetThresholdByDefault();
        QString error;
        auto reader = imaging::TiffReader::open(i_SourceFilename, &error);
        if (!reader) {
            throw std::runtime_error(error.toStdString());
        }
        const int count = reader->pageCount();
        int first = 0;
        int last = count - 1;
        if (i_PageIndex >= 0) {
            if (i_PageIndex >= count) {
                throw std::out_of_range("page index beyond the pages of the file");
            }
            first = last = i_PageIndex;
        }
        imaging::TiffPageParams params;
        params.compression =
            i_Monochrome ? imaging::TiffCompression::G4 : imaging::TiffCompression::Lzw;
        params.bitsPerSample = i_Monochrome ? 1 : 8;
        params.samplesPerPixel = 1;
        params.dpi = target;
        imaging::TiffWriter writer(i_DestinationFilename);
        if (!writer.open(&error)) {
            throw std::runtime_error(error.toStdString());
        }
        // A few pages are prepared side by side (each on a reader of its own), as many as the
        // memory they hold together allows, then written in order while the next ones are
        // prepared.
        const int atOnce = std::clamp(QThread::idealThreadCount() / 2, 1, kPagesAtOnce);
        TPreparations pending;
        int next = first;
        const auto startMore = [&] {
            while (next <= last && pending.size() < atOnce) {
                const qint64 bytes = PageBytes(*reader, next, target, i_Monochrome);
                if (!pending.empty() && pending.bytes() + bytes > kSideBySideBytes) {
                    return;
                }
                pending.start(i_SourceFilename, next++, target, i_Monochrome, threshold, bytes);
            }
        };
        for (int i = first; i <= last; ++i) {
            const TQynVoodooXConverterMessage message(count, i + 1, QString());
            ProcessMessage(&message);
            if (IsAppClosing()) {
                return 0;
            }
            startMore();
            // The window answers, and a cancellation is heard, while a large page is prepared.
            while (!pending.oldestReadyWithin(kWaitStep)) {
                ProcessMessage(nullptr);
                if (IsAppClosing()) {
                    return 0;
                }
            }
            TPreparedPage page = pending.takeOldest();
            if (!page.error.isEmpty() || page.image.isNull()) {
                reason = page.reason;
                throw std::runtime_error(page.error.toStdString());
            }
            if (!writer.addPage(page.image, params, &error)) {
                throw std::runtime_error(error.toStdString());
            }
        }
        if (IsAppClosing()) {
            return 0;
        }
        if (!writer.commit(&error)) {
            throw std::runtime_error(error.toStdString());
        }
        return last - first + 1;
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("TIFF to TIFF, (silent)"), e);
        ReportError(!reason.isEmpty()
                        ? reason
                        : TMessageFormat::Fill(qynTr("Une erreur est survenue durant la conversion "
                                                     "de %s."),
                                               {QFileInfo(i_SourceFilename).fileName()}));
        return 0;
    }
}
