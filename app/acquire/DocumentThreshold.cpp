#include "app/acquire/DocumentThreshold.h"

#include "app/acquire/TrayDocumentTransfer.h"
#include "foundation/QynFileTracer.h"
#include "foundation/qynFile.h"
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

namespace {

struct TPageToRender
{
    int DocPage = -1;
    IPageRefPtr Ref;
};

} // namespace

TDocumentThreshold::TDocumentThreshold(IDSMPtr i_DSM,
                                       TFuncParameterizedProcessMessage i_FuncProcessMessage,
                                       TFuncAppClosing i_FuncAppClosing)
    : m_DSM(std::move(i_DSM))
    , m_FuncProcessMessage(std::move(i_FuncProcessMessage))
    , m_FuncAppClosing(std::move(i_FuncAppClosing))
{}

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

QList<int> TDocumentThreshold::Apply(const QString &i_StrFile, const QList<int> &i_Pages,
                                     int i_Threshold)
{
    QString error;
    const auto reader = imaging::TiffReader::open(i_StrFile, &error);
    const int count = reader ? reader->pageCount() : 0;
    const TDocumentRefPtr doc = TDocumentRef::Load(i_StrFile, nullptr, false);
    if (!doc || count == 0)
        return {};

    // The pages to render, by source, in page order.
    const QList<int> withSource = PagesWithSource(i_StrFile);
    std::map<QString, QList<TPageToRender>> bySource;
    int toRender = 0;
    for (const int page : withSource) {
        if (page < count && i_Pages.contains(page)) {
            const IPageRefPtr ref = doc->GetPageRefList().MyGetItem(page);
            bySource[ref->GetSourceGUID()].append({page, ref});
            ++toRender;
        }
    }
    if (toRender == 0)
        return {};

    QTemporaryDir work(
        QFileInfo(i_StrFile).absoluteDir().filePath(QStringLiteral(".threshold-XXXXXX")));
    if (!work.isValid())
        return {};
    const QString renderedFile = work.filePath(QStringLiteral("rendered.tif"));
    imaging::TiffWriter rendered(renderedFile);
    if (!rendered.open(&error))
        return {};
    const imaging::TiffPageParams params = THALIOParamsVals(true).ToTiffParams();
    QMap<int, int> renderedIndex; // document page -> page of the rendered file
    int done = 0;
    const auto progress = [this, toRender](int i_PageNumber) {
        const TMessageProcessing message(i_PageNumber, toRender);
        if (m_FuncProcessMessage)
            m_FuncProcessMessage(&message);
    };
    const auto keep = [&](int i_DocPage, const QImage &i_Page) {
        if (rendered.addPage(i_Page, params, &error))
            renderedIndex.insert(i_DocPage, rendered.pageCount() - 1);
        ++done;
    };
    const auto closing = [this] { return m_FuncAppClosing && m_FuncAppClosing(); };

    for (const auto &[guid, pages] : bySource) {
        const QString source = m_DSM->GetSourceFilename(guid);
        const QString extension = QFileInfo(source).suffix().toLower();
        if (extension == QLatin1String("pdf")) {
            QList<TPdfPageRequest> requests;
            for (const TPageToRender &page : pages)
                requests.append({page.Ref->GetSourceIndex(), page.Ref->GetRotation_deg()});
            // Ghostscript's own progress becomes "page n of the pages to render".
            const int before = done;
            const auto relay = [&](const TQynProcessMessage *i_Message) {
                if (const auto *page = dynamic_cast<const TQynVoodooXConverterMessage *>(i_Message))
                    progress(before + page->CurrentPage());
                else if (m_FuncProcessMessage)
                    m_FuncProcessMessage(nullptr);
            };
            if (!TThresholdedPdfPages::Render(
                    source, requests, i_Threshold,
                    [&](int i_Request, const QImage &i_Page) {
                        keep(pages[i_Request].DocPage, i_Page);
                    },
                    relay, m_FuncAppClosing)) {
                QynTrace(QStringLiteral("Threshold: pages of %1 not rendered").arg(source));
                done = before + static_cast<int>(pages.size());
            }
        } else if (extension == QLatin1String("tif") || extension == QLatin1String("tiff")) {
            TImagingFromTIF renderer(QFileInfo(source).absolutePath());
            for (const TPageToRender &page : pages) {
                progress(done + 1);
                if (closing())
                    return {};
                QImage image = renderer.CreateIEBitmap(source, page.Ref->GetSourceIndex());
                if (image.isNull()) {
                    ++done;
                    continue;
                }
                const double dpiX = image.dotsPerMeterX() * 0.0254;
                const double dpiY = image.dotsPerMeterY() * 0.0254;
                if (dpiX > 1 && dpiY > 1)
                    image = imaging::resample(image, dpiX, dpiY, params.dpi);
                keep(page.DocPage,
                     imaging::threshold(imaging::rotate(image, page.Ref->GetRotation_deg()),
                                        i_Threshold));
            }
        }
        if (closing())
            return {};
    }
    if (renderedIndex.isEmpty() || !rendered.commit(&error))
        return {};

    // The new rendering: rendered pages where there are some, the others as stored.
    QList<TTrayDocumentTransfer::TStoredPage> pages;
    for (int i = 0; i < count; ++i)
        pages.append(renderedIndex.contains(i)
                         ? TTrayDocumentTransfer::TStoredPage{renderedFile, renderedIndex.value(i)}
                         : TTrayDocumentTransfer::TStoredPage{i_StrFile, i});
    const QString newFile = work.filePath(QStringLiteral("document.tif"));
    if (!TTrayDocumentTransfer::WriteStoredPages(pages, newFile, &error)) {
        QynTrace(QStringLiteral("!!! %1 not rewritten: %2").arg(i_StrFile, error));
        return {};
    }
    // The references with their new thresholds first, then the rendering over the old one.
    const QString refFile = TDocumentRefSerializer::DocRefFilename(i_StrFile);
    QFile in(refFile);
    const QByteArray oldRef = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    in.close();
    for (auto it = renderedIndex.cbegin(); it != renderedIndex.cend(); ++it)
        doc->GetPageRefList().MyGetItem(it.key())->SetThreshold(i_Threshold);
    if (!doc->Save(i_StrFile))
        return {};
    if (std::rename(QFile::encodeName(newFile).constData(),
                    QFile::encodeName(i_StrFile).constData()) != 0) {
        QynTrace(QStringLiteral("!!! %1 not replaced").arg(i_StrFile));
        TqynFile::WriteFileAtomic(refFile, oldRef);
        return {};
    }
    return renderedIndex.keys();
}
