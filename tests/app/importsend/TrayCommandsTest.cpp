// The delete, move, threshold and unlock commands over a recording window: what they commit
// first, what they report, what the window must show again, on real tray documents.

#include "TrayTestSupport.h"

#include "app/acquire/TrayCommands.h"
#include "workspace/AccountingDoc_Data.h"
#include "workspace/DocumentRef.h"
#include "workspace/DocumentRefSerializer.h"
#include "workspace/MyMetadata.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace ImportSendFixtures;

namespace {

// Records what the commands ask of the window; the selection is set by the test.
class TRecordingHost : public ITrayCommandHost
{
public:
    TTransferTray CurrentTray() const override { return Current; }
    TTransferTray TrashTray() const override { return Trash; }
    QStringList SelectedDocuments() const override { return Documents; }
    QString CurrentDocument() const override { return Document; }
    QList<int> SelectedPages() const override { return Pages; }
    bool PagesSelected() const override { return !Pages.isEmpty(); }
    bool IsCurrentDocumentReadOnly() const override { return ReadOnly; }
    bool CommitCurrentDocument() override
    {
        Log << "commit";
        if (OnCommit)
            OnCommit();
        return Commits;
    }
    void DocumentsRemoved(const QStringList &i_Files) override
    {
        Log << "removed " +
                   QStringList(i_Files).replaceInStrings(QRegularExpression(".*/"), "").join(",");
    }
    void DocumentRewritten(const QString &i_File) override
    {
        Log << "rewritten " + QFileInfo(i_File).fileName();
    }
    void PagesRemoved(const QString &i_File, const QList<int> &i_Pages) override
    {
        QStringList pages;
        for (const int page : i_Pages)
            pages << QString::number(page);
        Log << "pages " + pages.join(',') + " left " + QFileInfo(i_File).fileName();
    }
    void DocumentUnlocked(const QString &i_File) override
    {
        Log << "unlocked " + QFileInfo(i_File).fileName();
    }
    void AddToTrayCount(const TTransferTray &i_Tray, int i_iDelta) override
    {
        Log << QStringLiteral("count %1 %2").arg(QFileInfo(i_Tray.Folder).fileName()).arg(i_iDelta);
    }
    void BeginBusy(const QString &i_StrCaption) override
    {
        ++Busy;
        Captions << i_StrCaption;
    }
    void SetBusyCaption(const QString &i_StrCaption) override { Captions << i_StrCaption; }
    void EndBusy() override { --Busy; }
    void ProcessMessages() override {}
    bool IsAppClosing() override { return Closing && Closing(); }
    TQynNotifier *Notifier() override { return &Notices; }

    TTransferTray Current;
    TTransferTray Trash;
    QStringList Documents;
    QString Document;
    QList<int> Pages;
    bool ReadOnly = false;
    std::function<void()> OnCommit;
    std::function<bool()> Closing; // none: the program runs on
    bool Commits = true;
    QStringList Log;
    QStringList Captions;
    int Busy = 0;
    TQynRecordingNotifier Notices;
};

class TrayCommandsTest : public ::testing::Test
{
protected:
    TrayCommandsTest()
        : m_Transfer(m_Company.DSM(), m_Import.Tables)
        , m_Commands(m_Host, m_Transfer)
    {
        m_Host.Trash = {TrayKind::Trash, m_Company.Tray("Trash")};
    }
    ~TrayCommandsTest() override
    {
        EXPECT_EQ(m_Host.Busy, 0);
        m_Company.ExpectCountsMatchRecount();
    }
    QString Import(const QString &i_StrName, const QString &i_StrTray, int i_iPages = 2)
    {
        const QString dropped = m_Company.Root() + "/drop/" + i_StrName;
        QDir().mkpath(QFileInfo(dropped).path());
        if (i_StrName.endsWith(".pdf"))
            WritePdf(dropped, i_iPages);
        else
            WriteBytes(dropped, "content");
        return m_Import.Drop(dropped, i_StrTray);
    }

    TCompanyWorkspace m_Company;
    TTrayImport m_Import{m_Company};
    TTrayDocumentTransfer m_Transfer;
    TRecordingHost m_Host;
    TTrayCommands m_Commands;
};

} // namespace

// Outside the trash, deleting moves to the trash after committing the open document: its
// pending comment travels with it. Inside the trash, documents go for good, last selected first.
TEST_F(TrayCommandsTest, DeleteDocumentsCommitsFirst)
{
    const QString a = Import("A.pdf", "ACH");
    const QString b = Import("B.pdf", "ACH");
    m_Host.Current = {TrayKind::Journal, m_Company.Tray("ACH")};
    m_Host.Documents = {a, b};
    m_Host.Document = a;
    m_Host.OnCommit = [&] {
        TAccountingDocMetadata metadata;
        metadata.Load(m_Host.Document, true);
        metadata.SetComment("typed before the delete");
        EXPECT_TRUE(metadata.Save());
    };
    m_Commands.DeleteDocuments();
    EXPECT_EQ(m_Host.Log,
              (QStringList{"commit", "removed A.tif,B.tif", "count ACH -2", "count Trash 2"}));
    TAccountingDocMetadata trashed;
    ASSERT_TRUE(trashed.Load(m_Company.Tray("Trash") + "/A.tif", true));
    EXPECT_EQ(trashed.Comment(), "typed before the delete");

    m_Host.Log.clear();
    m_Host.OnCommit = nullptr;
    m_Host.Current = m_Host.Trash;
    m_Host.Documents = {m_Company.Tray("Trash") + "/A.tif", m_Company.Tray("Trash") + "/B.tif"};
    m_Host.Document.clear();
    m_Commands.DeleteDocuments();
    EXPECT_EQ(m_Host.Log, (QStringList{"commit", "removed B.tif,A.tif", "count Trash -2"}));
    EXPECT_EQ(Names(m_Company.Tray("Trash")), QStringList{});
    EXPECT_EQ(m_Company.DSM()->GetFileCount(), 0);
}

// Pages: outside the trash they become trash documents and the source is shown again; inside,
// they go for good, and the last pages take the document with them.
TEST_F(TrayCommandsTest, DeletePages)
{
    const QString doc = Import("Releve.pdf", "ACH", 3);
    m_Host.Current = {TrayKind::Journal, m_Company.Tray("ACH")};
    m_Host.Document = doc;
    m_Host.Pages = {1};
    m_Commands.DeletePages();
    EXPECT_EQ(m_Host.Log, (QStringList{"commit", "pages 1 left Releve.tif", "count Trash 1"}));
    EXPECT_EQ(TiffPageCount(doc), 2);
    EXPECT_EQ(TiffPageCount(m_Company.Tray("Trash") + "/Document 0001.tif"), 1);

    m_Host.Log.clear();
    m_Host.Current = m_Host.Trash;
    m_Host.Document = m_Company.Tray("Trash") + "/Document 0001.tif";
    m_Host.Pages = {0};
    m_Commands.DeletePages();
    EXPECT_EQ(m_Host.Log, (QStringList{"commit", "removed Document 0001.tif", "count Trash -1"}));
}

// A drop on a journal tray: what it refuses is named in the balloon with the exact texts and
// stays; pages of a read-only document are not moved; a drop on the current tray does nothing.
TEST_F(TrayCommandsTest, DropOnTray)
{
    const QString docx = Import("Contrat.docx", "GED");
    const QString pdf = Import("Bail.pdf", "GED");
    m_Host.Current = {TrayKind::Ged, m_Company.Tray("GED")};
    m_Host.Documents = {docx, pdf};
    const TTransferTray journal{TrayKind::Journal, m_Company.Tray("ACH")};
    m_Commands.DropOnTray(journal);
    ASSERT_EQ(m_Host.Notices.Notices().size(), 1);
    EXPECT_EQ(m_Host.Notices.Notices()[0].Type, TeQynNotificationType::Warning);
    EXPECT_EQ(m_Host.Notices.Notices()[0].Title, QString("Déplacement de document(s)"));
    EXPECT_EQ(m_Host.Notices.Notices()[0].Message,
              QString("Le fichier Contrat.docx ne peut pas être déplacé."));
    EXPECT_EQ(m_Host.Log,
              (QStringList{"commit", "removed Bail.tif", "count GED -1", "count ACH 1"}));
    EXPECT_TRUE(QFileInfo::exists(docx));

    m_Host.Log.clear();
    const QString moved = m_Company.Tray("ACH") + "/Bail.tif";
    m_Host.Current = journal;
    m_Host.Document = moved;
    m_Host.Pages = {0};
    m_Host.ReadOnly = true;
    m_Commands.DropOnTray(m_Host.Trash);
    m_Commands.DropOnTray(journal);
    EXPECT_TRUE(m_Host.Log.isEmpty());
    EXPECT_EQ(TiffPageCount(moved), 2);
}

// A move that the program's end interrupts keeps what it moved and leaves the documents it did
// not reach whole in their tray, with no failure told for them.
TEST_F(TrayCommandsTest, MoveStopsWhenTheProgramEnds)
{
    m_Host.Current = {TrayKind::Journal, m_Company.Tray("ACH")};
    for (const char *name : {"A.pdf", "B.pdf", "C.pdf", "D.pdf"})
        m_Host.Documents << Import(name, "ACH", 1);
    int asked = 0;
    m_Host.Closing = [&asked] { return ++asked > 2; }; // the close comes after two documents
    m_Commands.DeleteDocuments();
    EXPECT_EQ(m_Host.Log,
              (QStringList{"commit", "removed A.tif,B.tif", "count ACH -2", "count Trash 2"}));
    for (const QString &file : m_Host.Documents.mid(2)) {
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        EXPECT_TRUE(QFileInfo::exists(TDocumentRefSerializer::DocRefFilename(file)))
            << file.toStdString();
    }
    EXPECT_TRUE(m_Import.Dialog->Requests().empty());
    EXPECT_TRUE(m_Host.Notices.Notices().isEmpty());
}

// The unlock question with its texts; No changes nothing, Yes unlocks the document named.
TEST_F(TrayCommandsTest, UnlockAsksFirst)
{
    const QString a = Import("A.pdf", "ACH");
    const QString b = Import("B.pdf", "ACH");
    const QByteArray locked = "\xEF\xBB\xBF{\"document[readOnly]\":\"1\"}";
    WriteBytes(TMyMetadata::MetadataFileOf(a), locked);
    WriteBytes(TMyMetadata::MetadataFileOf(b), locked);
    m_Host.Current = {TrayKind::Journal, m_Company.Tray("ACH")};

    EXPECT_FALSE(m_Commands.UnlockDocument(b));
    ASSERT_EQ(m_Import.Dialog->Requests().size(), 1);
    EXPECT_EQ(m_Import.Dialog->Requests()[0].Kind, TeQynDialogKind::Question);
    EXPECT_EQ(m_Import.Dialog->Requests()[0].Message,
              QString("Si vous dévérouillez ce PDF, ce dernier perdra son état de document "
                      "original, ainsi que ses éventuelles signatures numériques.\n"
                      "Souhaitez-vous continuer ?"));
    EXPECT_EQ(ReadBytes(TMyMetadata::MetadataFileOf(b)), locked);

    m_Import.Dialog->QueueAnswer(QynDialogResult::Yes);
    EXPECT_TRUE(m_Commands.UnlockDocument(b));
    EXPECT_EQ(m_Host.Log, (QStringList{"commit", "commit", "unlocked B.tif"}));
    EXPECT_EQ(ReadBytes(TMyMetadata::MetadataFileOf(b)),
              "\xEF\xBB\xBF{\"document[readOnly]\":\"0\"}");
    EXPECT_EQ(ReadBytes(TMyMetadata::MetadataFileOf(a)), locked);
}

// A whole document re-thresholded: commit first, progress captions per page, shown again.
TEST_F(TrayCommandsTest, ThresholdWholeDocument)
{
    const QString doc = Import("Releve.pdf", "ACH", 2);
    m_Host.Current = {TrayKind::Journal, m_Company.Tray("ACH")};
    m_Host.Document = doc;
    EXPECT_EQ(m_Commands.ApplyThreshold(0, true, 200).Replaced, (QList<int>{0, 1}));
    EXPECT_EQ(m_Host.Log, (QStringList{"commit", "rewritten Releve.tif"}));
    EXPECT_EQ(m_Host.Captions,
              (QStringList{"Veuillez patienter durant le traitement...",
                           "Veuillez patienter... (1/2)", "Veuillez patienter... (2/2)"}));
    EXPECT_EQ(m_Commands.ApplyThreshold(1, false, 150).Replaced, QList<int>{1});
}

// An open document that cannot be saved stops every command before it changes anything: the
// files, the trays and the window stay as they were (the commit told the user).
TEST_F(TrayCommandsTest, EveryCommandStopsWhenTheOpenDocumentCannotBeSaved)
{
    const QString doc = Import("Releve.pdf", "ACH", 3);
    const QString trashed = Import("Vieux.pdf", "Trash", 2);
    const TTransferTray journal{TrayKind::Journal, m_Company.Tray("ACH")};
    const TTransferTray ged{TrayKind::Ged, m_Company.Tray("GED")};
    struct Command
    {
        const char *Name;
        TTransferTray Current;
        QString Document;
        std::function<void()> Run;
    };
    const QList<Command> commands{
        {"delete documents", journal, doc, [&] { m_Commands.DeleteDocuments(); }},
        {"delete pages", journal, doc, [&] { m_Commands.DeletePages(); }},
        {"delete documents for good", m_Host.Trash, trashed, [&] { m_Commands.DeleteDocuments(); }},
        {"delete pages for good", m_Host.Trash, trashed, [&] { m_Commands.DeletePages(); }},
        {"move documents", journal, doc, [&] { m_Commands.MoveDocumentsToTray(ged); }},
        {"move pages", journal, doc, [&] { m_Commands.MovePagesToTray(ged); }},
        {"drop", journal, doc, [&] { m_Commands.DropOnTray(ged); }},
        {"threshold", journal, doc,
         [&] { EXPECT_FALSE(m_Commands.ApplyThreshold(0, true, 200).IsDone()); }},
        {"unlock", journal, doc, [&] { (void)m_Commands.UnlockDocument(doc); }},
    };
    const QByteArray docBytes = ReadBytes(doc);
    const QByteArray trashedBytes = ReadBytes(trashed);
    m_Host.Commits = false;
    for (const Command &command : commands) {
        m_Host.Log.clear();
        m_Host.Current = command.Current;
        m_Host.Document = command.Document;
        m_Host.Documents = {command.Document};
        m_Host.Pages = QString(command.Name).contains("pages") ? QList<int>{0} : QList<int>{};
        command.Run();
        EXPECT_EQ(m_Host.Log, QStringList{"commit"}) << command.Name;
        EXPECT_EQ(ReadBytes(doc), docBytes) << command.Name;
        EXPECT_EQ(ReadBytes(trashed), trashedBytes) << command.Name;
        EXPECT_EQ(Names(m_Company.Tray("GED")), QStringList{}) << command.Name;
        EXPECT_EQ(m_Import.Dialog->Requests().size(), 0) << command.Name;
    }
}

// A threshold that writes nothing is told with its reason and leaves the document alone; an
// unlock whose metadata file cannot be written is told too and shows nothing as unlocked.
TEST_F(TrayCommandsTest, FailedThresholdAndUnlockAreTold)
{
    const QString doc = Import("Releve.pdf", "ACH", 2);
    m_Host.Current = {TrayKind::Journal, m_Company.Tray("ACH")};
    m_Host.Document = doc;
    const QByteArray bytes = ReadBytes(doc);
    // The stored source is lost: no page can be rendered again.
    const QString source = m_Company.DSM()->GetSourceFilename(
        TDocumentRef::Load(doc, nullptr, false)->GetPageRefList().MyGetItem(0)->GetSourceGUID());
    ASSERT_TRUE(QFile::rename(source, source + ".away"));
    const TThresholdOutcome outcome = m_Commands.ApplyThreshold(0, false, 200);
    EXPECT_FALSE(outcome.IsDone());
    EXPECT_EQ(m_Host.Log, QStringList{"commit"});
    EXPECT_EQ(ReadBytes(doc), bytes);
    ASSERT_EQ(m_Import.Dialog->Requests().size(), 1);
    EXPECT_EQ(m_Import.Dialog->Requests()[0].Kind, TeQynDialogKind::Error);
    // The reason in French by its kind; the raw text only after "Détail technique :".
    EXPECT_EQ(outcome.Failure.Kind, TeFailureKind::MissingFile);
    EXPECT_EQ(m_Import.Dialog->Requests()[0].Message,
              "Une erreur est survenue durant l'ajustement du contraste de Releve.tif.\n"
              "Un fichier nécessaire est introuvable : il a peut-être été déplacé ou supprimé.\n"
              "Détail technique : " +
                  outcome.Failure.Detail);
    ASSERT_TRUE(QFile::rename(source + ".away", source));

    m_Import.Dialog->Clear();
    m_Host.Log.clear();
    const QByteArray locked = "\xEF\xBB\xBF{\"document[readOnly]\":\"1\"}";
    WriteBytes(TMyMetadata::MetadataFileOf(doc), locked);
    struct TUnwritable : TAccountingDocMetadata
    {
        TOutcome Save() override
        {
            return TFailure::Of(TeFailureKind::NoPermission, QStringLiteral("denied"));
        }
    };
    m_Commands.SetUnlockMetadata([](TrayKind) { return std::make_unique<TUnwritable>(); });
    m_Import.Dialog->QueueAnswer(QynDialogResult::Yes);
    EXPECT_FALSE(m_Commands.UnlockDocument(doc));
    EXPECT_EQ(m_Host.Log, QStringList{"commit"});
    EXPECT_EQ(ReadBytes(TMyMetadata::MetadataFileOf(doc)), locked);
    ASSERT_EQ(m_Import.Dialog->Requests().size(), 2);
    EXPECT_EQ(m_Import.Dialog->Requests()[1].Kind, TeQynDialogKind::Error);
    EXPECT_EQ(m_Import.Dialog->Requests()[1].Message,
              "Une erreur est survenue durant le déverrouillage de Releve.tif.\n" +
                  TFailure::Of(TeFailureKind::NoPermission, "denied").UserText());
}

// Moved pages the source cannot lose and whose new documents cannot be taken back are in both:
// the user is told which documents hold them, the target counts them, the source shows them.
TEST_F(TrayCommandsTest, PagesLeftInBothDocumentsAreTold)
{
    const QString doc = Import("Releve.pdf", "ACH", 2);
    m_Host.Current = {TrayKind::Journal, m_Company.Tray("ACH")};
    m_Host.Document = doc;
    m_Host.Documents = {doc};
    m_Host.Pages = {0, 1};
    m_Transfer.SetFileDeleter([](const QString &) { return TOutcome::Failed("refused"); });
    m_Commands.MovePagesToTray({TrayKind::Ged, m_Company.Tray("GED")});
    m_Transfer.SetFileDeleter({});
    EXPECT_EQ(m_Host.Log, (QStringList{"commit", "count GED 2"}));
    const auto requests = m_Import.Dialog->Requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].Kind, TeQynDialogKind::Error);
    EXPECT_TRUE(requests[0].Message.startsWith(
        "Les pages déplacées n'ont pas pu être retirées de Releve.tif, et leurs nouveaux "
        "documents (Document 0001.tif, Document 0002.tif)"))
        << requests[0].Message.toStdString();
    EXPECT_TRUE(QFileInfo::exists(doc));
}
