// The main window's model on temporary folders: the company session, the documents of the
// current tray with their one way out (CommitCurrent), the page store and the page images.

#include "app/acquire/CompanySession.h"
#include "app/acquire/DocumentFiles.h"
#include "app/acquire/DocumentPages.h"
#include "app/acquire/DocumentSelection.h"
#include "app/acquire/PageImages.h"
#include "app/acquire/SendContext.h"
#include "app/acquire/SupportedFileTables.h"
#include "app/acquire/TrayDocuments.h"
#include "foundation/QynDialog.h"
#include "platform/imaging/TiffReader.h"
#include "platform/imaging/TiffWriter.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TraceCapture.h"
#include "workspace/MyMetadata.h"
#include "workspace/Trash.h"
#include "workspace/WorkspaceManager.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// A 1-bit page of w x h with a black block in its top-left quarter, so that turns show.
QImage MarkedPage(int i_W, int i_H)
{
    QImage page(i_W, i_H, QImage::Format_Mono);
    page.fill(1);
    for (int y = 0; y < i_H / 4; ++y)
        for (int x = 0; x < i_W / 4; ++x)
            page.setPixel(x, y, 0);
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    return page;
}

void WriteTiff(const QString &i_Path, int i_Pages)
{
    QList<QImage> pages;
    for (int i = 0; i < i_Pages; ++i)
        pages.append(MarkedPage(160 + 8 * i, 96));
    imaging::TiffPageParams g4;
    g4.compression = imaging::TiffCompression::G4;
    g4.bitsPerSample = 1;
    QString error;
    ASSERT_TRUE(imaging::TiffWriter::writeAll(i_Path, pages, g4, &error)) << error.toStdString();
}

// Page i_Page of a TIFF file as read back: its image and its stored G4 bytes.
imaging::TiffPage ReadBack(const QString &i_Path, int i_Page)
{
    QString error;
    auto reader = imaging::TiffReader::open(i_Path, &error);
    imaging::TiffPage page;
    if (!reader || !reader->readPage(i_Page, page, &error, true))
        return {};
    return page;
}

QImage PageOf(const QString &i_Path, int i_Page)
{
    return ReadBack(i_Path, i_Page).image;
}

QByteArray StoredG4(const QString &i_Path, int i_Page)
{
    return ReadBack(i_Path, i_Page).g4Data;
}

class AcquireModelTest : public ::testing::Test
{
protected:
    AcquireModelTest()
    {
        m_Documents.AddSaveHandlers(m_Tables.Handlers());
        // The page view is another flow's; a marker gives the TIFF and image rows their pages.
        m_Tables.Handlers().ViewPage = [](const QString &, int) {};
        m_Tables.Build();
    }

    CompanyChoice Choice(const QString &i_Firm = "12", const QString &i_Company = "345") const
    {
        CompanyChoice c;
        c.WorkingDir = m_Dir.path();
        c.FirmId = i_Firm;
        c.CompanyId = i_Company;
        c.CompanyName = "Boulangerie";
        c.FileNumber = "F-1";
        c.Journals = {{"7", "Achats", "ACH"}, {"x/y", "Refusé", "VEN"}, {"8", "Ventes", "VEN"}};
        c.bGedTray = true;
        c.GedCaption = "Qynbox";
        return c;
    }

    QString Documents() const { return m_Dir.path() + "/Documents/12/345"; }
    QString Tray(const QString &i_Folder) const { return Documents() + "/" + i_Folder; }

    void OpenWithJournalDocs()
    {
        QDir().mkpath(Tray("7"));
        WriteTiff(Tray("7") + "/B.tif", 3);
        WriteTiff(Tray("7") + "/A.tif", 1);
        QFile(Tray("7") + "/notes.txt").open(QIODevice::WriteOnly);
        ASSERT_TRUE(m_Session.Open(Choice()));
        m_Session.SetCurrentTray(m_Session.IndexOfFolder("7"));
    }

    QTemporaryDir m_Dir;
    std::shared_ptr<TQynRecordingDialog> m_Dialog = std::make_shared<TQynRecordingDialog>();
    TQynDialogScope m_DialogScope{m_Dialog};
    TWorkspaceManager m_Workspaces;
    TSupportedFileTables m_Tables;
    TCompanySession m_Session{m_Workspaces, m_Tables};
    TTrayDocuments m_Documents{m_Session};
};

TEST_F(AcquireModelTest, OpeningACompanyListsItsTraysCountsThemAndMakesTheSendContext)
{
    QDir().mkpath(Tray("8"));
    WriteTiff(Tray("8") + "/a.tif", 1);
    QFile(Tray("8") + "/b.docx").open(QIODevice::WriteOnly); // not a journal-tray type
    QDir().mkpath(Tray("GED"));
    QFile(Tray("GED") + "/b.docx").open(QIODevice::WriteOnly);
    QSignalSpy resets(&m_Session, &TCompanySession::Reset);

    ASSERT_TRUE(m_Session.Open(Choice()));
    EXPECT_TRUE(m_Session.IsOpen());
    EXPECT_EQ(resets.count(), 2); // the previous company forgotten, then the new one
    QStringList folders;
    QList<TrayKind> kinds;
    QList<int> counts;
    for (const TrayInfo &t : m_Session.Trays()) {
        folders << t.FolderName;
        kinds << t.Kind;
        counts << t.Count;
        EXPECT_TRUE(QFileInfo(Tray(t.FolderName)).isDir()) << t.FolderName.toStdString();
    }
    EXPECT_EQ(folders, QStringList({"Documents à classer", "7", "8", "GED", "Trash"}));
    EXPECT_EQ(kinds, QList<TrayKind>({TrayKind::Unclassified, TrayKind::Journal, TrayKind::Journal,
                                      TrayKind::Ged, TrayKind::Trash}));
    EXPECT_EQ(counts, QList<int>({0, 0, 1, 1, 0}));
    ASSERT_EQ(m_Session.SkippedJournals().size(), 1);
    EXPECT_TRUE(m_Session.Repository());
    ASSERT_TRUE(m_Session.Trash());
    EXPECT_TRUE(QFileInfo(m_Dir.path() + "/Archivage/12/345").isDir());

    const TSendContext send = m_Session.MakeSendContext();
    EXPECT_EQ(send.StrRepertoireSociete, Documents());
    EXPECT_EQ(send.StrRepertoireTemp, m_Dir.path() + "/Temp/12/345");
    EXPECT_EQ(send.JournalIds, QStringList({"7", "8"}));
    EXPECT_TRUE(send.bSendGEDTray);
    EXPECT_EQ(send.CurrentDSM, m_Session.Repository());

    // Counts never go below zero and the trash's count follows its tray.
    QSignalSpy counted(&m_Session, &TCompanySession::CountChanged);
    const int trash = m_Session.IndexOf(TrayKind::Trash);
    m_Session.AddToCount(trash, 3);
    m_Session.AddToCount(trash, -5);
    EXPECT_EQ(m_Session.Trays()[trash].Count, 0);
    EXPECT_EQ(counted.count(), 2);
    EXPECT_EQ(m_Session.Trash()->FileCount(), 0);
}

TEST_F(AcquireModelTest, CompanyWithIdsThatAreNoDecimalIdsIsRefusedAndLeavesNothingOpen)
{
    ASSERT_TRUE(m_Session.Open(Choice()));
    for (const auto &[firm, company] : {std::pair{"12", "../9"}, {"a", "345"}, {"12", ""}}) {
        EXPECT_FALSE(m_Session.Open(Choice(firm, company))) << firm << "/" << company;
        EXPECT_FALSE(m_Session.IsOpen());
        EXPECT_TRUE(m_Session.Trays().isEmpty());
        EXPECT_FALSE(m_Session.Repository());
    }
    EXPECT_FALSE(QFileInfo::exists(m_Dir.path() + "/Documents/9"));
}

// A company held by another session (another copy of the program) is refused with its own
// reason, and nothing of it is read or written; a session holds every company it opened until
// it ends; a lock left by a process that is gone is taken over.
TEST_F(AcquireModelTest, CompanyHeldElsewhereIsRefusedUntilItsHolderIsGone)
{
    ASSERT_TRUE(m_Session.Open(Choice()));
    ASSERT_TRUE(m_Session.Open(Choice("12", "346")));
    ASSERT_TRUE(m_Session.Open(Choice())) << "a company opened again in the same session";
    const QString lock = CompanyFolderLayout::LockFile(Documents());
    {
        TWorkspaceManager workspaces;
        TCompanySession other(workspaces, m_Tables);
        for (const QString &company : {QStringLiteral("345"), QStringLiteral("346")}) {
            const TCompanyOpenOutcome opened = other.Open(Choice("12", company));
            EXPECT_EQ(opened.Refusal, TCompanyOpenOutcome::TeRefusal::InUse)
                << company.toStdString();
            EXPECT_TRUE(opened.Text().contains(QString::fromUtf8("déjà ouvert")));
            EXPECT_FALSE(other.IsOpen());
            EXPECT_FALSE(other.Repository());
        }
    }
    ASSERT_TRUE(QFileInfo::exists(lock)) << "a refused session removed the holder's lock";

    // The holder is a process that died holding the lock.
    auto session = std::make_unique<TCompanySession>(m_Workspaces, m_Tables);
    const pid_t child = ::fork();
    if (child == 0) {
        QLockFile held(CompanyFolderLayout::LockFile(m_Dir.path() + "/Documents/12/347"));
        QDir().mkpath(m_Dir.path() + "/Documents/12/347");
        ::_exit(held.tryLock(0) ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFileInfo::exists(m_Dir.path() + "/Documents/12/347/.folianta.lock"));
    EXPECT_TRUE(session->Open(Choice("12", "347")));
    qint64 holder = 0;
    QLockFile(m_Dir.path() + "/Documents/12/347/.folianta.lock")
        .getLockInfo(&holder, nullptr, nullptr);
    EXPECT_EQ(holder, QCoreApplication::applicationPid());
    session.reset();
    // Left in place, naming no holder: the next taker's one step is its native lock.
    EXPECT_EQ(QFileInfo(m_Dir.path() + "/Documents/12/347/.folianta.lock").size(), 0);
}

// A company never opened before, on a disk that is full: refused for the full disk, not sent
// looking at permissions.
TEST_F(AcquireModelTest, CompanyOnAFullDiskIsRefusedForTheFullDisk)
{
    TFullDisk disk(256);
    if (!disk.IsMounted())
        GTEST_SKIP() << "needs a small file system of its own (root)";
    ASSERT_TRUE(disk.Fill());
    CompanyChoice choice = Choice();
    choice.WorkingDir = disk.Path();
    const TCompanyOpenOutcome opened = m_Session.Open(choice);
    EXPECT_EQ(opened.Refusal, TCompanyOpenOutcome::TeRefusal::DiskFull);
    EXPECT_EQ(opened.Message("Boulangerie"),
              QString::fromUtf8("Le dossier \"Boulangerie\" ne peut pas être ouvert : le disque "
                                "de son dossier de travail est plein. Libérez de la place, puis "
                                "choisissez à nouveau ce dossier."));
    EXPECT_FALSE(m_Session.IsOpen());
}

TEST_F(AcquireModelTest, TrayDocumentsAreTheTrayFilesOfItsTypesSortedWithTheirPageCounts)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithJournalDocs());
    ASSERT_EQ(m_Documents.Count(), 2);
    EXPECT_EQ(m_Documents.At(0).Name, "A");
    EXPECT_EQ(m_Documents.At(0).PageCount, 1);
    EXPECT_EQ(m_Documents.At(1).Name, "B");
    EXPECT_EQ(m_Documents.At(1).PageCount, 3);
    EXPECT_EQ(m_Documents.FileName(1), Tray("7") + "/B.tif");
    EXPECT_EQ(m_Documents.Current(), -1);

    // A GED file without pages and an image with one; a damaged TIFF counts one page.
    QFile(Tray("GED") + "/c.docx").open(QIODevice::WriteOnly);
    QImage(20, 10, QImage::Format_RGB32).save(Tray("GED") + "/d.png");
    QFile bad(Tray("GED") + "/e.tif");
    bad.open(QIODevice::WriteOnly);
    bad.write("II*\0garbage", 11);
    bad.close();
    m_Session.SetCurrentTray(m_Session.IndexOf(TrayKind::Ged));
    ASSERT_EQ(m_Documents.Count(), 3);
    EXPECT_EQ(m_Documents.At(0).PageCount, 0);
    EXPECT_EQ(m_Documents.At(1).PageCount, 1);
    EXPECT_EQ(m_Documents.At(2).PageCount, 1);
}

TEST_F(AcquireModelTest, RotationIsWrittenWhenTheDocumentIsLeftOtherPagesCopiedAsStored)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithJournalDocs());
    const QString file = m_Documents.FileName(1);
    const QByteArray page1 = StoredG4(file, 0);
    const QByteArray page3 = StoredG4(file, 2);
    ASSERT_FALSE(page1.isEmpty());

    ASSERT_TRUE(m_Documents.Open(1));
    QSignalSpy stale(&m_Documents, &TTrayDocuments::ThumbnailStale);
    ASSERT_TRUE(m_Documents.RotatePages({1}, 90));
    EXPECT_TRUE(m_Documents.Status().bContentModified);
    EXPECT_FALSE(m_Documents.Status().bFirstPageModified);
    EXPECT_EQ(PageOf(file, 1).size(), QSize(168, 96)); // nothing written yet

    // Every way out commits: here the tray switch.
    m_Session.SetCurrentTray(m_Session.IndexOf(TrayKind::Unclassified));
    EXPECT_EQ(m_Documents.Current(), -1);
    EXPECT_EQ(PageOf(file, 1).size(), QSize(96, 168));
    EXPECT_EQ(PageOf(file, 1).pixelIndex(0, 167), 0); // top-left block now bottom-left
    EXPECT_EQ(StoredG4(file, 0), page1);
    EXPECT_EQ(StoredG4(file, 2), page3);
    EXPECT_EQ(stale.count(), 0);
    const IDocumentRefPtr ref = m_Session.Repository()->LoadDocumentRef(file, 0);
    ASSERT_EQ(ref->GetPageCount(), 3);
    EXPECT_EQ(ref->GetPageRefList().MyGetItem(1)->GetRotation_deg(), 90);
    EXPECT_EQ(ref->GetPageRefList().MyGetItem(0)->GetRotation_deg(), 0);
}

TEST_F(AcquireModelTest, EveryWayOutOfTheCurrentDocumentCommitsIt)
{
    struct Way
    {
        const char *Name;
        std::function<void()> Leave;
    };
    const QList<Way> ways{
        {"forget (Esc, empty selection)", [this] { EXPECT_TRUE(m_Documents.Forget()); }},
        {"another document", [this] { EXPECT_TRUE(m_Documents.Open(0)); }},
        {"tray switch",
         [this] { m_Session.SetCurrentTray(m_Session.IndexOf(TrayKind::Unclassified)); }},
        {"company change", [this] { EXPECT_TRUE(m_Session.Open(Choice("12", "346"))); }},
        {"company closed", [this] { m_Session.Close(); }},
    };
    ASSERT_NO_FATAL_FAILURE(OpenWithJournalDocs());
    const QString file = m_Documents.FileName(1);
    int angle = 0;
    for (const Way &way : ways) {
        ASSERT_TRUE(m_Session.Open(Choice()));
        m_Session.SetCurrentTray(m_Session.IndexOfFolder("7"));
        ASSERT_TRUE(m_Documents.Open(1)) << way.Name;
        ASSERT_TRUE(m_Documents.RotatePages({0}, 270));
        angle = (angle + 270) % 360;
        QSignalSpy stale(&m_Documents, &TTrayDocuments::ThumbnailStale);
        way.Leave();
        EXPECT_EQ(stale.count(), 1) << way.Name; // page 1 turned: the tray thumbnail follows
        IDSMPtr dsm;
        TTrash *trash = nullptr;
        m_Workspaces.AddAWorspace(m_Dir.path() + "/Temp/12/345", Tray("Trash"), dsm, trash);
        EXPECT_EQ(dsm->LoadDocumentRef(file, 0)->GetPageRefList().MyGetItem(0)->GetRotation_deg(),
                  angle)
            << way.Name;
    }
}

TEST_F(AcquireModelTest, AFailedRenderingKeepsTheEditsAndWritesNoReferencesNorThumbnail)
{
    TSupportedFileTables failing;
    failing.Handlers().ViewPage = [](const QString &, int) {};
    failing.Handlers().SaveDocument_Classic = [](const QString &) { return false; };
    failing.Build();
    TCompanySession session(m_Workspaces, failing);
    TTrayDocuments documents(session);
    QDir().mkpath(Tray("7"));
    WriteTiff(Tray("7") + "/A.tif", 1);
    ASSERT_TRUE(session.Open(Choice()));
    session.SetCurrentTray(session.IndexOfFolder("7"));
    ASSERT_TRUE(documents.Open(0));
    ASSERT_TRUE(documents.RotatePages({0}, 90));
    QSignalSpy stale(&documents, &TTrayDocuments::ThumbnailStale);

    EXPECT_FALSE(documents.CommitCurrent());
    EXPECT_TRUE(documents.Status().bContentModified);
    EXPECT_TRUE(documents.Status().bFirstPageModified);
    EXPECT_TRUE(documents.Pages().IsEdited(0));
    EXPECT_EQ(stale.count(), 0);
    EXPECT_FALSE(QFileInfo::exists(TDocumentFiles::DocRefOf(documents.FileName(0))));
}

// The commit gate: while the pending edit of the current document cannot be written, no way
// out of it happens (another selection, an empty one, another tray, another company, no company)
// and the edit stays; once it can be written, each of them goes and writes it first.
TEST_F(AcquireModelTest, CommitGateKeepsTheCurrentDocumentWhileItsEditCannotBeWritten)
{
    TDocumentSelection selection(m_Session, m_Documents);
    bool saves = false;
    int saved = 0;
    m_Documents.SetMetadataSaver([&](const QString &, bool, QString *) {
        saved += saves ? 1 : 0;
        return saves ? TOutcome() : TOutcome(TFailure::Of(TeFailureKind::NoPermission, {}));
    });
    ASSERT_NO_FATAL_FAILURE(OpenWithJournalDocs());
    const int tray = m_Session.CurrentTray();
    struct Way
    {
        const char *Name;
        std::function<bool()> Leave;
    };
    const QList<Way> ways{
        {"another document",
         [&] {
             return selection.Select({{0, -1}}, TeSelectionOrigin::Tree);
         }},
        {"empty selection", [&] { return selection.Clear(); }},
        {"tray switch",
         [&] { return m_Session.SetCurrentTray(m_Session.IndexOf(TrayKind::Unclassified)); }},
        {"company change", [&] { return bool(m_Session.Open(Choice("12", "346"))); }},
        {"company closed", [&] { return m_Session.Close(); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.Name);
        if (!m_Session.IsOpen() || m_Session.CompanyId() != "345") {
            ASSERT_TRUE(m_Session.Open(Choice()));
        }
        m_Session.SetCurrentTray(tray);
        ASSERT_TRUE(selection.Select({{1, -1}}, TeSelectionOrigin::Tree));
        saves = false;
        m_Documents.Status().bMetadataModified = true;
        QSignalSpy resets(&m_Session, &TCompanySession::Reset);
        m_Dialog->Clear();

        EXPECT_FALSE(way.Leave());
        EXPECT_TRUE(m_Session.IsOpen());
        EXPECT_EQ(m_Session.CompanyId(), "345");
        EXPECT_EQ(m_Session.CurrentTray(), tray);
        EXPECT_EQ(m_Documents.Current(), 1);
        EXPECT_EQ(selection.Nodes(), (QList<SelectedNode>{{1, -1}}));
        EXPECT_TRUE(m_Documents.Status().bMetadataModified);
        EXPECT_EQ(resets.count(), 0);
        EXPECT_EQ(m_Dialog->Requests().size(), 1); // the failed save, told once

        saves = true;
        const int before = saved;
        EXPECT_TRUE(way.Leave());
        EXPECT_EQ(saved, before + 1);
        EXPECT_FALSE(m_Documents.Status().bMetadataModified);
    }
}

// Leaving a document that was not changed writes nothing: with its page references impossible to
// write (a folder in their place, as a full disk refuses them), the user moves on without a box.
TEST_F(AcquireModelTest, LeavingAnUnchangedDocumentWritesNothing)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithJournalDocs());
    const QString docRef = TDocumentFiles::DocRefOf(m_Documents.FileName(1));
    QFile::remove(docRef);
    ASSERT_TRUE(QDir().mkpath(docRef + "/held"));
    ASSERT_TRUE(m_Documents.Open(1));
    m_Dialog->Clear();
    EXPECT_TRUE(m_Documents.Open(0));
    EXPECT_TRUE(m_Documents.Open(1));
    EXPECT_TRUE(m_Documents.Forget());
    EXPECT_TRUE(m_Dialog->Requests().empty());
    EXPECT_TRUE(QFileInfo(docRef).isDir());
}

// A metadata file that cannot be written is no success: the commit answers false (so the command
// that asked for it stops), the flag stays for the next try, the user is told, and the
// document-management rename that would follow is not made.
TEST_F(AcquireModelTest, AFailedMetadataSaveIsToldKeepsItsFlagAndRenamesNothing)
{
    QDir().mkpath(Tray("GED"));
    WriteTiff(Tray("GED") + "/Scan.tif", 1);
    ASSERT_TRUE(m_Session.Open(Choice()));
    m_Session.SetCurrentTray(m_Session.IndexOf(TrayKind::Ged));
    bool saves = false;
    m_Documents.SetMetadataSaver([&saves](const QString &, bool, QString *o_Name) {
        *o_Name = "Facture";
        return saves ? TOutcome() : TOutcome(TFailure::Of(TeFailureKind::NoPermission, {}));
    });
    QSignalSpy renamed(&m_Documents, &TTrayDocuments::Renamed);
    ASSERT_TRUE(m_Documents.Open(0));
    m_Documents.Status().bMetadataModified = true;
    m_Dialog->Clear();

    EXPECT_FALSE(m_Documents.CommitCurrent());
    EXPECT_TRUE(m_Documents.Status().bMetadataModified);
    ASSERT_EQ(m_Dialog->Requests().size(), 1);
    EXPECT_EQ(m_Dialog->Requests()[0].Kind, TeQynDialogKind::Error);
    EXPECT_EQ(m_Dialog->Requests()[0].Message,
              "Une erreur est survenue durant l'enregistrement de Scan.tif.\n" +
                  TFailure::Of(TeFailureKind::NoPermission, {}).Reason());
    EXPECT_EQ(renamed.count(), 0);
    EXPECT_TRUE(QFileInfo::exists(Tray("GED") + "/Scan.tif"));

    saves = true; // the next commit tries again and then goes on
    EXPECT_TRUE(m_Documents.CommitCurrent());
    EXPECT_FALSE(m_Documents.Status().bMetadataModified);
    EXPECT_EQ(renamed.count(), 1);
}

// An edit that cannot be written must not hold the window for ever: once told, the close
// offers to try again (the cause fixed meanwhile), to close that document without its changes
// or to stay; the end without questions (a signal) traces it as not written and asks nothing.
TEST_F(AcquireModelTest, AnEditThatCannotBeWrittenGivesTheCloseAWayOut)
{
    const struct
    {
        const char *what;
        QList<int> answers; // to the boxes after the told failure
        bool bEnding;       // the end without questions instead of the close
        bool bCloses;
        bool bWritten;
        int iBoxes;
    } cases[] = {
        {"retried once the cause is fixed", {QynDialogResult::Retry}, false, true, true, 2},
        {"closed without saving", {QynDialogResult::Ignore}, false, true, false, 2},
        {"kept open", {QynDialogResult::Abort}, false, false, false, 2},
        {"ended by a signal", {}, true, true, false, 0},
    };
    QDir().mkpath(Tray("GED"));
    WriteTiff(Tray("GED") + "/Scan.tif", 1);
    ASSERT_TRUE(m_Session.Open(Choice()));
    m_Session.SetCurrentTray(m_Session.IndexOf(TrayKind::Ged));
    TTrayDocuments &documents = m_Documents;
    for (const auto &c : cases) { // the end without questions last: it stays for good
        SCOPED_TRACE(c.what);
        documents.Drop();
        int saves = 0;
        documents.SetMetadataSaver([&saves](const QString &, bool, QString *) {
            // The cause is fixed after the first try.
            return saves++ > 0 ? TOutcome()
                               : TOutcome(TFailure::Of(TeFailureKind::NoPermission, {}));
        });
        ASSERT_TRUE(documents.Open(0));
        documents.Status().bMetadataModified = true;
        m_Dialog->Clear();
        m_Dialog->QueueAnswer(QynDialogResult::Ok); // the failure told
        for (const int a : c.answers)
            m_Dialog->QueueAnswer(a);
        const TTraceCapture trace;

        bool bClosed = true;
        if (c.bEnding)
            documents.CommitAtEnd();
        else
            bClosed = documents.CommitBeforeClose();
        EXPECT_EQ(bClosed, c.bCloses);
        EXPECT_EQ(saves, c.bWritten ? 2 : 1) << "written again only when the user asked";
        ASSERT_EQ(m_Dialog->Requests().size(), c.iBoxes);
        if (c.iBoxes > 0) {
            EXPECT_EQ(m_Dialog->Requests()[0].Kind, TeQynDialogKind::Error);
            EXPECT_EQ(m_Dialog->Requests()[1].Kind, TeQynDialogKind::Retry);
            EXPECT_TRUE(m_Dialog->Requests()[1].Message.contains("Scan.tif"));
        }
        // Written, kept open with its edit, or let go without it.
        EXPECT_EQ(documents.Current() == 0, c.bWritten || !c.bCloses);
        EXPECT_EQ(documents.Status().bMetadataModified, !c.bCloses);
        EXPECT_EQ(trace.Text().contains("were not written"), c.bCloses && !c.bWritten)
            << trace.Text().toStdString();
    }
}

// Page references that cannot be written are no success either: the commit answers false (so
// the command that asked for it stops), the user is told in French with the reason, and the
// edit stays to be written at the next try.
TEST_F(AcquireModelTest, AFailedPageReferenceSaveIsToldAndTheCommitAnswersFalse)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithJournalDocs());
    const QString file = m_Documents.FileName(1);
    ASSERT_TRUE(m_Documents.Open(1));
    ASSERT_NE(m_Documents.Pages().DocRef(), nullptr);
    ASSERT_TRUE(m_Documents.RotatePages({1}, 90));
    // A folder under the references' name: they cannot be written over it.
    const QString docRef = TDocumentFiles::DocRefOf(file);
    QFile::remove(docRef);
    ASSERT_TRUE(QDir().mkpath(docRef + "/held"));
    m_Dialog->Clear();

    EXPECT_FALSE(m_Documents.CommitCurrent());
    ASSERT_EQ(m_Dialog->Requests().size(), 1);
    EXPECT_EQ(m_Dialog->Requests()[0].Kind, TeQynDialogKind::Error);
    EXPECT_TRUE(m_Dialog->Requests()[0].Message.startsWith(
        "Une erreur est survenue durant l'enregistrement de " + QFileInfo(file).fileName() + ".\n"))
        << m_Dialog->Requests()[0].Message.toStdString();

    ASSERT_TRUE(QDir(docRef).removeRecursively()); // the next commit writes them
    EXPECT_TRUE(m_Documents.CommitCurrent());
    EXPECT_EQ(m_Session.Repository()
                  ->LoadDocumentRef(file, 0)
                  ->GetPageRefList()
                  .MyGetItem(1)
                  ->GetRotation_deg(),
              90);
}

TEST_F(AcquireModelTest, PendingPagesAreWrittenOnlyIntoTheirOwnTiffFile)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithJournalDocs());
    ASSERT_TRUE(m_Documents.Open(1));
    ASSERT_TRUE(m_Documents.RotatePages({2}, 90));
    const QString other = m_Documents.FileName(0);
    QFile o(other);
    ASSERT_TRUE(o.open(QIODevice::ReadOnly));
    const QByteArray otherBytes = o.readAll();
    o.close();

    EXPECT_FALSE(m_Documents.SaveDocumentContent(other));
    QFile pdf(Tray("7") + "/B.pdf");
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n");
    pdf.close();
    EXPECT_FALSE(m_Documents.Pages().Save(Tray("7") + "/B.pdf", std::nullopt));
    ASSERT_TRUE(o.open(QIODevice::ReadOnly));
    EXPECT_EQ(o.readAll(), otherBytes);
    EXPECT_EQ(QFileInfo(Tray("7") + "/B.pdf").size(), 9);
    ASSERT_EQ(m_Dialog->Requests().size(), 1);
    EXPECT_TRUE(m_Dialog->Requests()[0].Message.startsWith(
        "Une erreur est survenue durant l'enregistrement de A.tif.\n"))
        << m_Dialog->Requests()[0].Message.toStdString();
    EXPECT_TRUE(m_Documents.Pages().IsModified());
}

TEST_F(AcquireModelTest, ThePageStoreKeepsUnchangedPagesAsReferencesAndTurnsImageAndRefTogether)
{
    const QString file = m_Dir.path() + "/doc.tif";
    WriteTiff(file, 3);
    TDocumentPages pages;
    TWorkspaceManager workspaces;
    IDSMPtr dsm;
    TTrash *trash = nullptr;
    workspaces.AddAWorspace(m_Dir.path() + "/repo", m_Dir.path() + "/trash", dsm, trash);
    pages.Bind(file, 3, dsm->LoadDocumentRef(file, 3));
    EXPECT_EQ(pages.SourcePage(2), 2);
    EXPECT_FALSE(pages.IsEdited(2));

    for (int turn = 1; turn <= 4; ++turn) {
        ASSERT_TRUE(pages.Rotate(1, 270, nullptr));
        EXPECT_EQ(pages.PageRef(1)->GetRotation_deg(), (270 * turn) % 360);
        EXPECT_EQ(pages.Image(1).size(), turn % 2 ? QSize(96, 168) : QSize(168, 96));
        EXPECT_EQ(pages.Image(1).format(), QImage::Format_Mono);
    }
    EXPECT_TRUE(pages.IsEdited(1));
    EXPECT_EQ(pages.SourcePage(1), -1);
    EXPECT_EQ(pages.SourcePage(0), 0);
    EXPECT_FALSE(pages.Rotate(1, 45, nullptr));
    EXPECT_FALSE(pages.Rotate(3, 90, nullptr));

    ASSERT_TRUE(pages.Move(0, 2));
    EXPECT_EQ(pages.SourcePage(2), 0);
    const TOutcome saved = pages.Save(file, std::nullopt);
    ASSERT_TRUE(saved) << saved.TraceText().toStdString();
    EXPECT_FALSE(pages.IsModified());
    EXPECT_EQ(pages.SourcePage(0), 0); // all references to the new file again
    EXPECT_EQ(PageOf(file, 2).size(), QSize(160, 96));
    EXPECT_EQ(PageOf(file, 0).size(), QSize(168, 96));
    workspaces.ClearKeepingTrashes();
}

// References that hold fewer pages than the file: a move they cannot follow moves nothing (the
// pages moved and their references stayed, so that the next save gave sources and thresholds to
// the wrong pages).
TEST_F(AcquireModelTest, APageMovesWithItsReferenceOrNotAtAll)
{
    const QString file = m_Dir.path() + "/doc.tif";
    WriteTiff(file, 3);
    TDocumentPages pages;
    TWorkspaceManager workspaces;
    IDSMPtr dsm;
    TTrash *trash = nullptr;
    workspaces.AddAWorspace(m_Dir.path() + "/repo", m_Dir.path() + "/trash", dsm, trash);
    pages.Bind(file, 3, dsm->LoadDocumentRef(file, 2));
    EXPECT_FALSE(pages.Move(0, 2));
    EXPECT_FALSE(pages.IsModified());
    EXPECT_EQ(pages.SourcePage(0), 0);
    EXPECT_EQ(pages.SourcePage(2), 2);
    EXPECT_TRUE(pages.Move(0, 1));
    EXPECT_EQ(pages.SourcePage(1), 0);
    workspaces.ClearKeepingTrashes();
}

TEST_F(AcquireModelTest, DocumentRenameMovesItsThreeStoresOrNone)
{
    QDir().mkpath(m_Dir.path() + "/t/metadatas");
    const auto touch = [](const QString &p) { QFile(p).open(QIODevice::WriteOnly); };
    const QString file = m_Dir.path() + "/t/Doc.tif";
    touch(file);
    touch(TDocumentFiles::DocRefOf(file));
    touch(TMyMetadata::MetadataFileOf(file));
    touch(TMyMetadata::MetadataFileOf(m_Dir.path() + "/t/Taken.tif")); // only its .mdt exists

    using R = TDocumentFiles::RenameOutcome;
    const QList<std::pair<QString, R>> refused{{"", R::InvalidName},      {"..", R::InvalidName},
                                               {"a/b", R::InvalidName},   {"a\\b", R::InvalidName},
                                               {" lead", R::InvalidName}, {"Taken", R::Taken},
                                               {"Doc", R::Unchanged}};
    for (const auto &[name, outcome] : refused) {
        QString newFile;
        QString error;
        EXPECT_EQ(TDocumentFiles::Rename(file, name, &newFile, &error), outcome)
            << name.toStdString();
        EXPECT_TRUE(error.isEmpty()) << "nothing was moved";
        EXPECT_TRUE(QFileInfo::exists(file));
        EXPECT_TRUE(QFileInfo::exists(TDocumentFiles::DocRefOf(file)));
        EXPECT_TRUE(QFileInfo::exists(TMyMetadata::MetadataFileOf(file)));
    }
    // A name the file system refuses (too long): the move fails, the system says why, every
    // store stays where it was.
    QString error;
    EXPECT_EQ(TDocumentFiles::Rename(file, QString(300, u'x'), nullptr, &error), R::Failed);
    EXPECT_FALSE(error.isEmpty());
    for (const QString &p :
         {file, TDocumentFiles::DocRefOf(file), TMyMetadata::MetadataFileOf(file)})
        EXPECT_TRUE(QFileInfo::exists(p)) << p.toStdString();
    QString newFile;
    ASSERT_EQ(TDocumentFiles::Rename(file, "Facture ? 2", &newFile), R::Renamed);
    EXPECT_EQ(newFile, m_Dir.path() + "/t/Facture ? 2.tif");
    for (const QString &p :
         {newFile, TDocumentFiles::DocRefOf(newFile), TMyMetadata::MetadataFileOf(newFile)})
        EXPECT_TRUE(QFileInfo::exists(p)) << p.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(AcquireModelTest, TheMetadataNameRenamesADocumentManagementDocumentOnlyWhenFree)
{
    QDir().mkpath(Tray("GED"));
    WriteTiff(Tray("GED") + "/Scan.tif", 1);
    WriteTiff(Tray("GED") + "/Other.tif", 1);
    ASSERT_TRUE(m_Session.Open(Choice()));
    m_Session.SetCurrentTray(m_Session.IndexOf(TrayKind::Ged));
    QString wanted = "Facture";
    m_Documents.SetMetadataSaver([&wanted](const QString &, bool i_bGed, QString *o_Name) {
        EXPECT_TRUE(i_bGed);
        *o_Name = wanted;
        return TOutcome();
    });
    QSignalSpy renamed(&m_Documents, &TTrayDocuments::Renamed);
    QSignalSpy refused(&m_Documents, &TTrayDocuments::RenameRefused);

    const int scan = m_Documents.IndexOfName("Scan");
    ASSERT_TRUE(m_Documents.Open(scan));
    m_Documents.Status().bMetadataModified = true;
    ASSERT_TRUE(m_Documents.RotatePages({0}, 90));
    ASSERT_TRUE(m_Documents.CommitCurrent());
    EXPECT_EQ(renamed.count(), 1);
    EXPECT_EQ(m_Documents.At(scan).Name, "Facture");
    EXPECT_TRUE(QFileInfo::exists(Tray("GED") + "/Facture.tif"));
    EXPECT_TRUE(QFileInfo::exists(Tray("GED") + "/Facture.docref"));
    EXPECT_EQ(m_Documents.Pages().File(), Tray("GED") + "/Facture.tif");

    wanted = "Other";
    m_Documents.Status().bMetadataModified = true;
    ASSERT_TRUE(m_Documents.CommitCurrent());
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.last().at(2).toString(), "Ce nom de document est déjà utilisé.");
    EXPECT_EQ(m_Documents.At(scan).Name, "Facture");
    EXPECT_TRUE(QFileInfo::exists(Tray("GED") + "/Other.tif"));

    // A rename failing for another reason says so, with the system's reason.
    wanted = QString(300, u'x');
    m_Documents.Status().bMetadataModified = true;
    ASSERT_TRUE(m_Documents.CommitCurrent());
    ASSERT_EQ(refused.count(), 2);
    const QString reason = refused.last().at(2).toString();
    EXPECT_TRUE(reason.startsWith("Le document n'a pas pu être renommé en " + wanted + ".\n"))
        << reason.toStdString();
    EXPECT_GT(reason.size(),
              QString("Le document n'a pas pu être renommé en " + wanted + ".\n").size());
    EXPECT_EQ(m_Documents.At(scan).Name, "Facture");
    EXPECT_TRUE(QFileInfo::exists(Tray("GED") + "/Facture.tif"));
}

TEST_F(AcquireModelTest, RemovingTheCurrentDocumentForgetsItWithoutWriting)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithJournalDocs());
    const QString file = m_Documents.FileName(1);
    const QByteArray stored = StoredG4(file, 0);
    ASSERT_TRUE(m_Documents.Open(1));
    ASSERT_TRUE(m_Documents.RotatePages({0}, 90));
    QSignalSpy current(&m_Documents, &TTrayDocuments::CurrentChanged);
    m_Documents.Remove(1);
    EXPECT_EQ(m_Documents.Current(), -1);
    EXPECT_EQ(current.count(), 1);
    EXPECT_FALSE(m_Documents.Pages().IsBound());
    EXPECT_EQ(StoredG4(file, 0), stored);
}

// The file an operation uses: nothing asked (-1) gives empty without a word; a position beyond
// the list or a document without a file type is told in an error box and gives empty; no file
// is touched.
TEST_F(AcquireModelTest, DocumentFileNameTellsWhyItHasNone)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithJournalDocs());
    const int orphan = m_Documents.Add("Orphelin", nullptr, false, 0);
    const QStringList before = QDir(Tray("7")).entryList(QDir::Files, QDir::Name);
    struct Case
    {
        int Index;
        QString File;
        QString Message; // empty: no box
    };
    const Case cases[] = {
        {1, Tray("7") + "/B.tif", {}},
        {-1, {}, {}},
        {7,
         {},
         "Une erreur est survenue durant le traitement du document.\nno document at position 7 of "
         "3"},
        {orphan,
         {},
         "Une erreur est survenue durant le traitement de Orphelin.\nno file type for Orphelin"},
    };
    for (const Case &c : cases) {
        const qsizetype shown = m_Dialog->Requests().size();
        EXPECT_EQ(m_Documents.DocumentFileName(c.Index), c.File) << c.Index;
        if (c.Message.isEmpty()) {
            EXPECT_EQ(m_Dialog->Requests().size(), shown) << c.Index;
        } else {
            ASSERT_EQ(m_Dialog->Requests().size(), shown + 1) << c.Index;
            EXPECT_EQ(m_Dialog->Requests().last().Kind, TeQynDialogKind::Error);
            EXPECT_EQ(m_Dialog->Requests().last().Message, c.Message);
        }
    }
    EXPECT_EQ(QDir(Tray("7")).entryList(QDir::Files, QDir::Name), before);
    EXPECT_EQ(m_Documents.Count(), 3);
}

TEST_F(AcquireModelTest, PageImagesAreDecodedOffTheCallerAndCachedUntilTheFileChanges)
{
    const QString file = m_Dir.path() + "/doc.tif";
    WriteTiff(file, 2);
    TPageImages images;
    QSignalSpy ready(&images, &TPageImages::Ready);
    const QSize box(40, 40);
    EXPECT_TRUE(images.Thumbnail(file, 1, box).isNull()); // queued
    EXPECT_TRUE(images.Thumbnail(file, 1, box).isNull()); // not queued twice
    images.WaitForIdle();
    ASSERT_EQ(ready.count(), 1);
    const QImage thumb = images.Thumbnail(file, 1, box);
    EXPECT_EQ(thumb.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(thumb.size(), QSize(40, 22));
    EXPECT_EQ(qGray(thumb.pixel(1, 1)), 0);
    EXPECT_GT(qGray(thumb.pixel(38, 20)), 200);
    EXPECT_EQ(TPageImages::PageCount(file), 2);

    QTest::qWait(1100); // a new modification time, as another writer would leave
    WriteTiff(file, 2);
    EXPECT_TRUE(images.Thumbnail(file, 1, box).isNull());
    images.WaitForIdle();
    EXPECT_EQ(ready.count(), 2);

    QSignalSpy failed(&images, &TPageImages::Failed);
    EXPECT_TRUE(images.FullPage(m_Dir.path() + "/missing.tif", 0).isNull());
    images.WaitForIdle();
    EXPECT_EQ(failed.count(), 1);
    images.FullPage(file, 0);
    images.WaitForIdle();
    EXPECT_EQ(images.FullPage(file, 0).size(), QSize(160, 96));
}

TEST_F(AcquireModelTest, EachFlowAddsItsOwnHandlersBeforeTheTablesAreBuilt)
{
    TSupportedFileTables tables;
    int saves = 0;
    tables.Handlers().SaveDocument_Classic = [&saves](const QString &) { return ++saves > 0; };
    tables.Handlers().ViewThumbnail_TIF = [](const QString &) {};
    EXPECT_FALSE(tables.IsBuilt());
    tables.Build();
    EXPECT_TRUE(tables.IsBuilt());
    const TSupportedFile *tif = tables.Classic().FoundByExtension(".tif");
    ASSERT_TRUE(tif);
    EXPECT_TRUE(tif->FuncViewThumbnail());
    EXPECT_FALSE(tif->FuncConvertOnImport()); // nobody gave it
    EXPECT_TRUE(tif->FuncSaveDocument()("x"));
    EXPECT_FALSE(tables.GED().FoundByExtension(".tif")->FuncSaveDocument());
    tables.Handlers().ConvertOnImport_TIF = [](const QString &, const QString &,
                                               TConvertedFileInfo *) { return QString(); };
    tables.Build(); // too late: the rows stay as built
    EXPECT_FALSE(tables.Classic().FoundByExtension(".tif")->FuncConvertOnImport());
    EXPECT_EQ(saves, 1);
}

} // namespace
