// Trash, workspace manager: pairing of repositories with trashes and emptying at the end.

#include "workspace/WorkspaceManager.h"
#include "foundation/Globals.h"
#include "workspace/DocumentSourceManager.h"
#include "workspace/ServerId.h"

#include "WorkspaceTestSupport.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using wstest::ReadBytes;
using wstest::WriteBytes;

namespace {

class WorkspaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.isValid());
        gWorkingDir = m_Dir.path();
    }
    void TearDown() override { gWorkingDir.clear(); }
    QString Repo(const QString &i_Company) const { return m_Dir.filePath("Temp/7/" + i_Company); }
    QString Docs(const QString &i_Company) const
    {
        return m_Dir.filePath("Documents/7/" + i_Company);
    }
    QString Import(const QString &i_Name)
    {
        const QString path = m_Dir.filePath("import/" + i_Name);
        WriteBytes(path, "bytes of " + i_Name.toUtf8());
        return path;
    }

    QTemporaryDir m_Dir;
};

} // namespace

// The same company twice gives the same pair; companies A, A, B keep their pairs apart and the
// trash documents of each are released through their own repository.
TEST_F(WorkspaceTest, PairsAreListedOnceAndEmptiedThroughTheirOwnRepository)
{
    auto manager = std::make_unique<TWorkspaceManager>();
    IDSMPtr dsmA, dsmA2, dsmB;
    TTrash *trashA = nullptr, *trashA2 = nullptr, *trashB = nullptr;
    manager->AddAWorspace(Repo("1"), Docs("1") + "/Trash", dsmA, trashA);
    manager->AddAWorspace(Repo("1"), Docs("1") + "/Trash", dsmA2, trashA2);
    manager->AddAWorspace(Repo("2"), Docs("2") + "/Trash", dsmB, trashB);
    EXPECT_EQ(dsmA, dsmA2);
    EXPECT_EQ(trashA, trashA2);
    EXPECT_NE(dsmA, dsmB);
    EXPECT_EQ(manager->DSMList().Count(), 2);
    EXPECT_EQ(manager->TrashList().Count(), 2);
    EXPECT_TRUE(QFileInfo(trashA->Dir()).isDir());

    // Company 1: one document kept in its tray, one in the trash sharing its source.
    QDir().mkpath(Docs("1") + "/101");
    ASSERT_TRUE(dsmA->AddAFile(Import("A.pdf"), 2, -1, Docs("1") + "/101/A.tif"));
    const IDocumentRefPtr kept = dsmA->LoadDocumentRef(Docs("1") + "/101/A.tif", 2);
    const IDocumentRefPtr trashed = dsmA->CreateDocumentRef();
    trashed->AddPageFrom(kept->GetPageRefList().MyGetItem(1), -1);
    ASSERT_TRUE(trashed->Save(trashA->Dir() + "/A2.tif"));
    // Company 2: one document, only in the trash.
    ASSERT_TRUE(dsmB->AddAFile(Import("B.pdf"), 1, -1, trashB->Dir() + "/B.tif"));
    WriteBytes(trashB->Dir() + "/metadatas/B.tif.mdt", "{}");
    WriteBytes(trashB->Dir() + "/broken.docref", "oops");
    const QString repoA = dsmA->GetRepository();
    const QString repoB = dsmB->GetRepository();
    dsmA.reset();
    dsmA2.reset();
    dsmB.reset();

    manager.reset(); // empties every trash
    EXPECT_FALSE(QFileInfo::exists(Docs("1") + "/Trash"));
    EXPECT_FALSE(QFileInfo::exists(Docs("2") + "/Trash"));
    auto reloadedA = TDocumentSourceManager::Load(repoA, false);
    auto reloadedB = TDocumentSourceManager::Load(repoB, false);
    ASSERT_TRUE(reloadedA && reloadedB);
    ASSERT_EQ(reloadedA->GetFileCount(), 1) << "the tray document still uses A's source";
    EXPECT_EQ(reloadedA->Dictionary().begin()->second->GetRefCount(), 2);
    EXPECT_EQ(reloadedB->GetFileCount(), 0);
    EXPECT_EQ(QDir(repoB).entryList(QDir::Files), QStringList{"_Index.dsms"});
    wstest::ExpectCountsMatchRecount(*reloadedA);
}

// A trash folder that outlives its emptying (not deletable, or a crash before its deletion) is
// not released a second time by the next run: that would take the counts of the documents
// still in the trays too low and delete their sources.
TEST_F(WorkspaceTest, TrashLeftBehindIsNeverReleasedTwice)
{
    QDir().mkpath(Docs("1") + "/101");
    IDSMPtr dsm;
    TTrash *trash = nullptr;
    QString guid;
    const auto run = [&](const std::function<void()> &i_Work) {
        TWorkspaceManager manager;
        manager.AddAWorspace(Repo("1"), Docs("1") + "/Trash", dsm, trash);
        i_Work();
        dsm.reset();
        gWorkingDir = m_Dir.filePath("elsewhere"); // the trash folder cannot be deleted
    };
    run([&] {
        const IDocumentRefPtr kept =
            dsm->AddAFile(Import("A.pdf"), 2, -1, Docs("1") + "/101/A.tif");
        ASSERT_TRUE(kept);
        guid = kept->GetPageRefList().MyGetItem(0)->GetSourceGUID();
        const IDocumentRefPtr trashed = dsm->CreateDocumentRef();
        trashed->AddPageFrom(kept->GetPageRefList().MyGetItem(0), -1);
        ASSERT_TRUE(trashed->Save(trash->Dir() + "/A2.tif"));
        WriteBytes(trash->Dir() + "/A2.tif", "rendering");
    });
    ASSERT_TRUE(QFileInfo::exists(Docs("1") + "/Trash/A2.tif"));
    for (int i = 0; i < 2; ++i)
        run([] {});
    const auto reloaded = TDocumentSourceManager::Load(Repo("1"), false);
    ASSERT_TRUE(reloaded);
    ASSERT_EQ(reloaded->GetFileCount(), 1);
    EXPECT_EQ(reloaded->Dictionary().at(guid)->GetRefCount(), 2);
    EXPECT_TRUE(QFileInfo::exists(reloaded->GetSourceFilename(guid)));
    wstest::ExpectCountsMatchRecount(*reloaded);
}

// Clearing while keeping the trashes (a way out without confirmation) deletes nothing: the
// trash documents keep their files and sources, their pages stay counted in the written index,
// and the next run empties the trash once.
TEST_F(WorkspaceTest, ClearKeepingTrashesLeavesTrashDocumentsCounted)
{
    QDir().mkpath(Docs("1") + "/101");
    QString repo, guidA, guidB;
    {
        TWorkspaceManager manager;
        IDSMPtr dsm;
        TTrash *trash = nullptr;
        manager.AddAWorspace(Repo("1"), Docs("1") + "/Trash", dsm, trash);
        const IDocumentRefPtr kept =
            dsm->AddAFile(Import("A.pdf"), 2, -1, Docs("1") + "/101/A.tif");
        ASSERT_TRUE(kept);
        const IDocumentRefPtr trashed = dsm->CreateDocumentRef();
        trashed->AddPageFrom(kept->GetPageRefList().MyGetItem(1), -1);
        ASSERT_TRUE(trashed->Save(trash->Dir() + "/A2.tif"));
        WriteBytes(trash->Dir() + "/A2.tif", "rendering A2");
        const IDocumentRefPtr onlyInTrash =
            dsm->AddAFile(Import("B.pdf"), 1, -1, trash->Dir() + "/B.tif");
        ASSERT_TRUE(onlyInTrash);
        WriteBytes(trash->Dir() + "/B.tif", "rendering B");
        WriteBytes(trash->Dir() + "/metadatas/B.tif.mdt", "{}");
        guidA = kept->GetPageRefList().MyGetItem(0)->GetSourceGUID();
        guidB = onlyInTrash->GetPageRefList().MyGetItem(0)->GetSourceGUID();
        repo = dsm->GetRepository();
        dsm.reset();

        manager.ClearKeepingTrashes();
        EXPECT_EQ(manager.DSMList().Count(), 0);
        EXPECT_EQ(manager.TrashList().Count(), 0);
    } // destroying the cleared manager deletes nothing either

    for (const char *file : {"A2.tif", "A2.docref", "B.tif", "B.docref", "metadatas/B.tif.mdt"})
        EXPECT_TRUE(QFileInfo::exists(Docs("1") + "/Trash/" + file)) << file;
    EXPECT_EQ(ReadBytes(Docs("1") + "/Trash/B.tif"), "rendering B");
    {
        const auto reloaded = TDocumentSourceManager::Load(repo, false, Docs("1"));
        ASSERT_TRUE(reloaded);
        ASSERT_EQ(reloaded->GetFileCount(), 2);
        EXPECT_EQ(reloaded->Dictionary().at(guidA)->GetRefCount(), 3);
        EXPECT_EQ(reloaded->Dictionary().at(guidB)->GetRefCount(), 1);
        EXPECT_TRUE(QFileInfo::exists(reloaded->GetSourceFilename(guidA)));
        EXPECT_TRUE(QFileInfo::exists(reloaded->GetSourceFilename(guidB)));
        wstest::ExpectCountsMatchRecount(*reloaded);
    }

    // The next run, closed with confirmation, releases the kept trash once.
    {
        TWorkspaceManager manager;
        IDSMPtr dsm;
        TTrash *trash = nullptr;
        manager.AddAWorspace(Repo("1"), Docs("1") + "/Trash", dsm, trash);
    }
    EXPECT_FALSE(QFileInfo::exists(Docs("1") + "/Trash"));
    const auto reloaded = TDocumentSourceManager::Load(repo, false, Docs("1"));
    ASSERT_TRUE(reloaded);
    ASSERT_EQ(reloaded->GetFileCount(), 1);
    EXPECT_EQ(reloaded->Dictionary().at(guidA)->GetRefCount(), 2);
    wstest::ExpectCountsMatchRecount(*reloaded);
}

// Each trash is released through the repository registered with it, even when an earlier call
// gave a trash without repository.
TEST_F(WorkspaceTest, TrashWithoutRepositoryDoesNotShiftThePairs)
{
    IDSMPtr none, dsmB;
    TTrash *orphan = nullptr, *trashB = nullptr;
    {
        TWorkspaceManager manager;
        manager.AddAWorspace(QString(), Docs("1") + "/Trash", none, orphan);
        manager.AddAWorspace(Repo("2"), Docs("2") + "/Trash", dsmB, trashB);
        EXPECT_EQ(none, nullptr);
        ASSERT_TRUE(dsmB->AddAFile(Import("B.pdf"), 1, -1, trashB->Dir() + "/B.tif"));
        dsmB.reset();
    }
    const auto reloadedB = TDocumentSourceManager::Load(Repo("2"), false);
    ASSERT_TRUE(reloadedB);
    EXPECT_EQ(reloadedB->GetFileCount(), 0) << "B's trash was released through B's repository";
    EXPECT_EQ(QDir(Repo("2")).entryList(QDir::Files), QStringList{"_Index.dsms"});
}

// Emptying a trash removes only folders inside the working folder.
TEST_F(WorkspaceTest, TrashFolderOutsideTheWorkingFolderIsKept)
{
    QTemporaryDir outside;
    WriteBytes(outside.filePath("Trash/keep.tif"), "user file");
    {
        TTrashList list;
        list.AddATrash(outside.filePath("Trash"), 0);
        list.AddATrash(QString(), 0);
    }
    EXPECT_EQ(ReadBytes(outside.filePath("Trash/keep.tif")), "user file");

    struct Case
    {
        QString dir, working;
        bool deletable;
    } cases[] = {
        {"/w/Documents/1/2/Trash", "/w", true},
        {"/w", "/w", false},
        {"/w/", "/w", false},
        {"", "/w", false},
        {"/w/Documents", "", false},
        {"/w/../etc", "/w", false},
        {"/wx/Trash", "/w", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TTrash::IsDeletableTrashDir(c.dir, c.working), c.deletable)
            << c.dir.toStdString() << " in " << c.working.toStdString();
}

TEST_F(WorkspaceTest, TrashListFindsByExactTextAndTestsCounts)
{
    TTrashList list;
    EXPECT_TRUE(list.IsEmpty());
    TTrash *t = list.AddATrash(m_Dir.filePath("Documents/7/1/Trash"), 3);
    EXPECT_EQ(list.AddATrash(m_Dir.filePath("Documents/7/1/Trash"), 9), t);
    EXPECT_EQ(t->FileCount(), 3) << "a listed trash keeps its count";
    EXPECT_EQ(list.FindByDir(m_Dir.filePath("Documents/7/1/TRASH")), nullptr);
    EXPECT_FALSE(list.IsEmpty());
    t->SetFileCount(0);
    WriteBytes(t->Dir() + "/x.tif", "x"); // the count, not the folder, is tested
    EXPECT_TRUE(list.IsEmpty());
    TTrash same(t->Dir(), 0);
    EXPECT_TRUE(t->IsEgal(&same));
}

TEST(ServerId, OnlyDecimalIdsNameFolders)
{
    for (const char *ok : {"0", "42", "1234567890123456789"})
        EXPECT_TRUE(TServerId::IsValidPathComponent(ok)) << ok;
    for (const char *bad : {"", "..", ".", "12/34", "1 2", "-1", "+1", "1e3", "١٢",
                            "12345678901234567890", "abc", "12\\", " 12"})
        EXPECT_FALSE(TServerId::IsValidPathComponent(QString::fromUtf8(bad))) << bad;
}
