#include "ImportSendTestSupport.h"

#include "StandinServer.h"
#include "app/acquire/Activity.h"
#include "app/acquire/CompanySession.h"
#include "app/acquire/SendArchive.h"
#include "app/acquire/SendRecord.h"
#include "app/acquire/SupportedFileTables.h"
#include "app/acquire/TrayDocuments.h"
#include "app/importsend/ImportSendFlow.h"
#include "app/shell/RestSendServer.h"
#include "foundation/QynDialog.h"
#include "foundation/QynNotifier.h"
#include "server/EnvironmentManager.h"
#include "server/f_REST.h"
#include "workspace/User.h"
#include "workspace/WorkspaceManager.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ImportSendFixtures;

namespace {

// The main window's model opened on a company of the stand-in platform (two journals and the
// document-management tray), with the flow over it; the save of a rendering can be made to fail.
class ImportSendFlowTest : public ::testing::Test
{
protected:
    ImportSendFlowTest()
        : m_Server([this] {
            standin::TStandinOptions o;
            o.WorkDir = (m_Dir.path() + "/standin").toStdString();
            return o;
        }())
    {
        std::string error;
        EXPECT_TRUE(m_Server.Start(&error)) << error;
        const QString env = m_Dir.path() + "/env.rest";
        m_Server.WriteEnvFile(env.toStdString());
        TEnvironmentManager environment;
        EXPECT_TRUE(environment.LoadFromFile(env));
        m_Rest.SetURL(environment.URLScan());
        m_RestGED.SetURL(environment.URLGED());
        const QString token = QString::fromStdString(m_Server.IssueToken(kMail.toStdString()));
        m_Rest.SetToken(QString::fromStdString(m_Server.TokenCookieName()), token);
        TUserInfo user;
        EXPECT_TRUE(m_Rest.REST_GetUserInfo(user));

        m_Flow.AddHandlers(m_Tables.Handlers());
        m_Documents.AddSaveHandlers(m_Tables.Handlers());
        // The page views (drawn by the window) give the rows their pages.
        m_Tables.Handlers().ViewPage = [](const QString &, int) {};
        const TFuncSaveDocument save = m_Tables.Handlers().SaveDocument_Classic;
        m_Tables.Handlers().SaveDocument_Classic = [this, save](const QString &i_StrFile) {
            return !m_bFailSave && save(i_StrFile);
        };
        m_Tables.Build();
        m_Flow.SetUser({kMail, "Folianta", "1.0.0"}, TGEDMetadata::eAccess_NotVisible);
        m_Flow.SetServers(&m_SendServer, &m_SendServerGED);
        m_Flow.SetCloseChooser([this] { ++m_iChooserClosed; });

        CompanyChoice &choice = m_Choice;
        choice.WorkingDir = m_Dir.path();
        choice.FirmId = "11";
        choice.CompanyId = "501";
        choice.CompanyName = "Boulangerie Martin";
        choice.FileNumber = "BM001";
        choice.Journals = {{"7", "Achats", "A"}, {"8", "Ventes", "V"}};
        choice.bGedTray = true;
        choice.GedCaption = "GED";
        EXPECT_TRUE(m_Session.Open(choice));
    }

    ~ImportSendFlowTest() override
    {
        ExpectCountsMatchRecount(m_Session.Repository(), m_Session.Folders().Temp,
                                 m_Session.Folders().Documents);
    }

    QString Dropped(const QString &i_StrName) const { return m_Dir.path() + "/drop/" + i_StrName; }
    int Tray(TrayKind i_Kind) const { return m_Session.IndexOf(i_Kind); }
    int Count(int i_Tray) const { return m_Session.Trays()[i_Tray].Count; }
    QStringList Paths() const
    {
        QStringList paths;
        for (const auto &request : m_Server.Requests())
            paths << QString::fromStdString(request.Path);
        return paths;
    }

    static inline const QString kMail = "anne.durand@example.test";
    QTemporaryDir m_Dir;
    standin::TStandinServer m_Server;
    TFrmREST m_Rest;
    TFrmREST m_RestGED;
    TRestSendServer m_SendServer{&m_Rest};
    TRestSendServer m_SendServerGED{&m_RestGED, &m_Rest};
    TRecordingImportSendUI m_UI;
    TQynRecordingNotifier m_Notifier;
    std::shared_ptr<TQynRecordingDialog> m_Dialog = std::make_shared<TQynRecordingDialog>();
    TQynDialogScope m_DialogScope{m_Dialog};
    TWorkspaceManager m_Workspaces;
    TSupportedFileTables m_Tables;
    TCompanySession m_Session{m_Workspaces, m_Tables};
    TTrayDocuments m_Documents{m_Session};
    bool m_bEnvoiEnCours = false;
    TImportSendFlow m_Flow{m_Session, m_Documents, m_Tables, m_UI, &m_Notifier, m_bEnvoiEnCours};
    bool m_bFailSave = false;
    int m_iChooserClosed = 0;
    CompanyChoice m_Choice;
};

} // namespace

// A drop is taken over the window while nothing runs; its local files become documents of the
// current tray's list (pages counted) and its counter grows; a folder and a remote address are
// refused in the one balloon; a drop on the trash, or with the trash current, lands in the
// unfiled tray, and nowhere when the trash cannot be left.
// Drops discard their import result with (void): the tests check the trays and the boxes.

TEST_F(ImportSendFlowTest, DropImportsIntoTheCurrentTray)
{
    const QList<QUrl> pdf = {QUrl::fromLocalFile(Dropped("Facture.pdf"))};
    EXPECT_FALSE(m_Flow.AcceptsDrop(true, false, pdf)) << "no current tray yet";
    const int journal = Tray(TrayKind::Journal);
    m_Session.SetCurrentTray(journal);
    EXPECT_TRUE(m_Flow.AcceptsDrop(true, false, pdf));
    EXPECT_FALSE(m_Flow.AcceptsDrop(false, false, pdf));
    EXPECT_FALSE(m_Flow.AcceptsDrop(true, true, pdf));
    m_bEnvoiEnCours = true;
    EXPECT_FALSE(m_Flow.AcceptsDrop(true, false, pdf));
    m_bEnvoiEnCours = false;

    WritePdf(Dropped("Facture.pdf"), 3);
    QDir().mkpath(Dropped("Dossier"));
    (void)m_Flow.DropFiles(pdf + QList<QUrl>{QUrl::fromLocalFile(Dropped("Dossier")),
                                             QUrl("https://example.test/Devis.pdf")});
    ASSERT_EQ(m_Documents.Count(), 1);
    EXPECT_EQ(m_Documents.At(0).Name, QString("Facture"));
    EXPECT_EQ(m_Documents.At(0).PageCount, 3);
    EXPECT_EQ(Count(journal), 1);
    EXPECT_FALSE(m_Flow.IsImporting());
    ASSERT_EQ(m_Notifier.Notices().size(), 1);
    EXPECT_EQ(m_Notifier.Notices()[0].Message,
              QString("Les fichiers suivants ne peuvent pas être importés :\nDossier, Devis.pdf."));
    EXPECT_TRUE(m_UI.Captions.contains("Import de documents (1 sur 1)..."));
    EXPECT_TRUE(m_UI.Captions.contains("Import de documents (1 sur 1), page 3/3..."));
    EXPECT_EQ(m_UI.BusyDepth, 0);

    WriteTiff(Dropped("Scan.tif"), 1);
    m_Session.SetCurrentTray(Tray(TrayKind::Trash));
    (void)m_Flow.DropFiles({QUrl::fromLocalFile(Dropped("Scan.tif"))});
    EXPECT_EQ(m_Session.CurrentTray(), Tray(TrayKind::Unclassified));
    EXPECT_EQ(Count(Tray(TrayKind::Unclassified)), 1);
    EXPECT_EQ(Count(Tray(TrayKind::Trash)), 0);
    EXPECT_TRUE(
        QFileInfo::exists(m_Session.TrayFolder(Tray(TrayKind::Unclassified)) + "/Scan.tif"));

    // Dropped on the trash button while a journal is shown.
    m_Session.SetCurrentTray(journal);
    (void)m_Flow.DropFiles({QUrl::fromLocalFile(Dropped("Scan.tif"))}, true);
    EXPECT_EQ(m_Session.CurrentTray(), Tray(TrayKind::Unclassified));
    EXPECT_EQ(Count(Tray(TrayKind::Unclassified)), 2);
    EXPECT_EQ(Count(journal), 1);
    EXPECT_EQ(Count(Tray(TrayKind::Trash)), 0);

    // The trash cannot be left (the open document's edit could not be written): nothing is
    // imported, into the trash least of all.
    m_Session.SetCurrentTray(Tray(TrayKind::Trash));
    m_Session.SetLeaveGuard([] { return false; });
    (void)m_Flow.DropFiles({QUrl::fromLocalFile(Dropped("Scan.tif"))});
    m_Session.SetLeaveGuard({});
    EXPECT_EQ(m_Session.CurrentTray(), Tray(TrayKind::Trash));
    EXPECT_EQ(Count(Tray(TrayKind::Trash)), 0);
    EXPECT_EQ(Count(Tray(TrayKind::Unclassified)), 2);
    EXPECT_FALSE(QFileInfo::exists(m_Session.TrayFolder(Tray(TrayKind::Trash)) + "/Scan.tif"));
}

// The tree and the views are locked while the dropped files are added to the list, and
// unlocked afterwards, also when the import throws; what was imported before stays listed
// and counted.
TEST_F(ImportSendFlowTest, DropLocksTheViewsWhateverHappens)
{
    const int journal = Tray(TrayKind::Journal);
    m_Session.SetCurrentTray(journal);
    WriteTiff(Dropped("A.tif"), 1);
    WriteTiff(Dropped("B.tif"), 2);
    QList<bool> lockedWhenAdded;
    QObject::connect(&m_Documents, &TTrayDocuments::Added,
                     [&] { lockedWhenAdded.append(m_UI.ViewsLocked()); });

    (void)m_Flow.DropFiles(
        {QUrl::fromLocalFile(Dropped("A.tif")), QUrl::fromLocalFile(Dropped("B.tif"))});
    EXPECT_EQ(lockedWhenAdded, QList<bool>({true, true}));
    EXPECT_EQ(m_UI.ViewLocks, QList<bool>({true, false}));

    // Nothing to import (a folder alone): the views are left alone.
    QDir().mkpath(Dropped("Dossier"));
    m_UI.ViewLocks.clear();
    (void)m_Flow.DropFiles({QUrl::fromLocalFile(Dropped("Dossier"))});
    EXPECT_TRUE(m_UI.ViewLocks.isEmpty());

    // The message pump throws as the second file begins.
    WriteTiff(Dropped("C.tif"), 1);
    WriteTiff(Dropped("D.tif"), 1);
    m_UI.OnProcessMessages = [&] {
        if (!m_UI.Captions.isEmpty() && m_UI.Captions.last() == "Import de documents (2 sur 2)...")
            throw std::runtime_error("closing");
    };
    EXPECT_THROW(m_Flow.DropFiles({QUrl::fromLocalFile(Dropped("C.tif")),
                                   QUrl::fromLocalFile(Dropped("D.tif"))}),
                 std::runtime_error);
    m_UI.OnProcessMessages = nullptr;
    EXPECT_EQ(m_UI.ViewLocks, QList<bool>({true, false}));
    EXPECT_EQ(m_UI.BusyDepth, 0);
    EXPECT_FALSE(m_Flow.IsImporting());
    ASSERT_EQ(m_Documents.Count(), 3);
    EXPECT_EQ(m_Documents.At(2).Name, QString("C"));
    EXPECT_EQ(Count(journal), 3);
    EXPECT_TRUE(QFileInfo::exists(m_Session.TrayFolder(journal) + "/C.tif"));
}

// A drop the window took (its source counts it as copied) is imported once the program can, in
// drop order: it waits while an import, a send or a scan runs, and while its company is opened
// again until its trays are there; once its company was left (closed, or another one chosen) it
// is not imported and one notice names its files.
TEST_F(ImportSendFlowTest, TakenDropsWaitForTheProgramOrAreTold)
{
    using TeTaken = TImportSendFlow::TeTakenDrop;
    const auto url = [this](const char *i_Name) {
        WriteTiff(Dropped(i_Name), 1);
        return QList<QUrl>{QUrl::fromLocalFile(Dropped(i_Name))};
    };
    const auto names = [this] {
        QStringList listed;
        for (int i = 0; i < m_Documents.Count(); ++i)
            listed << m_Documents.At(i).Name;
        return listed;
    };
    const int journal = Tray(TrayKind::Journal);
    m_Session.SetCurrentTray(journal);
    EXPECT_EQ(m_Flow.RunNextTakenDrop(false), TeTaken::None);

    // B is taken while A is imported (the import pumps the window's messages): B waits for A.
    const QList<QUrl> b = url("B.tif");
    QList<TeTaken> duringA;
    m_UI.OnProcessMessages = [&] {
        if (duringA.isEmpty()) {
            m_Flow.TakeDrop(b, false);
            duringA << m_Flow.RunNextTakenDrop(false);
        }
    };
    m_Flow.TakeDrop(url("A.tif"), false);
    EXPECT_EQ(m_Flow.RunNextTakenDrop(false), TeTaken::Imported);
    m_UI.OnProcessMessages = nullptr;
    EXPECT_EQ(duringA, QList<TeTaken>{TeTaken::Waits});
    EXPECT_EQ(names(), QStringList{"A"});
    EXPECT_EQ(m_Flow.RunNextTakenDrop(false), TeTaken::Imported);
    EXPECT_EQ(names(), QStringList({"A", "B"}));
    EXPECT_FALSE(m_Flow.HasTakenDrops());

    // A send, then a scan, runs when C comes to be imported.
    m_Flow.TakeDrop(url("C.tif"), false);
    m_bEnvoiEnCours = true;
    EXPECT_EQ(m_Flow.RunNextTakenDrop(false), TeTaken::Waits);
    m_bEnvoiEnCours = false;
    EXPECT_EQ(m_Flow.RunNextTakenDrop(true), TeTaken::Waits);
    EXPECT_EQ(names(), QStringList({"A", "B"}));
    EXPECT_EQ(m_Flow.RunNextTakenDrop(false), TeTaken::Imported);
    EXPECT_EQ(names(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(Count(journal), 3);

    // The company is chosen again: D waits for its trays, then goes into the journal tray it
    // was dropped on, not into the tray then shown.
    m_Flow.TakeDrop(url("D.tif"), false);
    ASSERT_TRUE(m_Session.Open(m_Choice));
    EXPECT_EQ(m_Flow.RunNextTakenDrop(false), TeTaken::Waits);
    m_Session.SetCurrentTray(Tray(TrayKind::Unclassified));
    EXPECT_EQ(m_Flow.RunNextTakenDrop(false), TeTaken::Imported);
    EXPECT_TRUE(QFileInfo::exists(m_Session.TrayFolder(journal) + "/D.tif"));
    EXPECT_FALSE(QFileInfo::exists(m_Session.TrayFolder(Tray(TrayKind::Unclassified)) + "/D.tif"));
    EXPECT_EQ(m_Session.CurrentTray(), journal);
    EXPECT_TRUE(m_Notifier.Notices().isEmpty());

    // The company is left before the drops come to be imported.
    const QString told = QString::fromUtf8(
        "le dossier ouvert lors du dépôt a été fermé avant que l'import ne commence.");
    m_Flow.TakeDrop(url("E.tif") + url("F.tif"), false);
    m_Session.Close();
    EXPECT_EQ(m_Flow.RunNextTakenDrop(false), TeTaken::Told);
    CompanyChoice other = m_Choice;
    other.CompanyId = "502";
    m_Flow.TakeDrop(url("G.tif"), true);
    ASSERT_TRUE(m_Session.Open(other));
    m_Session.SetCurrentTray(Tray(TrayKind::Unclassified));
    EXPECT_EQ(m_Flow.RunNextTakenDrop(false), TeTaken::Told);
    ASSERT_EQ(m_Notifier.Notices().size(), 2);
    EXPECT_EQ(m_Notifier.Notices()[0].Title, QString("Import de document(s)"));
    EXPECT_EQ(m_Notifier.Notices()[0].Message,
              QString::fromUtf8("Les fichiers suivants n'ont pas été importés : ") + told +
                  "\nE.tif, F.tif.");
    EXPECT_EQ(m_Notifier.Notices()[1].Message,
              QString::fromUtf8("Le fichier G.tif n'a pas été importé : ") + told);
    EXPECT_EQ(m_Session.Trays()[Tray(TrayKind::Unclassified)].Count, 0);
    EXPECT_FALSE(m_Flow.HasTakenDrops());
}

// A taken drop waits for every step of the window's activity, not only for the flow's own import
// and send: while the step runs nothing is imported (the user told once that it waits), and once
// the step left the drop goes into the tray it was dropped on, whatever tray the step left shown.
// Once the program ends no drop is taken any more.
TEST_F(ImportSendFlowTest, TakenDropsWaitForEveryStepOfTheActivity)
{
    using TeTaken = TImportSendFlow::TeTakenDrop;
    TActivity activity;
    m_Flow.SetActivity(&activity);
    QList<QPair<QStringList, QString>> told;
    m_Flow.SetOnDropWaits([&](const QStringList &i_Names, const QString &i_StrTray) {
        told.append({i_Names, i_StrTray});
    });
    const int journal = Tray(TrayKind::Journal);
    const int unfiled = Tray(TrayKind::Unclassified);
    const TeActivity steps[] = {TeActivity::OpeningCompany, TeActivity::TrayCommand,
                                TeActivity::PageEdit,       TeActivity::Scanning,
                                TeActivity::Importing,      TeActivity::Sending,
                                TeActivity::KeepingSession};
    int n = 0;
    for (const TeActivity step : steps) {
        SCOPED_TRACE(TActivity::Name(step).toStdString());
        const QString name = QStringLiteral("S%1.tif").arg(++n);
        WriteTiff(Dropped(name), 1);
        told.clear();
        m_Session.SetCurrentTray(journal);
        m_Flow.TakeDrop({QUrl::fromLocalFile(Dropped(name))}, false);
        {
            const TActivityScope running(&activity, step);
            // The step shows another tray meanwhile (a send ends on the unfiled tray).
            m_Session.SetCurrentTray(unfiled);
            EXPECT_EQ(m_Flow.RunNextTakenDrop(false), TeTaken::Waits);
            EXPECT_EQ(m_Flow.RunNextTakenDrop(false), TeTaken::Waits);
            EXPECT_FALSE(QFileInfo::exists(m_Session.TrayFolder(journal) + "/" + name));
        }
        ASSERT_EQ(told.size(), 1) << "told once that it waits";
        EXPECT_EQ(told[0].first, QStringList{name});
        EXPECT_EQ(told[0].second, m_Session.Trays()[journal].Label);
        EXPECT_EQ(m_Flow.RunNextTakenDrop(false), TeTaken::Imported);
        EXPECT_TRUE(QFileInfo::exists(m_Session.TrayFolder(journal) + "/" + name));
        EXPECT_EQ(m_Session.CurrentTray(), journal);
    }
    EXPECT_EQ(Count(journal), n);
    EXPECT_EQ(Count(unfiled), 0);

    // The program ends: no drop is taken, none imported.
    activity.AskEnd();
    WriteTiff(Dropped("Fin.tif"), 1);
    EXPECT_FALSE(m_Flow.AcceptsDrop(true, false, {QUrl::fromLocalFile(Dropped("Fin.tif"))}));
    EXPECT_TRUE(m_Flow.DropFiles({QUrl::fromLocalFile(Dropped("Fin.tif"))}).Imported.isEmpty());
    activity.TakeBackEnd();
    EXPECT_TRUE(m_Flow.AcceptsDrop(true, false, {QUrl::fromLocalFile(Dropped("Fin.tif"))}));
    m_Flow.SetActivity(nullptr);
}

// "Envoyer": the chooser closes, the open document's pending changes are written before the
// first request, both trays are sent, every tray is recounted and the unfiled tray is shown.
TEST_F(ImportSendFlowTest, SendCommitsFirstThenRecountsAndShowsTheUnfiledTray)
{
    const int journal = Tray(TrayKind::Journal);
    const int ged = Tray(TrayKind::Ged);
    WritePdf(Dropped("Facture.pdf"), 2);
    WriteBytes(Dropped("Lettre.docx"), "docx");
    m_Session.SetCurrentTray(ged);
    (void)m_Flow.DropFiles({QUrl::fromLocalFile(Dropped("Lettre.docx"))});
    m_Session.SetCurrentTray(journal);
    (void)m_Flow.DropFiles({QUrl::fromLocalFile(Dropped("Facture.pdf"))});
    ASSERT_TRUE(m_Documents.Open(0));
    ASSERT_TRUE(m_Documents.RotatePages({0}, 90));
    // The send's own start lets the document go (and would write it too): the edits must be
    // written before the confirmation question, so that the question's answer sends them.
    QList<int> dialogsAtCommit;
    int requestsAtCommit = -1;
    m_Documents.SetMetadataSaver([&](const QString &, bool, QString *) {
        dialogsAtCommit << static_cast<int>(m_Dialog->Requests().size());
        requestsAtCommit = static_cast<int>(m_Server.Requests().size());
        return TOutcome();
    });
    m_Dialog->Clear();
    m_Documents.Status().bMetadataModified = true;
    m_Server.ClearLog();

    m_Dialog->QueueAnswer(QynDialogResult::Yes);
    const TSendOutcome outcome = m_Flow.BtnEnvoyerClick();
    EXPECT_EQ(m_iChooserClosed, 1);
    EXPECT_EQ(dialogsAtCommit, QList<int>{0});
    EXPECT_EQ(requestsAtCommit, 0);
    EXPECT_EQ(outcome.iSent, 1);
    EXPECT_EQ(outcome.iGEDSent, 1);
    EXPECT_FALSE(m_bEnvoiEnCours);
    EXPECT_EQ(m_Session.CurrentTray(), Tray(TrayKind::Unclassified));
    EXPECT_EQ(m_Documents.Count(), 0);
    EXPECT_EQ(Count(journal), 0);
    EXPECT_EQ(Count(ged), 0);
    const QString archive = m_Session.Folders().Archive;
    EXPECT_EQ(QDir(archive + "/7").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    EXPECT_EQ(QDir(archive + "/GED").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    EXPECT_EQ(m_Session.Repository()->GetSourceFilenameByRenderFilename(
                  m_Session.TrayFolder(journal) + "/Facture.tif"),
              QString());
}

// A document the platform accepted in a run that was killed before its archive leaves its tray
// when the company is opened again, without a request; its count goes with the next summary
// even when that send has nothing else to send, and is owed no more once the summary went.
TEST_F(ImportSendFlowTest, OpeningArchivesWhatWasAcceptedAndTheNextSummaryCountsIt)
{
    const int journal = Tray(TrayKind::Journal);
    WritePdf(Dropped("Facture.pdf"), 2);
    m_Session.SetCurrentTray(journal);
    (void)m_Flow.DropFiles({QUrl::fromLocalFile(Dropped("Facture.pdf"))});
    const QString tray = m_Session.TrayFolder(journal) + "/Facture.tif";
    ASSERT_TRUE(QFileInfo::exists(tray));
    const QString archiveRoot = m_Session.Folders().Archive;
    const TSendArchive archive(archiveRoot, "7", QDateTime::currentDateTime(),
                               TSendArchive::TeMetadataName::WithoutExtension);
    {
        TSendRecord accepted(m_Session.Folders().Documents);
        ASSERT_TRUE(
            accepted.RecordAccepted(tray, TSendRecord::IdentityOf(tray), archive, false, "7"));
    }
    m_Server.ClearLog();

    ASSERT_TRUE(m_Session.Open(m_Choice));
    EXPECT_TRUE(Paths().isEmpty());
    EXPECT_EQ(Count(journal), 0);
    EXPECT_FALSE(QFileInfo::exists(tray));
    EXPECT_EQ(Names(archive.Folder()).size(), 1);
    EXPECT_EQ(m_Session.Repository()->GetSourceFilenameByRenderFilename(tray), QString());

    m_Dialog->QueueAnswer(QynDialogResult::Yes);
    const TSendOutcome outcome = m_Flow.BtnEnvoyerClick();
    EXPECT_EQ(outcome.iSent, 0);
    EXPECT_TRUE(outcome.bSummarySent);
    std::string summary;
    for (const auto &request : m_Server.Requests())
        if (request.Path == "/api/v5/actions/send-documents.json")
            summary = request.Body;
    EXPECT_EQ(summary, R"({"company":{"id":501},"books":[{"id":"7","document_count":1}]})");
    EXPECT_FALSE(QFileInfo::exists(m_Session.Folders().Documents + "/" + TSendRecord::FileName));
}

// An open document that cannot be saved (its rendering or its metadata) stops the send before
// its question: the user is told, nothing goes to the server, the document and its edits stay.
TEST_F(ImportSendFlowTest, FailedCommitStopsTheSend)
{
    const int journal = Tray(TrayKind::Journal);
    m_Session.SetCurrentTray(journal);
    WritePdf(Dropped("Facture.pdf"), 1);
    (void)m_Flow.DropFiles({QUrl::fromLocalFile(Dropped("Facture.pdf"))});
    const QString refused =
        "Le document en cours n'a pas pu être enregistré : l'envoi n'a pas eu lieu.";
    struct Case
    {
        const char *Name;
        bool bRendering;  // else the metadata fails
        QStringList Told; // the boxes, in order
    };
    const QList<Case> cases{
        {"rendering", true, {refused}},
        {"metadata",
         false,
         {"Une erreur est survenue durant l'enregistrement de Facture.tif.\n" +
              TFailure::Of(TeFailureKind::NoPermission, {}).Reason(),
          refused}},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(m_Documents.Open(0)) << c.Name;
        ASSERT_TRUE(m_Documents.RotatePages({0}, 90));
        m_Documents.Status().bMetadataModified = true;
        m_bFailSave = c.bRendering;
        m_Documents.SetMetadataSaver([&c](const QString &, bool, QString *) {
            return c.bRendering ? TOutcome()
                                : TOutcome(TFailure::Of(TeFailureKind::NoPermission, {}));
        });
        m_Server.ClearLog();
        m_Dialog->Clear();

        const TSendOutcome outcome = m_Flow.BtnEnvoyerClick();
        EXPECT_FALSE(outcome.bConfirmed) << c.Name;
        QStringList told;
        for (const TQynDialogRequest &request : m_Dialog->Requests())
            told << request.Message;
        EXPECT_EQ(told, c.Told) << c.Name;
        EXPECT_TRUE(Paths().isEmpty()) << c.Name;
        EXPECT_EQ(m_Documents.Status().bContentModified, c.bRendering) << c.Name;
        EXPECT_TRUE(m_Documents.Status().bMetadataModified) << c.Name;
        EXPECT_EQ(m_Session.CurrentTray(), journal) << c.Name;
        EXPECT_EQ(Count(journal), 1) << c.Name;
        m_bFailSave = false;
        m_Documents.SetMetadataSaver([](const QString &, bool, QString *) { return TOutcome(); });
        EXPECT_TRUE(m_Documents.Forget());
    }
}
