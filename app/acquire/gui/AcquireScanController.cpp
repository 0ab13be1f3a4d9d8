/*
 * Runs scanning for the main window. The Scanner button and the tree-menu commands each check disk
 * room, commit pending edits and make sure a scanner is there. Each then builds a TScanPlan fitted
 * to the device's duplex ability and runs Acquire. Acquire waits in a local event loop while
 * engine pages feed a TScanSession, then the result goes to Report and a tree selection.
 * SetupScanner learns duplex and the brightness/contrast ranges, and it writes m_bScannerFound and
 * ScannerChanged into the shared TAcquireScanState, which Acquire reads to select the device
 * again. Slider moves go to the model's TScanAdjustments and are drawn back from it.
 * DocumentSaved, as session observer, adds each new file to the tray being scanned.
 */
#include "app/acquire/gui/AcquireScanController.h"

#include "app/acquire/AcquireModel.h"
#include "app/acquire/DiskRoom.h"
#include "app/acquire/gui/AcquireServices.h"
#include "app/acquire/gui/AcquireState.h"
#include "app/acquire/gui/AcquireUi.h"
#include "app/acquire/gui/TreeCommands.h"
#include "foundation/QynDialog.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynNotifier.h"
#include "foundation/QynTranslate.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynCyPanel.h"
#include "foundation/gui/QynCyProgressionPanel.h"
#include "foundation/gui/QynImage.h"
#include "scanning/ConfigNumerisation.h"
#include "scanning/ScanEngine.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSlider>

TAcquireScanController::TAcquireScanController(TTopBarUi &i_Top, const TProgressUi &i_Progress,
                                               TAcquireModel &i_Model, TTreeCommands &i_Commands,
                                               TAcquireScanState &io_State,
                                               TScanServices i_Services, QObject *i_Parent)
    : QObject(i_Parent)
    , m_Top(i_Top)
    , m_Progress(i_Progress)
    , m_Model(i_Model)
    , m_Commands(i_Commands)
    , m_State(io_State)
    , m_Services(std::move(i_Services))
{
    // The click runs a whole scan before returning, because Acquire spins its own event loop.
    connect(m_Top.BtNumeriser, &QAbstractButton::clicked, this,
            &TAcquireScanController::SBToutNumeriserClick);
    // Append items: false/false adds one page on one side, and true as the first argument takes
    // every page in the feeder.
    m_Commands.Register(TreeMenuItem::AddOnePage, [this] { AddPages(false, false); });
    m_Commands.Register(TreeMenuItem::AddAllPages, [this] { AddPages(true, false); });
    OfferDuplexItems(); // none before a device is known to have duplex
    m_Commands.Register(TreeMenuItem::ReplacePage, [this] { MIRemplacerPageClick(); });
    // The engine's own errors (an unexpected scanner type, no scanner selected) are the user's.
    if (m_Services.Engine)
        m_Services.Engine->SetErrorHandler([](const QString &i_Text) {
            TqynDialog::Error(i_Text);
            return 0;
        });
    // Double-clicks on the two icons reach eventFilter, which resets the matching adjustment to 0.
    m_Top.ImgLuminosite->installEventFilter(this);
    m_Top.ImgContraste->installEventFilter(this);
    // The bars show the model's positions; a move the model holds otherwise is drawn back.
    TScanAdjustments &adjustments = m_Model.ScanAdjustments;
    connect(&adjustments, &TScanAdjustments::Changed, this,
            &TAcquireScanController::ShowAdjustments);
    // Each move is written to the model first, then the slider is set back to the model's value
    // with signals blocked. A value the model does not keep therefore does not stick, and this
    // handler is not entered again.
    connect(m_Top.TrackBBright, &QSlider::valueChanged, this, [this](int i_iPosition) {
        m_Model.ScanAdjustments.SetBrightness(i_iPosition);
        ShowAdjustments();
    });
    connect(m_Top.TrackBContrast, &QSlider::valueChanged, this, [this](int i_iPosition) {
        m_Model.ScanAdjustments.SetContrast(i_iPosition);
        ShowAdjustments();
    });
}

TAcquireScanController::~TAcquireScanController() = default;

void TAcquireScanController::StopForClose()
{
    // Only a scan started by Acquire (m_bAcquiring) is cancelled; otherwise closing does nothing
    // here.
    if (m_bAcquiring && m_Services.Engine) {
        QynTrace(QStringLiteral("The window closes during a scan: the scan is stopped"));
        m_Services.Engine->CancelAcquisition();
    }
}

TSConfigNumerisation &TAcquireScanController::Config() const
{
    // Falls back to the global settings when no settings object was injected; callers receive a
    // reference they may change.
    return m_Services.Config ? *m_Services.Config : gConfigNumerisation;
}

TSConfigNumerisation TAcquireScanController::ScanConfig() const
{
    // A copy: resolving the automatic source here never writes back into the stored settings, so
    // every scan senses the feeder again.
    TSConfigNumerisation config = Config();
    if (config.eEmplacementDocument == Automatique && m_Services.Engine) {
        // Asking the sensor opens the device, which some scanners take a moment to do.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The test hook replaces the engine's sensor read when it is set.
        const scanner::FeederPaper paper = m_Services.SenseFeederPaper
                                               ? m_Services.SenseFeederPaper()
                                               : m_Services.Engine->FeederPaper();
        QApplication::restoreOverrideCursor();
        // Automatique is replaced by a concrete source that TScanPlanner picks from the sensed
        // paper state.
        config.eEmplacementDocument = TScanPlanner::ResolveSource(Automatique, paper);
        QynTrace(QStringLiteral("Automatic source: %1")
                     .arg(TSConfigNumerisation::EmplacementName(config.eEmplacementDocument)));
    }
    return config;
}

const THALIOParamsVals &TAcquireScanController::GetScanPresetOfTray(int) const
{
    // The tray index is ignored: every tray uses the same black-and-white preset.
    return m_oScanParam_BlackAndWhite;
}

bool TAcquireScanController::SetupScanner()
{
    TScanEngine *engine = m_Services.Engine;
    // The SelectScanner hook wins when set; otherwise the engine selects the configured default
    // scanner by name, and no engine counts as not found.
    const bool found = m_Services.SelectScanner
                           ? m_Services.SelectScanner()
                           : engine && engine->SetScannerSourceByName(Config().StrScannerDefaut);
    m_State.m_bScannerFound = found;
    // With no scanner, the duplex items are removed and both bars are emptied. The button and all
    // adjustment widgets are hidden, so no scan can start from the top bar.
    if (!found) {
        m_bDeviceDuplex = false;
        OfferDuplexItems();
        m_Model.ScanAdjustments.SetBars({}, {});
        for (QWidget *w : std::initializer_list<QWidget *>{m_Top.BtNumeriser, m_Top.TrackBBright,
                                                           m_Top.TrackBContrast,
                                                           m_Top.ImgLuminosite, m_Top.ImgContraste})
            w->hide();
        return false;
    }
    QString error;
    const std::optional<scanner::Capabilities> caps =
        engine ? engine->GetCapabilities(&error) : std::nullopt;
    if (!caps)
        QynTrace(QStringLiteral("Scanner capabilities unavailable: %1").arg(error));
    // A device that cannot say is taken for one without duplex: scanning one side is told,
    // documents split on both sides of sheets that have one are not.
    m_bDeviceDuplex = caps && caps->hasDuplex;
    OfferDuplexItems();
    TScanAdjustments &adjustments = m_Model.ScanAdjustments;
    // Missing capabilities give TrackBar a nullopt. ApplyTrackBar then shows or hides each slider
    // according to the bar returned.
    adjustments.SetBars(TScanPlanner::TrackBar(caps ? caps->brightness : std::nullopt),
                        TScanPlanner::TrackBar(caps ? caps->contrast : std::nullopt));
    ApplyTrackBar(adjustments.BrightnessBar(), m_Top.TrackBBright, m_Top.ImgLuminosite);
    ApplyTrackBar(adjustments.ContrastBar(), m_Top.TrackBContrast, m_Top.ImgContraste);
    // Ranges are applied first with signals blocked, then positions, so the model's positions are
    // drawn within the new ranges.
    ShowAdjustments();
    // With a company open, a scanner found now (the configuration window's OK) allows scanning
    // at once.
    if (m_Services.Areas && m_Model.Session.IsOpen())
        m_Services.Areas->SetCanScan(true);
    else
        ShowScanControls(m_Services.Areas && m_Services.Areas->CanScan());
    // Tells the next Acquire to select the configured scanner by name again and put its device
    // into the request.
    m_State.ScannerChanged = true;
    return true;
}

void TAcquireScanController::OfferDuplexItems()
{
    // As the configuration window's "Recto verso": only for a device that scans both sides.
    const auto handler = [this](bool i_bAllPages) {
        // An empty THandler takes the item away. Each lambda captures its own i_bAllPages, so the
        // two items keep their page modes.
        return m_bDeviceDuplex
                   ? TTreeCommands::THandler([this, i_bAllPages] { AddPages(i_bAllPages, true); })
                   : TTreeCommands::THandler();
    };
    m_Commands.Register(TreeMenuItem::AddOnePageDuplex, handler(false));
    m_Commands.Register(TreeMenuItem::AddAllPagesDuplex, handler(true));
}

void TAcquireScanController::ShowScanControls(bool i_bCanScan)
{
    // Both need a found scanner besides permission. The adjustment panel also needs at least one
    // visible bar, so brightness alone still shows it.
    m_Top.BtNumeriser->setVisible(i_bCanScan && m_State.m_bScannerFound);
    m_Top.PanAdjustScan->setVisible(i_bCanScan && m_State.m_bScannerFound &&
                                    (BrightnessBar().bVisible || ContrastBar().bVisible));
}

void TAcquireScanController::ApplyTrackBar(const TScanTrackBar &i_Bar, QSlider *i_Slider,
                                           QWidget *i_Icon)
{
    if (i_Bar.bVisible) {
        // Blocked so that a range change clamping the value does not reach the model through the
        // valueChanged lambdas.
        const QSignalBlocker block(i_Slider);
        i_Slider->setRange(i_Bar.iMin, i_Bar.iMax);
        i_Slider->setTickInterval(i_Bar.iTick);
        i_Slider->setSingleStep(i_Bar.iTick);
    }
    i_Slider->setVisible(i_Bar.bVisible);
    i_Icon->setVisible(i_Bar.bVisible);
}

void TAcquireScanController::ShowAdjustments()
{
    const TScanAdjustments &adjustments = m_Model.ScanAdjustments;
    // Positions always come from the model; blocking signals keeps setValue from calling the
    // valueChanged handlers back.
    for (const auto &[slider, position] :
         {std::pair{m_Top.TrackBBright, adjustments.Brightness()},
          std::pair{m_Top.TrackBContrast, adjustments.Contrast()}}) {
        const QSignalBlocker block(slider);
        slider->setValue(position);
    }
}

const TScanTrackBar &TAcquireScanController::BrightnessBar() const
{
    return m_Model.ScanAdjustments.BrightnessBar();
}

const TScanTrackBar &TAcquireScanController::ContrastBar() const
{
    return m_Model.ScanAdjustments.ContrastBar();
}

void TAcquireScanController::ImgLuminositeDblClick()
{
    // Zero is the reset position; ShowAdjustments then draws whatever the model kept.
    m_Model.ScanAdjustments.SetBrightness(0);
    ShowAdjustments();
}

void TAcquireScanController::ImgContrasteDblClick()
{
    m_Model.ScanAdjustments.SetContrast(0);
    ShowAdjustments();
}

bool TAcquireScanController::eventFilter(QObject *i_Watched, QEvent *i_Event)
{
    // Only double-clicks are acted on, and the event is always passed on, never eaten.
    if (i_Event->type() == QEvent::MouseButtonDblClick) {
        if (i_Watched == m_Top.ImgLuminosite)
            ImgLuminositeDblClick();
        else if (i_Watched == m_Top.ImgContraste)
            ImgContrasteDblClick();
    }
    return QObject::eventFilter(i_Watched, i_Event);
}

bool TAcquireScanController::EnsureScanner()
{
    // A scanner the engine already reports as found is enough, and nothing is shown.
    if (m_Services.Engine && m_Services.Engine->IsScanFound())
        return true;
    // A box, read before the configuration window opens over the window (a notice would sit
    // behind it).
    TqynDialog::Warning(qynTr("Merci de vérifier qu'un scanner est correctement sélectionné et "
                              "cliquez sur OK pour continuer."),
                        qynTr("Avertissement"));
    // Only OK (1) from the configuration window leads to a fresh SetupScanner; a missing hook or
    // any other result stops the command.
    if (!m_Services.ShowScanConfiguration ||
        m_Services.ShowScanConfiguration(m_Services.Window) != 1)
        return false;
    return SetupScanner();
}

TScanTray TAcquireScanController::CurrentScanTray() const
{
    const TCompanySession &session = m_Model.Session;
    TScanTray tray;
    tray.Folder = session.CurrentFolder();
    tray.bGEDTray = session.IsCurrentGed();
    tray.DSM = session.Repository();
    // The hook is optional; without it the tray keeps TScanTray's default metadata.
    if (m_Services.MetadataDefaults)
        tray.MetadataDefaults = m_Services.MetadataDefaults();
    return tray;
}

TScanOutcome TAcquireScanController::Acquire(const TScanPlan &i_Plan, TScanSession &io_Session)
{
    TScanEngine *engine = m_Services.Engine;
    // Even with no engine, the session is finished, so the caller gets a DeviceNotFound outcome
    // from it like any other.
    if (!engine) {
        scanner::ScanResult none;
        none.status = scanner::ScanStatus::DeviceNotFound;
        return io_Session.Finish(none);
    }
    // A copy carrying the plan's source, so the stored configuration keeps its own source setting.
    TSConfigNumerisation config = Config();
    config.eEmplacementDocument = i_Plan.eSource;
    scanner::ScanRequest request =
        engine->BuildRequest(config, GetScanPreset(), i_Plan.iPages, i_Plan.bDuplex);
    // The model's values, not the slider positions, go to the scanner.
    request.brightness = m_Model.ScanAdjustments.BrightnessValue();
    request.contrast = m_Model.ScanAdjustments.ContrastValue();
    if (m_Services.AdjustRequest)
        m_Services.AdjustRequest(request);
    // When the scanner was set up since the last scan, it is selected again by name and its device
    // replaces the one BuildRequest put in.
    if (m_State.ScannerChanged) {
        m_State.ScannerChanged = false;
        engine->SetScannerSourceByName(Config().StrScannerDefaut);
        request.device = engine->SelectedDevice();
    }
    if (request.device.isEmpty()) {
        // The configured scanner is gone: the user is asked to choose one (a warning).
        TScanOutcome none;
        none.Status = scanner::ScanStatus::DeviceNotFound;
        return none;
    }
    // The busy case is warned here, so Report stays silent for it.
    if (engine->IsBusy()) {
        TqynDialog::Warning(qynTr("Le scanner est occupé."));
        TScanOutcome busy;
        busy.Status = scanner::ScanStatus::Busy;
        return busy;
    }

    // Shared state for the scan under way; the page counter starts at 0 and then follows the
    // session in the PageAcquired handler.
    m_State.m_eModeDigitalisationActuel = i_Plan.Settings.Mode;
    m_State.m_iNbPagesVouluesParDocument = i_Plan.Settings.iPagesPerDocument;
    m_State.m_bRectoVersoActuel = i_Plan.bDuplex;
    m_State.m_iNbPagesNumeriseesDocumentActuel = 0;

    // Busy until the acquisition ends: no tray clicks, drops or sends; Cancel offered.
    const TActivityScope step(&m_Model.Activity, TeActivity::Scanning);
    // m_bAcquiring stops the commands from starting again from inside the nested loop, and lets
    // StopForClose cancel.
    m_bAcquiring = true;
    m_Session = &io_Session;
    // The click permission is saved so it is put back exactly as it was, not simply turned on.
    const bool couldClick = m_Services.Areas && m_Services.Areas->CanClick();
    if (m_Services.Areas)
        m_Services.Areas->SetCanClick(false);
    TQynCyProgressionPanel *panel = m_Progress.cyProgPanTraitement;
    const QString caption = panel ? panel->Caption() : QString();
    if (panel)
        panel->SetCaption(qynTr("Numérisation en cours..."));
    if (m_Services.Busy) {
        m_Services.Busy->OpenPanel(panel);
        // Cancel goes to the engine; the loop below quits only when AcquisitionFinished arrives.
        m_Services.Busy->OfferCancel([engine] { engine->CancelAcquisition(); });
    }
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The guard undoes every change above however the function leaves. It runs after
    // io_Session.Finish, so the session completes while the window is still busy.
    const auto restore = qScopeGuard([&] {
        QApplication::restoreOverrideCursor();
        if (m_Services.Busy)
            m_Services.Busy->ClosePanel(panel);
        if (panel)
            panel->SetCaption(caption);
        if (m_Services.Areas)
            m_Services.Areas->SetCanClick(couldClick);
        m_Session = nullptr;
        m_bAcquiring = false;
    });

    // A local loop lets engine signals and other GUI events arrive while this call waits. This is
    // why each command checks m_bAcquiring first.
    QEventLoop loop;
    scanner::ScanResult result;
    const QMetaObject::Connection pages = connect(
        engine, &TScanEngine::PageAcquired, this, [this, &io_Session](const QImage &i_Page, int) {
            io_Session.OnPage(i_Page);
            m_State.m_iNbPagesNumeriseesDocumentActuel =
                io_Session.PagesScannedForCurrentDocument();
        });
    // result and loop are captured by reference; both connections are cut before they leave scope.
    const QMetaObject::Connection end =
        connect(engine, &TScanEngine::AcquisitionFinished, this,
                [&loop, &result](const scanner::ScanResult &i_Result) {
                    result = i_Result;
                    loop.quit();
                });
    // When the engine refuses to start, no finish signal will come, so the loop is skipped and the
    // result is marked Failed.
    if (engine->Acquire(request))
        loop.exec();
    else
        result.status = scanner::ScanStatus::Failed;
    // Disconnecting before Finish keeps late pages away from a finished session.
    disconnect(pages);
    disconnect(end);
    return io_Session.Finish(result);
}

bool TAcquireScanController::HasRoomToScan() const
{
    // Asks the current folder's disk for DiskRoom::kScanBytes with the scan lead text; false stops
    // the command.
    return DiskRoom::Ask(DiskRoom::ScanLead(), m_Model.Session.CurrentFolder(),
                         DiskRoom::kScanBytes);
}

void TAcquireScanController::SBToutNumeriserClick()
{
    // ScanFinished is emitted on every exit, refusals before any page included.
    const auto done = qScopeGuard([this] { emit ScanFinished(); });
    TCompanySession &session = m_Model.Session;
    TTrayDocuments &docs = m_Model.Documents;
    // Refused during a scan, while another activity runs, or without an open company and a current
    // tray.
    if (m_bAcquiring || !m_Model.Activity.MayStart() || !session.IsOpen() || !session.Current())
        return;
    // Unsaved edits are written first; the scan waits for them. A full disk is told before.
    if (!HasRoomToScan() || !docs.CommitCurrent() || !EnsureScanner())
        return;
    // The open document is left with the selection; a scan aimed at the trash goes to the
    // unfiled tray.
    if (!m_Model.Selection.Clear())
        return;
    if (session.Current()->Kind == TrayKind::Trash &&
        !session.SetCurrentTray(session.IndexOf(TrayKind::Unclassified)))
        return;
    // Read by DocumentSaved to count new files into this tray; it is reset to -1 right after, so
    // later saves are not counted.
    m_iScanTray = session.CurrentTray();

    // ScanConfig resolves the source before planning, and ForTheDevice then drops duplex if the
    // device lacks it.
    const TScanPlan plan = ForTheDevice(TScanPlanner::ScanAll(ScanConfig(), GetScanPreset()));
    TScanSession scan(CurrentScanTray(), plan.Settings, this);
    const TScanOutcome outcome = Acquire(plan, scan);
    m_iScanTray = -1;
    Report(outcome);
    // The last new document is selected, open and expanded, as the user would look at it next.
    if (!outcome.Documents.isEmpty())
        Select(docs.IndexOfFile(outcome.Documents.last()), -1);
}

void TAcquireScanController::AddPages(bool i_bAllPages, bool i_bDuplex)
{
    const auto done = qScopeGuard([this] { emit ScanFinished(); });
    TTrayDocuments &docs = m_Model.Documents;
    const int index = docs.Current();
    // Needs a current document bound to its pages.
    if (m_bAcquiring || index < 0 || !docs.Pages().IsBound())
        return;
    // Unsaved edits are written first: the scan rewrites the document from its file.
    if (!HasRoomToScan() || !docs.CommitCurrent() || !EnsureScanner())
        return;
    // The file name, not the index, identifies the document across the scan; the index is looked
    // up again afterwards.
    const QString file = docs.FileName(index);
    m_Model.Selection.Clear();
    const TScanPlan plan =
        ForTheDevice(TScanPlanner::AddPages(ScanConfig(), GetScanPreset(), i_bAllPages, i_bDuplex));
    TScanSession scan(CurrentScanTray(), plan.Settings, this, TeScanPurpose::Append, file);
    const TScanOutcome outcome = Acquire(plan, scan);
    Report(outcome);
    // A document no longer listed ends the command without a selection.
    const int reopened = docs.IndexOfFile(file);
    if (reopened < 0)
        return;
    // The count grows by kept pages only, so blanks the session dropped are not counted. For
    // example, 3 pages plus 2 kept out of 4 received gives 5.
    if (!outcome.Documents.isEmpty())
        docs.SetPageCount(reopened, docs.At(reopened).PageCount + outcome.iPagesKept);
    Select(reopened, -1);
}

void TAcquireScanController::MIRemplacerPageClick()
{
    const auto done = qScopeGuard([this] { emit ScanFinished(); });
    TTrayDocuments &docs = m_Model.Documents;
    const int index = docs.Current();
    const QList<SelectedNode> selection = m_Commands.Selection();
    // Only a single page node of the open document can be replaced, and the first selected node
    // decides.
    if (m_bAcquiring || index < 0 || selection.isEmpty() || !selection.first().IsPage() ||
        selection.first().Document != index)
        return;
    const int page = selection.first().Page;
    if (!HasRoomToScan() || !docs.CommitCurrent() || !EnsureScanner())
        return;
    const QString file = docs.FileName(index);
    m_Model.Selection.Clear();
    // This plan goes to Acquire as TScanPlanner::ReplacePage gives it, without ForTheDevice.
    const TScanPlan plan = TScanPlanner::ReplacePage(ScanConfig(), GetScanPreset());
    TScanSession scan(CurrentScanTray(), plan.Settings, this, TeScanPurpose::Replace, file, page);
    const TScanOutcome outcome = Acquire(plan, scan);
    Report(outcome);
    const int reopened = docs.IndexOfFile(file);
    if (reopened < 0)
        return;
    // The scan rewrote the document's file: the model reads it again and tells its views.
    if (!outcome.Documents.isEmpty())
        docs.Refresh(reopened);
    // The page at the replaced position: the new one, or the old one when the scan failed.
    Select(reopened, page);
}

TScanPlan TAcquireScanController::ForTheDevice(const TScanPlan &i_Plan) const
{
    // The plan is returned unchanged unless duplex is asked of a device without it.
    if (!i_Plan.bDuplex || m_bDeviceDuplex)
        return i_Plan;
    const TScanPlan plan = TScanPlanner::WithoutDuplex(i_Plan);
    QynTrace(QStringLiteral("Duplex asked of a scanner without duplex: one side scanned"));
    if (m_Services.Notifier)
        m_Services.Notifier->Warning(
            qynTr("Numérisation"),
            qynTr("Le scanner ne sait pas numériser le recto et le verso : seul le recto de "
                  "chaque feuille est numérisé, et les documents sont comptés en feuilles."));
    return plan;
}

void TAcquireScanController::Select(int i_iDocument, int i_iPage)
{
    if (i_iDocument < 0)
        return;
    // A new selection, so that the document is opened again and shown.
    m_Model.Selection.Clear();
    // A page index out of range, for example one past a shortened document's end, falls back to
    // the document node.
    const bool page = i_iPage >= 0 && i_iPage < m_Model.Documents.At(i_iDocument).PageCount;
    m_Model.Selection.Select({{i_iDocument, page ? i_iPage : -1}}, TeSelectionOrigin::Command);
}

void TAcquireScanController::Report(const TScanOutcome &i_Outcome)
{
    // Stored first, so LastOutcome reflects this scan whichever branch returns.
    m_LastOutcome = i_Outcome;
    // The window comes back to the front with the tree focused, whatever the outcome.
    const auto front = qScopeGuard([this] {
        if (m_Services.BringToFront)
            m_Services.BringToFront();
    });
    const QString message = i_Outcome.Message();
    if (i_Outcome.IsSuccess() && i_Outcome.iPagesReceived > 0 && i_Outcome.iPagesKept == 0 &&
        i_Outcome.Documents.isEmpty() && m_Services.Notifier) {
        // Every page was blank: without a word the scan would seem to have done nothing.
        m_Services.Notifier->Warning(qynTr("Numérisation"),
                                     qynTr("Aucune page n'a été conservée : toutes les pages "
                                           "numérisées étaient blanches."));
        return;
    }
    // A busy scanner was told already; a cancel the user asked for needs no box when nothing
    // was lost.
    if (message.isEmpty() || i_Outcome.Status == scanner::ScanStatus::Busy)
        return;
    // Cancel and a missing device are warnings; any other status with a message is an error.
    if (i_Outcome.Status == scanner::ScanStatus::Cancelled ||
        i_Outcome.Status == scanner::ScanStatus::DeviceNotFound)
        TqynDialog::Warning(message);
    else
        TqynDialog::Error(message);
}

void TAcquireScanController::DocumentStarted(const QString &, const QImage &) {}

void TAcquireScanController::PageAdded(const QString &, int, const QImage &) {}

void TAcquireScanController::DocumentSaved(const QString &i_StrFile, bool i_bOk)
{
    // New documents join the tray as soon as they are on disk.
    if (!i_bOk || m_iScanTray < 0 || m_Model.Documents.IndexOfFile(i_StrFile) >= 0)
        return;
    if (m_Model.Documents.AddFile(i_StrFile) >= 0)
        m_Model.Session.AddToCount(m_iScanTray, 1);
}

void TAcquireScanController::ShowError(const QString &i_Text)
{
    TqynDialog::Error(i_Text);
}
