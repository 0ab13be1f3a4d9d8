/*
 * Builds the plan each scan command hands to the scanner and the session, always starting from
 * basePlan. basePlan copies the blank-page settings, the TIFF page parameters and the source.
 * ScanAll, AddPages and ReplacePage then set the document mode and page counts, counting both
 * sides when duplex is on. WithoutDuplex halves those counts afterwards for a device without
 * duplex. The track-bar helpers scale a scanner range by 100 to integer positions and divide by
 * 100 on the way back.
 */
#include "app/acquire/ScanPlan.h"

#include "app/acquire/CompanyFolderLayout.h"
#include "scanning/HALIOParamsVals.h"

namespace {

// Leaves bDuplex, iPages and the mode at their defaults; each caller sets them.
TScanPlan basePlan(const TSConfigNumerisation &i_Config, const THALIOParamsVals &i_Preset)
{
    TScanPlan plan;
    plan.Settings.Blank = {i_Config.bIgnorerPageBlanche, i_Config.fParamBlanc_Prct,
                           static_cast<int>(i_Config.ePaletteCouleur)};
    plan.Settings.PageParams = i_Preset.ToTiffParams();
    // Only feeder pages go through the blank-page rule.
    plan.Settings.bBlankRule = i_Config.eEmplacementDocument != Plateau;
    plan.eSource = i_Config.eEmplacementDocument;
    return plan;
}

// Both sides of each sheet with duplex.
int imagesFor(int i_iPages, bool i_bDuplex)
{
    return i_bDuplex ? i_iPages * 2 : i_iPages;
}

} // namespace

TeEmplacementDoc TScanPlanner::ResolveSource(TeEmplacementDoc i_eConfigured,
                                             scanner::FeederPaper i_Paper)
{
    if (i_eConfigured != Automatique)
        return i_eConfigured;
    switch (i_Paper) {
    case scanner::FeederPaper::Loaded:
        return Chargeur;
    case scanner::FeederPaper::Empty:
        return Plateau;
    case scanner::FeederPaper::Unknown:
        // A feeder without a sensor falls through to Automatique.
        break;
    }
    return Automatique;
}

TScanPlan TScanPlanner::ScanAll(const TSConfigNumerisation &i_Config,
                                const THALIOParamsVals &i_Preset)
{
    TScanPlan plan = basePlan(i_Config, i_Preset);
    plan.bDuplex = i_Config.bRectoVerso;
    // 0 asks the scanner for every sheet the source gives.
    plan.iPages = 0;
    // The flatbed makes one page per document. A feeder with iNbPageDoc 0 or below gets 0 pages
    // per document, so the session makes one document of the whole batch.
    if (i_Config.eEmplacementDocument == Plateau || i_Config.iNbPageDoc <= 0) {
        plan.Settings.Mode = TModeDigitalisation::mdMonoDocument;
        plan.Settings.iPagesPerDocument = i_Config.eEmplacementDocument == Plateau ? 1 : 0;
    } else {
        plan.Settings.Mode = TModeDigitalisation::mdMultiDocuments;
        // With duplex, iNbPageDoc 3 gives 6 images per document.
        plan.Settings.iPagesPerDocument = imagesFor(i_Config.iNbPageDoc, i_Config.bRectoVerso);
    }
    return plan;
}

TScanPlan TScanPlanner::AddPages(const TSConfigNumerisation &i_Config,
                                 const THALIOParamsVals &i_Preset, bool i_bAllPages, bool i_bDuplex)
{
    TScanPlan plan = basePlan(i_Config, i_Preset);
    plan.Settings.Mode = TModeDigitalisation::mdMonoDocument;
    // One page gives 1 page per document and iPages 1, or 2 with duplex. All pages gives 0 in
    // both, so every sheet is asked for and nothing is split.
    plan.Settings.iPagesPerDocument = i_bAllPages ? 0 : 1;
    plan.bDuplex = i_bDuplex;
    plan.iPages = imagesFor(i_bAllPages ? 0 : 1, i_bDuplex);
    return plan;
}

TScanPlan TScanPlanner::WithoutDuplex(const TScanPlan &i_Plan)
{
    if (!i_Plan.bDuplex)
        return i_Plan;
    // Both sides were counted: every count asked for was doubled.
    TScanPlan plan = i_Plan;
    plan.bDuplex = false;
    plan.bDuplexDropped = true;
    // A duplex one-page plan asked for 2 images and now asks for 1. A split of 6 pages per
    // document becomes 3, while the 0 or 1 of mdMonoDocument is left alone.
    plan.iPages /= 2;
    if (plan.Settings.Mode == TModeDigitalisation::mdMultiDocuments)
        plan.Settings.iPagesPerDocument /= 2;
    return plan;
}

TScanPlan TScanPlanner::ReplacePage(const TSConfigNumerisation &i_Config,
                                    const THALIOParamsVals &i_Preset)
{
    // The add-one-page plan without duplex asks for one image and allows one page per document.
    return AddPages(i_Config, i_Preset, false, false);
}

TScanTrackBar TScanPlanner::TrackBar(const std::optional<scanner::Range> &i_Range)
{
    TScanTrackBar bar;
    // A missing range, an empty or inverted range, or a step of 0 or below leaves the bar hidden,
    // with all bounds 0.
    if (!i_Range || !(i_Range->max > i_Range->min) || !(i_Range->step > 0))
        return bar;
    bar.bVisible = true;
    // The cast truncates toward zero: a range of -1.0 to 1.0 with step 0.5 gives -100 to 100 with
    // tick 50.
    bar.iMin = static_cast<int>(i_Range->min * 100);
    bar.iMax = static_cast<int>(i_Range->max * 100);
    bar.iTick = static_cast<int>(i_Range->step * 100);
    return bar;
}

std::optional<double> TScanPlanner::TrackBarValue(const TScanTrackBar &i_Bar, int i_iPosition)
{
    if (!i_Bar.bVisible)
        return std::nullopt;
    // Position 150 sends 1.5.
    return i_iPosition / 100.0;
}

QString TScanPlanner::ScanTrayFolderName(const QString &i_StrTrayFolderName)
{
    // Only the trash folder is redirected; every other tray name comes back unchanged.
    return i_StrTrayFolderName == CompanyFolderLayout::kTrashFolder
               ? CompanyFolderLayout::kUnclassifiedFolder
               : i_StrTrayFolderName;
}
