#pragma once

// What each scan command asks of the scanner and of the scan session, from the scan settings
// and the preset; the brightness and contrast track bars from the scanner's ranges; and where a
// scan aimed at a tray lands.

#include "app/acquire/ScanSession.h"
#include "platform/scanner/ScannerTypes.h"
#include "scanning/ConfigNumerisation.h"

#include <optional>

class THALIOParamsVals;

struct TScanPlan
{
    TScanSessionSettings Settings;
    // The source asked of the scanner: the configured one, an automatic source resolved.
    TeEmplacementDoc eSource = Chargeur;
    int iPages = 0; // images asked of the scanner (both sides counted); 0: every sheet
    bool bDuplex = false;
    bool bDuplexDropped = false; // duplex was asked of a device without it (WithoutDuplex)
};

// A track bar set from a scanner's range: its bounds and tick are the range's times 100.
struct TScanTrackBar
{
    bool bVisible = false;
    int iMin = 0;
    int iMax = 0;
    int iTick = 0;
};

class TScanPlanner
{
public:
    // The source of a scan configured with i_eConfigured: an automatic source becomes the
    // feeder when its sensor finds paper and the flatbed when it finds none; without a sensor
    // it stays automatic: the feeder batch, with one flatbed page when the feeder reports
    // itself empty at the first sheet. Other sources are kept.
    static TeEmplacementDoc ResolveSource(TeEmplacementDoc i_eConfigured,
                                          scanner::FeederPaper i_Paper);

    // The plans take the source already resolved.
    // "Scanner": the feeder (or automatic source) splits every iNbPageDoc pages, both sides
    // counted with duplex, or makes one document with 0; the flatbed makes one document of
    // its page, without the blank-page rule.
    static TScanPlan ScanAll(const TSConfigNumerisation &i_Config,
                             const THALIOParamsVals &i_Preset);
    // "Ajouter une page" (i_bAllPages false) or "Ajouter toutes les pages", recto verso or not.
    static TScanPlan AddPages(const TSConfigNumerisation &i_Config,
                              const THALIOParamsVals &i_Preset, bool i_bAllPages, bool i_bDuplex);
    // The plan for a device without duplex: one side of each sheet, the pages per document and
    // the images asked counted in sheets; bDuplexDropped set when the plan asked for duplex,
    // so that the user is told. A plan without duplex is returned as it is.
    static TScanPlan WithoutDuplex(const TScanPlan &i_Plan);
    // "Remplacer la page": one page, one side.
    static TScanPlan ReplacePage(const TSConfigNumerisation &i_Config,
                                 const THALIOParamsVals &i_Preset);

    // Shown when the range's maximum is above its minimum and its step above 0.
    static TScanTrackBar TrackBar(const std::optional<scanner::Range> &i_Range);
    // The value sent to the scanner for a position: position / 100; none when hidden.
    static std::optional<double> TrackBarValue(const TScanTrackBar &i_Bar, int i_iPosition);

    // The tray folder a scan lands in: the trash's scans go to "Documents à classer".
    static QString ScanTrayFolderName(const QString &i_StrTrayFolderName);
};
