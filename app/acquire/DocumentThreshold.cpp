/*
 * Rethresholds chosen pages of a stored TIFF document in three steps that Apply runs in order.
 * Plan reads the document's page count and page references, and groups the requested pages that
 * have a repository source by source GUID. Render takes each source in turn and hands PDF and TIFF
 * sources to RenderPdf or RenderTiff, which add thresholded images to a TRendered scratch TIFF and
 * record which document page each one became; TRendered's Done and ToRender counters carry
 * progress across sources. Write then builds a new TIFF from rendered and original pages, saves
 * the references with the new threshold, and renames the new file over the document.
 */
#include "app/acquire/DocumentThreshold.h"

#include "app/acquire/TrayDocumentTransfer.h"
#include "foundation/QynFileTracer.h"
#include "foundation/qynFile.h"
#include "platform/files/DurableFile.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/TiffReader.h"
#include "platform/imaging/TiffWriter.h"
#include "scanning/HALIOParamsVals.h"
#include "scanning/ImageProcessing.h"
#include "scanning/ImagingFromTIF.h"
#include "scanning/QynVoodooXConverterMessage.h"
#include "scanning/ThresholdedPdfPages.h"
#include "workspace/DocumentRef.h"
#include "workspace/DocumentRefSerializer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

struct TDocumentThreshold::TPageToRender
{
    // Index of the page in the document; Plan always sets it, so the -1 default is never kept.
    int DocPage = -1;
    // The page reference whose source index and rotation drive the rendering.
    IPageRefPtr Ref;
};

struct TDocumentThreshold::TPlan
{
    // Pages in the document's TIFF; Write copies exactly this many pages into the new file.
    int PageCount = 0;
    TDocumentRefPtr Doc;
    // A std::map, so sources are rendered in GUID order rather than document order; each list is
    // ascending because PagesWithSource yields ascending indices.
    std::map<QString, QList<TPageToRender>> BySource; // source GUID -> pages in page order
    // Total pages across all sources; it is the progress denominator and tells Plan whether there
    // is any work.
    int ToRender = 0;
};

// The rendered pages, in a TIFF file of their own, and where each document page went.
class TDocumentThreshold::TRendered
{
public:
    explicit TRendered(const QString &i_StrFile)
        : File(i_StrFile)
        , m_Writer(i_StrFile)
    {}

    // Apply calls Open, then Add once per rendered page, then Commit; each turns a writer failure
    // into a Writing failure that names File.
    bool Open(TFailure *o_Failure) { return Checked(m_Writer.open(&m_Error), o_Failure); }
    bool Add(int i_DocPage, const QImage &i_Page, TFailure *o_Failure)
    {
        if (!Checked(m_Writer.addPage(i_Page, m_Params, &m_Error), o_Failure))
            return false;
        // Maps the document page to the writer's last page; after a third successful Add this is
        // 2.
        Index.insert(i_DocPage, m_Writer.pageCount() - 1);
        return true;
    }
    bool Commit(TFailure *o_Failure) { return Checked(m_Writer.commit(&m_Error), o_Failure); }
    int Dpi() const { return m_Params.dpi; }

    const QString File;
    QMap<int, int> Index; // document page -> page of the rendered file
    int Done = 0;         // pages dealt with, rendered or not (progress)
    // Copied from the plan; the denominator of every progress message.
    int ToRender = 0;

private:
    bool Checked(bool i_bOk, TFailure *o_Failure) const
    {
        if (!i_bOk)
            *o_Failure = TFailure::Writing(File, m_Error);
        return i_bOk;
    }

    QString m_Error;
    imaging::TiffWriter m_Writer;
    // Fixed when the object is built; its dpi, read through Dpi(), is the resolution RenderTiff
    // resamples to.
    const imaging::TiffPageParams m_Params = THALIOParamsVals(true).ToTiffParams();
};

// m_DSM may be null, and PagesWithSource then returns nothing; Render calls m_DSM without a test,
// which is only reached when Plan found pages, and that needs a non-null m_DSM.
TDocumentThreshold::TDocumentThreshold(IDSMPtr i_DSM,
                                       TFuncParameterizedProcessMessage i_FuncProcessMessage,
                                       TFuncAppClosing i_FuncAppClosing)
    : m_DSM(std::move(i_DSM))
    , m_FuncProcessMessage(std::move(i_FuncProcessMessage))
    , m_FuncAppClosing(std::move(i_FuncAppClosing))
{}

// Indices follow the reference list, not the TIFF, so Plan still checks them against the page
// count; the result is empty when the references cannot be loaded or there is no repository.
QList<int> TDocumentThreshold::PagesWithSource(const QString &i_StrFile) const
{
    QList<int> pages;
    const TDocumentRefPtr doc = TDocumentRef::Load(i_StrFile, nullptr, false);
    if (!doc || !m_DSM)
        return pages;
    for (int i = 0; i < doc->GetPageCount(); ++i) {
        const IPageRefPtr ref = doc->GetPageRefList().MyGetItem(i);
        if (ref && ref->IsValidSourceGUID() && m_DSM->GetDocument(ref))
            pages.append(i);
    }
    return pages;
}

TThresholdOutcome TDocumentThreshold::Apply(const QString &i_StrFile, const QList<int> &i_Pages,
                                            int i_Threshold)
{
    TThresholdOutcome outcome;
    TPlan plan;
    if (!Plan(i_StrFile, i_Pages, plan, &outcome.Failure))
        return outcome;
    // The work folder sits beside the document and is removed with rendered.tif and any unplaced
    // document.tif when Apply returns.
    QTemporaryDir work(
        QFileInfo(i_StrFile).absoluteDir().filePath(QStringLiteral(".threshold-XXXXXX")));
    if (!work.isValid()) {
        // When the folder has no path, the document's path names the failure instead.
        outcome.Failure =
            TFailure::Writing(work.path().isEmpty() ? i_StrFile : work.path(),
                              QStringLiteral("no work folder: %1").arg(work.errorString()));
        return outcome;
    }
    TRendered rendered(work.filePath(QStringLiteral("rendered.tif")));
    rendered.ToRender = plan.ToRender;
    if (!rendered.Open(&outcome.Failure) || !Render(plan, i_Threshold, rendered, outcome))
        return outcome;
    // Render can succeed without any Add, for example when a PDF run reports success but delivers
    // no page; nothing is written then.
    if (rendered.Index.isEmpty()) {
        outcome.Failure = TFailure::Of(TeFailureKind::UnreadablePage,
                                       QStringLiteral("no page could be rendered from its source"));
        return outcome;
    }
    // Commit must come before Write, because Write reads rendered.tif as the source of the
    // replaced pages.
    if (!rendered.Commit(&outcome.Failure) ||
        !Write(i_StrFile, plan, rendered, i_Threshold, work.path(), &outcome.Failure))
        return outcome;
    // QMap keys come out ascending, so Replaced lists document pages in order.
    outcome.Replaced = rendered.Index.keys();
    return outcome;
}

bool TDocumentThreshold::Plan(const QString &i_StrFile, const QList<int> &i_Pages, TPlan &o_Plan,
                              TFailure *o_Failure) const
{
    QString error;
    // An unreadable file and a TIFF with no pages both give PageCount 0 and a Reading failure with
    // the reader's error.
    const auto reader = imaging::TiffReader::open(i_StrFile, &error);
    o_Plan.PageCount = reader ? reader->pageCount() : 0;
    if (o_Plan.PageCount == 0) {
        *o_Failure = TFailure::Reading(i_StrFile, error);
        return false;
    }
    o_Plan.Doc = TDocumentRef::Load(i_StrFile, nullptr, false);
    if (!o_Plan.Doc) {
        const QString refFile = TDocumentRefSerializer::DocRefFilename(i_StrFile);
        *o_Failure = TFailure::Reading(refFile, refFile + QStringLiteral(" cannot be read"));
        return false;
    }
    // Only pages that are requested, have a source and lie within the TIFF count: with i_Pages
    // {0,2,5}, sources on 0,1,2 and PageCount 3, pages 0 and 2 are planned and ToRender is 2.
    // Duplicates in i_Pages plan a page once, and requested pages without a source are skipped.
    for (const int page : PagesWithSource(i_StrFile)) {
        if (page < o_Plan.PageCount && i_Pages.contains(page)) {
            const IPageRefPtr ref = o_Plan.Doc->GetPageRefList().MyGetItem(page);
            o_Plan.BySource[ref->GetSourceGUID()].append({page, ref});
            ++o_Plan.ToRender;
        }
    }
    // A failure is set only when nothing was planned.
    if (o_Plan.ToRender == 0)
        *o_Failure =
            TFailure::Of(TeFailureKind::MissingFile, QStringLiteral("no page has a stored source"));
    return o_Plan.ToRender > 0;
}

bool TDocumentThreshold::Render(const TPlan &i_Plan, int i_Threshold, TRendered &io_Rendered,
                                TThresholdOutcome &o_Outcome) const
{
    for (const auto &[guid, pages] : i_Plan.BySource) {
        const QString source = m_DSM->GetSourceFilename(guid);
        const QString extension = QFileInfo(source).suffix().toLower();
        // Done is reset after each source to before plus its page count (3 and four pages give 7),
        // whatever the renderer counted itself.
        const int before = io_Rendered.Done;
        bool ok = true;
        if (extension == QLatin1String("pdf")) {
            ok = RenderPdf(source, pages, i_Threshold, io_Rendered, o_Outcome);
        } else if (extension == QLatin1String("tif") || extension == QLatin1String("tiff")) {
            ok = RenderTiff(source, pages, i_Threshold, io_Rendered, o_Outcome);
        } else {
            o_Outcome.Failure = TFailure::Of(
                TeFailureKind::UnreadablePage,
                QStringLiteral("%1: not a source a page can be rendered from").arg(source));
            ok = false;
        }
        io_Rendered.Done = before + static_cast<int>(pages.size());
        // Cancellation is tested between sources, and only after a success, so a failure's reason
        // is never hidden by it.
        if (ok && IsClosing())
            o_Outcome.bCancelled = true;
        if (!ok || o_Outcome.bCancelled)
            return false;
    }
    return true;
}

bool TDocumentThreshold::RenderPdf(const QString &i_Source, const QList<TPageToRender> &i_Pages,
                                   int i_Threshold, TRendered &io_Rendered,
                                   TThresholdOutcome &o_Outcome) const
{
    // Requests keep the order of i_Pages, so the callback's request index finds the document page
    // through i_Pages[i_Request].
    QList<TPdfPageRequest> requests;
    for (const TPageToRender &page : i_Pages)
        requests.append({page.Ref->GetSourceIndex(), page.Ref->GetRotation_deg()});
    // Ghostscript's own progress becomes "page n of the pages to render".
    const int before = io_Rendered.Done;
    // Converter messages become overall progress: with before 3 and converter page 2 the user sees
    // page 5 of ToRender; any other message is passed on as nullptr.
    const auto relay = [&](const TQynProcessMessage *i_Message) {
        if (const auto *page = dynamic_cast<const TQynVoodooXConverterMessage *>(i_Message)) {
            Progress(before + page->CurrentPage(), io_Rendered.ToRender);
        } else if (m_FuncProcessMessage) {
            m_FuncProcessMessage(nullptr);
        }
    };
    // Latches false at the first failed Add; later pages are ignored, so Failure keeps the first
    // reason.
    bool written = true;
    const bool rendered = TThresholdedPdfPages::Render(
        i_Source, requests, i_Threshold,
        [&](int i_Request, const QImage &i_Page) {
            if (written && !io_Rendered.Add(i_Pages[i_Request].DocPage, i_Page, &o_Outcome.Failure))
                written = false;
        },
        relay, m_FuncAppClosing);
    // A refused run while closing returns written as true, so that Render can mark the run
    // cancelled rather than failed.
    if (written && !rendered && !IsClosing()) {
        o_Outcome.Failure =
            TFailure::Reading(i_Source, QStringLiteral("%1: pages not rendered").arg(i_Source));
        return false;
    }
    return written;
}

bool TDocumentThreshold::RenderTiff(const QString &i_Source, const QList<TPageToRender> &i_Pages,
                                    int i_Threshold, TRendered &io_Rendered,
                                    TThresholdOutcome &o_Outcome) const
{
    TImagingFromTIF renderer(QFileInfo(i_Source).absolutePath());
    for (const TPageToRender &page : i_Pages) {
        // Done is raised before each page, and Render later corrects it for the whole source.
        Progress(++io_Rendered.Done, io_Rendered.ToRender);
        if (IsClosing()) {
            o_Outcome.bCancelled = true;
            return false;
        }
        QImage image = renderer.CreateIEBitmap(i_Source, page.Ref->GetSourceIndex());
        if (image.isNull()) {
            o_Outcome.Failure =
                TFailure::Reading(i_Source, QStringLiteral("%1: page %2 not read")
                                                .arg(i_Source)
                                                .arg(page.Ref->GetSourceIndex() + 1));
            return false;
        }
        // Dots per metre times 0.0254 gives dpi: 11811 dots per metre is about 300 dpi.
        const double dpiX = image.dotsPerMeterX() * 0.0254;
        const double dpiY = image.dotsPerMeterY() * 0.0254;
        // An image without a resolution keeps its pixel size and is only rotated and thresholded.
        if (dpiX > 1 && dpiY > 1) {
            // Brought to the size the import gave the page, within the decode budget.
            const QSize size = imaging::resampledSize(image.size(), dpiX, dpiY, io_Rendered.Dpi());
            const auto share = imaging::DecodeBudget::shared()->take(
                imaging::resampleBytes(image.size(), imaging::isMonochrome(image), size));
            // A refused budget share clears the image, which is reported as too large below.
            image = share ? imaging::resample(image, dpiX, dpiY, io_Rendered.Dpi()) : QImage();
        }
        if (!image.isNull())
            image = imaging::threshold(imaging::rotate(image, page.Ref->GetRotation_deg()),
                                       i_Threshold);
        // Null here means the budget refused the share, or rotating or thresholding gave no image.
        if (image.isNull()) {
            o_Outcome.Failure = TFailure::Reading(
                i_Source, QStringLiteral("%1: page %2 too large to be brought to %3 dpi")
                              .arg(i_Source)
                              .arg(page.Ref->GetSourceIndex() + 1)
                              .arg(io_Rendered.Dpi()));
            return false;
        }
        if (!io_Rendered.Add(page.DocPage, image, &o_Outcome.Failure))
            return false;
    }
    return true;
}

void TDocumentThreshold::Progress(int i_iPageNumber, int i_iToRender) const
{
    // The callback receives a pointer to this local, which is valid only during the call.
    const TMessageProcessing message(i_iPageNumber, i_iToRender);
    if (m_FuncProcessMessage)
        m_FuncProcessMessage(&message);
}

bool TDocumentThreshold::Write(const QString &i_StrFile, const TPlan &i_Plan,
                               const TRendered &i_Rendered, int i_Threshold,
                               const QString &i_StrWorkFolder, TFailure *o_Failure)
{
    // One entry per document page: with PageCount 4 and Index {1→0, 3→1} the pages are doc 0,
    // rendered 0, doc 2, rendered 1.
    QList<TTrayDocumentTransfer::TStoredPage> pages;
    for (int i = 0; i < i_Plan.PageCount; ++i)
        pages.append(
            i_Rendered.Index.contains(i)
                ? TTrayDocumentTransfer::TStoredPage{i_Rendered.File, i_Rendered.Index.value(i)}
                : TTrayDocumentTransfer::TStoredPage{i_StrFile, i});
    // Written inside the work folder, so any failure up to the rename leaves the document
    // untouched.
    const QString newFile = i_StrWorkFolder + QStringLiteral("/document.tif");
    if (TOutcome written = TTrayDocumentTransfer::WriteStoredPages(pages, newFile); !written) {
        *o_Failure = *written.Failed();
        return false;
    }
    // The references with their new thresholds first, then the rendering over the old one.
    const QString refFile = TDocumentRefSerializer::DocRefFilename(i_StrFile);
    QFile in(refFile);
    // An unreadable reference file yields an empty byte array, which is what would be written
    // back.
    const QByteArray oldRef = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    in.close();
    // Only replaced pages take the new threshold; unrendered pages keep theirs.
    for (auto it = i_Rendered.Index.cbegin(); it != i_Rendered.Index.cend(); ++it)
        i_Plan.Doc->GetPageRefList().MyGetItem(it.key())->SetThreshold(i_Threshold);
    if (TOutcome saved = i_Plan.Doc->Save(i_StrFile); !saved) {
        *o_Failure = *saved.Failed();
        return false;
    }
    // A rename that replaces the document; when it fails, the saved references describe pages that
    // were never put in place.
    if (const TDurableOutcome replaced = TDurableFile::Rename(newFile, i_StrFile, true);
        !replaced) {
        *o_Failure = TFailure::OfDurable(replaced);
        // The old rendering stays: its old references must too.
        if (TOutcome putBack = TqynFile::WriteFileAtomic(refFile, oldRef); !putBack)
            QynTrace(QStringLiteral("!!! page references of %1 not put back: %2")
                         .arg(i_StrFile, putBack.TraceText()));
        // When the old references cannot be restored, this is only traced, and the references keep
        // the new thresholds over the old rendering.
        return false;
    }
    return true;
}
