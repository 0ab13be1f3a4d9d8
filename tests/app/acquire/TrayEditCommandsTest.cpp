// The editing commands over the main window's model on temporary folders: a real company
// session and tray documents, real renderings and repository, a recording host in place of the
// window. After each command the model lists what the folder holds and the reference counts
// equal a recount of every .docref.

#include "app/acquire/TrayEditCommands.h"

#include "../importsend/ImportSendTestSupport.h"
#include "PageWidthFixtures.h"

#include "app/acquire/CompanySession.h"
#include "app/acquire/SupportedFileTables.h"
#include "app/acquire/TrayDocuments.h"
#include "foundation/QynDialog.h"
#include "foundation/QynNotifier.h"
#include "platform/imaging/TiffReader.h"
#include "platform/imaging/TiffWriter.h"
#include "workspace/DocumentRefSerializer.h"
#include "workspace/DocumentSourceManager.h"
#include "workspace/GED_Data.h"
#include "workspace/WorkspaceManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using PageWidthFixtures::Widths;

namespace {

class TRecordingEditHost : public ITrayEditHost
{
public:
    QList<int> SelectedDocuments() const override { return Documents; }
    QList<int> SelectedPages() const override { return Pages; }
    void Select(int i_iDocument, int i_iPage) override { Selected.append({i_iDocument, i_iPage}); }
    void BeginBusy() override { ++Busy; }
    void Progress(int i_iDone, int) override { LastProgress = i_iDone; }
    void EndBusy() override { --Busy; }
    TQynNotifier *Notifier() override { return &Notices; }

    QList<int> Documents;
    QList<int> Pages;
    QList<std::pair<int, int>> Selected;
    int Busy = 0;
    int LastProgress = 0;
    TQynRecordingNotifier Notices;
};

class TrayEditCommandsTest : public ::testing::Test
{
protected:
    TrayEditCommandsTest()
    {
        m_Documents.AddSaveHandlers(m_Tables.Handlers());
        m_Tables.Handlers().ViewPage = [](const QString &, int) {};
        m_Tables.Build();
        QDir().mkpath(Tray());
    }

    ~TrayEditCommandsTest() override
    {
        EXPECT_EQ(m_Host.Busy, 0);
        ExpectCountsMatchRecount();
    }

    QString Documents() const { return m_Dir.path() + "/Documents/12/345"; }
    QString Tray() const { return Documents() + "/" + m_StrTray; }
    QString File(const QString &i_StrName) const { return Tray() + "/" + i_StrName; }

    // A rendering whose page k has width i_Widths[k], its pages referring to an imported
    // source. Call before Open().
    void MakeDocument(const QString &i_StrName, const QList<int> &i_Widths)
    {
        PageWidthFixtures::WritePages(File(i_StrName), i_Widths);
        m_Sources.append(m_Dir.path() + "/" + i_StrName + ".pdf");
        QFile source(m_Sources.last());
        ASSERT_TRUE(source.open(QIODevice::WriteOnly));
        source.write("%PDF-1.4");
    }

    void Open()
    {
        CompanyChoice c;
        c.WorkingDir = m_Dir.path();
        c.FirmId = "12";
        c.CompanyId = "345";
        c.Journals = {{"7", "Achats", "ACH"}};
        c.bGedTray = m_StrTray == "GED";
        ASSERT_TRUE(m_Session.Open(c));
        // Each document's pages refer to its own imported source.
        for (const QString &source : m_Sources) {
            const QString name = QFileInfo(source).completeBaseName();
            const int pages = imaging::TiffReader::open(File(name), nullptr)->pageCount();
            ASSERT_TRUE(m_Session.Repository()->AddAFile(source, pages, 170, File(name)));
        }
        ASSERT_GE(m_Session.IndexOfFolder(m_StrTray), 0);
        m_Session.SetCurrentTray(m_Session.IndexOfFolder(m_StrTray));
    }

    QStringList Names() const
    {
        QStringList names;
        for (int i = 0; i < m_Documents.Count(); ++i)
            names << m_Documents.At(i).Name;
        return names;
    }

    int Count() const { return m_Session.Trays()[m_Session.CurrentTray()].Count; }

    void ExpectCountsMatchRecount() const
    {
        if (!m_Session.Repository())
            return; // the company never opened: its own assertion said why
        ImportSendFixtures::ExpectCountsMatchRecount(m_Session.Repository(),
                                                     m_Session.Folders().Temp, Documents());
    }

    QString m_StrTray = "7"; // the tray the documents are made in and opened
    TMetadataDefaults m_MetadataDefaults;
    QTemporaryDir m_Dir;
    std::shared_ptr<TQynRecordingDialog> m_Dialog = std::make_shared<TQynRecordingDialog>();
    TQynDialogScope m_DialogScope{m_Dialog};
    TWorkspaceManager m_Workspaces;
    TSupportedFileTables m_Tables;
    TCompanySession m_Session{m_Workspaces, m_Tables};
    TTrayDocuments m_Documents{m_Session};
    TRecordingEditHost m_Host;
    TTrayEditCommands m_Commands{m_Session, m_Documents, m_Host,
                                 [this] { return m_MetadataDefaults; }};
    QStringList m_Sources;
};

TEST_F(TrayEditCommandsTest, MergeCommitsTheOpenDocumentFirstAndKeepsTreeOrder)
{
    ASSERT_NO_FATAL_FAILURE(MakeDocument("A.tif", {10, 11, 12}));
    ASSERT_NO_FATAL_FAILURE(MakeDocument("B.tif", {20, 21}));
    ASSERT_NO_FATAL_FAILURE(MakeDocument("C.tif", {30}));
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EQ(Names(), (QStringList{"A", "B", "C"}));
    // A pending turn of B's first page is written before the merge reads B.
    ASSERT_TRUE(m_Documents.Open(1));
    ASSERT_TRUE(m_Documents.RotatePages({0}, 90));

    m_Host.Documents = {1, 0};
    EXPECT_TRUE(m_Commands.MergeSelectedDocuments());
    EXPECT_EQ(Names(), (QStringList{"C", "Document 0001"}));
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(m_Documents.Current(), -1);
    // B's first page turned: its width is the pages' height, 8.
    EXPECT_EQ(Widths(File("Document 0001.tif")), (QList<int>{10, 11, 12, 8, 21}));
    EXPECT_EQ(m_Documents.At(1).PageCount, 5);
    EXPECT_EQ(m_Host.LastProgress, 5);
    // The node after the selection.
    EXPECT_EQ(m_Host.Selected.last(), std::make_pair(0, -1));
    EXPECT_FALSE(QFileInfo::exists(File("A.tif")));
    EXPECT_FALSE(QFileInfo::exists(File("B.docref")));
}

// A document an editing command makes in the document-management tray takes the user's defaults,
// as an imported or scanned one does: the visibility of the user's profile, not "staff only".
TEST_F(TrayEditCommandsTest, NewDocumentManagementDocumentTakesTheUserDefaults)
{
    m_StrTray = "GED";
    ASSERT_TRUE(QDir().mkpath(Tray()));
    m_MetadataDefaults = {"anne.durand@example.test", TGEDMetadata::eAccess_ClientAdmin};
    ASSERT_NO_FATAL_FAILURE(MakeDocument("A.tif", {10, 11}));
    ASSERT_NO_FATAL_FAILURE(MakeDocument("B.tif", {20}));
    ASSERT_NO_FATAL_FAILURE(Open());
    m_Host.Documents = {0, 1};
    ASSERT_TRUE(m_Commands.MergeSelectedDocuments());
    ASSERT_EQ(Names(), (QStringList{"Document 0001"}));
    TGEDMetadata merged;
    ASSERT_TRUE(merged.Load(File("Document 0001.tif"), true));
    EXPECT_EQ(merged.Access(), TGEDMetadata::eAccess_ClientAdmin);
}

TEST_F(TrayEditCommandsTest, MergeOfOneDocumentWarnsAndAFailedMergeSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(MakeDocument("A.tif", {10}));
    ASSERT_NO_FATAL_FAILURE(MakeDocument("B.tif", {20}));
    ASSERT_NO_FATAL_FAILURE(Open());
    m_Host.Documents = {0};
    EXPECT_TRUE(m_Commands.MergeSelectedDocuments());
    ASSERT_EQ(m_Host.Notices.Notices().size(), 1);
    EXPECT_EQ(m_Host.Notices.Notices()[0].Title, "La sélection est invalide");
    EXPECT_EQ(m_Host.Notices.Notices()[0].Message, "Veuillez sélectionner au moins 2 documents.");

    // B's rendering went missing behind the window's back: nothing is merged, and the box says
    // why.
    QFile::remove(File("B.tif"));
    m_Host.Documents = {0, 1};
    EXPECT_FALSE(m_Commands.MergeSelectedDocuments());
    ASSERT_EQ(m_Dialog->Requests().size(), 1);
    EXPECT_TRUE(m_Dialog->Requests()[0].Message.startsWith(
        "Une erreur est survenue durant la fusion des documents.\n"
        "Documents concernés : A.tif, B.tif.\n"
        "Un fichier nécessaire est introuvable"))
        << m_Dialog->Requests()[0].Message.toStdString();
    EXPECT_EQ(Names(), (QStringList{"A", "B"}));
    EXPECT_TRUE(QFileInfo::exists(File("A.tif")));
    // B is gone for good: its references with it.
    EXPECT_TRUE(m_Session.Repository()->DeleteDocumentRef(File("B.tif")));
}

TEST_F(TrayEditCommandsTest, SplitAppendsThePartsAndDropsTheDocument)
{
    ASSERT_NO_FATAL_FAILURE(MakeDocument("Facture.tif", {10, 11, 12, 13, 14}));
    ASSERT_NO_FATAL_FAILURE(MakeDocument("Z.tif", {90}));
    ASSERT_NO_FATAL_FAILURE(Open());
    m_Host.Documents = {0};
    EXPECT_EQ(m_Commands.SplitSelectedDocuments(2), 3);
    EXPECT_EQ(Names(), (QStringList{"Z", "Facture__001", "Facture__002", "Facture__003"}));
    EXPECT_EQ(Count(), 4);
    EXPECT_EQ(m_Documents.At(3).PageCount, 1);
    EXPECT_EQ(m_Host.Selected.last(), std::make_pair(0, -1));
    m_Host.Documents = {0};
    EXPECT_EQ(m_Commands.SplitSelectedDocuments(1), 0); // one page: nothing
    EXPECT_EQ(Count(), 4);
}

TEST_F(TrayEditCommandsTest, EarlierAndLaterReorderTheOpenDocumentAndKeepItOpen)
{
    ASSERT_NO_FATAL_FAILURE(MakeDocument("A.tif", {10, 11, 12}));
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(m_Documents.Open(0));
    m_Host.Pages = {1};
    m_Commands.MovePageLater();
    EXPECT_EQ(Widths(File("A.tif")), (QList<int>{10, 12, 11}));
    EXPECT_EQ(m_Documents.Current(), 0);
    EXPECT_EQ(m_Host.Selected.last(), std::make_pair(0, 2));
    m_Host.Pages = {2};
    m_Commands.MovePageLater(); // the last page: nothing
    m_Host.Pages = {0};
    m_Commands.MovePageEarlier(); // the first page: nothing
    EXPECT_EQ(Widths(File("A.tif")), (QList<int>{10, 12, 11}));
    m_Host.Pages = {1};
    m_Commands.MovePageEarlier();
    EXPECT_EQ(Widths(File("A.tif")), (QList<int>{12, 10, 11}));
    // The reopened document shows the new order.
    EXPECT_EQ(m_Documents.Pages().Count(), 3);
}

TEST_F(TrayEditCommandsTest, DroppedPagesGoToTheTargetOrToANewDocument)
{
    ASSERT_NO_FATAL_FAILURE(MakeDocument("A.tif", {10, 11, 12}));
    ASSERT_NO_FATAL_FAILURE(MakeDocument("B.tif", {20, 21}));
    QFile(File("Notice.pdf")).open(QIODevice::WriteOnly);
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EQ(Names(), (QStringList{"A", "B", "Notice"}));
    ASSERT_TRUE(m_Documents.Open(0));
    m_Host.Pages = {1};
    // A PDF takes no pages; the dragged page itself and its own document node neither.
    EXPECT_FALSE(m_Commands.CanDropOn(1, m_Commands.TargetOf(2, -1)));
    EXPECT_FALSE(m_Commands.CanDropOn(1, m_Commands.TargetOf(0, 1)));
    EXPECT_FALSE(m_Commands.CanDropOn(1, m_Commands.TargetOf(0, -1)));
    EXPECT_TRUE(m_Commands.CanDropOn(1, m_Commands.TargetOf(1, 0)));
    EXPECT_TRUE(m_Commands.CanDropOn(1, m_Commands.TargetOf(-1, -1)));

    // Inside its document: page 2 dropped on page 1 lands before it.
    m_Host.Pages = {2};
    m_Commands.DropPages(m_Commands.TargetOf(0, 1));
    EXPECT_EQ(Widths(File("A.tif")), (QList<int>{10, 12, 11}));

    m_Host.Pages = {1};
    m_Commands.DropPages(m_Commands.TargetOf(1, 0));
    EXPECT_EQ(Widths(File("B.tif")), (QList<int>{20, 12, 21}));
    EXPECT_EQ(Widths(File("A.tif")), (QList<int>{10, 11}));
    EXPECT_EQ(m_Documents.At(1).PageCount, 3);
    EXPECT_EQ(m_Host.Selected.last(), std::make_pair(1, 1));

    // Below the last node: a new document with the pages, the emptied source gone.
    ASSERT_TRUE(m_Documents.Open(0));
    m_Host.Pages = {0, 1};
    m_Commands.DropPages(m_Commands.TargetOf(-1, -1));
    EXPECT_EQ(Names(), (QStringList{"B", "Notice", "Document 0001"}));
    EXPECT_EQ(Widths(File("Document 0001.tif")), (QList<int>{10, 11}));
    EXPECT_EQ(Count(), 3);
    EXPECT_TRUE(m_Dialog->Requests().isEmpty());
}

} // namespace
