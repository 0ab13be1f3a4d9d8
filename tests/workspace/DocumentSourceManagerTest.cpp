// The source repository: stored copies, reference counts, the index and its recovery.

#include "workspace/DocumentSourceManager.h"
#include "foundation/QynFileTracer.h"
#include "workspace/DSMList.h"
#include "workspace/DocumentRef.h"
#include "workspace/DocumentRefSerializer.h"
#include "workspace/DocumentSourceManagerSerializer.h"

#include "WorkspaceTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using wstest::Bom;
using wstest::ExpectCountsMatchRecount;
using wstest::ReadBytes;
using wstest::WriteBytes;

namespace {

const QString kGuidA = QStringLiteral("11111111-2222-3333-4444-555555555555");
const QString kGuidB = QStringLiteral("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");

// A working folder with one company: Temp/7/42 (repository) and Documents/7/42 (trays, trash).
class RepositoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.isValid());
        m_Repo = m_Dir.filePath("Temp/7/42");
        m_Docs = m_Dir.filePath("Documents/7/42");
        m_Tray = m_Docs + "/101";
        m_Trash = m_Docs + "/Trash";
        QDir().mkpath(m_Tray);
        QDir().mkpath(m_Trash);
    }
    QString Source(const QString &i_Name, const QByteArray &i_Bytes = "source bytes")
    {
        const QString path = m_Dir.filePath("import/" + i_Name);
        WriteBytes(path, i_Bytes);
        return path;
    }
    TDocumentSourceManagerPtr Open() { return TDocumentSourceManager::Load(m_Repo, true); }
    QString Index() const { return m_Repo + "/_Index.dsms"; }
    // Reads the index from the disk as a new reader would.
    int DiskCount(const QString &i_Guid) const
    {
        const TDocumentSourceManagerPtr disk =
            TDocumentSourceManagerSerializer::Deserialize(m_Repo);
        if (!disk)
            return -100;
        const auto it = disk->Dictionary().find(i_Guid);
        return it == disk->Dictionary().end() ? -99 : it->second->GetRefCount();
    }

    QTemporaryDir m_Dir;
    QString m_Repo, m_Docs, m_Tray, m_Trash;
};

QString OnlyGuid(const TDocumentSourceManager &i_DSM)
{
    return i_DSM.Dictionary().empty() ? QString() : i_DSM.Dictionary().begin()->first;
}

} // namespace

TEST_F(RepositoryTest, DocumentsRootFollowsTheWorkingFolderLayout)
{
    EXPECT_EQ(TDocumentSourceManager::DefaultDocumentsRoot(m_Repo), m_Docs);
    EXPECT_EQ(TDocumentSourceManager::DefaultDocumentsRoot("/x/y"), QString());
}

// An import stores the file once under a new GUID, counts its pages, writes the .docref and
// the exact index.
TEST_F(RepositoryTest, AddAFileStoresCopyCountsPagesAndWritesExactIndex)
{
    auto dsm = Open();
    const QString src = Source("Facture.PDF", "%PDF-1.4 fake");
    const IDocumentRefPtr doc = dsm->AddAFile(src, 3, 170, m_Tray + "/Facture.tif");
    ASSERT_TRUE(doc);
    ASSERT_EQ(dsm->GetFileCount(), 1);
    const QString guid = OnlyGuid(*dsm);
    EXPECT_TRUE(TDocumentSource::IsValidGUID(guid));
    EXPECT_EQ(guid, guid.toUpper());
    EXPECT_EQ(ReadBytes(m_Repo + "/" + guid + ".PDF"), "%PDF-1.4 fake");
    EXPECT_EQ(dsm->GetSourceFilename(guid), m_Repo + "/" + guid + ".PDF");
    EXPECT_EQ(ReadBytes(src), "%PDF-1.4 fake") << "the imported file stays untouched";

    EXPECT_EQ(ReadBytes(Index()), Bom() + "[{\"guid\":\"" + guid.toLatin1() +
                                      "\",\"ext\":\".PDF\",\"page_count\":3,\"ref_count\":3}]\r\n");
    const TDocumentRefPtr onDisk =
        TDocumentRefSerializer::Deserialize(m_Tray + "/Facture.tif", nullptr);
    ASSERT_TRUE(onDisk);
    ASSERT_EQ(onDisk->GetPageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(onDisk->PageRefList().MyGetItem(i)->GetSourceIndex(), i);
        EXPECT_EQ(onDisk->PageRefList().MyGetItem(i)->GetThreshold(), 170);
    }
    EXPECT_EQ(dsm->GetSourceFilenameByRenderFilename(m_Tray + "/Facture.tif"),
              dsm->GetSourceFilename(guid));
    ExpectCountsMatchRecount(*dsm);
}

TEST_F(RepositoryTest, AddAFileRefusesMissingFileAndUnnamableExtension)
{
    auto dsm = Open();
    EXPECT_FALSE(dsm->AddAFile(m_Dir.filePath("none.pdf"), 1, -1, m_Tray + "/x.tif"));
    EXPECT_FALSE(dsm->AddAFile(Source("noext"), 1, -1, m_Tray + "/y.tif"));
    EXPECT_FALSE(dsm->AddAFile(Source("bad.ext with space"), 1, -1, m_Tray + "/z.tif"));
    EXPECT_EQ(dsm->GetFileCount(), 0);
    EXPECT_TRUE(QDir(m_Tray).isEmpty());
}

// A document whose .docref cannot be written (a name too long for the file system, a folder in
// its way) is refused whole: no count is left that nothing would release, and no stored copy.
TEST_F(RepositoryTest, AddAFileWhoseDocrefCannotBeWrittenLeavesNothing)
{
    auto dsm = Open();
    QDir().mkpath(m_Tray + "/Bloque.docref");
    const QString longStem(250, QChar('x')); // stem + ".docref" passes 255 bytes
    for (const QString &destination : {m_Tray + "/Bloque.tif", m_Tray + "/" + longStem + ".tif"}) {
        EXPECT_FALSE(dsm->AddAFile(Source("Facture.pdf"), 3, 170, destination));
        EXPECT_EQ(dsm->GetFileCount(), 0);
        EXPECT_EQ(QDir(m_Repo).entryList(QDir::Files), QStringList({"_Index.dsms"}));
        EXPECT_EQ(TDocumentSourceManager::Load(m_Repo, false)->GetFileCount(), 0);
    }
}

// A file added with 0 pages must not delete the .docref of another document of the same stem.
TEST_F(RepositoryTest, AddAFileWithoutPagesTouchesNoDocref)
{
    auto dsm = Open();
    ASSERT_TRUE(dsm->AddAFile(Source("Facture.tif"), 2, -1, m_Tray + "/Facture.tif"));
    const QByteArray before = ReadBytes(m_Tray + "/Facture.docref");
    ASSERT_FALSE(before.isEmpty());
    const IDocumentRefPtr docx =
        dsm->AddAFile(Source("Facture.docx"), 0, -1, m_Tray + "/Facture.docx");
    ASSERT_TRUE(docx);
    EXPECT_EQ(docx->GetPageCount(), 0);
    EXPECT_EQ(ReadBytes(m_Tray + "/Facture.docref"), before);
    EXPECT_EQ(dsm->GetFileCount(), 2);
    ExpectCountsMatchRecount(*dsm);
}

// Counts follow adds, copies, deletions and moves to the trash; after each step they equal a
// recount of every .docref and are already on the disk.
TEST_F(RepositoryTest, CountsFollowEveryEditAndMatchARecount)
{
    auto dsm = Open();
    ASSERT_TRUE(dsm->AddAFile(Source("A.pdf"), 2, 170, m_Tray + "/A.tif"));
    ASSERT_TRUE(dsm->AddAFile(Source("B.pdf"), 1, 170, m_Tray + "/B.tif"));
    ExpectCountsMatchRecount(*dsm);
    const QString guidA =
        dsm->LoadDocumentRef(m_Tray + "/A.tif", 0)->GetPageRefList().MyGetItem(0)->GetSourceGUID();

    // Copy B's page into A (merge), then save A.
    {
        const IDocumentRefPtr a = dsm->LoadDocumentRef(m_Tray + "/A.tif", 2);
        const IDocumentRefPtr b = dsm->LoadDocumentRef(m_Tray + "/B.tif", 1);
        a->AddPageFrom(b->GetPageRefList().MyGetItem(0), -1);
        ASSERT_TRUE(a->Save(m_Tray + "/A.tif"));
        // Releasing loaded documents changes no count.
    }
    ExpectCountsMatchRecount(*dsm);

    // Reordering pages counts nothing.
    {
        const IDocumentRefPtr a = dsm->LoadDocumentRef(m_Tray + "/A.tif", 3);
        ASSERT_TRUE(a->MovePage(0, 2));
        ASSERT_TRUE(a->Save(m_Tray + "/A.tif"));
    }
    ExpectCountsMatchRecount(*dsm);

    // Delete a page of A through the repository.
    {
        const IDocumentRefPtr a = dsm->LoadDocumentRef(m_Tray + "/A.tif", 3);
        dsm->DeletePageRef(a, 0);
        dsm->DeletePageRef(a, 10); // out of range: nothing
        ASSERT_TRUE(a->Save(m_Tray + "/A.tif"));
    }
    ExpectCountsMatchRecount(*dsm);

    // Move B to the trash (files move; counts stay).
    ASSERT_TRUE(QFile::rename(m_Tray + "/B.docref", m_Trash + "/B.docref"));
    ExpectCountsMatchRecount(*dsm);

    // Delete A: its own source goes, B's stays (the trash still uses it).
    EXPECT_TRUE(dsm->DeleteDocumentRef(m_Tray + "/A.tif"));
    EXPECT_FALSE(QFileInfo::exists(m_Tray + "/A.docref"));
    EXPECT_TRUE(dsm->GetSourceFilename(guidA).isEmpty());
    EXPECT_EQ(QDir(m_Repo).entryList(QDir::Files).size(), 2) << "index and B's copy";
    EXPECT_EQ(dsm->GetFileCount(), 1);
    ExpectCountsMatchRecount(*dsm);

    // Deleting a document without .docref does nothing.
    EXPECT_TRUE(dsm->DeleteDocumentRef(m_Tray + "/Scanned.tif"));
    ExpectCountsMatchRecount(*dsm);
}

// A count change reaches the disk at once: a crash after it never leaves a count too low.
TEST_F(RepositoryTest, IndexIsWrittenAfterEveryCountChange)
{
    auto dsm = Open();
    ASSERT_TRUE(dsm->AddAFile(Source("A.pdf"), 1, -1, m_Tray + "/A.tif"));
    const QString guid = OnlyGuid(*dsm);
    const IDocumentRefPtr copy = dsm->CreateDocumentRef();
    copy->AddPageFrom(dsm->LoadDocumentRef(m_Tray + "/A.tif", 1)->GetPageRefList().MyGetItem(0),
                      -1);
    EXPECT_EQ(DiskCount(guid), 2);
    copy->AddPageFrom(copy->GetPageRefList().MyGetItem(0), 0);
    EXPECT_EQ(DiskCount(guid), 3);
    copy->DeletePage(0);
    EXPECT_EQ(DiskCount(guid), 2);
    dsm->DeleteDocumentRef(copy);
    EXPECT_EQ(DiskCount(guid), 1);
}

// A batch of page edits writes the index once, at its end.
TEST_F(RepositoryTest, BatchWritesTheIndexOnceAtItsEnd)
{
    auto dsm = Open();
    ASSERT_TRUE(dsm->AddAFile(Source("A.pdf"), 1, -1, m_Tray + "/A.tif"));
    const QString guid = OnlyGuid(*dsm);
    const IDocumentRefPtr copy = dsm->CreateDocumentRef();
    {
        TDSMIndexBatch batch(dsm);
        const IPageRefPtr page =
            dsm->LoadDocumentRef(m_Tray + "/A.tif", 1)->GetPageRefList().MyGetItem(0);
        for (int i = 0; i < 5; ++i)
            copy->AddPageFrom(page, -1);
        EXPECT_EQ(DiskCount(guid), 1);
    }
    EXPECT_EQ(DiskCount(guid), 6);
    ASSERT_TRUE(copy->Save(m_Tray + "/Copy.tif"));
    ExpectCountsMatchRecount(*dsm);
    {
        TDSMIndexBatch batch(dsm);
        EXPECT_TRUE(dsm->DeleteDocumentRef(m_Tray + "/Copy.tif"));
        EXPECT_TRUE(dsm->DeleteDocumentRef(m_Tray + "/A.tif"));
        EXPECT_TRUE(QFileInfo::exists(dsm->GetRepository() + "/" + guid + ".pdf"))
            << "the copy stays until the index without it is written";
    }
    EXPECT_FALSE(QFileInfo::exists(dsm->GetRepository() + "/" + guid + ".pdf"));
    EXPECT_EQ(dsm->GetFileCount(), 0);
    TDSMIndexBatch noRepository(nullptr);
}

// A second object read from the same folder (a check, another reader) must not put its older
// view over the index when it goes.
TEST_F(RepositoryTest, AnotherReaderGoingAwayKeepsTheIndex)
{
    auto dsm = Open();
    ASSERT_TRUE(dsm->AddAFile(Source("A.pdf"), 1, -1, m_Tray + "/A.tif"));
    auto reader = TDocumentSourceManager::Load(m_Repo, false);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(dsm->AddAFile(Source("B.pdf"), 2, -1, m_Tray + "/B.tif"));
    const QByteArray index = ReadBytes(Index());
    reader.reset();
    EXPECT_EQ(ReadBytes(Index()), index);
    ExpectCountsMatchRecount(*dsm);
}

// An empty document name names no .docref (not even one of the current folder).
TEST_F(RepositoryTest, EmptyDocumentNameReleasesNothing)
{
    auto dsm = Open();
    ASSERT_TRUE(dsm->AddAFile(Source("A.pdf"), 1, -1, m_Tray + "/A.tif"));
    const QString guid = OnlyGuid(*dsm);
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_Tray));
    WriteBytes(m_Tray + "/.docref", "[{\"guid\":\"" + guid.toLatin1() + "\",\"index\":0}]");
    EXPECT_TRUE(dsm->DeleteDocumentRef(QString()));
    QDir::setCurrent(previous);
    EXPECT_EQ(dsm->Dictionary().at(guid)->GetRefCount(), 1);
    EXPECT_TRUE(QFileInfo::exists(m_Tray + "/.docref"));
}

TEST_F(RepositoryTest, ReleasingTheLastReferenceDeletesTheCopy)
{
    auto dsm = Open();
    const QString stored = [&] {
        dsm->AddSource(std::make_shared<TDocumentSource>(kGuidA, ".pdf", 2, 2));
        WriteBytes(m_Repo + "/" + kGuidA + ".pdf", "x");
        return dsm->GetSourceFilename(kGuidA);
    }();
    dsm->DeleteRef(kGuidA);
    EXPECT_TRUE(QFileInfo::exists(stored));
    dsm->AddRef(QString()); // the empty GUID of scanned pages: ignored
    dsm->DeleteRef(QString());
    dsm->DeleteRef("not held");
    EXPECT_EQ(dsm->Dictionary().at(kGuidA)->GetRefCount(), 1);
    dsm->DeleteRef(kGuidA);
    EXPECT_FALSE(QFileInfo::exists(stored));
    EXPECT_EQ(dsm->GetFileCount(), 0);
    EXPECT_EQ(ReadBytes(Index()), Bom() + "[]\r\n");

    // A count of 0 (a file added without pages) goes at the next release too.
    dsm->AddSource(std::make_shared<TDocumentSource>(kGuidB, ".docx", 0, 0));
    WriteBytes(m_Repo + "/" + kGuidB + ".docx", "x");
    dsm->DeleteRef(kGuidB);
    EXPECT_EQ(dsm->GetFileCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(m_Repo + "/" + kGuidB + ".docx"));
}

TEST_F(RepositoryTest, TwoReferencesToOneSourceCountTwo)
{
    auto dsm = Open();
    dsm->AddSource(std::make_shared<TDocumentSource>(kGuidA, ".pdf", 1, 0));
    WriteBytes(m_Repo + "/" + kGuidA + ".pdf", "x");
    const IDocumentRefPtr doc = dsm->CreateDocumentRef();
    const auto page = std::make_shared<TPageRef>(kGuidA, 0, 0, -1);
    doc->AddPageFrom(page, -1);
    doc->AddPageFrom(page, -1);
    EXPECT_EQ(dsm->Dictionary().at(kGuidA)->GetRefCount(), 2);
    doc->DeletePage(0);
    EXPECT_EQ(dsm->GetFileCount(), 1);
    EXPECT_TRUE(QFileInfo::exists(m_Repo + "/" + kGuidA + ".pdf"));
}

TEST_F(RepositoryTest, LoadDocumentRefPadsWithEmptyReferences)
{
    auto dsm = Open();
    EXPECT_EQ(dsm->LoadDocumentRef(m_Tray + "/Scan.tif", 3)->GetPageCount(), 3);
    EXPECT_FALSE(dsm->LoadDocumentRef(m_Tray + "/Scan.tif", 3)->CheckAvailabilityFor(0));
    EXPECT_EQ(dsm->LoadDocumentRef(m_Tray + "/Scan.tif", 0)->GetPageCount(), 0);
    ASSERT_TRUE(dsm->AddAFile(Source("A.pdf"), 2, -1, m_Tray + "/A.tif"));
    EXPECT_EQ(dsm->LoadDocumentRef(m_Tray + "/A.tif", 1)->GetPageCount(), 2);
    EXPECT_EQ(dsm->GetSourceFilenameByRenderFilename(m_Tray + "/Scan.tif"), QString());
    ExpectCountsMatchRecount(*dsm);
}

TEST_F(RepositoryTest, IndexRoundTripAndLookups)
{
    {
        auto dsm = TDocumentSourceManager::Create(m_Repo);
        dsm->AddSource(std::make_shared<TDocumentSource>(kGuidB, ".tif", 4, 1));
        dsm->AddSource(std::make_shared<TDocumentSource>(kGuidA, ".pdf", -1, 2));
    } // destruction writes the index
    EXPECT_EQ(ReadBytes(Index()),
              Bom() + "[{\"guid\":\"" + kGuidA.toLatin1() +
                  "\",\"ext\":\".pdf\",\"page_count\":-1,\"ref_count\":2},{\"guid\":\"" +
                  kGuidB.toLatin1() + "\",\"ext\":\".tif\",\"page_count\":4,\"ref_count\":1}]\r\n");
    auto dsm = TDocumentSourceManager::Load(m_Repo, false);
    ASSERT_TRUE(dsm);
    EXPECT_EQ(dsm->GetFileCount(), 2);
    EXPECT_EQ(dsm->Dictionary().at(kGuidB)->GetPageCount(), 4);
    const auto page = std::make_shared<TPageRef>(kGuidB, 0, 0, -1);
    EXPECT_EQ(dsm->GetDocument(page)->GetFileExtension(), ".tif");
    EXPECT_EQ(dsm->GetSourceFilename(page), m_Repo + "/" + kGuidB + ".tif");
    EXPECT_EQ(dsm->GetDocument(nullptr), nullptr);
    EXPECT_EQ(dsm->GetSourceFilename(IPageRefPtr()), QString());
    EXPECT_EQ(dsm->GetSourceFilename(IDocumentSourcePtr()), QString());
    EXPECT_EQ(dsm->GetSourceFilename(std::make_shared<TPageRef>()), QString());
    EXPECT_FALSE(dsm->CheckConsistence());
    WriteBytes(m_Repo + "/" + kGuidA + ".pdf", "x");
    WriteBytes(m_Repo + "/" + kGuidB + ".tif", "x");
    EXPECT_TRUE(dsm->CheckConsistence());
    // No index and no creation asked: nothing.
    EXPECT_FALSE(TDocumentSourceManager::Load(m_Dir.filePath("nothing"), false));
}

// An index that cannot be read is kept aside, never overwritten; the sources are rebuilt from
// the folder and their counts from every .docref of the company, trash included.
TEST_F(RepositoryTest, UnreadableIndexIsKeptAndRebuilt)
{
    const QByteArray bads[] = {
        "not json at all", "{\"guid\":\"x\"}",
        "[{\"guid\":\"" + kGuidA.toLatin1() + "\",\"ext\":\".pdf\"},{\"guid\":\"" +
            kGuidA.toLatin1() + "\",\"ext\":\".pdf\"}]", // repeated GUID
    };
    for (const QByteArray &bad : bads) {
        QDir(m_Repo).removeRecursively();
        WriteBytes(Index(), bad);
        WriteBytes(m_Repo + "/" + kGuidA + ".pdf", "a");
        WriteBytes(m_Repo + "/" + kGuidB + ".tif", "b");
        WriteBytes(m_Repo + "/notes.txt", "not a source");
        WriteBytes(m_Tray + "/A.docref", "[{\"guid\":\"" + kGuidA.toLatin1() +
                                             "\",\"index\":0},"
                                             "{\"guid\":\"" +
                                             kGuidA.toLatin1() + "\",\"index\":1},{}]");
        WriteBytes(m_Trash + "/B.docref", "[{\"guid\":\"" + kGuidB.toLatin1() + "\",\"index\":0}]");

        EXPECT_FALSE(TDocumentSourceManager::Load(m_Repo, false));
        EXPECT_EQ(ReadBytes(Index()), bad) << "reading alone never touches the index";

        auto dsm = Open();
        ASSERT_TRUE(dsm);
        EXPECT_EQ(ReadBytes(Index() + ".bad"), bad);
        ASSERT_EQ(dsm->GetFileCount(), 2);
        EXPECT_EQ(dsm->Dictionary().at(kGuidA)->GetRefCount(), 2);
        EXPECT_EQ(dsm->Dictionary().at(kGuidB)->GetRefCount(), 1);
        EXPECT_EQ(dsm->Dictionary().at(kGuidB)->GetFileExtension(), ".tif");
        ExpectCountsMatchRecount(*dsm);
    }
}

// What the recovery did is traced.
TEST_F(RepositoryTest, RecoveryIsTraced)
{
    TQynFileTracer tracer(m_Dir.filePath("trace.log"));
    tracer.SetEnabled(true);
    gFileTracer = &tracer;
    WriteBytes(Index(), "bad");
    WriteBytes(m_Repo + "/" + kGuidA + ".pdf", "a");
    Open();
    gFileTracer = nullptr;
    const QString trace = QString::fromUtf8(ReadBytes(m_Dir.filePath("trace.log")));
    EXPECT_TRUE(trace.contains("unreadable index kept as " + Index() + ".bad"))
        << trace.toStdString();
    EXPECT_TRUE(trace.contains("index rebuilt with 1 sources")) << trace.toStdString();
}

// A second bad index does not replace the first one kept aside.
TEST_F(RepositoryTest, SecondRecoveryKeepsBothBadIndexes)
{
    WriteBytes(Index(), "bad one");
    Open();
    WriteBytes(Index(), "bad two");
    Open();
    EXPECT_EQ(ReadBytes(Index() + ".bad"), "bad one");
    const QStringList kept = QDir(m_Repo).entryList({"_Index.dsms.*.bad"});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(ReadBytes(m_Repo + "/" + kept.first()), "bad two");
}

// A lost index with stored copies left in the folder is rebuilt the same way.
TEST_F(RepositoryTest, MissingIndexWithStoredCopiesIsRebuilt)
{
    WriteBytes(m_Repo + "/" + kGuidA + ".pdf", "a");
    WriteBytes(m_Tray + "/A.docref", "[{\"guid\":\"" + kGuidA.toLatin1() + "\",\"index\":0}]");
    auto dsm = Open();
    ASSERT_EQ(dsm->GetFileCount(), 1);
    EXPECT_EQ(dsm->Dictionary().at(kGuidA)->GetRefCount(), 1);
    EXPECT_TRUE(QFileInfo::exists(Index()));
}

// A negative count read from the index is recounted from the documents.
TEST_F(RepositoryTest, NegativeCountIsRecounted)
{
    WriteBytes(Index(), Bom() + "[{\"guid\":\"" + kGuidA.toLatin1() +
                            "\",\"ext\":\".pdf\",\"page_count\":5},{\"guid\":\"" +
                            kGuidB.toLatin1() + "\",\"ext\":\".tif\",\"ref_count\":7}]\r\n");
    WriteBytes(m_Repo + "/" + kGuidA + ".pdf", "a");
    WriteBytes(m_Tray + "/A.docref", "[{\"guid\":\"" + kGuidA.toLatin1() + "\",\"index\":0}]");
    auto dsm = Open();
    EXPECT_EQ(dsm->Dictionary().at(kGuidA)->GetRefCount(), 1);
    EXPECT_EQ(dsm->Dictionary().at(kGuidA)->GetPageCount(), 5);
    EXPECT_FALSE(QFileInfo::exists(Index() + ".bad"));
    EXPECT_EQ(DiskCount(kGuidA), 1);
    // Releasing the one page now deletes the copy only once no document uses it.
    dsm->DeleteRef(kGuidA);
    EXPECT_FALSE(QFileInfo::exists(m_Repo + "/" + kGuidA + ".pdf"));
}

// Entries whose GUID or extension cannot name a file of the folder are skipped: they would
// otherwise become paths that are deleted or uploaded.
TEST_F(RepositoryTest, EntriesThatCannotNameAFileAreSkipped)
{
    const QString victim = m_Dir.filePath("victim.txt");
    WriteBytes(victim, "keep me");
    WriteBytes(Index(), "[{\"guid\":\"../../../victim\",\"ext\":\".txt\",\"ref_count\":1},"
                        "{\"guid\":\"" +
                            kGuidA.toLatin1() +
                            "\",\"ext\":\"/../../../../victim.txt\",\"ref_count\":1},"
                            "{\"guid\":\"" +
                            kGuidA.toLatin1() +
                            "\",\"ext\":\".abcdefghijklmnopq\",\"ref_count\":1},"
                            "{\"guid\":\"" +
                            kGuidA.toLatin1() +
                            "x\",\"ext\":\".pdf\",\"ref_count\":1},"
                            "{\"guid\":\"" +
                            kGuidB.toLatin1() +
                            "\",\"ext\":\".abcdefghijklmnop\",\"ref_count\":1}]");
    auto dsm = Open();
    ASSERT_EQ(dsm->GetFileCount(), 1);
    EXPECT_TRUE(dsm->Dictionary().count(kGuidB));
    dsm->DeleteRef("../../../victim");
    dsm->DeleteRef(kGuidA);
    EXPECT_EQ(ReadBytes(victim), "keep me");
}

TEST_F(RepositoryTest, ArmagueddonEmptiesTheFolder)
{
    auto dsm = Open();
    ASSERT_TRUE(dsm->AddAFile(Source("A.pdf"), 1, -1, m_Tray + "/A.tif"));
    EXPECT_TRUE(dsm->Armagueddon());
    EXPECT_EQ(dsm->GetFileCount(), 0);
    EXPECT_TRUE(QDir(m_Repo).isEmpty());
    EXPECT_FALSE(TDocumentSourceManagerSerializer::Armagueddon(QString()));
}

TEST_F(RepositoryTest, DSMListListsAFolderOnceWhateverItsCase)
{
    TDSMList list;
    EXPECT_EQ(list.AddADSM(QString()), nullptr);
    EXPECT_EQ(list.Find(QString()), nullptr);
    const IDSMPtr first = list.AddADSM(m_Repo);
    const IDSMPtr second = list.AddADSM(m_Repo.toUpper());
    EXPECT_EQ(first, second);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Find(m_Repo.toLower()), first);
    EXPECT_EQ(list.Find(m_Dir.filePath("other")), nullptr);
}
