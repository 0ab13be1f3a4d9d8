// Page references, the reference list and the counting page list.

#include "workspace/PageRef.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Records AddRef / DeleteRef calls instead of counting them.
class TRecordingDSM : public IDSM
{
public:
    // Holds "+GUID" for each AddRef and "-GUID" for each DeleteRef, in call order; the other
    // overrides return empty values.
    QStringList Calls;
    void AddRef(const QString &i_GUID) override { Calls << "+" + i_GUID; }
    void DeleteRef(const QString &i_GUID) override { Calls << "-" + i_GUID; }
    QString GetRepository() const override { return {}; }
    IDocumentSourcePtr GetDocument(const IPageRefPtr &) const override { return nullptr; }
    QString GetSourceFilename(const IPageRefPtr &) const override { return {}; }
    QString GetSourceFilename(const IDocumentSourcePtr &) const override { return {}; }
    QString GetSourceFilename(const QString &) const override { return {}; }
    QString GetSourceFilenameByRenderFilename(const QString &) const override { return {}; }
    IDocumentRefPtr LoadDocumentRef(const QString &, int) override { return nullptr; }
    IDocumentRefPtr CreateDocumentRef() override { return nullptr; }
    IDocumentRefPtr AddAFile(const QString &, int, int, const QString &) override
    {
        return nullptr;
    }
    void DeletePageRef(const IDocumentRefPtr &, int) override {}
    TOutcome DeleteDocumentRef(const QString &) override { return {}; }
    void DeleteDocumentRef(const IDocumentRefPtr &) override {}
    TOutcome Save() override { return {}; }
};

} // namespace

// Rotate keeps the sign of the sum (truncating remainder), as the rendering expects.
TEST(PageRef, RotateUsesTruncatingRemainder)
{
    struct Case
    {
        int start, angle, expected;
    } cases[] = {{270, 180, 90},    {0, -90, -90}, {90, 270, 0},  {0, 360, 0},
                 {-270, -180, -90}, {359, 1, 0},   {-359, -1, 0}, {0, 725, 5}};
    for (const Case &c : cases) {
        // The arguments are source GUID, source index, rotation in degrees and threshold.
        TPageRef p(QStringLiteral("G"), 0, c.start, -1);
        p.Rotate(c.angle);
        EXPECT_EQ(p.GetRotation_deg(), c.expected) << c.start << " + " << c.angle;
    }
    TPageRef p;
    for (int i = 0; i < 4; ++i)
        p.Rotate(90);
    EXPECT_EQ(p.GetRotation_deg(), 0);
}

TEST(PageRef, EmptyReferenceAndClone)
{
    // A default reference has an empty GUID, index -1, rotation 0 and threshold -1.
    const TPageRef empty;
    EXPECT_EQ(empty.GetSourceGUID(), QString());
    EXPECT_EQ(empty.GetSourceIndex(), -1);
    EXPECT_EQ(empty.GetRotation_deg(), 0);
    EXPECT_EQ(empty.GetThreshold(), -1);
    EXPECT_FALSE(empty.IsValidSourceGUID());

    const auto original = std::make_shared<TPageRef>(QStringLiteral("X"), 3, 90, 170);
    // The clone is independent: rotating it and changing its threshold leave the original at 90
    // and 170.
    const IPageRefPtr copy = original->Clone();
    copy->Rotate(90);
    copy->SetThreshold(10);
    EXPECT_EQ(original->GetRotation_deg(), 90);
    EXPECT_EQ(original->GetThreshold(), 170);
    EXPECT_EQ(copy->GetSourceGUID(), QStringLiteral("X"));
    EXPECT_EQ(copy->GetSourceIndex(), 3);
    EXPECT_TRUE(copy->IsValidSourceGUID());
}

TEST(QynRefList, MyGetItemNeverThrows)
{
    // A null repository is accepted, and such a list reports to no one.
    TPageRefList list(nullptr);
    EXPECT_EQ(list.MyGetItem(0), nullptr);
    // Adding from null still inserts a non-null reference, and -1 means append.
    list.AddFrom(nullptr, -1);
    EXPECT_NE(list.MyGetItem(0), nullptr);
    EXPECT_EQ(list.MyGetItem(-1), nullptr);
    EXPECT_EQ(list.MyGetItem(1), nullptr);
    // Item throws on a bad index, while MyGetItem returns null for both -1 and 1.
    EXPECT_THROW(list.Item(1), std::out_of_range);
}

// Every page entering or leaving reports to the repository; moves and destruction report nothing.
TEST(PageRefList, ReportsEnteringAndLeavingPagesOnly)
{
    auto dsm = std::make_shared<TRecordingDSM>();
    {
        TPageRefList list(dsm);
        // Trace: A is appended ("+A"), B is inserted at 0 ("+B", giving B, A), null is appended
        // ("+" with an empty GUID), Move(0, 2) gives A, empty, B, and Delete(0) reports "-A".
        list.AddFrom(std::make_shared<TPageRef>(QStringLiteral("A"), 0, 0, -1), -1);
        list.AddFrom(std::make_shared<TPageRef>(QStringLiteral("B"), 0, 0, -1), 0);
        list.AddFrom(nullptr, -1);
        EXPECT_EQ(list.GetPageRefByIndex(0)->GetSourceGUID(), QStringLiteral("B"));
        list.Move(0, 2);
        list.Delete(0);
        EXPECT_EQ(dsm->Calls, (QStringList{"+A", "+B", "+", "-A"}));
        // Clearing the log leaves only what destroying the list would report.
        dsm->Calls.clear();
    }
    EXPECT_TRUE(dsm->Calls.isEmpty()) << "releasing a list must not release references";
}

// An insert position outside 0..Count raises and adds (and counts) nothing.
TEST(PageRefList, OutOfRangeInsertAddsNothing)
{
    auto dsm = std::make_shared<TRecordingDSM>();
    TPageRefList list(dsm);
    // On an empty list only 0 and -1 are valid positions, and a throwing call must not report.
    EXPECT_THROW(list.AddFrom(nullptr, 1), std::out_of_range);
    EXPECT_THROW(list.AddFrom(nullptr, -2), std::out_of_range);
    EXPECT_THROW(list.Delete(0), std::out_of_range);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(dsm->Calls.isEmpty());
    // Rebinding counts nothing.
    list.AddFrom(nullptr, 0);
    // Detaching the repository reports nothing, and the following Clear has no one to report to,
    // so only the earlier "+" is logged.
    list.SetAssociatedDSM(nullptr);
    list.Clear();
    EXPECT_EQ(dsm->Calls, QStringList{"+"});
}
