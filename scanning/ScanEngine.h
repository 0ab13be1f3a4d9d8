#pragma once

// The scanner engine: lists the installed scanners, selects the one named in the scan
// settings, tells its capabilities, and acquires pages from it. Its two historical modes
// (TWAIN, WIA) are kept; on this platform both reach the scanners through SANE. Acquisition
// runs on a worker thread: pages and the end of the batch arrive as signals in the thread that
// owns the engine. The busy flag brackets every acquisition.

#include "foundation/QynCallbacks.h"
#include "platform/scanner/ScannerTypes.h"
#include "scanning/ConfigNumerisation.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

class THALIOParamsVals;

namespace scanner {
class ScanJob;
}

class TScanEngine : public QObject
{
    Q_OBJECT
public:
    explicit TScanEngine(TeModeScanner i_eModeScanner, QObject *i_Parent = nullptr);
    ~TScanEngine() override;

    bool IsBusy() const { return m_bIsBusy; }
    void SetBusy(bool i_b) { m_bIsBusy = i_b; }
    TeModeScanner GetModeScanner() const { return m_eModeScanner; }
    void SetModeScanner(TeModeScanner i_eMode) { m_eModeScanner = i_eMode; }

    // Replaces the list's lines by the names of the scanners of the current mode; an unexpected
    // mode reports "Le type de scanner est imprévu (%d)." and leaves the list empty.
    void FillWithScannerNames(QStringList *i_Strings);
    // Selects the scanner of exactly that name (case-sensitive; the first of equal names).
    bool SetScannerSourceByName(const QString &i_StrScannerName);
    bool IsScanFound() const { return FIsScanFound; }
    // The backend name of the selected scanner, empty when none.
    QString SelectedDevice() const { return m_SelectedDevice; }
    // What the selected scanner offers; nullopt when none is selected or it does not answer.
    std::optional<scanner::Capabilities> GetCapabilities(QString *o_Error = nullptr) const;
    // What the selected scanner's feeder sensor tells; Unknown without a sensor or a scanner.
    scanner::FeederPaper FeederPaper() const;

    // The request for the selected scanner from the settings and the preset (pixel type, depth
    // and resolution from the preset; source, paper, duplex from the settings).
    scanner::ScanRequest BuildRequest(const TSConfigNumerisation &i_Config,
                                      const THALIOParamsVals &i_Preset, int i_Pages,
                                      bool i_bDuplex) const;
    // Starts a batch on the selected scanner; false (with "Le scanner est occupé.") while
    // another runs, false without a selected scanner. Raises the busy flag until finished.
    bool Acquire(const scanner::ScanRequest &i_Request);
    void CancelAcquisition();
    // Blocks until the running batch's worker ended (its signals may still be queued).
    void WaitForAcquisition();

    // Ends the scanner library for the rest of the process (every batch stopped, every device
    // closed, the drivers unloaded): once, on the UI thread, after the last engine is gone and
    // before the application object. Traced.
    static void EndScanners();

    // The French text shown for an acquisition failure.
    static QString StatusMessage(scanner::ScanStatus i_Status);

    // Receives the error texts (the windows show them in a box); traced in every case.
    void SetErrorHandler(TFuncOnError i_FuncOnError) { FFuncOnError = std::move(i_FuncOnError); }

signals:
    void PageAcquired(const QImage &i_Image, int i_ImageNumber);
    void AcquisitionFinished(const scanner::ScanResult &i_Result);

private:
    void ReportError(const QString &i_Text) const;

    bool m_bIsBusy = false;
    TeModeScanner m_eModeScanner = TeMode_TWAIN;
    bool FIsScanFound = false;
    QString m_SelectedDevice;
    TFuncOnError FFuncOnError;
    std::unique_ptr<scanner::ScanJob> m_Job;
};

// The engine of the running program, created by the start-up code (nullptr before).
extern TScanEngine *gScanEngine;
