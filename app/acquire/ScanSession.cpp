/*
 * Turns the scanner's pages into documents on disk for one session. OnPage counts each page,
 * splits new documents every iPagesPerDocument pages, applies the blank-page rule and adds the
 * kept pages to the document being built. Closing a document hands a copy of its build to a
 * std::async worker that encodes the TIFF, and the future waits in m_Writes. CollectWrites later
 * takes the finished writes in order, and Complete saves their page references and metadata on the
 * user-interface thread. Finish closes the last document, waits for every write and returns the
 * outcome gathered along the way.
 */
#include "app/acquire/ScanSession.h"

#include "app/acquire/FreeFileName.h"
#include "app/acquire/NewDocumentName.h"
#include "app/acquire/RenderingWriter.h"
#include "foundation/MessageFormat.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynTranslate.h"
#include "platform/imaging/TiffReader.h"
#include "scanning/ScanEngine.h"
#include "workspace/DocumentSourceManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace {

// The preset's parameters with the page's own resolution, when the scanner gave one.
imaging::TiffPageParams paramsOfScannedPage(const QImage &i_Page,
                                            const imaging::TiffPageParams &i_Preset)
{
    imaging::TiffPageParams params = i_Preset;
    // Dots per metre times 0.0254 gives dots per inch, rounded: 11811 gives 300. A value of 0 or
    // below keeps the preset's dpi.
    if (i_Page.dotsPerMeterX() > 0)
        params.dpi = static_cast<int>(std::lround(i_Page.dotsPerMeterX() * 0.0254));
    return params;
}

} // namespace

QString TScanOutcome::Message() const
{
    // An Ok status gives an empty message whatever FailedDocuments holds.
    if (Status == scanner::ScanStatus::Ok)
        return {};
    QString text = TScanEngine::StatusMessage(Status);
    // The line about kept pages is added only when at least one document was written.
    if (!Documents.isEmpty())
        text += QLatin1Char('\n') +
                TMessageFormat::Fill(qynTr("Les pages déjà numérisées ont été enregistrées (%d)."),
                                     {QString::number(iPagesKept)});
    return text;
}

TScanSession::TScanSession(TScanTray i_Tray, TScanSessionSettings i_Settings,
                           IScanSessionObserver *i_Observer)
    : TScanSession(std::move(i_Tray), std::move(i_Settings), i_Observer,
                   TeScanPurpose::NewDocuments, QString())
{}

TScanSession::TScanSession(TScanTray i_Tray, TScanSessionSettings i_Settings,
                           IScanSessionObserver *i_Observer, TeScanPurpose i_ePurpose,
                           QString i_StrDocument, int i_iPageIndex)
    : m_Tray(std::move(i_Tray))
    , m_Settings(std::move(i_Settings))
    , m_Observer(i_Observer)
    , m_ePurpose(i_ePurpose)
    , m_StrDocument(std::move(i_StrDocument))
    , m_iPageIndex(i_iPageIndex)
{
    // For append and replace, the existing page count is read once here. -1 marks an unreadable
    // document, and OnPage then drops every page meant for it.
    if (m_ePurpose != TeScanPurpose::NewDocuments) {
        // Pages added to a document go into that document only.
        m_Settings.Mode = TModeDigitalisation::mdMonoDocument;
        QString error;
        const auto reader = imaging::TiffReader::open(m_StrDocument, &error);
        m_iExistingPages = reader ? reader->pageCount() : -1;
        if (!reader)
            QynTrace(QStringLiteral("!!! Scan into %1: %2").arg(m_StrDocument, error));
    }
}

TScanSession::~TScanSession()
{
    // Each pending write is waited for, so no worker outlives the session. These last outcomes are
    // not passed through Complete.
    for (TPendingWrite &write : m_Writes)
        write.Written.wait();
}

void TScanSession::OnPage(const QImage &i_Page)
{
    // Pages arriving after Finish are ignored.
    if (m_bFinished)
        return;
    ++m_Outcome.iPagesReceived;
    // Split: the document already counts its pages, dropped ones included.
    if (m_Settings.Mode == TModeDigitalisation::mdMultiDocuments &&
        m_Settings.iPagesPerDocument > 0 &&
        m_iNbPagesNumeriseesDocumentActuel >= m_Settings.iPagesPerDocument) {
        CloseCurrentDocument();
        m_iNbPagesNumeriseesDocumentActuel = 0;
    }
    // Counted even if the page is dropped below, so blank pages still take their place in the
    // split.
    ++m_iNbPagesNumeriseesDocumentActuel;

    bool dropped = false;
    if (m_Settings.bBlankRule) {
        const TeBlankVerdict verdict = TBlankPageRule::Judge(i_Page, m_Settings.Blank);
        // An unexpected palette is only reported; the verdict alone decides whether the page is
        // dropped.
        if (verdict == TeBlankVerdict::UnexpectedPalette && m_Observer)
            m_Observer->ShowError(
                TBlankPageRule::UnexpectedPaletteMessage(m_Settings.Blank.ePaletteCouleur));
        dropped = TBlankPageRule::IsDropped(verdict);
    }
    // A replacement takes one page: any further page is not used.
    const bool unused = m_ePurpose == TeScanPurpose::Replace && m_Outcome.iPagesKept > 0;
    const bool unusable = m_ePurpose != TeScanPurpose::NewDocuments && m_iExistingPages < 0;
    if (dropped || unused || unusable) {
        ++m_Outcome.iPagesDropped;
        // Dropped pages still give finished writes a chance to be registered.
        CollectWrites(false);
        return;
    }

    // A document starts only with its first kept page, so a batch of only blank pages creates no
    // file.
    const bool first = !m_Current;
    if (first)
        StartDocument();
    int index = 0;
    if (m_ePurpose == TeScanPurpose::Replace) {
        // StartDocument has already moved m_iPageIndex into range and set that slot's RawIndex to
        // -1, so the scanned image takes its place.
        m_Current->Pages[m_iPageIndex].Image = i_Page;
        index = m_iPageIndex;
    } else {
        m_Current->Pages.append(TPageItem{i_Page, -1});
        index = static_cast<int>(m_Current->Pages.size()) - 1;
    }
    ++m_Current->iNewPages;
    ++m_Outcome.iPagesKept;
    if (m_Observer) {
        // DocumentStarted is told only for new documents; appended and replacement pages are told
        // only through PageAdded.
        if (first && m_ePurpose == TeScanPurpose::NewDocuments)
            m_Observer->DocumentStarted(m_Current->File, i_Page);
        m_Observer->PageAdded(m_Current->File, index, i_Page);
    }
    CollectWrites(false);
}

TScanOutcome TScanSession::Finish(const scanner::ScanResult &i_Result)
{
    // A second call returns the same outcome without closing or waiting again.
    if (!m_bFinished) {
        m_Outcome.Status = i_Result.status;
        CloseCurrentDocument();
        CollectWrites(true);
        m_bFinished = true;
    }
    return m_Outcome;
}

void TScanSession::StartDocument()
{
    m_Current = std::make_unique<TDocumentBuild>();
    if (m_ePurpose == TeScanPurpose::NewDocuments) {
        m_Current->File = NewDocumentFile();
        return;
    }
    m_Current->File = m_StrDocument;
    m_Current->bNew = false;
    // Existing pages go in as their stored index with no image, so WriteDocument copies them as
    // they are.
    for (int page = 0; page < m_iExistingPages; ++page)
        m_Current->Pages.append(TPageItem{QImage(), page});
    if (m_ePurpose == TeScanPurpose::Replace) {
        // The new page goes where the old one was: append when the index is past the end.
        if (m_iPageIndex < 0 || m_iPageIndex >= m_iExistingPages) {
            m_iPageIndex = m_iExistingPages;
            m_Current->Pages.append(TPageItem{});
        }
        m_Current->Pages[m_iPageIndex].RawIndex = -1;
    }
}

QString TScanSession::NewDocumentFile()
{
    // The larger of the folder's highest number and the last number named keeps numbers rising
    // while earlier documents of this session are not yet on disk. With the folder at 12, two
    // quick documents get 13 and 14.
    const int number = std::max(TNewDocumentName::HighestNumber(m_Tray.Folder), m_iLastNumber) + 1;
    m_iLastNumber = number;
    const QString wanted =
        QDir(m_Tray.Folder).filePath(TNewDocumentName::Format(number) + QStringLiteral(".tif"));
    // The free-name search skips names handed out but not yet written as well as names already
    // taken in the tray.
    const QString file = TFreeFileName::GetFreeFilename(wanted, [this](const QString &i_Path) {
        return m_Reserved.contains(i_Path) || TFreeFileName::IsTrayNameTaken(i_Path);
    });
    m_Reserved.insert(file);
    return file;
}

void TScanSession::CloseCurrentDocument()
{
    if (!m_Current)
        return;
    std::unique_ptr<TDocumentBuild> build = std::move(m_Current);
    // m_Current is already cleared, so the next kept page starts a fresh document.
    if (build->iNewPages == 0)
        return;
    // New documents have no previous content; a changed document takes its kept pages from
    // m_StrDocument.
    const QString rawSource = build->bNew ? QString() : m_StrDocument;
    TPendingWrite write;
    write.Build = *build;
    // std::async gets its own copy of the build, so the worker shares no data with the session.
    // The pending write keeps a copy for Complete.
    write.Written = std::async(std::launch::async, &TScanSession::WriteDocument, *build, rawSource,
                               m_Settings.PageParams);
    m_Writes.push_back(std::move(write));
}

TOutcome TScanSession::WriteDocument(const TDocumentBuild &i_Build, const QString &i_StrRawSource,
                                     const imaging::TiffPageParams &i_Params)
{
    // Pages kept from the document are copied as stored, without decoding.
    QList<TRenderingPage> pages;
    for (const TPageItem &item : i_Build.Pages)
        pages.append(
            item.RawIndex >= 0
                ? TRenderingPage::Kept(i_StrRawSource, item.RawIndex)
                : TRenderingPage::New(item.Image, paramsOfScannedPage(item.Image, i_Params)));
    return WriteRendering(i_Build.File, pages);
}

void TScanSession::CollectWrites(bool i_bWait)
{
    for (auto it = m_Writes.begin(); it != m_Writes.end();) {
        // When not waiting, a write counts as ready only if its future is ready at once. The first
        // unfinished write stops the loop, so a later document is never registered before an
        // earlier one.
        const bool ready =
            i_bWait || it->Written.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        if (!ready)
            break; // documents complete in order
        Complete(*it);
        it = m_Writes.erase(it);
    }
}

void TScanSession::Complete(TPendingWrite &io_Write)
{
    const QString file = io_Write.Build.File;
    TOutcome saved = io_Write.Written.get();
    // A failed encode skips the references and metadata. A successful one goes on to save them,
    // and that result decides ok.
    if (!saved) {
        QynTrace(
            QStringLiteral("!!! Scanned document %1 not written: %2").arg(file, saved.TraceText()));
    } else if (io_Write.Build.bNew) {
        saved = SaveNewDocumentFiles(file, io_Write.Build.iNewPages);
    } else {
        saved = SaveChangedDocumentRefs(io_Write.Build);
    }
    const bool ok = saved.Ok();
    // The reservation is released whether the save worked or not.
    m_Reserved.remove(file);
    (ok ? m_Outcome.Documents : m_Outcome.FailedDocuments).append(file);
    if (!ok && m_Observer)
        m_Observer->ShowError(saved.Told(
            TMessageFormat::Fill(qynTr("Une erreur est survenue durant l'enregistrement de %s."),
                                 {QFileInfo(file).fileName()})));
    if (m_Observer)
        m_Observer->DocumentSaved(file, ok);
}

TOutcome TScanSession::SaveNewDocumentFiles(const QString &i_StrFile, int i_iPages)
{
    TOutcome saved;
    // Without a repository only the metadata is saved, and saved keeps its default, a success.
    if (m_Tray.DSM) {
        const IDocumentRefPtr doc = m_Tray.DSM->CreateDocumentRef();
        // One empty page reference per scanned page, since no source page is given.
        for (int page = 0; page < i_iPages; ++page)
            doc->AddPageFrom(nullptr, -1);
        saved = doc->Save(i_StrFile);
    }
    const std::unique_ptr<TMyMetadata> metadata =
        m_Tray.MetadataDefaults.NewMetadata(m_Tray.bGEDTray);
    try {
        metadata->Load(i_StrFile, false);
        // The first failure is the one told.
        if (TOutcome metadataSaved = metadata->Save(); saved && !metadataSaved)
            saved = metadataSaved;
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!!"), e);
        if (saved)
            saved = TOutcome::Failed(QString::fromLocal8Bit(e.what()));
    }
    // The references, the metadata and then the TIFF are removed in turn. Each failure is only
    // traced, so the remaining removals are still tried.
    if (!saved) {
        QynTrace(QStringLiteral("!!! %1 taken out: %2").arg(i_StrFile, saved.TraceText()));
        // A rendering without its references would be counted wrong later: take it out.
        if (TOutcome released = m_Tray.DSM ? m_Tray.DSM->DeleteDocumentRef(i_StrFile) : TOutcome();
            !released)
            QynTrace(QStringLiteral("!!! page references of %1 left behind: %2")
                         .arg(i_StrFile, released.TraceText()));
        if (TOutcome deleted = metadata->DeleteFile(); !deleted)
            QynTrace(QStringLiteral("!!! metadata of %1 left behind: %2")
                         .arg(i_StrFile, deleted.TraceText()));
        if (QFileInfo::exists(i_StrFile) && !QFile::remove(i_StrFile))
            QynTrace(QStringLiteral("!!! %1 left without its references").arg(i_StrFile));
    }
    return saved;
}

TOutcome TScanSession::SaveChangedDocumentRefs(const TDocumentBuild &i_Build)
{
    if (!m_Tray.DSM)
        return {};
    // Loaded with the page count read when the session started.
    const IDocumentRefPtr old = m_Tray.DSM->LoadDocumentRef(i_Build.File, m_iExistingPages);
    // The new list is counted and saved before the old one is released, so a failure in
    // between leaves counts too high, never too low.
    const IDocumentRefPtr fresh = m_Tray.DSM->CreateDocumentRef();
    {
        TDSMIndexBatch batch(m_Tray.DSM);
        for (const TPageItem &item : i_Build.Pages) {
            // A kept page carries over its old reference. A scanned page, with RawIndex -1, gets
            // an empty one, in the order of the built pages.
            const IPageRefPtr from =
                item.RawIndex >= 0 ? old->GetPageRefList().MyGetItem(item.RawIndex) : nullptr;
            fresh->AddPageFrom(from, -1);
        }
    }
    // If the save fails, the fresh list is released and the old one is kept.
    if (TOutcome saved = fresh->Save(i_Build.File); !saved) {
        m_Tray.DSM->DeleteDocumentRef(fresh);
        return saved;
    }
    m_Tray.DSM->DeleteDocumentRef(old);
    return {};
}
