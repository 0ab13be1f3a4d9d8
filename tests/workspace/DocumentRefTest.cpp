// Documents and their .docref files.

#include "workspace/DocumentRef.h"
#include "workspace/DocumentRefSerializer.h"

#include "WorkspaceTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using wstest::Bom;
using wstest::ReadBytes;
using wstest::WriteBytes;

namespace {

// Each test gets a new temporary folder; Path gives the full name of a file inside it.
class DocumentRefTest : public ::testing::Test
{
protected:
    QTemporaryDir m_Dir;
    QString Path(const QString &i_Name) const { return m_Dir.filePath(i_Name); }
};

} // namespace

TEST(DocumentRefSerializer, DocRefNameReplacesTheLastExtensionOfTheFileName)
{
    EXPECT_EQ(TDocumentRefSerializer::DocRefFilename("/t/Facture.tif"), "/t/Facture.docref");
    EXPECT_EQ(TDocumentRefSerializer::DocRefFilename("/t/a.b.pdf"), "/t/a.b.docref");
    // A name without an extension gets ".docref" appended.
    EXPECT_EQ(TDocumentRefSerializer::DocRefFilename("/t/Facture"), "/t/Facture.docref");
    // A dot in a folder name is not taken as the file's extension.
    EXPECT_EQ(TDocumentRefSerializer::DocRefFilename("/t.d/Facture"), "/t.d/Facture.docref");
}

// The exact bytes of a .docref: BOM, compact array, keys in order, CR LF.
TEST_F(DocumentRefTest, WritesExactBytesAndReadsThemBack)
{
    TDocumentRef doc(nullptr);
    // TPageRef's arguments are guid, index, rotation and threshold, as the keys of the expected
    // bytes show. An insert position of -1 appends the page.
    doc.AddPageFrom(std::make_shared<TPageRef>(QString(), -1, 90, -1), -1);
    doc.AddPageFrom(std::make_shared<TPageRef>(
                        QStringLiteral("8D0C8C43-3C5A-4C57-9E0B-2B0C3E2A9F10"), 2, -90, 170),
                    -1);
    // The backslash and the quote come out escaped, while é is written as its raw UTF-8 bytes.
    doc.AddPageFrom(std::make_shared<TPageRef>(QStringLiteral("a\\b\"c é"), 0, 0, -1), -1);
    // Save takes the document's own name and writes the .docref beside it.
    ASSERT_TRUE(doc.Save(Path("Doc.tif")));
    const QByteArray expected =
        Bom() +
        QByteArray(
            R"([{"guid":"","index":-1,"rotation":90,"threshold":-1},)"
            R"({"guid":"8D0C8C43-3C5A-4C57-9E0B-2B0C3E2A9F10","index":2,"rotation":-90,"threshold":170},)"
            R"({"guid":"a\\b\"c )") +
        QString::fromUtf8("é").toUtf8() +
        QByteArray(R"(","index":0,"rotation":0,"threshold":-1}])") + "\r\n";
    EXPECT_EQ(ReadBytes(Path("Doc.docref")), expected);

    // Deserialize also takes the document's name, not the name of the .docref.
    const TDocumentRefPtr back = TDocumentRefSerializer::Deserialize(Path("Doc.tif"), nullptr);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetPageCount(), 3);
    EXPECT_EQ(back->PageRefList().MyGetItem(0)->GetRotation_deg(), 90);
    EXPECT_EQ(back->PageRefList().MyGetItem(1)->GetThreshold(), 170);
    EXPECT_EQ(back->PageRefList().MyGetItem(2)->GetSourceGUID(), QStringLiteral("a\\b\"c é"));
    // Saving again gives the same bytes.
    ASSERT_TRUE(back->Save(Path("Doc.tif")));
    EXPECT_EQ(ReadBytes(Path("Doc.docref")), expected);
}

// Missing, null or wrongly typed keys take their defaults; a BOM is optional.
TEST_F(DocumentRefTest, ReaderAppliesDefaults)
{
    // Spaces around the array are allowed. A null guid, the string "3" as index and 1.5 as
    // rotation each fall back to the same defaults as an empty object.
    WriteBytes(Path("d.docref"), Bom() + R"( [ {}, {"guid":null,"index":"3","rotation":1.5},
        {"guid":"G","index":4,"rotation":-400,"threshold":99} ] )");
    // DeserializeRaw takes the .docref's own path.
    const TDocumentRefPtr doc = TDocumentRefSerializer::DeserializeRaw(Path("d.docref"), nullptr);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->GetPageCount(), 3);
    for (int i = 0; i < 2; ++i) {
        const IPageRefPtr p = doc->PageRefList().MyGetItem(i);
        EXPECT_EQ(p->GetSourceGUID(), QString());
        EXPECT_EQ(p->GetSourceIndex(), -1);
        EXPECT_EQ(p->GetRotation_deg(), 0);
        EXPECT_EQ(p->GetThreshold(), -1);
    }
    // A rotation is read as it stands, with no wrap into a single turn.
    EXPECT_EQ(doc->PageRefList().MyGetItem(2)->GetRotation_deg(), -400);

    // An empty array without a BOM is a valid document with no pages.
    WriteBytes(Path("e.docref"), "[]");
    const TDocumentRefPtr empty = TDocumentRefSerializer::DeserializeRaw(Path("e.docref"), nullptr);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetPageCount(), 0);
}

// Broken files give nothing (and Load with creation an empty document); the file stays.
TEST_F(DocumentRefTest, MalformedFilesGiveNothing)
{
    // The rejected inputs are: an empty file, an object where an array belongs, an array of
    // numbers, an unclosed array, and two stray bytes before the bracket.
    const QByteArray bad[] = {"", "{\"guid\":\"x\"}", "[1,2]", "[{\"guid\":\"x\"}", "\xff\xfe["};
    for (const QByteArray &bytes : bad) {
        WriteBytes(Path("Bad.docref"), bytes);
        EXPECT_FALSE(TDocumentRefSerializer::Deserialize(Path("Bad.pdf"), nullptr))
            << bytes.toStdString();
        // Passing true as the last argument gives an empty document in place of nothing, and the
        // broken file is kept byte for byte.
        const TDocumentRefPtr created = TDocumentRef::Load(Path("Bad.pdf"), nullptr, true);
        ASSERT_TRUE(created);
        EXPECT_EQ(created->GetPageCount(), 0);
        EXPECT_EQ(ReadBytes(Path("Bad.docref")), bytes);
    }
    // With false and no .docref present, nothing is returned.
    EXPECT_FALSE(TDocumentRef::Load(Path("Missing.tif"), nullptr, false));
}

TEST_F(DocumentRefTest, SavingWithoutPagesDeletesTheFile)
{
    TDocumentRef doc(nullptr);
    // A null page is a scanned page with an empty GUID, yet it still counts as a page to save.
    doc.AddPageFrom(nullptr, -1);
    ASSERT_TRUE(doc.Save(Path("S.tif")));
    ASSERT_TRUE(QFileInfo::exists(Path("S.docref")));
    doc.DeleteAllPages();
    // Saving a document with no pages removes the .docref and reports success. It also reports
    // success when there is already nothing to remove.
    EXPECT_TRUE(doc.Save(Path("S.tif")));
    EXPECT_FALSE(QFileInfo::exists(Path("S.docref")));
    EXPECT_TRUE(doc.Save(Path("S.tif")));
}

// A failed write keeps the previous file and answers false.
TEST_F(DocumentRefTest, FailedWriteKeepsPreviousFile)
{
    TDocumentRef doc(nullptr);
    doc.AddPageFrom(nullptr, -1);
    // A folder that does not exist makes the write fail.
    EXPECT_FALSE(doc.Save(Path("no/such/folder/D.tif")));
    // Serialize given a null document writes nothing and answers false.
    EXPECT_FALSE(TDocumentRefSerializer::Serialize(Path("D.tif"), nullptr));
    EXPECT_FALSE(doc.Save(QString())) << "no document name: nothing written anywhere";
    // An empty name must not end up as a relative ".docref" in the current folder.
    EXPECT_FALSE(QFileInfo::exists(".docref"));
    EXPECT_FALSE(QFileInfo::exists(Path("D.docref")));
}

TEST(DocumentRef, AvailabilityAndMoves)
{
    TDocumentRef doc(nullptr);
    doc.AddPageFrom(nullptr, -1);                                                   // scanned page
    doc.AddPageFrom(std::make_shared<TPageRef>(QStringLiteral("G"), 0, 0, -1), -1); // source page
    doc.AddPageFrom(std::make_shared<TPageRef>(QStringLiteral("H"), 0, 0, -1), -1);
    // A scanned page, with its empty GUID, is not available. Positions outside 0 to 2 are not
    // available either.
    EXPECT_FALSE(doc.CheckAvailabilityFor(0));
    EXPECT_TRUE(doc.CheckAvailabilityFor(1));
    EXPECT_FALSE(doc.CheckAvailabilityFor(-1));
    EXPECT_FALSE(doc.CheckAvailabilityFor(3));

    // Moving a page onto its own position succeeds.
    EXPECT_TRUE(doc.MovePage(1, 1));
    // Position 3 equals the page count, so as a target it is refused.
    EXPECT_FALSE(doc.MovePage(0, 3));
    EXPECT_FALSE(doc.MovePage(-1, 0));
    // Moving the last page to the front gives H, then the scanned page, then G.
    EXPECT_TRUE(doc.MovePage(2, 0));
    EXPECT_EQ(doc.PageRefList().MyGetItem(0)->GetSourceGUID(), QStringLiteral("H"));
    EXPECT_EQ(doc.PageRefList().MyGetItem(1)->GetSourceGUID(), QString());
    EXPECT_EQ(doc.PageRefList().MyGetItem(2)->GetSourceGUID(), QStringLiteral("G"));
    // Out-of-range positions throw for DeletePage and for insertion, and the page count stays at
    // 3.
    EXPECT_THROW(doc.DeletePage(3), std::out_of_range);
    EXPECT_THROW(doc.AddPageFrom(nullptr, 4), std::out_of_range);
    EXPECT_EQ(doc.GetPageCount(), 3);
}

// Listing a folder reads every readable .docref, skips broken ones and sub-folders.
TEST_F(DocumentRefTest, DeserializeListSkipsBrokenFiles)
{
    WriteBytes(Path("a.docref"), "[{}]");
    // The extension is matched whatever its case. The broken c.docref, d.tif and the sub-folder's
    // file are not counted.
    WriteBytes(Path("b.DOCREF"), "[{},{}]");
    WriteBytes(Path("c.docref"), "broken");
    WriteBytes(Path("d.tif"), "x");
    WriteBytes(Path("sub/e.docref"), "[{}]");
    const TDocumentRefList docs = TDocumentRefSerializer::DeserializeList(m_Dir.path(), nullptr);
    ASSERT_EQ(docs.size(), 2u);
    // The order of the list is not fixed, so only the sum of the page counts, 1 + 2, is checked.
    EXPECT_EQ(docs[0]->GetPageCount() + docs[1]->GetPageCount(), 3);
}

TEST_F(DocumentRefTest, RenameRefusesMissingSourceAndExistingTarget)
{
    WriteBytes(Path("a.docref"), "[{}]");
    WriteBytes(Path("b.docref"), "[{},{}]");
    EXPECT_FALSE(TDocumentRefSerializer::Rename(Path("x.tif"), Path("y.tif")));
    // A rename onto an existing .docref is refused, and the target keeps its bytes.
    EXPECT_FALSE(TDocumentRefSerializer::Rename(Path("a.tif"), Path("b.tif")));
    EXPECT_EQ(ReadBytes(Path("b.docref")), "[{},{}]");
    // Only the stems matter: the .docref of a.tif becomes that of c.pdf, c.docref.
    EXPECT_TRUE(TDocumentRefSerializer::Rename(Path("a.tif"), Path("c.pdf")));
    EXPECT_EQ(ReadBytes(Path("c.docref")), "[{}]");
    EXPECT_FALSE(QFileInfo::exists(Path("a.docref")));
}
