#pragma once

#include "app/acquire/TrayTexts.h"

#include <QList>
#include <QString>

// The trays a company gets, in the order of the tray column: "Documents à classer", one tray
// per journal in the server's order, the document-management tray when the account may use
// it, and the trash. A journal whose id is not a decimal id, names a reserved tray or repeats
// an earlier journal's id gets no tray: it is listed as skipped, for a notice.

struct TrayJournal
{
    QString Id;
    QString Name;
    QString Type;
};

struct TrayDescriptor
{
    TrayKind Kind = TrayKind::Unclassified;
    QString FolderName; // the button's data string
    QString Caption;
    int Tag = -1; // the journal's 1-based position, -1 for the other trays
    QString JournalId;
};

struct TraySetPlan
{
    QList<TrayDescriptor> Trays;
    QList<TrayJournal> AcceptedJournals;
    QList<TrayJournal> SkippedJournals;

    int JournalCount() const { return static_cast<int>(AcceptedJournals.size()); }
    bool HasGed() const;
};

class TraySet
{
public:
    // i_GedCaption: the caption of the document-management tray, from the skin.
    static TraySetPlan Build(const QList<TrayJournal> &i_Journals, bool i_bGedTray,
                             const QString &i_GedCaption);

    static bool IsAcceptableJournalId(const QString &i_Id);
};
