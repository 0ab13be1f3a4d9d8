/*
 * Tests that TraySet::Build turns a list of journals, a document-management flag and a box name
 * into the ordered column of trays: the unclassified tray first, one tray per accepted journal
 * named by its id, then the optional GED tray, then Trash. The helpers make n journals with ids
 * from 100 and read back the folder names of a plan. A second test feeds ids that are unsafe,
 * reserved or repeated and checks that they are skipped and counted while the kept journals keep
 * contiguous tags.
 */
#include "app/acquire/TraySet.h"

#include <gtest/gtest.h>

namespace {

// Ids start at 100, so for n = 3 the folders are "100", "101" and "102", and a journal's tag works
// out as its id minus 99.
QList<TrayJournal> Journals(int n)
{
    QList<TrayJournal> list;
    for (int i = 0; i < n; ++i)
        list.append({QString::number(100 + i), QStringLiteral("Journal %1").arg(i), "ACH"});
    return list;
}

QStringList Folders(const TraySetPlan &p)
{
    QStringList out;
    for (const TrayDescriptor &t : p.Trays)
        out << t.FolderName;
    return out;
}

} // namespace

// 0, 1 and 3 journals, with and without document-management access: the column's order,
// folder names and tags.
TEST(TraySet, TraysByJournalsAndAccess)
{
    const QString unclassified = QStringLiteral("Documents à classer");
    struct Case
    {
        int journals;
        bool ged;
        QStringList folders;
    };
    const Case cases[] = {
        {0, false, {unclassified, "Trash"}},
        {0, true, {unclassified, "GED", "Trash"}},
        {1, false, {unclassified, "100", "Trash"}},
        {1, true, {unclassified, "100", "GED", "Trash"}},
        {3, false, {unclassified, "100", "101", "102", "Trash"}},
        {3, true, {unclassified, "100", "101", "102", "GED", "Trash"}},
    };
    for (const Case &c : cases) {
        const TraySetPlan p = TraySet::Build(Journals(c.journals), c.ged, "Qynbox");
        EXPECT_EQ(Folders(p), c.folders) << c.journals << " " << c.ged;
        EXPECT_EQ(p.HasGed(), c.ged);
        EXPECT_EQ(p.JournalCount(), c.journals);
        for (const TrayDescriptor &t : p.Trays) {
            if (t.Kind == TrayKind::Journal) {
                // For example, folder "101" gives 101 - 99 = 2, the journal's 1-based position
                // among the journal trays.
                EXPECT_EQ(t.Tag, t.FolderName.toInt() - 99); // 1-based position
            } else {
                EXPECT_EQ(t.Tag, -1);
            }
        }
    }
    // With one journal and GED access, index 1 is the journal captioned by its name, index 2 the
    // GED tray captioned by the box name passed in, and index 3 is Trash with no caption.
    const TraySetPlan p = TraySet::Build(Journals(1), true, "Qynbox");
    EXPECT_EQ(p.Trays[1].Caption, QStringLiteral("Journal 0"));
    EXPECT_EQ(p.Trays[2].Caption, QStringLiteral("Qynbox"));
    EXPECT_TRUE(p.Trays[3].Caption.isEmpty());
}

// Server ids become folder names: anything but a decimal id, a reserved tray name or a
// repeated id gets no tray, and the positions of the others stay contiguous.
TEST(TraySet, UnsafeJournalIdsAreSkipped)
{
    // Of these ten entries only the first "12" and "34" get trays; the other eight are skipped: a
    // path, three reserved tray names, an empty id, the repeated "12", an id with a space and a
    // non-ASCII digit.
    const QList<TrayJournal> journals = {
        {"12", "Achats", "ACH"}, {"../../etc", "Evil", "X"},
        {"GED", "Clash", "X"},   {"Trash", "Clash", "X"},
        {"", "Empty", "X"},      {"12", "Twice", "X"},
        {"1 2", "Blank", "X"},   {"٣", "Arabic digit", "X"},
        {"34", "Ventes", "VTE"}, {"Documents à classer", "Clash", "X"},
    };
    const TraySetPlan p = TraySet::Build(journals, false, {});
    EXPECT_EQ(Folders(p),
              (QStringList{QStringLiteral("Documents à classer"), "12", "34", "Trash"}));
    // "34" is the second kept journal, so its tag is 2 even though seven skipped entries come
    // before it in the list.
    EXPECT_EQ(p.Trays[2].Tag, 2);
    EXPECT_EQ(p.SkippedJournals.size(), 8);
}
