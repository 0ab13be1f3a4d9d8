// The fuzzers' seeds: each is accepted by the reader its first byte chooses, so that fuzzing
// starts from inputs the readers take in, not from inputs they reject at once.

#include "foundation/QynIniFile.h"
#include "server/EnvironmentManager.h"
#include "server/UpdateManager.h"
#include "workspace/AccountingDoc_Data.h"
#include "workspace/DocumentRefSerializer.h"
#include "workspace/DocumentSourceManagerSerializer.h"
#include "workspace/GED_Data.h"

#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray seed(const char *i_Name)
{
    QFile file(QStringLiteral(QYN_FUZZ_SEEDS "/") + QLatin1String(i_Name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The seed without its selector byte, written at i_Path; the selector's reader number.
int place(const char *i_Name, int i_Readers, const QString &i_Path)
{
    const QByteArray bytes = seed(i_Name);
    QDir().mkpath(QFileInfo(i_Path).path());
    QFile file(i_Path);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly))
        return -1;
    file.write(bytes.mid(1));
    return quint8(bytes[0]) % i_Readers;
}

} // namespace

// Catches seeds in another shape than the files the workspace writes (an object where an
// array is read, other key names, values of other types).
TEST(FuzzSeeds, WorkspaceFilesAreReadWithTheirValues)
{
    QTemporaryDir dir;
    const QString tray = dir.filePath(QStringLiteral("tray"));
    ASSERT_EQ(place("workspace_files/docref", 4, tray + "/d.docref"), 0);
    const TDocumentRefPtr document = TDocumentRefSerializer::DeserializeRaw(tray + "/d.docref", {});
    ASSERT_TRUE(document);
    ASSERT_EQ(document->GetPageCount(), 2);
    EXPECT_EQ(document->GetPageRefList().MyGetItem(0)->GetRotation_deg(), 90);

    ASSERT_EQ(place("workspace_files/dsms", 4, dir.filePath("repo/_Index.dsms")), 1);
    TIndexReadStatus status = TIndexReadStatus::Missing;
    const auto repository =
        TDocumentSourceManagerSerializer::Deserialize(dir.filePath("repo"), &status);
    EXPECT_EQ(status, TIndexReadStatus::Read);
    ASSERT_TRUE(repository);
    EXPECT_EQ(repository->GetFileCount(), 2);

    const QString metadata = tray + "/metadatas/Document 0001.tif.mdt";
    ASSERT_EQ(place("workspace_files/mdt_accounting", 4, metadata), 2);
    TAccountingDocMetadata accounting;
    EXPECT_TRUE(accounting.Load(tray + "/Document 0001.tif", true));
    EXPECT_EQ(accounting.Comment(), QStringLiteral("Facture EDF"));
    ASSERT_EQ(place("workspace_files/mdt_ged", 4, metadata), 3);
    TGEDMetadata ged;
    EXPECT_TRUE(ged.Load(tray + "/Document 0001.tif", true));
    EXPECT_EQ(ged.StrName(), QStringLiteral("Facture"));
    EXPECT_EQ(ged.StrTypeID(), QStringLiteral("12"));
}

TEST(FuzzSeeds, SettingsFilesAreRead)
{
    QTemporaryDir dir;
    ASSERT_EQ(place("settings/ini", 3, dir.filePath("config.cfg")), 0);
    EXPECT_EQ(TQynIniFile(dir.filePath("config.cfg"))
                  .ReadInteger(QStringLiteral("Configuration"), QStringLiteral("NbPagesDoc"), 0),
              2);
    ASSERT_EQ(place("settings/env", 3, dir.filePath("env.rest")), 1);
    EXPECT_TRUE(TEnvironmentManager().LoadFromFile(dir.filePath("env.rest")));
    ASSERT_EQ(place("settings/manifest", 3, dir.filePath("manifest")), 2);
    EXPECT_FALSE(TUpdateManager::ParseManifest(seed("settings/manifest").mid(1)).StrMD5.isEmpty());
}

// Catches replies whose items the trees read with defaults only (other key names): no names,
// no parents.
TEST(FuzzSeeds, DocumentManagementRepliesGiveTheirTrees)
{
    // One top node of that name with one child.
    const auto expectNested = [](const QStandardItemModel &i_Tree, const QString &i_Top) {
        ASSERT_EQ(i_Tree.rowCount(), 1);
        EXPECT_EQ(i_Tree.item(0)->text(), i_Top);
        EXPECT_EQ(i_Tree.item(0)->rowCount(), 1);
    };
    TGEDDocTypeList types;
    ASSERT_EQ(types.FromJSON(seed("server_replies/ged_types")), 2);
    QStandardItemModel typeTree;
    types.ToTreeView(&typeTree, eTypeDoc_None);
    expectNested(typeTree, QStringLiteral("Factures"));
    TGEDFolderList folders;
    ASSERT_EQ(folders.FromJSON(seed("server_replies/ged_folders")), 2);
    QStandardItemModel folderTree;
    folders.ToTreeView(&folderTree, nullptr);
    expectNested(folderTree, QStringLiteral("2026"));
}
