/*
 * Wraps one ScanJob and a selected device name. Selection matches a scanner by its display name
 * and keeps its backend name, which the capability, feeder and request calls then use. Acquire
 * raises the busy flag and starts the job; the job's page signal is forwarded unchanged. Its
 * finished signal lowers the flag and is re-emitted. User-facing errors always go to the trace
 * and, when a handler is set, to that handler.
 */
#include "scanning/ScanEngine.h"

#include "foundation/MessageFormat.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynTranslate.h"
#include "platform/scanner/SaneBackend.h"
#include "platform/scanner/ScanJob.h"
#include "scanning/HALIOParamsVals.h"

TScanEngine *gScanEngine = nullptr;

namespace {

bool isKnownMode(TeModeScanner i_Mode)
{
    // Any other enum value makes listing and selection fail with the unexpected-mode error.
    return i_Mode == TeMode_TWAIN || i_Mode == TeMode_WIA;
}

QString unexpectedMode(TeModeScanner i_Mode)
{
    // The %d placeholder receives the enum's numeric value.
    return TMessageFormat::Fill(qynTr("Le type de scanner est imprévu (%d)."),
                                {QString::number(static_cast<int>(i_Mode))});
}

} // namespace

TScanEngine::TScanEngine(TeModeScanner i_eModeScanner, QObject *i_Parent)
    : QObject(i_Parent)
    , m_eModeScanner(i_eModeScanner)
    , m_Job(std::make_unique<scanner::ScanJob>())
{
    connect(m_Job.get(), &scanner::ScanJob::pageAcquired, this, &TScanEngine::PageAcquired);
    // With this as the context object, the lambda is disconnected once the engine is destroyed.
    connect(m_Job.get(), &scanner::ScanJob::finished, this,
            [this](const scanner::ScanResult &i_Result) {
                // The flag is lowered before the signal is emitted, so a receiver of
                // AcquisitionFinished can call Acquire again without being refused as busy.
                m_bIsBusy = false;
                // Only outcomes other than Ok are traced, with the status name, the image count
                // and the backend message.
                if (i_Result.status != scanner::ScanStatus::Ok) {
                    QynTrace(QStringLiteral("Acquisition: %1 after %2 image(s): %3")
                                 .arg(scanner::statusName(i_Result.status))
                                 .arg(i_Result.images)
                                 .arg(i_Result.message));
                }
                emit AcquisitionFinished(i_Result);
            });
}

TScanEngine::~TScanEngine()
{
    m_Job.reset(); // cancels and joins a running batch
}

void TScanEngine::EndScanners()
{
    using Outcome = scanner::SaneBackend::ShutdownOutcome;
    switch (scanner::SaneBackend::shutdown()) {
    case Outcome::Ended:
        QynTrace(QStringLiteral("Scanner library ended"));
        break;
    case Outcome::WrongThread:
        QynTrace(QStringLiteral("Scanner library not ended: it was started by another thread"));
        break;
    // Nothing is traced when the library was never started or has already ended.
    case Outcome::NotStarted:
    case Outcome::AlreadyEnded:
        break;
    }
}

void TScanEngine::FillWithScannerNames(QStringList *i_Strings)
{
    // A null list is reported to the user; nothing else is touched.
    if (!i_Strings) {
        ReportError(qynTr("L'objet d'acquisition n'est pas spécifié."));
        return;
    }
    // Cleared first, so each failure path below leaves an empty list rather than stale names.
    i_Strings->clear();
    if (!isKnownMode(m_eModeScanner)) {
        ReportError(unexpectedMode(m_eModeScanner));
        return;
    }
    QString error;
    const auto devices = scanner::SaneBackend::listDevices(&error);
    // A failed listing is only traced, not shown to the user; the list stays empty.
    if (!devices) {
        QynTrace(QStringLiteral("Scanner list unavailable: %1").arg(error));
        return;
    }
    for (const auto &device : *devices) {
        // Display names are used here because SetScannerSourceByName compares against them.
        i_Strings->append(device.displayName());
    }
}

bool TScanEngine::SetScannerSourceByName(const QString &i_StrScannerName)
{
    // The previous selection is dropped first, so a failed lookup leaves no scanner selected and a
    // later Acquire refuses with the select-a-scanner message.
    FIsScanFound = false;
    m_SelectedDevice.clear();
    if (!isKnownMode(m_eModeScanner)) {
        ReportError(unexpectedMode(m_eModeScanner));
        return false;
    }
    // Here a listing failure is not traced; the result is simply false.
    const auto devices = scanner::SaneBackend::listDevices();
    if (devices) {
        for (const auto &device : *devices) {
            if (device.displayName() == i_StrScannerName) {
                // The backend name is kept, not the display name, because BuildRequest copies it
                // into the request.
                m_SelectedDevice = device.name;
                FIsScanFound = true;
                break;
            }
        }
    }
    return FIsScanFound;
}

std::optional<scanner::Capabilities> TScanEngine::GetCapabilities(QString *o_Error) const
{
    // With no selection, nullopt is returned without touching o_Error.
    if (m_SelectedDevice.isEmpty()) {
        return std::nullopt;
    }
    return scanner::SaneBackend::capabilities(m_SelectedDevice, o_Error);
}

scanner::FeederPaper TScanEngine::FeederPaper() const
{
    if (m_SelectedDevice.isEmpty()) {
        return scanner::FeederPaper::Unknown;
    }
    QString error;
    const scanner::FeederPaper paper = scanner::SaneBackend::feederPaper(m_SelectedDevice, &error);
    // A reported error is only traced; the paper value is still returned.
    if (!error.isEmpty()) {
        QynTrace(QStringLiteral("Feeder sensor unavailable: %1").arg(error));
    }
    return paper;
}

scanner::ScanRequest TScanEngine::BuildRequest(const TSConfigNumerisation &i_Config,
                                               const THALIOParamsVals &i_Preset, int i_Pages,
                                               bool i_bDuplex) const
{
    scanner::ScanRequest request;
    request.device = m_SelectedDevice;
    // Plateau maps to Flatbed and Automatique to Automatic; every other placement maps to Feeder.
    switch (i_Config.eEmplacementDocument) {
    case Plateau:
        request.source = scanner::Source::Flatbed;
        break;
    case Automatique:
        request.source = scanner::Source::Automatic;
        break;
    default:
        request.source = scanner::Source::Feeder;
        break;
    }
    request.duplex = i_bDuplex;
    request.dpi = i_Preset.Dpi();
    request.colour = i_Preset.ScanColourMode();
    // Only A3 selects A3; every other page format becomes A4.
    request.paper =
        i_Config.eFormatPage == TeFormat_A3 ? scanner::PaperSize::A3 : scanner::PaperSize::A4;
    // A zero or negative count is stored as 0; for example, -1 gives 0.
    request.maxImages = i_Pages > 0 ? i_Pages : 0;
    return request;
}

bool TScanEngine::Acquire(const scanner::ScanRequest &i_Request)
{
    // The flag can also be raised through SetBusy, so either the flag or a running job blocks a
    // new batch.
    if (m_bIsBusy || m_Job->isRunning()) {
        ReportError(qynTr("Le scanner est occupé."));
        return false;
    }
    if (i_Request.device.isEmpty()) {
        ReportError(qynTr("Veuillez sélectionner un scanner depuis la fenêtre de configuration."));
        return false;
    }
    // The flag is raised before start and lowered again when start refuses, so a failed start
    // leaves the engine free; that failure is not reported here.
    m_bIsBusy = true;
    if (!m_Job->start(i_Request)) {
        m_bIsBusy = false;
        return false;
    }
    return true;
}

void TScanEngine::CancelAcquisition()
{
    m_Job->cancel();
}

void TScanEngine::WaitForAcquisition()
{
    m_Job->waitForWorker();
}

QString TScanEngine::StatusMessage(scanner::ScanStatus i_Status)
{
    // Ok gives an empty text, and any status not listed gets the generic failure text. Busy and
    // DeviceNotFound reuse the texts of Acquire's own errors.
    switch (i_Status) {
    case scanner::ScanStatus::Ok:
        return {};
    case scanner::ScanStatus::Cancelled:
        return qynTr("La numérisation a été annulée.");
    case scanner::ScanStatus::NoPaper:
        return qynTr("Aucun document n'a été détecté dans le bac.");
    case scanner::ScanStatus::Jammed:
        return qynTr("Le papier est coincé dans le scanner.");
    case scanner::ScanStatus::Busy:
        return qynTr("Le scanner est occupé.");
    case scanner::ScanStatus::CoverOpen:
        return qynTr("Le capot du scanner est ouvert.");
    case scanner::ScanStatus::DeviceNotFound:
        return qynTr("Veuillez sélectionner un scanner depuis la fenêtre de configuration.");
    default:
        return qynTr("La numérisation a échoué.");
    }
}

void TScanEngine::ReportError(const QString &i_Text) const
{
    // The trace happens even when no handler is set.
    QynTrace(i_Text);
    if (FFuncOnError) {
        FFuncOnError(i_Text);
    }
}
