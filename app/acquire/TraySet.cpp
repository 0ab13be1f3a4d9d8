/*
 * Builds the ordered tray list for a company from its journals and reports which journals were
 * accepted or skipped.
 */
#include "app/acquire/TraySet.h"

#include "app/acquire/CompanyFolderLayout.h"
#include "foundation/QynTranslate.h"
#include "workspace/ServerId.h"

#include <QSet>

bool TraySetPlan::HasGed() const
{
    for (const TrayDescriptor &t : Trays) {
        if (t.Kind == TrayKind::Ged)
            return true;
    }
    return false;
}

bool TraySet::IsAcceptableJournalId(const QString &i_Id)
{
    return TServerId::IsValidPathComponent(i_Id) && !CompanyFolderLayout::IsReservedTrayName(i_Id);
}

TraySetPlan TraySet::Build(const QList<TrayJournal> &i_Journals, bool i_bGedTray,
                           const QString &i_GedCaption)
{
    TraySetPlan plan;
    // The folder name is never translated; only the caption is.
    plan.Trays.append({TrayKind::Unclassified,
                       CompanyFolderLayout::kUnclassifiedFolder,
                       qynTr("Documents à classer"),
                       -1,
                       {}});

    // A repeated id keeps only its first journal; later ones go to SkippedJournals.
    QSet<QString> seen;
    for (const TrayJournal &j : i_Journals) {
        if (!IsAcceptableJournalId(j.Id) || seen.contains(j.Id)) {
            plan.SkippedJournals.append(j);
            continue;
        }
        seen.insert(j.Id);
        plan.AcceptedJournals.append(j);
        // Tag is the count of accepted journals after this one is added, so it is the 1-based
        // position. For example, with journals A, a rejected B, and C, the tags are 1 and 2.
        plan.Trays.append({TrayKind::Journal, j.Id, j.Name,
                           static_cast<int>(plan.AcceptedJournals.size()), j.Id});
    }
    if (i_bGedTray)
        plan.Trays.append({TrayKind::Ged, CompanyFolderLayout::kGedFolder, i_GedCaption, -1, {}});
    // The trash is always last and has an empty caption.
    plan.Trays.append({TrayKind::Trash, CompanyFolderLayout::kTrashFolder, {}, -1, {}});
    return plan;
}
