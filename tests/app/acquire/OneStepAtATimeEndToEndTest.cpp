// One step at a time in the main window, end to end: the long steps (a tray command, a send, a
// company opening) turn the event loop as they go, and what comes in during those turns (a drop
// of files from another program, a close, an end signal) must neither run inside the step nor be
// lost. The window runs on a real display against the stand-in platform; the drops reach the
// window as a file manager's drop does (drag events offering addresses, with no source inside
// the program).

#include "MainWindowEndToEndFixture.h"

#include "../importsend/ImportSendTestSupport.h"
#include "StandinServer.h"
#include "app/acquire/AcquireModel.h"
#include "app/acquire/gui/AcquireBusyController.h"
#include "app/acquire/gui/AcquireDocumentController.h"
#include "app/acquire/gui/AcquireSelectionController.h"
#include "app/acquire/gui/AcquireUi.h"
#include "app/acquire/gui/TreeCommands.h"
#include "app/importsend/gui/ImportSendController.h"
#include "app/shell/RestSendServer.h"
#include "app/shell/gui/F_Acquire.h"
#include "foundation/QynDialog.h"
#include "foundation/QynNotifier.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynCyFlatGriddedButton.h"
#include "foundation/gui/QynCyProgressionPanel.h"
#include "tests/support/BuildSpeed.h"
#include "tests/support/Eventually.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

QStringList FilesOf(const QString &i_StrDir)
{
    return QDir(i_StrDir).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

// The documents of a tray folder, by their .docref files.
int DocumentsIn(const QString &i_StrDir)
{
    return static_cast<int>(FilesOf(i_StrDir).filter(QStringLiteral(".docref")).size());
}

// Every tray's counter says what its folder holds: the counters, then a recount from the folders.
void ExpectCountersMatchFolders(TAcquireModel &i_Model)
{
    QList<int> shown;
    for (const TrayInfo &t : i_Model.Session.Trays())
        shown.append(t.Count);
    i_Model.Session.Recount();
    for (int i = 0; i < i_Model.Session.Trays().size(); ++i)
        EXPECT_EQ(shown.at(i), i_Model.Session.Trays().at(i).Count)
            << "counter of tray " << i_Model.Session.Trays().at(i).FolderName.toStdString();
}

// Files dragged from another program over the window, as the window receives them: the drag
// enters and moves over a point (the window answers), then the button is released there (the drop
// is taken when the last answer took it). No source in the program.
class TOutsideDrag
{
public:
    explicit TOutsideDrag(const QStringList &i_Files)
    {
        QList<QUrl> urls;
        for (const QString &f : i_Files)
            urls.append(QUrl::fromLocalFile(f));
        m_Mime.setUrls(urls);
    }
    // True when the window answered that it takes the files.
    bool Hover(QWidget *i_Target)
    {
        const QPoint at = i_Target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &m_Mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(i_Target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &m_Mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(i_Target, &move);
        return move.isAccepted();
    }
    // True when the drop was taken.
    bool Release(QWidget *i_Target)
    {
        QDropEvent drop(QPointF(i_Target->rect().center()), Qt::CopyAction, &m_Mime, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(i_Target, &drop);
        return drop.isAccepted();
    }

private:
    QMimeData m_Mime;
};

// The whole drop on i_Target, then one more turn of the event loop: what the drop left for the
// loop (its import) runs there, inside whatever step turned the loop.
bool DropFromOutside(QWidget *i_Target, const QStringList &i_Files)
{
    TOutsideDrag drag(i_Files);
    const bool taken = drag.Hover(i_Target) && drag.Release(i_Target);
    QCoreApplication::processEvents();
    return taken;
}

// Runs i_Action once, from the event loop a step turns, as soon as i_When holds; i_Sample runs at
// every turn meanwhile (and after).
class TDuringStep
{
public:
    TDuringStep(std::function<bool()> i_When, std::function<void()> i_Action,
                std::function<void()> i_Sample = {})
        : m_When(std::move(i_When))
        , m_Action(std::move(i_Action))
        , m_Sample(std::move(i_Sample))
    {
        m_Timer.setInterval(10);
        QObject::connect(&m_Timer, &QTimer::timeout, [this] {
            if (m_Sample)
                m_Sample();
            if (m_bDone || !m_When())
                return;
            m_bDone = true;
            m_Action();
        });
        m_Timer.start();
    }
    bool Done() const { return m_bDone; }

private:
    std::function<bool()> m_When;
    std::function<void()> m_Action;
    std::function<void()> m_Sample;
    QTimer m_Timer;
    bool m_bDone = false;
};

// The notices that tell a drop waits.
int WaitNotices(const TQynRecordingNotifier &i_Notices)
{
    int n = 0;
    for (const auto &notice : i_Notices.Notices())
        if (notice.Message.contains(QStringLiteral("en attente")))
            ++n;
    return n;
}

// The boxes shown of a kind.
int BoxesOf(const TQynRecordingDialog &i_Dialogs, TeQynDialogKind i_Kind)
{
    int n = 0;
    for (const TQynDialogRequest &r : i_Dialogs.Requests())
        n += r.Kind == i_Kind ? 1 : 0;
    return n;
}

} // namespace

class OneStepAtATime : public MainWindowEndToEnd
{
protected:
    // Fills the tray i_iTray of the open company with i_iCount documents (one imported, the
    // others copies under names of their own), then opens the company again, which counts them.
    void FillTray(int i_iTray, int i_iCount)
    {
        TAcquireModel &model = m_Frm->Model();
        const QString folder = model.Session.TrayFolder(i_iTray);
        const QString drop = m_Dir.path() + "/fill";
        const QStringList before = FilesOf(folder);
        ImportSendFixtures::WritePdf(drop + "/Piece.pdf", 1);
        ASSERT_NO_FATAL_FAILURE(ImportIntoTray(model, &m_Notices, drop + "/Piece.pdf", folder));
        QStringList made = FilesOf(folder);
        for (const QString &f : before)
            made.removeAll(f);
        ASSERT_FALSE(made.isEmpty());
        const QString name = QFileInfo(made.first()).completeBaseName();
        for (int i = 1; i < i_iCount; ++i)
            for (const QString &f : made)
                ASSERT_TRUE(QFile::copy(folder + "/" + f,
                                        folder + "/" +
                                            QString(f).replace(name, name + QString::number(i))));
        m_Frm->Selection().DBLookupSocietesClick();
        ASSERT_TRUE(Eventually([&] { return model.Session.Current() != nullptr; }, true));
        ASSERT_EQ(DocumentsIn(folder), i_iCount);
    }

    // Logs solo in, the send going to the stand-in, and shows the journal tray "31" holding
    // i_iCount documents; o_iJournal: that tray.
    void ShowJournalToSend(int i_iCount, int *o_iJournal)
    {
        m_SendServer = std::make_unique<TRestSendServer>(m_Rest.get());
        m_SendServerGED = std::make_unique<TRestSendServer>(m_RestGED.get(), m_Rest.get());
        m_Frm->SetSendServers(m_SendServer.get(), m_SendServerGED.get());
        ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
        TAcquireModel &model = m_Frm->Model();
        *o_iJournal = model.Session.IndexOfFolder("31");
        ASSERT_NO_FATAL_FAILURE(FillTray(*o_iJournal, i_iCount));
        ASSERT_TRUE(model.Session.SetCurrentTray(*o_iJournal));
    }

    void TearDown() override
    {
        if (m_Frm)
            MainWindowEndToEnd::TearDown();
    }

    // Shows i_iTray with every document selected.
    void SelectAllOf(int i_iTray)
    {
        TAcquireModel &model = m_Frm->Model();
        ASSERT_TRUE(model.Session.SetCurrentTray(i_iTray));
        m_Frm->Documents().SelectAllDocuments();
        ASSERT_EQ(model.Selection.Nodes().size(), model.Documents.Count());
    }

    // The transfers turn the event loop and stop on the window's end, as the program's do.
    void PumpTransfers()
    {
        for (TFrmREST *r : {m_Rest.get(), m_RestGED.get()})
            r->SetTransferCallbacks(
                [](const TQynProcessMessage *) { QCoreApplication::processEvents(); },
                [this] { return !m_Frm || m_Frm->IsAppClosing(); });
    }

    // Waits until no step runs and no drop waits any more.
    bool Settled()
    {
        return QTest::qWaitFor(
            [&] {
                return m_Frm->Model().Activity.IsIdle() &&
                       !m_Frm->ImportSend().Flow().HasTakenDrops() &&
                       m_Frm->Ui().cyProgPanDragNDrop->isHidden();
            },
            60000 * kBuildSlowdown);
    }

    std::unique_ptr<TRestSendServer> m_SendServer;
    std::unique_ptr<TRestSendServer> m_SendServerGED;
};

// A file dropped from another program while a tray command deletes or moves many documents waits
// for the command to end, then goes where it was dropped: every counter still says what its
// folder holds, the tree's events and the views stay locked for the whole command (a nested
// import once gave them back midway), and the user is told that the drop waits. (a) The trash's
// documents deleted for good, the drop on the tree; (b) a journal's documents deleted to the
// trash, the drop on the trash button.
TEST_F(OneStepAtATime, ADropDuringATrayCommandWaitsForIt)
{
    struct TCase
    {
        const char *Name;
        bool bFromTrash;
        bool bOnTrashButton;
    };
    const TCase cases[] = {{"deleted for good, dropped on the tree", true, false},
                           {"moved to the trash, dropped on the trash", false, true}};
    const QString drop = m_Dir.path() + "/drop";
    ImportSendFixtures::WritePdf(drop + "/Nouveau.pdf", 1);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        if (&c != cases) {
            ASSERT_NO_FATAL_FAILURE(CreateWindow());
        }
        ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
        m_Notices.Clear();
        TAcquireModel &model = m_Frm->Model();
        TAcquireUi &ui = m_Frm->Ui();
        const int journal = model.Session.IndexOfFolder("31");
        const int trash = model.Session.IndexOf(TrayKind::Trash);
        const int unfiled = model.Session.IndexOf(TrayKind::Unclassified);
        const int unfiledBefore = DocumentsIn(model.Session.TrayFolder(unfiled));
        ASSERT_NO_FATAL_FAILURE(FillTray(journal, 201));
        if (c.bFromTrash) {
            ASSERT_NO_FATAL_FAILURE(SelectAllOf(journal));
            m_Frm->TreeCommands().Run(TreeMenuItem::DeleteDocuments);
            ASSERT_TRUE(Settled());
            ASSERT_EQ(DocumentsIn(model.Session.TrayFolder(trash)), 201);
        }
        const int source = c.bFromTrash ? trash : journal;
        ASSERT_NO_FATAL_FAILURE(SelectAllOf(source));

        int unlockedSamples = 0;
        int samples = 0;
        QWidget *target =
            c.bOnTrashButton ? static_cast<QWidget *>(ui.BtTrash) : ui.TreeViewDocs->viewport();
        const TDuringStep during(
            [&] { return model.Activity.IsRunning(TeActivity::TrayCommand); },
            [&] { EXPECT_TRUE(DropFromOutside(target, {drop + "/Nouveau.pdf"})); },
            [&] {
                if (!model.Activity.IsRunning(TeActivity::TrayCommand))
                    return;
                ++samples;
                unlockedSamples += ui.TreeViewDocs->signalsBlocked() ? 0 : 1;
            });
        m_Frm->TreeCommands().Run(TreeMenuItem::DeleteDocuments);
        ASSERT_TRUE(during.Done()) << "the command turned no event loop";
        ASSERT_TRUE(Settled());

        EXPECT_EQ(DocumentsIn(model.Session.TrayFolder(source)), 0);
        EXPECT_EQ(model.Session.Trays().at(source).Count, 0);
        EXPECT_EQ(DocumentsIn(model.Session.TrayFolder(unfiled)), unfiledBefore + 1);
        EXPECT_EQ(model.Session.Trays().at(unfiled).Count, unfiledBefore + 1);
        ExpectCountersMatchFolders(model);
        EXPECT_GT(samples, 0);
        EXPECT_EQ(unlockedSamples, 0) << "of " << samples << " samples during the command";
        EXPECT_EQ(WaitNotices(m_Notices), 1);
        EXPECT_FALSE(m_Frm->Busy().AreViewsLocked());
        EXPECT_FALSE(ui.TreeViewDocs->signalsBlocked());
    }
}

// The views' lock is counted: a lock taken inside another (an import inside a command) and given
// back leaves the outer one in force, and only the last unlock gives the tree its events back.
TEST_F(OneStepAtATime, TheViewsLockIsCounted)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireBusyController &busy = m_Frm->Busy();
    QTreeWidget *tree = m_Frm->Ui().TreeViewDocs;
    busy.SetViewsLocked(true);
    busy.SetViewsLocked(true);
    busy.SetViewsLocked(false);
    EXPECT_TRUE(busy.AreViewsLocked());
    EXPECT_TRUE(tree->signalsBlocked());
    EXPECT_FALSE(tree->updatesEnabled());
    busy.SetViewsLocked(false);
    EXPECT_FALSE(busy.AreViewsLocked());
    EXPECT_FALSE(tree->signalsBlocked());
    EXPECT_TRUE(tree->updatesEnabled());
    // One unlock too many changes nothing.
    busy.SetViewsLocked(false);
    busy.SetViewsLocked(true);
    EXPECT_TRUE(tree->signalsBlocked());
    busy.SetViewsLocked(false);
    EXPECT_FALSE(tree->signalsBlocked());
}

// A file dropped on a journal tray's view while "Envoyer" runs (the platform slow) waits for the
// send, the user told so, and is then imported into that journal tray, not into the unfiled tray
// the send shows at its end.
TEST_F(OneStepAtATime, ADropDuringASendKeepsItsTray)
{
    int journal = -1;
    ASSERT_NO_FATAL_FAILURE(ShowJournalToSend(3, &journal));
    TAcquireModel &model = m_Frm->Model();
    const int unfiled = model.Session.IndexOf(TrayKind::Unclassified);
    const QString drop = m_Dir.path() + "/drop";
    ImportSendFixtures::WritePdf(drop + "/Nouveau.pdf", 1);
    SlowDown("POST", ".*documents.*", 700);
    m_Notices.Clear();

    // The drag was over the tray's view, and taken, before the send began; the button is released
    // during the send.
    QWidget *view = m_Frm->Ui().TreeViewDocs->viewport();
    TOutsideDrag drag({drop + "/Nouveau.pdf"});
    ASSERT_TRUE(drag.Hover(view));
    const TDuringStep during([&] { return model.Activity.IsRunning(TeActivity::Sending); },
                             [&] {
                                 EXPECT_TRUE(drag.Release(view));
                                 QCoreApplication::processEvents();
                             });
    m_Dialogs->QueueAnswer(QynDialogResult::Yes);
    m_Frm->Ui().BtEnvoyer->click();
    ASSERT_TRUE(during.Done()) << "the send turned no event loop";
    ASSERT_TRUE(Settled());

    EXPECT_EQ(m_Standin->Uploads().size(), 3u);
    const QStringList journalFiles = FilesOf(model.Session.TrayFolder(journal));
    EXPECT_TRUE(journalFiles.contains("Nouveau.docref")) << journalFiles.join(' ').toStdString();
    EXPECT_FALSE(FilesOf(model.Session.TrayFolder(unfiled)).contains("Nouveau.docref"));
    EXPECT_EQ(WaitNotices(m_Notices), 1);
    ExpectCountersMatchFolders(model);
}

// The hourly ping comes while the platform is slow to answer it: "Envoyer" clicked while the
// ping waits starts no send inside it (the send would hold the ping's answer past its time limit,
// and the ping would then be taken for a lost connection); clicked after it, the send runs.
TEST_F(OneStepAtATime, ASendClickedDuringTheHourlyPingWaitsForIt)
{
    PumpTransfers();
    int journal = -1;
    ASSERT_NO_FATAL_FAILURE(ShowJournalToSend(2, &journal));
    TAcquireModel &model = m_Frm->Model();
    SlowDown("GET", ".*/ping\\.json", 1500);
    m_Dialogs->Clear();

    // Every turn of the loop while the tick runs is a turn of the ping's request.
    bool bInsidePing = false;
    int sendingSamples = 0;
    const TDuringStep during(
        [&] { return bInsidePing; },
        [&] {
            m_Dialogs->QueueAnswer(QynDialogResult::Yes); // the send's question, if it came
            m_Frm->Ui().BtEnvoyer->click();
        },
        [&] { sendingSamples += model.Activity.IsRunning(TeActivity::Sending) ? 1 : 0; });
    bInsidePing = true;
    m_Frm->PingTimer().Tick();
    bInsidePing = false;
    ASSERT_TRUE(during.Done()) << "the ping turned no event loop";
    ASSERT_TRUE(Settled());
    EXPECT_EQ(sendingSamples, 0) << "a send ran inside the ping";
    EXPECT_TRUE(m_Standin->Uploads().empty());
    EXPECT_EQ(DocumentsIn(model.Session.TrayFolder(journal)), 2);
    EXPECT_EQ(m_Restarts, 0);
    for (const TQynDialogRequest &r : m_Dialogs->Requests())
        ADD_FAILURE() << "box shown during the ping: " << r.Message.toStdString();

    m_Dialogs->Clear();
    m_Dialogs->QueueAnswer(QynDialogResult::Yes);
    m_Frm->Ui().BtEnvoyer->click();
    ASSERT_TRUE(Settled());
    EXPECT_EQ(m_Standin->Uploads().size(), 2u);
}

namespace {

// How the end comes during a step: an end signal (SIGTERM, SIGINT or SIGHUP: the program's
// handler, read on the message loop, ends the window without questions), or the window manager's
// close, sent from a process of its own.
struct TEnding
{
    const char *Name;
    bool bSignal;
};

void AskEnd(TFrmAcquire *i_Frm, const TEnding &i_Ending)
{
    if (i_Ending.bSignal) {
        i_Frm->CloseWithoutQuestions();
        return;
    }
    ASSERT_EQ(QProcess::execute(QStringLiteral(QYN_WM_CLOSE), {QString::number(i_Frm->winId())}),
              0);
}

// The message loop as the program runs it, with i_Step started from it and the end asked
// i_Delay_ms after the step began, from the loop the step turns. Answers the loop's exit code
// (-1: still running at the deadline) and, in o_End, the time from the end asked to the loop's
// end.
int EndDuring(TFrmAcquire *i_Frm, const TEnding &i_Ending, const std::function<void()> &i_Step,
              int i_Delay_ms, qint64 *o_End)
{
    QElapsedTimer sinceEnd;
    QTimer::singleShot(0, i_Frm, [&] {
        QTimer::singleShot(i_Delay_ms, i_Frm, [&] {
            sinceEnd.start();
            AskEnd(i_Frm, i_Ending);
        });
        i_Step();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    deadline.start(120000 * kBuildSlowdown);
    const int exit = QApplication::exec();
    *o_End = sinceEnd.isValid() ? sinceEnd.elapsed() : -1;
    return exit;
}

class EndDuringAStep : public OneStepAtATime, public ::testing::WithParamInterface<TEnding>
{
protected:
    // Logs i_StrUser in, makes the platform's answers to i_StrSlowPath take 15 s, then ends the
    // program (by this case's ending) 1.5 s into i_Step: the program's exit status; o_End: how
    // long the end took.
    int EndDuringASlowRead(const char *i_StrUser, const char *i_StrSlowPath,
                           const std::function<void()> &i_Step, qint64 *o_End)
    {
        PumpTransfers();
        [&] { ASSERT_NO_FATAL_FAILURE(LogInAndShow(i_StrUser)); }();
        if (HasFatalFailure())
            return -1;
        SlowDown("GET", i_StrSlowPath, 15000);
        m_Dialogs->Clear();
        return EndDuring(m_Frm.get(), GetParam(), i_Step, 1500, o_End);
    }
};

} // namespace

// Records the boxes as TQynRecordingDialog does, and whether a step of the window ran when each
// was shown.
class TStepWatchingDialog : public TQynRecordingDialog
{
public:
    explicit TStepWatchingDialog(const TActivity &i_Activity)
        : m_Activity(i_Activity)
    {}
    int Show(const TQynDialogRequest &i_Request) override
    {
        InsideAStep.append(!m_Activity.IsStepFree());
        return TQynRecordingDialog::Show(i_Request);
    }
    QList<bool> InsideAStep;

private:
    const TActivity &m_Activity;
};

// "Envoyer" on 40 documents of a journal tray (one more in the trash), the platform taking 20 s to
// answer each upload, and the end asked 3 s into the send: the send stops at its next turn (the
// upload under way is cut), the loop ends within seconds whatever the tray holds, no failure is
// told for the documents not reached, and they stay in their tray. The close's question (the
// trash is emptied) comes once the send has ended, never inside its upload.
TEST_P(EndDuringAStep, TheSendStopsAtItsNextTurn)
{
    PumpTransfers();
    int journal = -1;
    ASSERT_NO_FATAL_FAILURE(ShowJournalToSend(41, &journal));
    TAcquireModel &model = m_Frm->Model();
    ASSERT_TRUE(model.Selection.Select({{0, -1}}, TeSelectionOrigin::Command));
    m_Frm->TreeCommands().Run(TreeMenuItem::DeleteDocuments);
    ASSERT_TRUE(Settled());
    const QString tray = model.Session.TrayFolder(journal);
    ASSERT_EQ(DocumentsIn(tray), 40);
    SlowDown("POST", ".*documents.*", 20000);
    m_Notices.Clear();
    const auto dialogs = std::make_shared<TStepWatchingDialog>(model.Activity);
    const TQynDialogScope dialogScope(dialogs);
    const TTraceCapture trace(m_Dir.filePath("send-trace.log"));

    dialogs->QueueAnswer(QynDialogResult::Yes); // the send's question
    dialogs->QueueAnswer(QynDialogResult::Yes); // the close's, when the window manager closes
    qint64 end = -1;
    const int exit = EndDuring(
        m_Frm.get(), GetParam(), [&] { m_Frm->Ui().BtEnvoyer->click(); }, 3000, &end);
    EXPECT_EQ(exit, 0);
    EXPECT_GE(end, 0);
    EXPECT_LT(end, 5000 * kBuildSlowdown) << "the send walked its documents";
    // The send's question, then the close's (an end signal asks none): no retry, no error.
    ASSERT_EQ(dialogs->Requests().size(), GetParam().bSignal ? 1 : 2);
    EXPECT_EQ(BoxesOf(*dialogs, TeQynDialogKind::Retry), 0);
    EXPECT_EQ(BoxesOf(*dialogs, TeQynDialogKind::Error), 0);
    if (!GetParam().bSignal) {
        EXPECT_FALSE(dialogs->InsideAStep.last()) << "the close's question came inside the send";
    }
    for (const auto &notice : m_Notices.Notices())
        EXPECT_NE(notice.Type, TeQynNotificationType::Error) << notice.Message.toStdString();
    EXPECT_FALSE(trace.Text().contains("l_iNbDocsNotOk"));
    // An upload cut by the end may have reached the platform unanswered: its document stays.
    EXPECT_GE(static_cast<std::size_t>(DocumentsIn(tray)) + m_Standin->Uploads().size(), 40u);
    EXPECT_GE(DocumentsIn(tray), 39);
    EXPECT_EQ(m_Restarts, 0);
}

// The end asked while a company opens and its document-type list is slow to come: the read cut
// by the end is no failure (no box), and the program ends without arming a restart.
TEST_P(EndDuringAStep, ACutReadIsNoFailure)
{
    qint64 end = -1;
    const int exit = EndDuringASlowRead(
        "ged@example.test", ".*/types\\.json", [&] { m_Frm->Selection().DBLookupSocietesClick(); },
        &end);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(exit, 0);
    EXPECT_GE(end, 0);
    EXPECT_LT(end, 5000 * kBuildSlowdown);
    EXPECT_EQ(BoxesOf(*m_Dialogs, TeQynDialogKind::Error), 0);
    for (const TQynDialogRequest &r : m_Dialogs->Requests())
        ADD_FAILURE() << "box shown: " << r.Message.toStdString();
    EXPECT_EQ(m_Restarts, 0);
}

// The end asked while the firm's companies are listed and the connection check before it (a
// ping) is slow: the ping cut by the end says nothing of the connection, so no restart is armed
// and nothing is told.
TEST_P(EndDuringAStep, ACutPingArmsNoRestart)
{
    const TTraceCapture trace(m_Dir.filePath("ping-trace.log"));
    qint64 end = -1;
    const int exit = EndDuringASlowRead(
        "solo@example.test", ".*/ping\\.json", [&] { m_Frm->Selection().DBLookupCabClick(); },
        &end);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(exit, 0);
    EXPECT_LT(end, 5000 * kBuildSlowdown);
    EXPECT_EQ(m_Restarts, 0) << "a cancelled ping was taken for a lost connection\n"
                             << trace.Text().right(3000).toStdString();
    for (const TQynDialogRequest &r : m_Dialogs->Requests())
        ADD_FAILURE() << "box shown: " << r.Message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(ByEachEnding, EndDuringAStep,
                         ::testing::Values(TEnding{"EndSignal", true},
                                           TEnding{"WindowManagerClose", false}),
                         [](const ::testing::TestParamInfo<TEnding> &i_Info) {
                             return std::string(i_Info.param.Name);
                         });
