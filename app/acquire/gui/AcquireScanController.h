#pragma once

// Scanning into the trays of the main window: the "Scanner" button, the add-page and
// replace-page items of the tree's menu, and the scanner set-up with its brightness and
// contrast track bars (they show the model's TScanAdjustments). Pages arrive from the scanner
// engine one by one; a scan session (TScanSession) turns them into documents on disk, and this
// controller tells the model (new documents, changed page counts, tray counters), whose
// signals the other regions follow. While a scan runs the window is busy (no tray clicks,
// drops or sends) and the busy panel's Cancel stops it; what arrived before a cancel or a
// failure is kept and the user is told.

#include "app/acquire/ScanPlan.h"
#include "app/acquire/ScanSession.h"
#include "scanning/HALIOParamsVals.h"
#include "workspace/MetadataDefaults.h"

#include <QObject>
#include <functional>
#include <memory>

class QSlider;
class QWidget;
class IAcquireAreas;
class IAcquireBusy;
class TQynNotifier;
class TScanEngine;
class TTreeCommands;
struct TAcquireModel;
struct TAcquireScanState;
struct TProgressUi;
struct TSConfigNumerisation;
struct TTopBarUi;

struct TScanServices
{
    TScanEngine *Engine = nullptr;          // nullptr: no scanner at all
    TSConfigNumerisation *Config = nullptr; // the program's scan settings
    IAcquireBusy *Busy = nullptr;
    IAcquireAreas *Areas = nullptr;
    TQynNotifier *Notifier = nullptr;
    QWidget *Window = nullptr;
    // Shows the scan configuration window modally; answers its modal result (1 for OK).
    std::function<int(QWidget *)> ShowScanConfiguration;
    // What new documents' metadata take from the connected user; none: no mail, not visible.
    std::function<TMetadataDefaults()> MetadataDefaults;
    // Brings the window back to the front after the scanner's own windows, the document tree
    // focused.
    std::function<void()> BringToFront;
    // Replaces the engine's selection of the configured scanner (window pictures).
    std::function<bool()> SelectScanner;
    // Last changes to a request before it goes to the scanner (tests: a small resolution).
    std::function<void(scanner::ScanRequest &)> AdjustRequest;
    // Replaces the engine's reading of the feeder's paper sensor (tests).
    std::function<scanner::FeederPaper()> SenseFeederPaper;
};

class TAcquireScanController : public QObject, private IScanSessionObserver
{
    Q_OBJECT
public:
    TAcquireScanController(TTopBarUi &i_Top, const TProgressUi &i_Progress, TAcquireModel &i_Model,
                           TTreeCommands &i_Commands, TAcquireScanState &io_State,
                           TScanServices i_Services, QObject *i_Parent = nullptr);
    ~TAcquireScanController() override;

    // Selects the configured scanner and sets the scan controls; answers whether it was found.
    bool SetupScanner();
    // The scan controls when scanning is allowed (a company chosen) or not: the button with a
    // scanner found, the brightness and contrast panel with a bar to show.
    void ShowScanControls(bool i_bCanScan);
    // "Scanner": scans every sheet into new documents of the current tray.
    void SBToutNumeriserClick();
    // "Ajouter une page" / "Ajouter toutes les pages", recto verso or not.
    void AddPages(bool i_bAllPages, bool i_bDuplex);
    // "Remplacer la page": the selected page of the open document.
    void MIRemplacerPageClick();
    void ImgLuminositeDblClick();
    void ImgContrasteDblClick();

    // The black-and-white preset, for every tray.
    const THALIOParamsVals &GetScanPreset() const { return m_oScanParam_BlackAndWhite; }
    const THALIOParamsVals &GetScanPresetOfTray(int i_iTray) const;

    bool IsAcquiring() const { return m_bAcquiring; }
    // The window closes: a running scan stops after the current read (what arrived is kept),
    // so that the program does not stay behind, scanning, after its window went.
    void StopForClose();
    const TScanOutcome &LastOutcome() const { return m_LastOutcome; }
    const TScanTrackBar &BrightnessBar() const;
    const TScanTrackBar &ContrastBar() const;

signals:
    // A scan command ended (also after a refusal before any page); for tests and the window.
    void ScanFinished();

protected:
    bool eventFilter(QObject *i_Watched, QEvent *i_Event) override;

private:
    // The disk of the current tray has room for a scan; else the user is told.
    bool HasRoomToScan() const;
    // IScanSessionObserver
    void DocumentStarted(const QString &i_StrFile, const QImage &i_FirstPage) override;
    void PageAdded(const QString &i_StrFile, int i_Index, const QImage &i_Page) override;
    void DocumentSaved(const QString &i_StrFile, bool i_bOk) override;
    void ShowError(const QString &i_Text) override;

    // Registers the tree menu's duplex items for a device with duplex, removes them otherwise.
    void OfferDuplexItems();
    TSConfigNumerisation &Config() const;
    // The settings of the next scan: an automatic source resolved from the feeder's sensor.
    TSConfigNumerisation ScanConfig() const;
    // Selects a document node (i_iPage < 0) or one of its page nodes in the tree, expanded;
    // the tree's selection opens the document and shows it or the page.
    void Select(int i_iDocument, int i_iPage);
    // The plan as the selected device can scan it: duplex asked of a device without it is
    // told, and one side is scanned.
    TScanPlan ForTheDevice(const TScanPlan &i_Plan) const;
    // Checks the scanner (offering the configuration window when none is found); false to
    // stop the command.
    bool EnsureScanner();
    // Runs one acquisition into the session, busy with Cancel; the session's outcome.
    TScanOutcome Acquire(const TScanPlan &i_Plan, TScanSession &io_Session);
    // A bar's range and visibility; its position is the model's (ShowAdjustments).
    void ApplyTrackBar(const TScanTrackBar &i_Bar, QSlider *i_Slider, QWidget *i_Icon);
    void ShowAdjustments();
    TScanTray CurrentScanTray() const;
    void Report(const TScanOutcome &i_Outcome);

    TTopBarUi &m_Top;
    const TProgressUi &m_Progress;
    TAcquireModel &m_Model;
    TTreeCommands &m_Commands;
    TAcquireScanState &m_State;
    TScanServices m_Services;
    THALIOParamsVals m_oScanParam_BlackAndWhite{true};
    bool m_bDeviceDuplex = false;
    TScanSession *m_Session = nullptr; // the running one
    int m_iScanTray = -1;              // tray of the documents being scanned
    bool m_bAcquiring = false;
    TScanOutcome m_LastOutcome;
};
