// Every kind of file the workspace keeps, written again on a real full file system: the write
// reports failure and the file keeps its old bytes (a buffered save used to report success and
// leave it empty).

#include "foundation/QynIniFile.h"
#include "foundation/QynJSON.h"
#include "workspace/AccountingDoc_Data.h"
#include "workspace/DocumentRef.h"
#include "workspace/DocumentSourceManagerSerializer.h"
#include "workspace/GED_Data.h"
#include "workspace/PageRef.h"

#include "WorkspaceTestSupport.h"
#include "tests/support/FullDisk.h"

#include <functional>
#include <gtest/gtest.h>

using wstest::ReadBytes;

namespace {

// One kind of file under test: a label for the trace, its path inside the disk, and a writer whose
// version number n changes the content, so versions 1, 2 and 3 differ.
struct TKindOfFile
{
    const char *Name;
    QString File;                   // relative to the disk
    std::function<TOutcome(int)> Write; // writes version n of the file; its outcome
};

} // namespace

TEST(FullDiskWrites, EveryKindOfFileKeepsItsOldContent)
{
    // Every file the writers touch lies inside this file system, so Fill leaves them no room to
    // write.
    TFullDisk disk(512);
    ASSERT_TRUE(disk.IsValid());
    // The tray, its metadatas directory and the repository are created before the disk is filled,
    // so the writes on a full disk need no new directory.
    const QString tray = disk.FilePath("Documents/7/42/101");
    const QString repo = disk.FilePath("Temp/7/42");
    ASSERT_TRUE(QDir().mkpath(tray + "/metadatas"));
    ASSERT_TRUE(QDir().mkpath(repo));
    auto reporter = std::make_shared<TRecordingWorkspaceReporter>();
    // The page-reference and metadata writers are keyed on this document path; the document itself
    // is not written here.
    const QString doc = tray + "/Facture.tif";

    const TKindOfFile kinds[] = {
        {"page references", "Documents/7/42/101/Facture.docref",
         [&](int n) {
             // Version n holds n page references with increasing numbers, so version 3 needs more
             // room than version 1.
             TDocumentRef ref(nullptr);
             for (int i = 0; i < n; ++i)
                 ref.PageRefList().AddFrom(std::make_shared<TPageRef>("G", i, 0, 100 + i), -1);
             return ref.Save(doc);
         }},
        {"accounting metadata", "Documents/7/42/101/metadatas/Facture.tif.mdt",
         [&](int n) {
             // The result of Load is not checked, because for version 1 there may be no metadata
             // file yet.
             TAccountingDocMetadata m(reporter);
             m.Load(doc, true);
             m.SetComment(QStringLiteral("commentaire %1").arg(n));
             return m.Save();
         }},
        {"document-management metadata", "Documents/7/42/101/metadatas/Facture.tif.mdt",
         [&](int n) {
             // This kind shares its .mdt path with the accounting metadata, so its version 1 loads
             // and rewrites the file the previous kind left.
             TGEDMetadata m(reporter);
             m.Load(doc, true);
             m.SetStrNote(QStringLiteral("note %1").arg(n));
             return m.Save();
         }},
        {"source index", "Temp/7/42/_Index.dsms",
         [&](int n) {
             // Each version uses a fresh manager over the repository and adds n sources. Their ids
             // differ only in the zero-padded first group, so i = 3 gives
             // "00000003-2222-3333-4444-555555555555".
             const TDocumentSourceManagerPtr dsm = TDocumentSourceManager::Create(repo);
             for (int i = 0; i < n; ++i)
                 dsm->AddSource(std::make_shared<TDocumentSource>(
                     QStringLiteral("%1-2222-3333-4444-555555555555").arg(i, 8, 10, QChar('0')),
                     "pdf", 1, 1));
             return TDocumentSourceManagerSerializer::Serialize(repo, dsm.get());
         }},
        {"document types", "gedtypes.txt",
         [&](int n) {
             TGEDDocTypeList types(reporter);
             // The reply holds one type whose id is n, so each saved version differs.
             types.FromJSON(QStringLiteral(R"([{"id":%1,"translatedName":"T","type":"file"}])")
                                .arg(n)
                                .toUtf8());
             return types.SaveToFile(disk.FilePath("gedtypes.txt"), eTypeDoc_Entreprise);
         }},
        {"settings", "folianta.ini",
         [&](int n) {
             TQynIniFile ini(disk.FilePath("folianta.ini"));
             return ini.WriteString("Params", "Login",
                                    QStringLiteral("user%1@example.test").arg(n));
         }},
        {"configuration", "env.json",
         [&](int n) {
             // The padding has n characters, so version 3 is larger than version 1.
             return TqynJSON::ToFile(disk.FilePath("env.json"),
                                     TJSONObject{{"version", n}, {"padding", std::string(n, 'p')}});
         }},
    };
    // For each kind, version 1 is written and its bytes kept, then the disk is filled. Version 3
    // must then fail with a disk-full reason and leave those bytes unchanged. After the space is
    // freed, version 2 must succeed and change them.
    for (const TKindOfFile &kind : kinds) {
        SCOPED_TRACE(kind.Name);
        ASSERT_TRUE(kind.Write(1));
        const QByteArray old = ReadBytes(disk.FilePath(kind.File));
        ASSERT_FALSE(old.isEmpty());
        ASSERT_TRUE(disk.Fill());
        const TOutcome full = kind.Write(3);
        // A TOutcome tests false on failure. Failed() gives the failure whose Kind is checked
        // next, and TraceText is printed if that check fails.
        ASSERT_FALSE(full) << "a write on a full disk reported success";
        // The answer itself says why, for the box that tells the user.
        EXPECT_EQ(full.Failed()->Kind, TeFailureKind::DiskFull) << full.TraceText().toStdString();
        EXPECT_EQ(ReadBytes(disk.FilePath(kind.File)), old);
        // Space is freed before the next kind, whose version 1 must succeed.
        disk.Free();
        EXPECT_TRUE(kind.Write(2));
        EXPECT_NE(ReadBytes(disk.FilePath(kind.File)), old);
    }
}
