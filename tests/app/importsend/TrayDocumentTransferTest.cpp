// Moving documents and pages between trays and deleting them, on real files: every store of a
// document (rendering, .docref, .mdt, reference counts) moves whole or not at all, and the
// counts always match a recount.

#include "TrayTestSupport.h"

#include "app/acquire/TrayDocumentTransfer.h"
#include "workspace/AccountingDoc_Data.h"
#include "workspace/DocumentRef.h"
#include "workspace/DocumentRefSerializer.h"
#include "workspace/GED_Data.h"
#include "workspace/MyMetadata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace ImportSendFixtures;

namespace {

// (guid, index) of each page of a document's .docref.
QList<QPair<QString, int>> RefsOf(const QString &i_StrFile)
{
    QList<QPair<QString, int>> refs;
    const auto doc = TDocumentRef::Load(i_StrFile, nullptr, false);
    for (int i = 0; doc && i < doc->GetPageCount(); ++i) {
        const auto ref = doc->GetPageRefList().MyGetItem(i);
        refs.append({ref->GetSourceGUID(), ref->GetSourceIndex()});
    }
    return refs;
}

class TrayDocumentTransferTest : public ::testing::Test
{
protected:
    TrayDocumentTransferTest()
        : m_Transfer(m_Company.DSM(), m_Import.Tables)
    {}
    ~TrayDocumentTransferTest() override { m_Company.ExpectCountsMatchRecount(); }

    // Imports a file made on the spot into a tray; its tray file.
    QString Import(const QString &i_StrName, const QString &i_StrTray, int i_iPages = 2)
    {
        const QString dropped = m_Company.Root() + "/drop/" + i_StrName;
        QDir().mkpath(QFileInfo(dropped).path());
        if (i_StrName.endsWith(".pdf"))
            WritePdf(dropped, i_iPages);
        else if (i_StrName.endsWith(".tif"))
            WriteTiff(dropped, i_iPages);
        else
            WriteBytes(dropped, "content of " + i_StrName.toUtf8());
        return m_Import.Drop(dropped, i_StrTray);
    }
    TTransferTray Tray(TrayKind i_eKind, const QString &i_StrName) const
    {
        return {i_eKind, m_Company.Tray(i_StrName)};
    }
    int RefCount(const QString &i_StrGuid) const
    {
        const auto it = m_Company.DSM()->Dictionary().find(i_StrGuid);
        return it == m_Company.DSM()->Dictionary().end() ? 0 : it->second->GetRefCount();
    }

    TCompanyWorkspace m_Company;
    TTrayImport m_Import{m_Company};
    TTrayDocumentTransfer m_Transfer;
};

} // namespace

// The metadata of a moved document by tray kinds; rendering and .docref move as they are, the
// old copies disappear and no count changes.
TEST_F(TrayDocumentTransferTest, TransferTable)
{
    const QByteArray gedMetadata =
        "\xEF\xBB\xBF{\"document[readOnly]\":\"1\",\"document[name]\":\"Bail\","
        "\"document[type]\":\"42\"}";
    const QByteArray journalMetadata =
        "\xEF\xBB\xBF{\"document[readOnly]\":\"1\",\"document[comment]\":\"vu\"}";
    const struct
    {
        TrayKind from;
        QString fromTray;
        QByteArray metadata;
        TrayKind to;
        QString toTray;
        bool copied; // the .mdt arrives byte for byte; else default GED metadata, read-only kept
    } cases[] = {
        {TrayKind::Journal, "ACH", journalMetadata, TrayKind::Ged, "GED", false},
        {TrayKind::Journal, "ACH", journalMetadata, TrayKind::Trash, "Trash", true},
        {TrayKind::Journal, "ACH", journalMetadata, TrayKind::Journal, "VEN", true},
        {TrayKind::Unclassified, "Documents à classer", journalMetadata, TrayKind::Ged, "GED",
         false},
        {TrayKind::Ged, "GED", gedMetadata, TrayKind::Journal, "ACH", true},
        {TrayKind::Ged, "GED", gedMetadata, TrayKind::Trash, "Trash", true},
        // Back from the trash, a document-management document keeps its metadata.
        {TrayKind::Trash, "Trash", gedMetadata, TrayKind::Ged, "GED", true},
        {TrayKind::Trash, "Trash", journalMetadata, TrayKind::Ged, "GED", false},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fromTray.toStdString() + " -> " + c.toTray.toStdString());
        const QString file = Import(QStringLiteral("Piece%1.pdf").arg(++n), c.fromTray);
        WriteBytes(TMyMetadata::MetadataFileOf(file), c.metadata);
        const QByteArray rendering = ReadBytes(file);
        const auto refs = RefsOf(file);
        const int count = RefCount(refs[0].first);

        const TMoveDocumentsResult result =
            m_Transfer.MoveDocumentsToTray({file}, c.from, Tray(c.to, c.toTray));
        ASSERT_EQ(result.Moved.size(), 1);
        const QString moved = result.Moved[0].NewFile;
        EXPECT_EQ(moved, m_Company.Tray(c.toTray) + "/" + QFileInfo(file).fileName());
        EXPECT_EQ(ReadBytes(moved), rendering);
        EXPECT_EQ(RefsOf(moved), refs);
        EXPECT_EQ(RefCount(refs[0].first), count);
        for (const QString &old : {file, TDocumentRefSerializer::DocRefFilename(file),
                                   TMyMetadata::MetadataFileOf(file)})
            EXPECT_FALSE(QFileInfo::exists(old)) << old.toStdString();
        const QByteArray metadata = ReadBytes(TMyMetadata::MetadataFileOf(moved));
        if (c.copied) {
            EXPECT_EQ(metadata, c.metadata);
        } else {
            TGEDMetadata ged;
            ASSERT_TRUE(ged.Load(moved, true));
            EXPECT_TRUE(ged.ReadOnly());
            EXPECT_EQ(ged.StrName(), QFileInfo(moved).completeBaseName());
            EXPECT_FALSE(metadata.contains("comment"));
        }
        m_Company.ExpectCountsMatchRecount();
    }
}

// What a tray does not take is refused with the exact texts and stays where it was; the trash
// takes everything of the document-management tray.
TEST_F(TrayDocumentTransferTest, RefusalsKeepTheFiles)
{
    const QString docx = Import("Contrat.docx", "GED");
    const QString xlsx = Import("Budget.xlsx", "GED");
    const QString pdf = Import("Facture.pdf", "GED");
    const TMoveDocumentsResult one =
        m_Transfer.MoveDocumentsToTray({docx, pdf}, TrayKind::Ged, Tray(TrayKind::Journal, "ACH"));
    EXPECT_EQ(one.Refused, QStringList{"Contrat.docx"});
    ASSERT_EQ(one.Moved.size(), 1);
    EXPECT_EQ(TTrayDocumentTransfer::RefusalMessage(one.Refused),
              QString::fromUtf8("Le fichier Contrat.docx ne peut pas être déplacé."));
    EXPECT_EQ(TTrayDocumentTransfer::RefusalTitle(), QString("Déplacement de document(s)"));
    EXPECT_TRUE(QFileInfo::exists(docx) && QFileInfo::exists(TMyMetadata::MetadataFileOf(docx)));

    const TMoveDocumentsResult two = m_Transfer.MoveDocumentsToTray(
        {docx, xlsx}, TrayKind::Ged, Tray(TrayKind::Unclassified, "Documents à classer"));
    EXPECT_EQ(TTrayDocumentTransfer::RefusalMessage(two.Refused),
              QString::fromUtf8("Les fichiers suivants ne peuvent pas être déplacés :\n"
                                "Contrat.docx, Budget.xlsx."));

    const TMoveDocumentsResult trash =
        m_Transfer.MoveDocumentsToTray({docx}, TrayKind::Ged, Tray(TrayKind::Trash, "Trash"));
    EXPECT_TRUE(trash.Refused.isEmpty());
    EXPECT_EQ(ReadBytes(m_Company.Tray("Trash") + "/Contrat.docx"), "content of Contrat.docx");
    // A drop on the document's own tray moves nothing.
    EXPECT_EQ(m_Transfer.MoveDocumentsToTray({xlsx}, TrayKind::Ged, Tray(TrayKind::Ged, "GED"))
                  .Refused.size(),
              1);
}

// Names already used in the target tray (a file, or only a .docref stem) give free names; two
// documents of the same name both arrive.
TEST_F(TrayDocumentTransferTest, FreeNamesInTheTarget)
{
    const QString a = Import("Facture.pdf", "ACH");
    const QString b = Import("Avoir.pdf", "ACH");
    WriteBytes(m_Company.Tray("Trash") + "/Facture.pdf", "other");
    WriteBytes(m_Company.Tray("Trash") + "/Avoir.docref", "[]");
    const TMoveDocumentsResult result =
        m_Transfer.MoveDocumentsToTray({a, b}, TrayKind::Journal, Tray(TrayKind::Trash, "Trash"));
    ASSERT_EQ(result.Moved.size(), 2);
    EXPECT_EQ(QFileInfo(result.Moved[0].NewFile).fileName(), "Facture.tif");
    EXPECT_EQ(QFileInfo(result.Moved[1].NewFile).fileName(), "Avoir(1).tif");
    EXPECT_EQ(ReadBytes(m_Company.Tray("Trash") + "/Avoir.docref"), "[]");
    EXPECT_EQ(RefsOf(result.Moved[1].NewFile).size(), 2);

    // A second document named like one already moved.
    const QString again = Import("Facture.pdf", "ACH");
    const auto second =
        m_Transfer.MoveDocumentsToTray({again}, TrayKind::Journal, Tray(TrayKind::Trash, "Trash"));
    ASSERT_EQ(second.Moved.size(), 1);
    EXPECT_EQ(QFileInfo(second.Moved[0].NewFile).fileName(), "Facture(1).tif");
}

// A move that cannot write the metadata copy leaves the document whole in its tray (rendering,
// .docref, .mdt) and nothing in the target: all four stores move, or none.
TEST_F(TrayDocumentTransferTest, FailedMoveKeepsEverything)
{
    const QString file = Import("Facture.pdf", "ACH");
    WriteBytes(TMyMetadata::MetadataFileOf(file), "\xEF\xBB\xBF{\"document[readOnly]\":\"1\"}");
    const QString trash = m_Company.Tray("Trash");
    WriteBytes(trash + "/metadatas", "a file where the folder should be");
    const auto before = m_Company.Snapshot();
    const TMoveDocumentsResult result =
        m_Transfer.MoveDocumentsToTray({file}, TrayKind::Journal, Tray(TrayKind::Trash, "Trash"));
    EXPECT_EQ(result.Refused, QStringList{"Facture.tif"});
    m_Company.ExpectNothingLost(before);
    EXPECT_EQ(ReadBytes(TMyMetadata::MetadataFileOf(file)),
              "\xEF\xBB\xBF{\"document[readOnly]\":\"1\"}");
    EXPECT_EQ(Names(trash), QStringList{"metadatas"});
}

// Pages moved to the document-management tray become one-page documents "Document NNNN.tif"
// (highest number + 1, free names) with default metadata; the source is rewritten at once
// without them; moving its last page to the trash deletes it for good.
TEST_F(TrayDocumentTransferTest, MovePagesToTray)
{
    const QString source = Import("Releve.pdf", "ACH", 4);
    const QList<QImage> pages = GreyPages(source);
    const auto refs = RefsOf(source);
    const QString ged = m_Company.Tray("GED");
    WriteBytes(ged + "/Document 0007.docx", "x");
    QDir().mkpath(ged + "/Document 0008.tif"); // a folder is no document, but takes the name

    const TMovePagesResult moved =
        m_Transfer.MovePagesToTray(source, {3, 0, 3, 9}, Tray(TrayKind::Ged, "GED"));
    EXPECT_EQ(moved.MovedPages, (QList<int>{0, 3}));
    ASSERT_EQ(moved.NewDocuments.size(), 2);
    EXPECT_EQ(QFileInfo(moved.NewDocuments[0]).fileName(), "Document 0008(1).tif");
    EXPECT_EQ(QFileInfo(moved.NewDocuments[1]).fileName(), "Document 0009.tif");
    EXPECT_FALSE(moved.bSourceDeleted);
    EXPECT_EQ(GreyPages(moved.NewDocuments[0]), QList<QImage>{pages[0]});
    EXPECT_EQ(GreyPages(moved.NewDocuments[1]), QList<QImage>{pages[3]});
    EXPECT_EQ(RefsOf(moved.NewDocuments[1]), (QList<QPair<QString, int>>{refs[3]}));
    TGEDMetadata metadata;
    EXPECT_TRUE(metadata.Load(moved.NewDocuments[0], true));
    EXPECT_FALSE(metadata.ReadOnly());
    EXPECT_EQ(GreyPages(source), (QList<QImage>{pages[1], pages[2]}));
    EXPECT_EQ(RefsOf(source), (QList<QPair<QString, int>>{refs[1], refs[2]}));
    EXPECT_EQ(RefCount(refs[0].first), 4);
    m_Company.ExpectCountsMatchRecount();

    // The remaining pages to the trash: the emptied source is gone, the trash has no metadata.
    const TMovePagesResult rest =
        m_Transfer.MovePagesToTray(source, {0, 1}, Tray(TrayKind::Trash, "Trash"));
    EXPECT_TRUE(rest.bSourceDeleted);
    EXPECT_EQ(Names(m_Company.Tray("Trash")),
              (QStringList{"Document 0001.docref", "Document 0001.tif", "Document 0002.docref",
                           "Document 0002.tif"}));
    for (const QString &gone : {source, TDocumentRefSerializer::DocRefFilename(source),
                                TMyMetadata::MetadataFileOf(source)})
        EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
    EXPECT_EQ(RefCount(refs[0].first), 4);
}

// A page move whose source cannot lose the pages is undone; a new document that cannot be taken
// back either keeps its page moved, so that no page is ever in two documents unknown to the
// caller (it would be sent twice): the source loses the page after all, or the result says
// the page is in both.
TEST_F(TrayDocumentTransferTest, FailedPageMoveNeverLeavesPagesInTwoDocumentsUntold)
{
    const struct
    {
        const char *name;
        int sourceRefusals;    // deletions of the source refused before it goes
        bool newDocumentsStay; // the new documents refuse to be deleted
        int movedPages;        // pages the result reports moved
        bool inBoth;
    } cases[] = {
        {"undone", 1, false, 0, false},
        {"source goes on its second try", 1, true, 2, false},
        {"nothing can be deleted", 100, true, 2, true},
    };
    int i = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = Import(QString("Releve%1.pdf").arg(++i), "ACH", 2);
        const QList<QImage> pages = GreyPages(source);
        const QString ged = m_Company.Tray("GED");
        const QStringList before = Names(ged);
        int refusals = c.sourceRefusals;
        m_Transfer.SetFileDeleter([&](const QString &i_StrFile) {
            if (i_StrFile == source && refusals-- > 0)
                return TOutcome::Failed("refused");
            if (i_StrFile != source && c.newDocumentsStay)
                return TOutcome::Failed("refused");
            return QFile::remove(i_StrFile) ? TOutcome() : TOutcome::Failed("not removed");
        });
        const TMovePagesResult result =
            m_Transfer.MovePagesToTray(source, {0, 1}, Tray(TrayKind::Ged, "GED"));
        m_Transfer.SetFileDeleter({});
        EXPECT_EQ(result.MovedPages.size(), c.movedPages);
        EXPECT_EQ(result.NewDocuments.size(), c.movedPages);
        EXPECT_EQ(result.bPagesInBoth, c.inBoth);
        // The user is told why the source kept them.
        if (c.inBoth) {
            EXPECT_EQ(result.WhyInBoth.Detail, QString("refused"));
        }
        // What the result says is what the trays hold.
        QStringList added = Names(ged);
        for (const QString &name : before)
            added.removeAll(name);
        EXPECT_EQ(added.filter(".tif").size(), c.movedPages);
        const bool sourceStays = c.movedPages == 0 || c.inBoth;
        EXPECT_EQ(QFileInfo::exists(source), sourceStays);
        EXPECT_EQ(result.bSourceDeleted, !sourceStays);
        if (sourceStays) {
            EXPECT_EQ(GreyPages(source), pages);
        }
        m_Company.ExpectCountsMatchRecount();
        for (const QString &file : result.NewDocuments) {
            ASSERT_TRUE(m_Transfer.DeleteDocument(file));
        }
        if (QFileInfo::exists(source)) {
            ASSERT_TRUE(m_Transfer.DeleteDocument(source));
        }
    }
}

// Deleting for good inside the trash: the rendering first; when it cannot go, nothing goes
// (references, counts, metadata and read-only flag stay). Pages: the document is rewritten at
// once and their references released; the last reference deletes the stored source.
TEST_F(TrayDocumentTransferTest, DeleteForGood)
{
    const QString file = Import("Facture.pdf", "Trash", 3);
    WriteBytes(TMyMetadata::MetadataFileOf(file), "\xEF\xBB\xBF{\"document[readOnly]\":\"1\"}");
    const auto refs = RefsOf(file);
    const QString stored = m_Company.DSM()->GetSourceFilename(refs[0].first);

    const auto before = m_Company.Snapshot();
    m_Transfer.SetFileDeleter([](const QString &) { return TOutcome::Failed("refused"); });
    EXPECT_FALSE(m_Transfer.DeleteDocument(file));
    m_Company.ExpectNothingLost(before);
    EXPECT_EQ(RefCount(refs[0].first), 3);

    m_Transfer.SetFileDeleter({}); // back to the program's own deletion
    const QList<QImage> pages = GreyPages(file);
    EXPECT_TRUE(m_Transfer.DeletePages(file, {1}));
    EXPECT_EQ(GreyPages(file), (QList<QImage>{pages[0], pages[2]}));
    EXPECT_EQ(RefsOf(file), (QList<QPair<QString, int>>{refs[0], refs[2]}));
    EXPECT_EQ(RefCount(refs[0].first), 2);
    EXPECT_TRUE(QFileInfo::exists(TMyMetadata::MetadataFileOf(file)));
    m_Company.ExpectCountsMatchRecount();

    EXPECT_TRUE(m_Transfer.DeletePages(file, {0, 1}));
    for (const QString &gone : {file, TDocumentRefSerializer::DocRefFilename(file),
                                TMyMetadata::MetadataFileOf(file), stored})
        EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
    EXPECT_EQ(m_Company.DSM()->GetFileCount(), 0);
}

// Unlocking reads the metadata of the document named, of its tray's kind, and keeps its other
// fields; another read-only document stays locked; an unreadable file is left alone.
TEST_F(TrayDocumentTransferTest, Unlock)
{
    const QString a = Import("A.pdf", "ACH");
    const QString b = Import("B.pdf", "ACH");
    const QString g = Import("G.pdf", "GED");
    WriteBytes(TMyMetadata::MetadataFileOf(a), "\xEF\xBB\xBF{\"document[readOnly]\":\"1\"}");
    WriteBytes(TMyMetadata::MetadataFileOf(b),
               "\xEF\xBB\xBF{\"document[readOnly]\":\"1\",\"document[comment]\":\"vu\"}");
    EXPECT_TRUE(TTrayDocumentTransfer::UnlockDocument(b, TrayKind::Journal));
    EXPECT_EQ(ReadBytes(TMyMetadata::MetadataFileOf(b)),
              "\xEF\xBB\xBF{\"document[readOnly]\":\"0\",\"document[comment]\":\"vu\"}");
    EXPECT_EQ(ReadBytes(TMyMetadata::MetadataFileOf(a)),
              "\xEF\xBB\xBF{\"document[readOnly]\":\"1\"}");

    TGEDMetadata ged;
    ASSERT_TRUE(ged.Load(g, true));
    ged.SetReadOnly(true);
    ged.SetStrComplement("annexe");
    ASSERT_TRUE(ged.Save());
    EXPECT_TRUE(TTrayDocumentTransfer::UnlockDocument(g, TrayKind::Ged));
    TGEDMetadata after;
    ASSERT_TRUE(after.Load(g, true));
    EXPECT_FALSE(after.ReadOnly());
    EXPECT_EQ(after.StrComplement(), "annexe");

    WriteBytes(TMyMetadata::MetadataFileOf(a), "\xEF\xBB\xBF{\"document[readOnly]\":\"true\"}");
    EXPECT_FALSE(TTrayDocumentTransfer::UnlockDocument(a, TrayKind::Journal));
    EXPECT_EQ(ReadBytes(TMyMetadata::MetadataFileOf(a)),
              "\xEF\xBB\xBF{\"document[readOnly]\":\"true\"}");
}
