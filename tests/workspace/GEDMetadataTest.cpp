// Document-management metadata and multi-document editing.

#include "workspace/GEDMetadataMulti.h"
#include "workspace/GED_Data.h"

#include "WorkspaceTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using wstest::Bom;
using wstest::ReadBytes;
using wstest::WriteBytes;

namespace {

// Fixed date-times that are written and read back in the "yyyy-MM-dd hh:mm:ss" form. The vintage
// has a zero time, to check that midnight is kept.
const QDateTime kCreated(QDate(2026, 1, 2), QTime(3, 4, 5));
const QDateTime kScan(QDate(2026, 2, 3), QTime(14, 15, 16));
const QDateTime kVintage(QDate(2025, 12, 31), QTime(0, 0, 0));

// The exact bytes a save must produce for the values set in the first test: Bom(), then the keys
// in a fixed order with readOnly first. Non-ASCII names are stored as plain UTF-8, not escaped.
const QByteArray kFullFile =
    Bom() +
    QString::fromUtf8(
        R"({"document[readOnly]":"0","document[createdAt]":"2026-01-02 03:04:05",)"
        R"("document[scanDate]":"2026-02-03 14:15:16","document[vintage]":"2025-12-31 00:00:00",)"
        R"("document[name]":"Facture été","document[complement]":"compl","document[note]":"n",)"
        R"("document[type]":"12","document[isVisible]":"clientadmin"})")
        .toUtf8();

class GEDMetadataTest : public ::testing::Test
{
protected:
    // Every test writes into this directory, so a directory that could not be made stops the test
    // here.
    void SetUp() override { ASSERT_TRUE(m_Dir.isValid()); }
    // Documents live under GED/ and their metadata under GED/metadatas/, with ".mdt" appended to
    // the full file name; "a.pdf" gives "GED/metadatas/a.pdf.mdt".
    QString Doc(const QString &i_Name) const { return m_Dir.filePath("GED/" + i_Name); }
    QString Mdt(const QString &i_Name) const
    {
        return m_Dir.filePath("GED/metadatas/" + i_Name + ".mdt");
    }
    // The change list as DEBUG_ToStringList writes it, one "key = value" line per recorded field.
    QStringList Items(const TGEDMetadata &i_M) const
    {
        QStringList lines;
        i_M.DEBUG_ToStringList(lines);
        return lines;
    }

    QTemporaryDir m_Dir;
    std::shared_ptr<TRecordingWorkspaceReporter> m_Reporter =
        std::make_shared<TRecordingWorkspaceReporter>();
};

} // namespace

// Every key in its place and order, absent values left out.
TEST_F(GEDMetadataTest, WritesExactBytesAndReadsThemBackAsChanges)
{
    // With no metadata file, Load gives defaults, and the name is the file name without its
    // extension.
    TGEDMetadata m(m_Reporter);
    m.Load(Doc("a.pdf"), true);
    EXPECT_EQ(m.StrName(), "a");
    m.SetdtCreatedAt(kCreated);
    m.SetdtScanDate(kScan);
    m.SetHasVintage(true);
    m.SetdtVintage(kVintage);
    m.SetStrName(QString::fromUtf8("Facture été"));
    m.SetStrComplement("compl");
    m.SetStrNote("n");
    m.SetStrTypeID("12");
    // An empty folder, a property and an update date are set, yet none of them appear in
    // kFullFile. The empty folder is left out, and the other two are not written to the file.
    m.SetStrFolder(QString());
    m.SetStrProperty("not in the file");
    m.SetdtUpdatedAt(kScan);
    m.SetAccess(TGEDMetadata::eAccess_ClientAdmin);
    ASSERT_TRUE(m.Save());
    EXPECT_EQ(ReadBytes(Mdt("a.pdf")), kFullFile);

    TGEDMetadata back(m_Reporter);
    ASSERT_TRUE(back.Load(Doc("a.pdf"), true));
    EXPECT_EQ(back.dtCreatedAt(), kCreated);
    EXPECT_EQ(back.dtScanDate(), kScan);
    EXPECT_TRUE(back.HasVintage());
    EXPECT_EQ(back.dtVintage(), kVintage);
    EXPECT_EQ(back.Access(), TGEDMetadata::eAccess_ClientAdmin);
    // The upload sends the fields read, in this order.
    EXPECT_EQ(Items(back),
              (QStringList{"document[createdAt] = 2026-01-02 03:04:05",
                           "document[scanDate] = 2026-02-03 14:15:16",
                           "document[vintage] = 2025-12-31 00:00:00",
                           QString::fromUtf8("document[name] = Facture été"),
                           "document[complement] = compl", "document[note] = n",
                           "document[type] = 12", "document[isVisible] = clientadmin"}));
    // Saving an object that was only loaded must give identical bytes, so nothing read is
    // reformatted on the way back.
    ASSERT_TRUE(back.Save());
    EXPECT_EQ(ReadBytes(Mdt("a.pdf")), kFullFile);
}

// One object reused for several documents must never send the fields of the previous one.
TEST_F(GEDMetadataTest, LoadStartsFromAnEmptyChangeList)
{
    // b.pdf holds only readOnly and isVisible, so after loading it the change list must keep
    // nothing from a.pdf.
    WriteBytes(Mdt("a.pdf"), kFullFile);
    WriteBytes(Mdt("b.pdf"), Bom() + R"({"document[readOnly]":"1","document[isVisible]":"false"})");
    TGEDMetadata m(m_Reporter);
    ASSERT_TRUE(m.Load(Doc("a.pdf"), true));
    ASSERT_TRUE(m.Load(Doc("b.pdf"), true));
    const QStringList items = Items(m);
    EXPECT_FALSE(items.join("|").contains("document[name]"));
    EXPECT_FALSE(items.join("|").contains("document[type]"));
    EXPECT_TRUE(items.contains("document[isVisible] = false"));
    // The file exists but has no name key, so the name stays empty instead of taking the
    // document's file name.
    EXPECT_EQ(m.StrName(), QString());
    // Defaults (no file) record nothing either.
    EXPECT_FALSE(m.Load(Doc("new.pdf"), true));
    EXPECT_EQ(m.GetCount(), 0);
}

TEST_F(GEDMetadataTest, VisibilityTexts)
{
    // Each case gives the isVisible text to store, or nullptr for no key, and the access that Load
    // must produce.
    struct Case
    {
        const char *stored; // nullptr = key absent
        TGEDMetadata::TeDocumentAccess expected;
    } cases[] = {{"TRUE", TGEDMetadata::eAccess_Visible},
                 {"true", TGEDMetadata::eAccess_Visible},
                 {"false", TGEDMetadata::eAccess_NotVisible},
                 {"0", TGEDMetadata::eAccess_NotVisible},
                 {"clientadmin", TGEDMetadata::eAccess_ClientAdmin},
                 {"Clientadmin", TGEDMetadata::eAccess_Visible},
                 {nullptr, TGEDMetadata::eAccess_Visible}};
    // Only the exact lower-case "clientadmin" gives client-admin access, and "false" and "0" hide
    // the document. "TRUE", "true", "Clientadmin" and an absent key all read as visible.
    for (const Case &c : cases) {
        // The pair carries its own leading comma, so leaving it out still gives valid JSON after
        // readOnly.
        const QByteArray pair =
            c.stored ? QByteArray(R"(,"document[isVisible]":")") + c.stored + "\"" : QByteArray();
        WriteBytes(Mdt("v.pdf"), Bom() + R"({"document[readOnly]":"0")" + pair + "}");
        TGEDMetadata m(m_Reporter);
        ASSERT_TRUE(m.Load(Doc("v.pdf"), true));
        EXPECT_EQ(m.Access(), c.expected) << (c.stored ? c.stored : "(absent)");
    }
}

// A missing scan date reads as now and is written at the next save; a vintage is kept only
// while HasVintage holds.
TEST_F(GEDMetadataTest, DatesDefaultsAndVintage)
{
    // createdAt holds a date with no time, vintage holds text that is not a date, and there is no
    // scanDate key.
    WriteBytes(Mdt("d.pdf"), Bom() +
                                 R"({"document[readOnly]":"0","document[createdAt]":"2026-01-02",)"
                                 R"("document[vintage]":"garbage"})");
    TGEDMetadata m(m_Reporter);
    // One second of slack before Load stamps the missing scan date with the current time.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_TRUE(m.Load(Doc("d.pdf"), true));
    // A date alone reads as that day at midnight.
    EXPECT_EQ(m.dtCreatedAt(), QDateTime(QDate(2026, 1, 2), QTime(0, 0)));
    EXPECT_GE(m.dtScanDate(), before);
    // The unreadable vintage leaves HasVintage false, so the save below writes no vintage key.
    EXPECT_FALSE(m.HasVintage());
    ASSERT_TRUE(m.Save());
    const QByteArray saved = ReadBytes(Mdt("d.pdf"));
    // The scan date filled in by Load is written at the next save, in the file's seconds format.
    EXPECT_TRUE(saved.contains("\"document[scanDate]\":\"" +
                               m.dtScanDate().toString("yyyy-MM-dd hh:mm:ss").toLatin1() + "\""));
    EXPECT_FALSE(saved.contains("document[vintage]"));

    m.SetHasVintage(true);
    m.SetdtVintage(kVintage);
    ASSERT_TRUE(m.Save());
    TGEDMetadata back(m_Reporter);
    ASSERT_TRUE(back.Load(Doc("d.pdf"), true));
    EXPECT_TRUE(back.HasVintage());
    // Clearing HasVintage on an object loaded with a vintage drops the key at the next save.
    back.SetHasVintage(false);
    ASSERT_TRUE(back.Save());
    EXPECT_FALSE(ReadBytes(Mdt("d.pdf")).contains("document[vintage]"));
}

TEST_F(GEDMetadataTest, DefaultsTakeTheDocumentNameAndTheDefaultAccess)
{
    TGEDMetadata m(m_Reporter);
    // SetDefaultValues comes before Load, which applies the given access when no file exists. The
    // name keeps its spaces and accents and loses only the extension.
    m.SetDefaultValues("user@example.org", TGEDMetadata::eAccess_Visible);
    EXPECT_FALSE(m.Load(Doc("Relevé 2026.pdf"), false));
    EXPECT_EQ(m.StrName(), QString::fromUtf8("Relevé 2026"));
    EXPECT_EQ(m.Access(), TGEDMetadata::eAccess_Visible);
    EXPECT_FALSE(m.HasVintage());
    EXPECT_EQ(m.GetCount(), 0);
    // Without SetDefaultValues, a document with no file defaults to not visible.
    TGEDMetadata plain(m_Reporter);
    plain.Load(Doc("x.pdf"), false);
    EXPECT_EQ(plain.Access(), TGEDMetadata::eAccess_NotVisible);
}

TEST_F(GEDMetadataTest, CloneToRenamesTheCopy)
{
    WriteBytes(Mdt("a.tif"), kFullFile);
    TGEDMetadata m(m_Reporter);
    ASSERT_TRUE(m.Load(Doc("a.tif"), true));
    // The copy keeps every field except the name, which becomes the new document's base name.
    ASSERT_TRUE(m.CloneTo(Doc("b.tif")));
    TGEDMetadata copy(m_Reporter);
    ASSERT_TRUE(copy.Load(Doc("b.tif"), true));
    EXPECT_EQ(copy.StrName(), "b");
    EXPECT_EQ(copy.StrTypeID(), "12");
    EXPECT_EQ(ReadBytes(Mdt("a.tif")), kFullFile) << "the original is untouched";
}

// Reset then merge into a full file writes it back unchanged.
TEST_F(GEDMetadataTest, MergeWithoutValuesKeepsTheFile)
{
    WriteBytes(Mdt("a.pdf"), kFullFile);
    // A value assigned to a field of TGEDMetadataMulti is applied by MergeTo. Reset drops the type
    // set just before, so the merge rewrites the file byte for byte.
    TGEDMetadataMulti multi;
    multi.TypeID() = QString("99");
    multi.Reset();
    ASSERT_TRUE(multi.MergeTo(Doc("a.pdf"), m_Reporter));
    EXPECT_EQ(ReadBytes(Mdt("a.pdf")), kFullFile);
}

TEST_F(GEDMetadataTest, MergeAppliesValuesAndTypeWinsOverFolder)
{
    WriteBytes(Mdt("a.pdf"), kFullFile);
    // b.pdf has its own name, a folder and readOnly set, so the merge must change some of its
    // fields and keep the others.
    WriteBytes(Mdt("b.pdf"), Bom() + R"({"document[readOnly]":"1","document[name]":"B",)"
                                     R"("document[folder]":"5","document[isVisible]":"true"})");
    TGEDMetadataMulti multi;
    multi.TypeID() = QString("77");
    multi.Folder() = QString("6");
    // An empty string still counts as a value: every merged note is emptied, unlike a field left
    // unset.
    multi.Note() = QString(); // empties every note
    multi.Access() = TGEDMetadata::eAccess_NotVisible;
    multi.ScanDate() = kCreated;
    // Each document's own metadata file is loaded, changed and saved in turn.
    for (const char *name : {"a.pdf", "b.pdf"})
        ASSERT_TRUE(multi.MergeTo(Doc(name), m_Reporter)) << name;
    for (const char *name : {"a.pdf", "b.pdf"}) {
        TGEDMetadata m(m_Reporter);
        ASSERT_TRUE(m.Load(Doc(name), true));
        EXPECT_EQ(m.StrTypeID(), "77");
        // When both a type and a folder are given, the type is stored and the folder emptied, even
        // on b.pdf whose folder was 5.
        EXPECT_EQ(m.StrFolder(), QString());
        EXPECT_EQ(m.StrNote(), QString());
        EXPECT_EQ(m.Access(), TGEDMetadata::eAccess_NotVisible);
        EXPECT_EQ(m.dtScanDate(), kCreated);
    }
    TGEDMetadata b(m_Reporter);
    ASSERT_TRUE(b.Load(Doc("b.pdf"), true));
    // Fields the merge did not set keep each document's own value, readOnly included.
    EXPECT_EQ(b.StrName(), "B") << "names stay per document";
    EXPECT_TRUE(b.ReadOnly());

    // Folder alone: the type is emptied.
    TGEDMetadataMulti folderOnly;
    // A merge that sets only a folder stores it and empties the type, so the two fields are never
    // both kept.
    folderOnly.Folder() = QString("6");
    ASSERT_TRUE(folderOnly.MergeTo(Doc("b.pdf"), m_Reporter));
    ASSERT_TRUE(b.Load(Doc("b.pdf"), true));
    EXPECT_EQ(b.StrFolder(), "6");
    EXPECT_EQ(b.StrTypeID(), QString());
}

TEST_F(GEDMetadataTest, MergeNeedsAReadableFile)
{
    TGEDMetadataMulti multi;
    multi.Note() = QString("x");
    // An empty path, or a document without a metadata file, fails without creating a file and
    // without reporting.
    EXPECT_FALSE(multi.MergeTo(QString(), m_Reporter));
    EXPECT_FALSE(multi.MergeTo(Doc("none.pdf"), m_Reporter));
    EXPECT_FALSE(QFileInfo::exists(Mdt("none.pdf")));
    EXPECT_TRUE(m_Reporter->Errors().isEmpty());
    // A metadata file that is not JSON makes the merge fail, is left byte for byte, and produces
    // exactly one error.
    WriteBytes(Mdt("bad.pdf"), "broken");
    EXPECT_FALSE(multi.MergeTo(Doc("bad.pdf"), m_Reporter));
    EXPECT_EQ(ReadBytes(Mdt("bad.pdf")), "broken");
    EXPECT_EQ(m_Reporter->Errors().size(), 1);
    // The overload taking a metadata object returns false for null.
    EXPECT_FALSE(multi.MergeTo(static_cast<TGEDMetadata *>(nullptr)));
}
