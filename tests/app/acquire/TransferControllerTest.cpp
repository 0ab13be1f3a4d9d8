// The delete, drop, threshold and unlock commands of the main window over its model (company
// session, tray documents), offscreen: real imported documents, the real threshold window, the
// counts of the trays and of the repository checked after each command.

#include "../importsend/ImportSendTestSupport.h"

#include "ThresholdWindowAnswer.h"
#include "app/acquire/CompanySession.h"
#include "app/acquire/SupportedFileTables.h"
#include "app/acquire/TrayDocuments.h"
#include "app/acquire/gui/AcquireTransferController.h"
#include "app/importsend/FileImporter.h"
#include "foundation/QynDialog.h"
#include "foundation/QynNotifier.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "scanning/gui/F_ImageProcessing.h"
#include "workspace/DocumentRef.h"
#include "workspace/GED_Data.h"
#include "workspace/MyMetadata.h"
#include "workspace/WorkspaceManager.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace ImportSendFixtures;

namespace {

class TransferControllerTest : public ::testing::Test
{
protected:
    TransferControllerTest()
        : m_Session(m_Workspaces, m_Tables)
        , m_Docs(m_Session)
        , m_Importer(&m_UI, &m_Notices)
    {
        m_Docs.AddSaveHandlers(m_Tables.Handlers());
        m_Importer.AddImportHandlers(m_Tables.Handlers());
        m_Tables.Handlers().ViewPage = [](const QString &, int) {};
        m_Tables.Build();
        CompanyChoice c;
        c.WorkingDir = m_Dir.path();
        c.FirmId = "12";
        c.CompanyId = "345";
        c.Journals = {{"7", "Achats", "ACH"}};
        c.bGedTray = true;
        c.GedCaption = "Qynbox";
        EXPECT_TRUE(m_Session.Open(c));
        m_Importer.SetRepository([this] { return m_Session.Repository(); });

        TTransferServices s;
        s.SelectedDocuments = [this] { return m_SelectedDocs; };
        s.SelectedPages = [this] { return m_SelectedPages; };
        s.ThresholdPage = [this] { return m_iThresholdPage; };
        s.WholeDocumentShown = [] { return false; };
        s.SetBusy = [this](bool i_bBusy, const QString &) { m_iBusy += i_bBusy ? 1 : -1; };
        s.Notifier = &m_Notices;
        s.Tree = &m_Tree;
        m_Controller = std::make_unique<TAcquireTransferController>(m_Session, m_Docs, m_Tables, s);
    }
    ~TransferControllerTest() override
    {
        EXPECT_EQ(m_iBusy, 0);
        if (!m_Session.Repository()) {
            ADD_FAILURE() << "no repository to check the counts on";
            return;
        }
        ImportSendFixtures::ExpectCountsMatchRecount(
            m_Session.Repository(), m_Session.Folders().Temp, m_Session.Folders().Documents);
    }

    int TrayOf(TrayKind i_Kind) const { return m_Session.IndexOf(i_Kind); }
    QString Folder(TrayKind i_Kind) const { return m_Session.TrayFolder(TrayOf(i_Kind)); }
    // A PDF of n pages imported into a tray; the tray is then shown with its documents.
    QString ImportPdf(const QString &i_StrName, TrayKind i_Kind, int i_iPages, bool i_bPdfA = false)
    {
        const QString dropped = m_Dir.path() + "/drop/" + i_StrName;
        QDir().mkpath(m_Dir.path() + "/drop");
        if (i_StrName.endsWith(".pdf"))
            WritePdf(dropped, i_iPages, {}, i_bPdfA);
        else
            WriteBytes(dropped, "docx");
        const bool ged = i_Kind == TrayKind::Ged;
        const TImportResult result =
            m_Importer.ImportDroppedFiles({dropped}, Folder(i_Kind), m_Tables.OfTray(ged), ged);
        return result.Imported.value(0).StrTrayFile;
    }
    void Show(TrayKind i_Kind)
    {
        m_Session.SetCurrentTray(TrayOf(i_Kind));
        m_Docs.Reload();
        m_Session.Recount();
    }

    QTemporaryDir m_Dir;
    TWorkspaceManager m_Workspaces;
    TSupportedFileTables m_Tables;
    TCompanySession m_Session;
    TTrayDocuments m_Docs;
    TRecordingImportSendUI m_UI;
    TQynRecordingNotifier m_Notices;
    std::shared_ptr<TQynRecordingDialog> m_Dialog = std::make_shared<TQynRecordingDialog>();
    TQynDialogScope m_DialogScope{m_Dialog};
    TFileImporter m_Importer;
    QTreeWidget m_Tree;
    QList<int> m_SelectedDocs;
    QList<int> m_SelectedPages;
    int m_iThresholdPage = 0;
    int m_iBusy = 0;
    std::unique_ptr<TAcquireTransferController> m_Controller;
};

} // namespace

// Del on a page outside the trash: a one-page trash document, the open document shown again
// with its other pages; a document dropped on the document-management tray leaves the list
// with its read-only flag and default metadata; drops from elsewhere are refused.
TEST_F(TransferControllerTest, DeletePageAndDropDocument)
{
    const QString file = ImportPdf("Releve.pdf", TrayKind::Journal, 3, true);
    Show(TrayKind::Journal);
    ASSERT_EQ(m_Docs.Count(), 1);
    ASSERT_TRUE(m_Docs.Open(0));
    m_SelectedPages = {1};
    m_Controller->MISupprimerPageClick();
    EXPECT_EQ(m_Docs.At(0).PageCount, 2);
    EXPECT_EQ(m_Docs.Current(), 0);
    EXPECT_EQ(m_Docs.Pages().Count(), 2);
    EXPECT_EQ(m_Session.Trays()[TrayOf(TrayKind::Trash)].Count, 1);
    EXPECT_TRUE(QFileInfo::exists(Folder(TrayKind::Trash) + "/Document 0001.tif"));

    // A drag that does not come from the tree is refused and moves nothing.
    m_SelectedPages.clear();
    m_SelectedDocs = {0};
    auto *button = new QWidget(&m_Tree);
    m_Controller->WatchTrayButtons({button},
                                   [this](const QWidget *) { return TrayOf(TrayKind::Ged); });
    QMimeData mime;
    mime.setData("application/x-qabstractitemmodeldatalist", "x");
    QDropEvent foreign(QPointF(1, 1), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &foreign);
    EXPECT_FALSE(foreign.isAccepted());
    EXPECT_EQ(m_Docs.Count(), 1);

    QSignalSpy removed(&m_Docs, &TTrayDocuments::Removed);
    m_Controller->Classeur_DynamiqueDragDrop(TrayOf(TrayKind::Ged));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(m_Docs.Count(), 0);
    EXPECT_EQ(m_Session.Trays()[TrayOf(TrayKind::Journal)].Count, 0);
    EXPECT_EQ(m_Session.Trays()[TrayOf(TrayKind::Ged)].Count, 1);
    const QString moved = Folder(TrayKind::Ged) + "/Releve.tif";
    TGEDMetadata metadata;
    ASSERT_TRUE(metadata.Load(moved, true));
    EXPECT_TRUE(metadata.ReadOnly());
    EXPECT_EQ(metadata.StrName(), "Releve");
    EXPECT_FALSE(QFileInfo::exists(file));
}

// The threshold window over the page: the page rendered again at the threshold chosen there,
// the reference records it; a read-only document is unlocked after the question.
TEST_F(TransferControllerTest, ThresholdWindowAndUnlock)
{
    const QString file = ImportPdf("Facture.pdf", TrayKind::Journal, 2);
    const QString locked = ImportPdf("Signe.pdf", TrayKind::Journal, 1, true);
    Show(TrayKind::Journal);
    ASSERT_TRUE(m_Docs.Open(m_Docs.IndexOfFile(file)));
    m_iThresholdPage = 1;
    EXPECT_TRUE(m_Controller->IsImageProcessingAvailable());
    bool shown = false;
    AnswerThresholdWindow(200, &shown);
    m_Controller->BtImageProcessingClick();
    EXPECT_TRUE(shown);
    const auto doc = TDocumentRef::Load(file, nullptr, false);
    EXPECT_EQ(doc->GetPageRefList().MyGetItem(0)->GetThreshold(), 170);
    EXPECT_EQ(doc->GetPageRefList().MyGetItem(1)->GetThreshold(), 200);
    EXPECT_EQ(m_Docs.Current(), m_Docs.IndexOfFile(file));

    const int index = m_Docs.IndexOfFile(locked);
    ASSERT_TRUE(m_Docs.IsReadOnly(index));
    ASSERT_TRUE(m_Docs.Open(index));
    EXPECT_FALSE(m_Controller->IsImageProcessingAvailable());
    m_SelectedDocs = {index};
    m_Dialog->QueueAnswer(QynDialogResult::Yes);
    m_Controller->btUnlockDocumentClick();
    EXPECT_FALSE(m_Docs.IsReadOnly(index));
    TMyMetadata metadata;
    ASSERT_TRUE(metadata.Load(locked, true));
    EXPECT_FALSE(metadata.ReadOnly());
}

// The open document's metadata cannot be written: the threshold button and Del stop after the
// failed save, told once; no threshold window, nothing in the trash, the page references and the
// metadata flag as they were.
TEST_F(TransferControllerTest, AnOpenDocumentThatCannotBeSavedStopsTheThresholdAndTheDelete)
{
    const QString file = ImportPdf("Facture.pdf", TrayKind::Journal, 2);
    Show(TrayKind::Journal);
    const int index = m_Docs.IndexOfFile(file);
    ASSERT_TRUE(m_Docs.Open(index));
    m_Docs.SetMetadataSaver([](const QString &, bool, QString *) {
        return TOutcome(TFailure::Of(TeFailureKind::NoPermission, {}));
    });
    m_iThresholdPage = 1;
    m_SelectedPages = {1};
    const QString told = "Une erreur est survenue durant l'enregistrement de Facture.tif.\n" +
                         TFailure::Of(TeFailureKind::NoPermission, {}).Reason();
    const QList<std::pair<const char *, std::function<void()>>> commands{
        {"threshold", [this] { m_Controller->BtImageProcessingClick(); }},
        {"delete page", [this] { m_Controller->MISupprimerPageClick(); }},
    };
    for (const auto &[name, run] : commands) {
        m_Docs.Status().bMetadataModified = true;
        m_Dialog->Clear();
        // A threshold window shown by mistake is recorded and closed.
        bool shown = false;
        QTimer::singleShot(0, [&shown] {
            if (auto *window =
                    qobject_cast<TFImageProcessing *>(QApplication::activeModalWidget())) {
                shown = true;
                window->close();
            }
        });
        run();
        QCoreApplication::sendPostedEvents();
        EXPECT_FALSE(shown) << name;
        ASSERT_EQ(m_Dialog->Requests().size(), 1) << name;
        EXPECT_EQ(m_Dialog->Requests()[0].Message, told) << name;
        EXPECT_TRUE(m_Docs.Status().bMetadataModified) << name;
        EXPECT_EQ(m_Docs.At(index).PageCount, 2) << name;
        EXPECT_EQ(
            TDocumentRef::Load(file, nullptr, false)->GetPageRefList().MyGetItem(1)->GetThreshold(),
            170)
            << name;
        EXPECT_TRUE(QDir(Folder(TrayKind::Trash)).entryList({"*.tif"}, QDir::Files).isEmpty())
            << name;
    }
}
