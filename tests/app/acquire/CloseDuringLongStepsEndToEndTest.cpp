// A window manager's close that comes in the middle of one of the program's long steps (a
// company of many documents opened, a many-page file dropped) is read within a second and ends
// the message loop once the step stopped, the documents already made kept. The steps run on
// the application's thread and turn the event loop as they go; a stretch of work that does not
// turn it holds the close for as long.

#include "MainWindowEndToEndFixture.h"

#include "../importsend/ImportSendTestSupport.h"
#include "StandinServer.h"
#include "app/acquire/AcquireModel.h"
#include "app/acquire/gui/AcquireSelectionController.h"
#include "app/importsend/gui/ImportSendController.h"
#include "app/shell/RestSendServer.h"
#include "app/shell/gui/CloseRequestWatch.h"
#include "app/shell/gui/F_Acquire.h"
#include "foundation/QynDialog.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "tests/support/BuildSpeed.h"
#include "tests/support/Eventually.h"
#include "tests/support/LoopStallMeter.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Notes when the application's thread first reads a client message (a window manager's close
// is one) from the X connection: the moment the close watch traces it.
class TClientMessageClock : public QAbstractNativeEventFilter
{
public:
    TClientMessageClock() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~TClientMessageClock() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    TClientMessageClock(const TClientMessageClock &) = delete;
    TClientMessageClock &operator=(const TClientMessageClock &) = delete;

    bool nativeEventFilter(const QByteArray &i_EventType, void *i_Message, qintptr *) override
    {
        if (i_EventType != "xcb_generic_event_t" || m_Seen)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(i_Message);
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE)
            m_Seen = Clock::now();
        return false;
    }

    std::optional<Clock::time_point> m_Seen;
};

struct TCloseDuringStep
{
    int iExit = -1;              // the loop's exit code; -1: still running at the deadline
    milliseconds LongestHold{0}; // the longest time the loop was not turned
    milliseconds ReadAfter{-1};  // from the close's sending to the program's reading it
    milliseconds Step{0};        // how long the step ran
    qsizetype iCloseLines = 0;   // "Close request 1" lines of the trace
};

// Runs the message loop as the program does, starts i_Step from it, and i_Delay_ms after the
// step began asks i_Window to close the way a window manager does, from a thread and a process
// of their own (the step holds the application's thread). The trace goes to i_StrTraceFile.
TCloseDuringStep CloseDuring(QWidget *i_Window, const std::function<void()> &i_Step, int i_Delay_ms,
                             const QString &i_StrTraceFile)
{
    const TTraceCapture trace(i_StrTraceFile);
    const TCloseRequestWatch watch;
    const TClientMessageClock clock;
    const std::string command = std::string(QYN_WM_CLOSE) + " " + std::to_string(i_Window->winId());
    std::atomic<long long> sent{0};
    std::thread closer;
    TCloseDuringStep result;
    {
        const TLoopStallMeter meter;
        QTimer::singleShot(0, i_Window, [&] {
            closer = std::thread([&] {
                std::this_thread::sleep_for(milliseconds(i_Delay_ms));
                sent = Clock::now().time_since_epoch().count();
                EXPECT_EQ(std::system(command.c_str()), 0);
            });
            const Clock::time_point start = Clock::now();
            i_Step();
            result.Step = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
        });
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
        deadline.start(60000 * kBuildSlowdown);
        result.iExit = QApplication::exec();
        result.LongestHold = meter.Longest();
    }
    if (closer.joinable())
        closer.join();
    if (clock.m_Seen && sent != 0)
        result.ReadAfter = std::chrono::duration_cast<milliseconds>(
            *clock.m_Seen - Clock::time_point(Clock::duration(sent.load())));
    result.iCloseLines =
        trace.Text().count(QStringLiteral("Close request 1 from the window manager"));
    std::cout << "[ hold ] step " << result.Step.count() << " ms, longest hold "
              << result.LongestHold.count() << " ms, close read after " << result.ReadAfter.count()
              << " ms\n";
    return result;
}

// The files of i_StrDir, names only.
QStringList FilesOf(const QString &i_StrDir)
{
    return QDir(i_StrDir).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

// The close was read within a second, the loop was never held longer than i_Hold_ms, and the
// close ended the loop once (on a busy machine, within kBusyMachine times that).
void ExpectClosedInTime(const TCloseDuringStep &i_Closed, int i_Hold_ms)
{
    const int slowdown = kBuildSlowdown * kBusyMachine;
    EXPECT_EQ(i_Closed.iExit, 0);
    EXPECT_GE(i_Closed.ReadAfter.count(), 0);
    EXPECT_LT(i_Closed.ReadAfter.count(), 1000 * slowdown);
    EXPECT_LT(i_Closed.LongestHold.count(), i_Hold_ms * slowdown);
    EXPECT_EQ(i_Closed.iCloseLines, 1);
}

// Fills the unfiled tray of the open company with i_iCount copies of one imported document,
// under names of their own (the next opening recounts their source); o_StrTray: its folder.
void FillUnfiledTray(TAcquireModel &i_Model, TQynNotifier *i_Notices, const QString &i_StrDrop,
                     int i_iCount, QString *o_StrTray)
{
    const QString tray =
        i_Model.Session.TrayFolder(i_Model.Session.IndexOf(TrayKind::Unclassified));
    *o_StrTray = tray;
    const QStringList before = FilesOf(tray);
    ImportSendFixtures::WritePdf(i_StrDrop + "/Facture.pdf", 1);
    ASSERT_NO_FATAL_FAILURE(ImportIntoTray(i_Model, i_Notices, i_StrDrop + "/Facture.pdf", tray));
    QStringList made = FilesOf(tray);
    for (const QString &f : before)
        made.removeAll(f);
    ASSERT_FALSE(made.isEmpty());
    const QString name = QFileInfo(made.first()).completeBaseName();
    for (int i = 0; i < i_iCount; ++i)
        for (const QString &f : made)
            ASSERT_TRUE(QFile::copy(
                tray + "/" + f, tray + "/" + QString(f).replace(name, name + QString::number(i))));
}

} // namespace

// A company of 300 documents in its unfiled tray (the tray shown once it opens), opened again
// with a close sent 200 ms into the opening: the close is read within a second, the loop ends,
// and every document is still there.
TEST_F(MainWindowEndToEnd, CloseDuringTheOpeningOfABigCompany)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireModel &model = m_Frm->Model();
    QString tray;
    ASSERT_NO_FATAL_FAILURE(FillUnfiledTray(model, &m_Notices, m_Dir.path() + "/drop", 300, &tray));
    const int files = FilesOf(tray).size();

    const TCloseDuringStep closed = CloseDuring(
        m_Frm.get(), [this] { m_Frm->Selection().DBLookupSocietesClick(); }, 200,
        m_Dir.filePath("close-trace.log"));
    ExpectClosedInTime(closed, 1000);
    EXPECT_EQ(FilesOf(tray).size(), files);
}

// A 60-page PDF dropped on the window, with a close sent 300 ms into its import: the close is
// read within a second, the import stops and the loop ends.
TEST_F(MainWindowEndToEnd, CloseDuringTheImportOfAManyPageDrop)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    const QString drop = m_Dir.path() + "/drop";
    ASSERT_TRUE(QDir().mkpath(drop));
    ASSERT_NO_FATAL_FAILURE(WriteGreyPdf(drop + "/Grand livre.pdf", 60));

    const TCloseDuringStep closed = CloseDuring(
        m_Frm.get(),
        [&] { m_Frm->ImportSend().WMDropFiles({QUrl::fromLocalFile(drop + "/Grand livre.pdf")}); },
        300, m_Dir.filePath("close-trace.log"));
    ExpectClosedInTime(closed, 1000);
}

// "Envoyer" on four documents of a journal tray, the platform taking 1.5 s to answer each
// upload, with a close sent a second into the send: the client turns the loop often while it
// waits for an answer (it used to leave it a second at a time), the close is read within a
// second, the send stops, and every document not sent is still in its tray.
TEST_F(MainWindowEndToEnd, CloseDuringASlowSend)
{
    // The program's clients turn the loop while they wait, and stop when it closes.
    for (TFrmREST *r : {m_Rest.get(), m_RestGED.get()})
        r->SetTransferCallbacks(
            [](const TQynProcessMessage *) { QCoreApplication::processEvents(); },
            [this] { return !m_Frm || m_Frm->IsAppClosing(); });
    TRestSendServer sendServer(m_Rest.get());
    TRestSendServer sendServerGED(m_RestGED.get(), m_Rest.get());
    m_Frm->SetSendServers(&sendServer, &sendServerGED);
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireModel &model = m_Frm->Model();
    const QString drop = m_Dir.path() + "/drop";
    QList<QUrl> files;
    for (const char *name : {"A.pdf", "B.pdf", "C.pdf", "D.pdf"}) {
        ImportSendFixtures::WritePdf(drop + "/" + name, 2);
        files << QUrl::fromLocalFile(drop + "/" + name);
    }
    const int journal = model.Session.IndexOfFolder("31");
    model.Session.SetCurrentTray(journal);
    m_Frm->ImportSend().WMDropFiles(files);
    ASSERT_TRUE(Eventually([&] { return model.Documents.Count(); }, 4));
    const QString tray = model.Session.TrayFolder(journal);
    SlowDown("POST", ".*documents.*", 1500);

    m_Dialogs->QueueAnswer(QynDialogResult::Yes);
    const TCloseDuringStep closed = CloseDuring(
        m_Frm.get(), [&] { m_Frm->Ui().BtEnvoyer->click(); }, 1000,
        m_Dir.filePath("close-trace.log"));
    m_Frm->SetSendServers(nullptr, nullptr);
    ExpectClosedInTime(closed, 500);
    // An upload cut by the close may have reached the platform unanswered: its document stays.
    const auto sent = m_Standin->Uploads().size();
    const auto kept = FilesOf(tray).filter(".docref").size();
    EXPECT_GE(kept, 1) << "the send ran to its end";
    EXPECT_GE(kept + sent, 4u);
}

// A scan of the feeder on SANE's test device, each page read slowly, with a close sent two
// seconds in: the close is read within a second, the scan stops, the pages already scanned are
// kept as documents.
TEST_F(MainWindowEndToEnd, CloseDuringAScan)
{
    m_ExtraOptions = {{QStringLiteral("read-delay"), QStringLiteral("yes")},
                      {QStringLiteral("read-delay-duration"), QStringLiteral("100000")}};
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireModel &model = m_Frm->Model();
    const QString tray = model.Session.TrayFolder(model.Session.IndexOf(TrayKind::Unclassified));

    const TCloseDuringStep closed = CloseDuring(
        m_Frm.get(), [this] { QTest::mouseClick(m_Frm->Ui().BtNumeriser, Qt::LeftButton); }, 2000,
        m_Dir.filePath("close-trace.log"));
    ExpectClosedInTime(closed, 1000);
    EXPECT_FALSE(FilesOf(tray).filter(".tif").isEmpty()) << "the pages scanned were lost";
}

// Three hundred documents selected in the tree and deleted (into the trash), with a close sent
// 300 ms in: the move turns the loop as it goes and stops at the close, the close is read
// within a second, and every document is whole either in its tray or in the trash.
TEST_F(MainWindowEndToEnd, CloseDuringTheDeletionOfManyDocuments)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireModel &model = m_Frm->Model();
    QString tray;
    ASSERT_NO_FATAL_FAILURE(FillUnfiledTray(model, &m_Notices, m_Dir.path() + "/drop", 300, &tray));
    model.Session.Recount();
    model.Session.SetCurrentTray(model.Session.IndexOfFolder("31"));
    model.Session.SetCurrentTray(model.Session.IndexOf(TrayKind::Unclassified));
    QTreeWidget *tree = m_Frm->Ui().TreeViewDocs;
    ASSERT_TRUE(Eventually([&] { return tree->topLevelItemCount(); }, 301));
    const auto files = FilesOf(tray).size();
    const QString trash = Documents("21", "2101") + "/Trash";

    m_Dialogs->QueueAnswer(QynDialogResult::Yes);
    const TCloseDuringStep closed = CloseDuring(
        m_Frm.get(),
        [&] {
            tree->setFocus();
            m_Frm->Ui().ActionSelectAllDocs->trigger();
            QTest::keyClick(tree, Qt::Key_Delete);
        },
        300, m_Dir.filePath("close-trace.log"));
    ExpectClosedInTime(closed, 1000);
    EXPECT_EQ(FilesOf(tray).size() + FilesOf(trash).size(), files);
    // A move stopped by the close is no failure: no error box.
    for (const TQynDialogRequest &r : m_Dialogs->Requests())
        EXPECT_FALSE(r.Message.contains(QStringLiteral("erreur"))) << r.Message.toStdString();
}
