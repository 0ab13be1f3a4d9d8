/*
 * Imports files dropped on a tray folder, one at a time, into tray documents. ImportDroppedFiles
 * drives each file: it checks the extension, then calls ExamineBeforeImport for the read-only
 * state. ConvertFileOnImport then calls the row's handler, which AddImportHandlers bound to
 * ConvertOnImport_TIF, _PDF or _Copy. Each handler leaves a pending file, a rendering in a private
 * folder or a .part copy, and returns the free tray name it will take. The source is registered in
 * the repository, the metadata is saved, and only then does PlaceRendering rename the pending file
 * to that name; any failure undoes the document with RemoveImported. The pending-file members and
 * the per-file error list and box flag are shared by these steps, so files must be imported
 * strictly one after another.
 */
#include "app/importsend/FileImporter.h"

#include "app/acquire/FreeFileName.h"
#include "app/acquire/SupportedFileTables.h"
#include "app/importsend/ImportSendUI.h"
#include "foundation/MessageFormat.h"
#include "foundation/QynDialog.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynNotifier.h"
#include "foundation/QynTranslate.h"
#include "foundation/qynFile.h"
#include "platform/files/DurableFile.h"
#include "scanning/QynPdfDocument.h"
#include "scanning/QynVoodooPdfToTifConverter.h"
#include "scanning/QynVoodooTifToTifConverter.h"
#include "scanning/QynVoodooXConverterMessage.h"
#include "workspace/MyMetadata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <stdexcept>

// Both pointers may be null: every use of m_UI and m_Notifier is guarded, so the importer then
// runs with no progress panel, no event pumping, no stop test and no refused-files balloon.
TFileImporter::TFileImporter(IImportSendUI *zeUI, TQynNotifier *zeNotifier)
    : m_UI(zeUI)
    , m_Notifier(zeNotifier)
{}

bool TFileImporter::IsStopped() const
{
    // With no UI nothing can stop the import; otherwise both flags are read live, so the
    // converters and the copy loop notice a click made while they run.
    return m_UI != nullptr && (m_UI->IsAppClosing() || m_UI->IsImportCancelled());
}

void TFileImporter::ProcessMessage_Converter(const TQynProcessMessage *i_Message)
{
    if (m_UI == nullptr)
        return;
    // Pumping events first lets the panel repaint and a click on Annuler reach the flag that the
    // converter's stop test reads through IsStopped.
    m_UI->ProcessMessages();
    const auto *progress = dynamic_cast<const TQynVoodooXConverterMessage *>(i_Message);
    if (progress == nullptr)
        return;
    // A total below 2 leaves the total out: with the caption "Import de documents (2 sur 5)", page
    // 1 of 1 reads "..., page 1..." and page 3 of 7 reads "..., page 3/7...".
    const QString caption = progress->TotalPage() < 2
                                ? TMessageFormat::Fill(QStringLiteral("%s, page %d..."),
                                                       {FMemoProgPanelMainCaption,
                                                        QString::number(progress->CurrentPage())})
                                : TMessageFormat::Fill(QStringLiteral("%s, page %d/%d..."),
                                                       {FMemoProgPanelMainCaption,
                                                        QString::number(progress->CurrentPage()),
                                                        QString::number(progress->TotalPage())});
    m_UI->ProgressCaption(IImportSendUI::TeProgressPanel::Import, caption);
}

// Returns empty on any failure; the QTemporaryDir then goes out of scope and removes the private
// folder with whatever the converter wrote into it.
QString TFileImporter::RenderIntoTray(const QString &i_StrSource,
                                      const QString &i_StrDestinationDir,
                                      const TFuncConvertInto &i_Convert,
                                      TConvertedFileInfo *i_ExtObj)
{
    // The rendering is written in a private folder of the tray and takes its tray name only
    // once its page references and metadata are written (PlaceRendering): a run killed before
    // leaves no tray file without them, and the private folder is removed at the next opening.
    DiscardPendingRendering();
    // The private folder sits inside the tray folder itself, so the finished rendering only needs
    // a rename to take its tray name; the XXXXXX becomes a unique suffix.
    auto work =
        std::make_unique<QTemporaryDir>(i_StrDestinationDir + QStringLiteral("/.import-XXXXXX"));
    if (!work->isValid())
        return {};
    const QString stem = QFileInfo(i_StrSource).completeBaseName();
    // A short name inside the private folder: the converters' own temporary names add to it.
    const QString rendering = work->filePath(QStringLiteral("rendering.tif"));
    // The converter returns its page count: zero, a negative count or a missing output file all
    // count as failure.
    const int pages = i_Convert(rendering);
    if (pages <= 0 || !QFileInfo(rendering).isFile())
        return {};
    // Whatever wrote it (a library, Ghostscript), it is on the disk before it takes its name.
    if (const TDurableOutcome synced = TDurableFile::Sync(rendering); !synced) {
        QynTrace(QStringLiteral("!!! %1").arg(synced.Detail()));
        return {};
    }
    // The name its .docref then holds for it.
    const QString trayFile = TFreeFileName::GetFreeFilename(
        i_StrDestinationDir + QLatin1Char('/') +
            TFreeFileName::FitTrayName(stem + QStringLiteral(".tif")),
        &TFreeFileName::IsTrayNameTaken);
    // The page count and threshold travel back through i_ExtObj to ConvertFileOnImport, which
    // registers them with the source in the repository.
    if (i_ExtObj != nullptr) {
        i_ExtObj->SetPageCount(pages);
        i_ExtObj->SetThreshold(ImportThreshold);
    }
    // Only on success does the importer keep the folder; PlaceRendering or DiscardPendingRendering
    // releases it later.
    m_PendingWork = std::move(work);
    m_StrPendingRendering = rendering;
    m_StrPendingTrayFile = trayFile;
    return trayFile;
}

// A name other than the pending tray name succeeds without touching anything. A copy's tray name
// is also the pending one, so it is renamed here as well. Whether the rename works or not, the
// pending state is discarded afterwards, which removes a rendering's private folder.
bool TFileImporter::PlaceRendering(const QString &i_StrTrayFile)
{
    if (i_StrTrayFile != m_StrPendingTrayFile)
        return true; // a copy, placed already
    const TOutcome placed = TFreeFileName::RenameNoReplace(m_StrPendingRendering, i_StrTrayFile);
    if (!placed)
        QynTrace(QStringLiteral("!!! %1 not placed: %2").arg(i_StrTrayFile, placed.TraceText()));
    DiscardPendingRendering();
    return placed.Ok();
}

// Nothing pending leaves everything unchanged. After a successful rename the pending path no
// longer exists, so removing it does nothing.
void TFileImporter::DiscardPendingRendering()
{
    // A copy waits beside the tray files, a rendering in its private folder.
    if (!m_PendingWork && !m_StrPendingRendering.isEmpty())
        QFile::remove(m_StrPendingRendering);
    // Resetting the QTemporaryDir deletes the private folder and any rendering still inside it.
    m_PendingWork.reset();
    m_StrPendingRendering.clear();
    m_StrPendingTrayFile.clear();
}

template<class TConverter>
QString TFileImporter::RenderWith(const QString &i_StrSource, const QString &i_StrDestinationDir,
                                  TConvertedFileInfo *i_ExtObj)
{
    // The lambda captures the arguments by reference; that works only because RenderIntoTray calls
    // it before returning.
    return RenderIntoTray(
        i_StrSource, i_StrDestinationDir,
        [&](const QString &i_StrTarget) {
            // A new converter is built for each conversion: its progress messages go to
            // ProcessMessage_Converter and its stop test is IsStopped.
            TConverter converter(
                [this](const TQynProcessMessage *i_Message) {
                    ProcessMessage_Converter(i_Message);
                },
                [this]() { return IsStopped(); });
            // Told once, with the import's own sentence, when the file fails.
            converter.SetErrorHandler([this](const QString &i_StrError) {
                QynTrace(QStringLiteral("!!! ") + i_StrError);
                // Errors are gathered rather than shown, so ShowImportFailure can give the file a
                // single box with every reason under the import's sentence.
                m_ConversionErrors.append(i_StrError);
                return 0;
            });
            // All pages, default resolution, black and white at the import threshold.
            return converter.DoJob(i_StrSource, i_StrTarget, -1, -1, true, ImportThreshold);
        },
        i_ExtObj);
}

QString TFileImporter::ConvertOnImport_TIF(const QString &i_StrSource,
                                           const QString &i_StrDestinationDir,
                                           TConvertedFileInfo *i_ExtObj)
{
    return RenderWith<TQynVoodooTifToTifConverter>(i_StrSource, i_StrDestinationDir, i_ExtObj);
}

QString TFileImporter::ConvertOnImport_PDF(const QString &i_StrSource,
                                           const QString &i_StrDestinationDir,
                                           TConvertedFileInfo *i_ExtObj)
{
    return RenderWith<TQynVoodooPdfToTifConverter>(i_StrSource, i_StrDestinationDir, i_ExtObj);
}

// The read-only test is static, so it is stored as a plain function pointer; only the three
// converters bind this importer.
void TFileImporter::AddImportHandlers(TSupportedFileHandlers &io_Handlers)
{
    io_Handlers.ConvertOnImport_TIF = [this](const QString &i_StrSource, const QString &i_StrDir,
                                             TConvertedFileInfo *i_ExtObj) {
        return ConvertOnImport_TIF(i_StrSource, i_StrDir, i_ExtObj);
    };
    io_Handlers.ConvertOnImport_PDF = [this](const QString &i_StrSource, const QString &i_StrDir,
                                             TConvertedFileInfo *i_ExtObj) {
        return ConvertOnImport_PDF(i_StrSource, i_StrDir, i_ExtObj);
    };
    io_Handlers.ConvertOnImport_Copy = [this](const QString &i_StrSource, const QString &i_StrDir,
                                              TConvertedFileInfo *i_ExtObj) {
        return ConvertOnImport_Copy(i_StrSource, i_StrDir, i_ExtObj);
    };
    io_Handlers.GetReadOnlyState_PDF = &TFileImporter::GetReadOnlyState_PDF;
}

// The converted-file info is left untouched, so a copy carries no page count or threshold.
QString TFileImporter::ConvertOnImport_Copy(const QString &i_StrSource,
                                            const QString &i_StrDestinationDir,
                                            TConvertedFileInfo *)
{
    // The copy lands under a unique ".import-<uuid>.part" name in the tray folder, apart from any
    // tray name.
    const QString temp = i_StrDestinationDir + QStringLiteral("/.import-") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces) +
                         QStringLiteral(".part");
    if (const TDurableOutcome copied = CopyAside(i_StrSource, temp); !copied) {
        QynTrace(QStringLiteral("!!! copy of %1 failed: %2").arg(i_StrSource, copied.Detail()));
        if (IsStopped())
            return {}; // "Annuler" or the program's end: nothing to tell
        const QString text =
            TMessageFormat::Fill(qynTr("Une erreur est survenue durant la copie de %s."),
                                 {TqynMisc::ShortName(i_StrSource)});
        // A source that changed during the copy gets its own advice; any other failure gets the
        // durable outcome's wording through Told.
        TqynDialog::Error(copied.SourceChanged()
                              ? text + u'\n' +
                                    qynTr("Le fichier a été modifié pendant sa copie : "
                                          "recommencez quand il ne change plus.")
                              : TOutcome::OfDurable(copied).Told(text));
        // Marks the box as shown, so ShowImportFailure adds no second one for this file.
        m_bFailureShown = true;
        return {};
    }
    // Like a rendering, the copy takes its tray name once its metadata is written
    // (PlaceRendering): a run killed before leaves no document without its name and dates.
    DiscardPendingRendering();
    // A pending file with no work folder is how DiscardPendingRendering knows to delete the .part
    // file directly.
    m_StrPendingRendering = temp;
    // The tray name keeps the source's short name, fitted to tray rules; if that name is taken,
    // GetFreeFilename gives another.
    m_StrPendingTrayFile = TFreeFileName::GetFreeFilename(
        i_StrDestinationDir + QLatin1Char('/') +
            TFreeFileName::FitTrayName(TqynMisc::ShortName(i_StrSource)),
        &TFreeFileName::IsTrayNameTaken);
    return m_StrPendingTrayFile;
}

TDurableOutcome TFileImporter::CopyAside(const QString &i_StrSource, const QString &i_StrTarget)
{
    // A large file takes seconds to copy: the copy runs on a thread of its own while the window
    // keeps turning, and the import's "Annuler" or the program's end stops it.
    std::atomic<bool> cancelled{false};
    // The flag and the paths are captured by reference; they stay alive because this function does
    // not return before the copy's thread has ended.
    std::future<TDurableOutcome> copy = std::async(std::launch::async, [&] {
        return TDurableFile::Copy(i_StrSource, i_StrTarget, false, &cancelled);
    });
    // Every 20 ms events are pumped and, once stopped, the flag is raised; the loop still waits
    // for Copy to return, whatever it returns after the cancel.
    while (copy.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        if (m_UI)
            m_UI->ProcessMessages();
        if (IsStopped())
            cancelled = true;
    }
    return copy.get();
}

bool TFileImporter::GetReadOnlyState_PDF(const QString &i_StrFile)
{
    TQynPdfDocument::TeReadOnly state = TQynPdfDocument::TeReadOnly::No;
    QString reason;
    // Any std::exception from the examination is traced and taken as "not read-only"; only the
    // Unanswered state below reaches the caller as a throw.
    try {
        state = TQynPdfDocument().ReadOnlyState(i_StrFile, &reason);
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!!"), e);
        return false;
    }
    // Taken as "not read-only", a signed PDF would be converted and its signature lost.
    if (state == TQynPdfDocument::TeReadOnly::Unanswered)
        throw std::runtime_error(reason.toStdString());
    return state == TQynPdfDocument::TeReadOnly::Yes;
}

bool TFileImporter::GetFileReadOnlyState(const TListSupportedFile *i_List, const QString &i_StrFile)
{
    const TSupportedFile *row =
        i_List ? i_List->FoundByExtension(TqynMisc::ExtensionOf(i_StrFile)) : nullptr;
    // ExamineBeforeImport catches a throw from the row's test and refuses the file.
    return row != nullptr && row->GetFuncGetReadOnlyState()(i_StrFile);
}

QString TFileImporter::ConvertFileOnImport(const TListSupportedFile *i_List,
                                           const QString &i_StrSource,
                                           const QString &i_StrDestinationDir)
{
    const TSupportedFile *row =
        i_List ? i_List->FoundByExtension(TqynMisc::ExtensionOf(i_StrSource)) : nullptr;
    if (row == nullptr)
        return {};
    // A row with no conversion gets its own box here, and the flag keeps ShowImportFailure from
    // adding a second one.
    if (!row->FuncConvertOnImport()) {
        TqynDialog::Error(
            TMessageFormat::Fill(qynTr("Une erreur est survenue durant l'import de %s."),
                                 {TqynMisc::ShortName(i_StrSource)}));
        m_bFailureShown = true;
        return {};
    }
    TConvertedFileInfo info;
    const QString result = row->FuncConvertOnImport()(i_StrSource, i_StrDestinationDir, &info);
    // Rows without page references, judged from the source's extension, return the pending tray
    // name unregistered.
    if (result.isEmpty() || !TSupportedFileTables::HasPageReferences(i_StrSource))
        return result;

    // A rendering without its registered source would lose the dropped file: undo it.
    const IDSMPtr dsm = CurrentDSM();
    if (!dsm || !dsm->AddAFile(i_StrSource, info.PageCount(), info.Threshold(), result)) {
        QynTrace(QStringLiteral("!!! %1 not registered in the repository").arg(i_StrSource));
        QFile::remove(result);
        return {};
    }
    return result;
}

TOutcome TFileImporter::SaveNewMetadata(const TImportedDocument &i_Doc, bool i_bGEDTray)
{
    // The defaults choose the metadata kind from the tray kind.
    const std::unique_ptr<TMyMetadata> metadata = m_MetadataDefaults.NewMetadata(i_bGEDTray);
    try {
        metadata->Load(i_Doc.StrTrayFile, false);
        metadata->SetReadOnly(i_Doc.bReadOnly);
        return metadata->Save();
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!!"), e);
        // Any exception while loading or saving becomes a failed outcome with its text, so the
        // caller undoes this one document and the loop goes on.
        return TOutcome::Failed(QString::fromLocal8Bit(e.what()));
    }
}

void TFileImporter::RemoveImported(const QString &i_StrTrayFile)
{
    // QFile::remove fails quietly on a missing file, so this works whether or not the tray file
    // and its metadata were written.
    QFile::remove(i_StrTrayFile);
    QFile::remove(TMyMetadata::MetadataFileOf(i_StrTrayFile));
    const IDSMPtr dsm = CurrentDSM();
    // References left behind name no document and keep their pages counted: safe, traced.
    if (dsm && TSupportedFileTables::HasPageReferences(i_StrTrayFile))
        if (TOutcome released = dsm->DeleteDocumentRef(i_StrTrayFile); !released)
            QynTrace(QStringLiteral("!!! page references of %1 left behind: %2")
                         .arg(i_StrTrayFile, released.TraceText()));
}

// Checks run in this order: dangling link, non-regular file, empty file, then the row's read-only
// test. The first that fails records its reason for ShowImportFailure and returns nullopt.
std::optional<bool> TFileImporter::ExamineBeforeImport(const TListSupportedFile *i_List,
                                                       const QString &i_StrFile)
{
    const QFileInfo info(i_StrFile);
    // A link that leads nowhere: its target is gone, or the links loop.
    if (!info.exists() && info.isSymLink()) {
        QynTrace(QStringLiteral("!!! %1 is a link to nothing (gone or looping)").arg(i_StrFile));
        m_ConversionErrors.append(qynTr("Le fichier est un lien vers un fichier qui n'existe "
                                        "plus, ou une boucle de liens."));
        return std::nullopt;
    }
    // Links resolved: a FIFO would hold the import for ever, a device be read without end.
    if (info.exists() && !info.isFile()) {
        QynTrace(QStringLiteral("!!! %1 is not a regular file").arg(i_StrFile));
        m_ConversionErrors.append(qynTr("Le fichier n'est pas un fichier ordinaire (tube, "
                                        "périphérique ou lien vers l'un d'eux)."));
        return std::nullopt;
    }
    // A zero-byte file stops here, before any converter runs.
    if (info.isFile() && info.size() == 0) {
        QynTrace(QStringLiteral("!!! %1 is empty").arg(i_StrFile));
        m_ConversionErrors.append(qynTr("Le fichier est vide."));
        return std::nullopt;
    }
    try {
        return GetFileReadOnlyState(i_List, i_StrFile);
    } catch (const std::exception &e) {
        QynTrace(QStringLiteral("!!! %1 could not be examined: %2")
                     .arg(i_StrFile, QString::fromUtf8(e.what())));
        // Whatever row threw, the reason recorded is the text for an unanswered PDF examination.
        m_ConversionErrors.append(TQynPdfDocument::UnansweredText());
        return std::nullopt;
    }
}

void TFileImporter::ShowImportFailure(const QString &i_StrFile)
{
    if (m_bFailureShown)
        return;
    QString message = TMessageFormat::Fill(qynTr("Une erreur est survenue durant l'import de %s."),
                                           {TqynMisc::ShortName(i_StrFile)});
    // Reasons go under the sentence, one per line: with two reasons the box shows three lines.
    if (!m_ConversionErrors.isEmpty())
        message += QLatin1Char('\n') + m_ConversionErrors.join(QLatin1Char('\n'));
    TqynDialog::Error(message);
    m_bFailureShown = true;
}

void TFileImporter::ReportRefused(const QStringList &i_Refused)
{
    if (i_Refused.isEmpty() || m_Notifier == nullptr)
        return;
    // One name gives a single sentence. Several give the heading, then the names joined by ", "
    // and a closing period, e.g. "a.doc, b.xls.".
    const QString message =
        i_Refused.size() == 1
            ? TMessageFormat::Fill(qynTr("Le fichier %s ne peut pas être importé."), {i_Refused[0]})
            : qynTr("Les fichiers suivants ne peuvent pas être importés :") + QLatin1Char('\n') +
                  i_Refused.join(QStringLiteral(", ")) + QLatin1Char('.');
    m_Notifier->Warning(qynTr("Import de document(s)"), message);
}

TImportResult TFileImporter::ImportDroppedFiles(const QStringList &i_Files,
                                                const QString &i_StrTrayDir,
                                                const TListSupportedFile &i_List, bool i_bGEDTray,
                                                const TFuncOnImported &i_OnImported,
                                                const QStringList &i_Refused)
{
    TImportResult result;
    result.Refused = i_Refused;
    const int n = static_cast<int>(i_Files.size());
    using Panel = IImportSendUI::TeProgressPanel;
    if (m_UI) {
        m_UI->BeginBusy();
        // The panel is opened for n + 1 steps, and one ProgressStep is made per file.
        m_UI->ProgressOpen(Panel::Import, qynTr("Veuillez patienter..."), n + 1);
    }
    // The panel closes and the window comes back also when something throws.
    struct TRestore
    {
        IImportSendUI *UI;
        ~TRestore()
        {
            if (UI) {
                UI->ProgressClose(Panel::Import);
                UI->EndBusy();
            }
        }
    } restore{m_UI};

    // The stop test is read before each file, so after a stop the remaining files are neither
    // imported nor listed as refused.
    for (int i = 0; i < n && !IsStopped(); ++i) {
        // The caption is kept in a member because ProcessMessage_Converter builds the page
        // progress on it: the third of five files reads "Import de documents (3 sur 5)".
        FMemoProgPanelMainCaption = TMessageFormat::Fill(
            qynTr("Import de documents (%d sur %d)"), {QString::number(i + 1), QString::number(n)});
        if (m_UI) {
            m_UI->ProgressStep(Panel::Import, FMemoProgPanelMainCaption + QStringLiteral("..."));
            m_UI->ProcessMessages();
        }
        const QString &path = i_Files.at(i);
        // An unsupported extension adds the file's short name to Refused; it is told in the
        // closing balloon, not in a box.
        if (i_List.FoundByExtension(TqynMisc::ExtensionOf(path)) == nullptr) {
            result.Refused.append(TqynMisc::ShortName(path));
            continue;
        }
        TImportedDocument doc;
        // The error list and box flag are reset before any step of this file can fill them.
        m_ConversionErrors.clear();
        m_bFailureShown = false;
        const std::optional<bool> readOnly = ExamineBeforeImport(&i_List, path);
        if (!readOnly) {
            ShowImportFailure(path);
            continue;
        }
        doc.StrTrayFile = ConvertFileOnImport(&i_List, path, i_StrTrayDir);
        // The row is looked up from the returned tray name, so a rendering gets the row of its
        // .tif name rather than its source's row.
        doc.Row = i_List.FoundByExtension(TqynMisc::ExtensionOf(doc.StrTrayFile));
        // The read-only state is kept only for a document that was made.
        doc.bReadOnly = !doc.StrTrayFile.isEmpty() && *readOnly;
        // Without its metadata file a read-only original would later be sent as its rendering:
        // such an import is undone like a failed conversion.
        if (!doc.StrTrayFile.isEmpty()) {
            if (TOutcome saved = SaveNewMetadata(doc, i_bGEDTray); !saved) {
                QynTrace(QStringLiteral("!!! metadata of %1 not written: %2")
                             .arg(doc.StrTrayFile, saved.TraceText()));
                // Told with the import's failure below.
                m_ConversionErrors.append(saved.Failed()->UserText());
                RemoveImported(doc.StrTrayFile);
                doc.StrTrayFile.clear();
            }
        }
        // The rendering takes its tray name last.
        if (!doc.StrTrayFile.isEmpty() && !PlaceRendering(doc.StrTrayFile)) {
            RemoveImported(doc.StrTrayFile);
            doc.StrTrayFile.clear();
        }
        // Called in every case, so a pending file left by a failed step is removed before the next
        // file begins.
        DiscardPendingRendering();
        if (doc.StrTrayFile.isEmpty()) {
            // A stopped import says nothing of the file it was converting: nothing is kept.
            if (!IsStopped())
                ShowImportFailure(path);
            continue;
        }
        result.Imported.append(doc);
        // The callback sees only a fully placed document, with its final name, row and read-only
        // state.
        if (i_OnImported)
            i_OnImported(doc);
    }
    // The balloon lists the drop's own refusals first, then the unsupported files, in drop order.
    ReportRefused(result.Refused);
    return result;
}
