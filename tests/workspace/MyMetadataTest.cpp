// Metadata files of accounting documents (.mdt).

#include "workspace/AccountingDoc_Data.h"

#include "WorkspaceTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using wstest::Bom;
using wstest::ReadBytes;
using wstest::WriteBytes;

namespace {

class MetadataTest : public ::testing::Test
{
protected:
    // Each path built below lives inside this temporary folder, so a test cannot go on without it.
    void SetUp() override { ASSERT_TRUE(m_Dir.isValid()); }
    // Only the document's path is needed: the document file itself is never written, and Load uses
    // the path to bind the metadata object to its file.
    QString Doc(const QString &i_Name) const { return m_Dir.filePath("101/" + i_Name); }
    // The metadata file sits in a "metadatas" subfolder beside the document, and ".mdt" is added
    // after the full name with its extension, so "a.tif" gives "101/metadatas/a.tif.mdt".
    QString Mdt(const QString &i_Name) const
    {
        return m_Dir.filePath("101/metadatas/" + i_Name + ".mdt");
    }

    QTemporaryDir m_Dir;
    // One reporter is shared by every metadata object in a test, and its Errors() shows whether a
    // load reported a failure.
    std::shared_ptr<TRecordingWorkspaceReporter> m_Reporter =
        std::make_shared<TRecordingWorkspaceReporter>();
};

} // namespace

TEST(MyMetadata, MetadataFileNameKeepsTheDocumentExtension)
{
    EXPECT_EQ(TMyMetadata::GetMetadataFilename("/t/101", "a.tif"), "/t/101/metadatas/a.tif.mdt");
    // A trailing slash on the folder does not double the separator: "/t/101/" and "a" give
    // "/t/101/metadatas/a.mdt".
    EXPECT_EQ(TMyMetadata::GetMetadataFilename("/t/101/", "a"), "/t/101/metadatas/a.mdt");
    // Date items format as zero-padded year-month-day, a space, then hour:minute:second.
    TSItemData date("k", ItemDataType_Date, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    EXPECT_EQ(date.ToString(), "2026-03-04 05:06:07");
    EXPECT_EQ(TSItemData("k", ItemDataType_String, "x").ToString(), "x");
}

// Exact bytes: BOM, compact object, string values, no line break; saving twice is identical.
TEST_F(MetadataTest, SavesExactBytes)
{
    TAccountingDocMetadata m(m_Reporter);
    // No .mdt file exists yet, so Load returns false, but it still binds the object to the
    // document so Save knows where to write.
    EXPECT_FALSE(m.Load(Doc("a.tif"), true));
    m.SetReadOnly(true);
    // The quote, backslash, accented letter and newline check the escaping: quote and backslash
    // are escaped, the newline is written as \n, and the accented letter stays as raw UTF-8.
    m.SetComment(QString::fromUtf8("Voir \"B\" \\ été\n"));
    ASSERT_TRUE(m.Save());
    const QByteArray expected =
        Bom() +
        QString::fromUtf8(R"({"document[readOnly]":"1","document[comment]":"Voir \"B\" \\ été\n"})")
            .toUtf8();
    EXPECT_EQ(ReadBytes(Mdt("a.tif")), expected);
    // Key order and encoding are stable, so a second save gives the same bytes.
    ASSERT_TRUE(m.Save());
    EXPECT_EQ(ReadBytes(Mdt("a.tif")), expected);

    TAccountingDocMetadata back(m_Reporter);
    ASSERT_TRUE(back.Load(Doc("a.tif"), true));
    EXPECT_TRUE(back.ReadOnly());
    EXPECT_EQ(back.Comment(), QString::fromUtf8("Voir \"B\" \\ été\n"));
    // GetCount counts only items recorded by setters, and Load filling the comment adds none.
    EXPECT_EQ(back.GetCount(), 0) << "reading a comment records no change";

    // An empty comment is not written.
    back.SetComment(QString());
    // A false read-only flag is still written as "0", while an empty comment drops its key.
    back.SetReadOnly(false);
    ASSERT_TRUE(back.Save());
    EXPECT_EQ(ReadBytes(Mdt("a.tif")), Bom() + R"({"document[readOnly]":"0"})");
    EXPECT_TRUE(m_Reporter->Errors().isEmpty());
}

TEST_F(MetadataTest, CommentSetterRecordsAndRemovesItsItem)
{
    TAccountingDocMetadata m(m_Reporter);
    m.SetComment("c1");
    // A second set replaces the recorded item rather than adding one, so the count stays at 1.
    m.SetComment("c2");
    ASSERT_EQ(m.GetCount(), 1);
    EXPECT_EQ(m.GetItem(0).StrKey, "document[comment]");
    EXPECT_EQ(m.GetItem(0).ToString(), "c2");
    // Out-of-range indexes return an empty item instead of throwing: index 1 has an empty key and
    // index -1 has an unknown type.
    EXPECT_EQ(m.GetItem(1).StrKey, QString());
    EXPECT_EQ(m.GetItem(-1).DataType, ItemDataType_Unknown);
    m.SetComment(QString());
    EXPECT_EQ(m.GetCount(), 0);
}

TEST_F(MetadataTest, MissingFileOrNoDataGivesDefaults)
{
    TAccountingDocMetadata m(m_Reporter);
    // State is set before the failed Load to show that Load resets it to defaults.
    m.SetReadOnly(true);
    m.SetComment("old");
    EXPECT_FALSE(m.Load(Doc("none.tif"), true));
    EXPECT_FALSE(m.ReadOnly());
    EXPECT_EQ(m.Comment(), QString());

    WriteBytes(Mdt("b.pdf"), Bom() + R"({"document[readOnly]":"1","document[comment]":"x"})");
    // With false as the second argument the file is ignored, and defaults come back with false.
    EXPECT_FALSE(m.Load(Doc("b.pdf"), false)) << "defaults even when the file exists";
    EXPECT_FALSE(m.ReadOnly());
    EXPECT_TRUE(m.Load(Doc("b.pdf"), true));
    EXPECT_TRUE(m.ReadOnly());
    // An empty document path fails quietly, with no error reported.
    EXPECT_FALSE(m.Load(QString(), true));
    EXPECT_TRUE(m_Reporter->Errors().isEmpty());
}

// Unreadable files fail with the error box and stay untouched; missing keys read as defaults.
TEST_F(MetadataTest, UnreadableFilesReportAndFail)
{
    // The four cases are a value other than "0"/"1", text that is not JSON, an array instead of an
    // object, and a truncated object.
    const QByteArray cases[] = {
        Bom() + R"({"document[readOnly]":"true"})",
        Bom() + "not json",
        Bom() + R"(["document[readOnly]","1"])",
        Bom() + R"({"document[readOnly]":"1")",
    };
    for (const QByteArray &bytes : cases) {
        m_Reporter->ClearMessages();
        WriteBytes(Mdt("c.tif"), bytes);
        TAccountingDocMetadata m(m_Reporter);
        EXPECT_FALSE(m.Load(Doc("c.tif"), true)) << bytes.toStdString();
        EXPECT_EQ(m_Reporter->Errors(),
                  QStringList{QString::fromUtf8(
                      "Impossible de charger les données associées au fichier.")});
        // A failed load never rewrites the file.
        EXPECT_EQ(ReadBytes(Mdt("c.tif")), bytes);
    }
    // A file without BOM or without keys still reads.
    WriteBytes(Mdt("d.tif"), R"({"document[comment]":"sans BOM"})");
    TAccountingDocMetadata m(m_Reporter);
    m_Reporter->ClearMessages();
    // The BOM is optional, and a missing read-only key reads as false.
    EXPECT_TRUE(m.Load(Doc("d.tif"), true));
    EXPECT_FALSE(m.ReadOnly());
    EXPECT_EQ(m.Comment(), "sans BOM");
}

// SaveAs moves the file with its document (the archive after sending) and refuses to replace.
TEST_F(MetadataTest, SaveAsMovesAndRefusesAnExistingTarget)
{
    TAccountingDocMetadata m(m_Reporter);
    m.Load(Doc("a.tif"), true);
    m.SetComment("moved");
    ASSERT_TRUE(m.Save());
    const QString archive = m_Dir.filePath("Archivage/7/42/101/2026-12-12");
    // SaveAs moves the metadata under the target folder with the new name, removes the old file
    // and rebinds both document and metadata paths.
    ASSERT_TRUE(m.SaveAs("10h00min00s_a.pdf", archive));
    EXPECT_FALSE(QFileInfo::exists(Mdt("a.tif")));
    EXPECT_EQ(m.MetadataFullFileName(), archive + "/metadatas/10h00min00s_a.pdf.mdt");
    EXPECT_EQ(m.DocFullFileName(), archive + "/10h00min00s_a.pdf");
    EXPECT_TRUE(QFileInfo::exists(m.MetadataFullFileName()));

    TAccountingDocMetadata other(m_Reporter);
    other.Load(Doc("b.tif"), true);
    ASSERT_TRUE(other.Save());
    const QByteArray before = ReadBytes(m.MetadataFullFileName());
    // The target already exists, so SaveAs returns false and leaves both the target and the source
    // file in place.
    EXPECT_FALSE(other.SaveAs("10h00min00s_a.pdf", archive));
    EXPECT_EQ(ReadBytes(m.MetadataFullFileName()), before);
    EXPECT_TRUE(QFileInfo::exists(Mdt("b.tif")));
    // Empty target folder: the document's own folder.
    EXPECT_TRUE(other.SaveAs("c.tif", QString()));
    EXPECT_TRUE(QFileInfo::exists(Mdt("c.tif")));
}

TEST_F(MetadataTest, CloneToCopiesIntoTheTargetFolder)
{
    TAccountingDocMetadata m(m_Reporter);
    m.Load(Doc("a.tif"), true);
    m.SetComment("copied");
    ASSERT_TRUE(m.Save());
    const QString other = m_Dir.filePath("102/a.tif");
    // Cloning to a full document path creates that document's "metadatas" folder and copies the
    // bytes unchanged.
    ASSERT_TRUE(m.CloneTo(other));
    EXPECT_EQ(ReadBytes(m_Dir.filePath("102/metadatas/a.tif.mdt")), ReadBytes(Mdt("a.tif")));
    EXPECT_TRUE(m.CloneTo(Doc("a.tif"))) << "cloning onto itself copies nothing";
    ASSERT_TRUE(m.CloneTo("b.tif")) << "a bare name stays in the document's folder";
    EXPECT_TRUE(QFileInfo::exists(Mdt("b.tif")));
    // After DeleteFile the object has no file left, so the next clone returns false.
    EXPECT_TRUE(m.DeleteFile());
    EXPECT_FALSE(QFileInfo::exists(Mdt("a.tif")));
    EXPECT_FALSE(m.CloneTo(other)) << "nothing left to copy";
}

TEST_F(MetadataTest, SaveFailsCleanlyWhenTheFolderCannotBeMade)
{
    // A plain file named "metadatas" blocks creating the folder, so Save must return false.
    WriteBytes(m_Dir.filePath("101/metadatas"), "a file where the folder should be");
    TAccountingDocMetadata m(m_Reporter);
    m.Load(Doc("a.tif"), true);
    EXPECT_FALSE(m.Save());
    TAccountingDocMetadata unbound(m_Reporter);
    // An object that was never loaded has no path, so Save returns false.
    EXPECT_FALSE(unbound.Save());
}
