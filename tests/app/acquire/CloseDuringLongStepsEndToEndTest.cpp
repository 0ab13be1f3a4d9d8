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
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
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
};

// Runs the message loop as the program does, starts i_Step from it, and i_Delay_ms after the
// step began asks i_Window to close the way a window manager does, from a thread and a process
// of their own (the step holds the application's thread).
TCloseDuringStep CloseDuring(QWidget *i_Window, const std::function<void()> &i_Step, int i_Delay_ms)
{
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

} // namespace

// A company of 300 documents in its unfiled tray (the tray shown once it opens), opened again
// with a close sent 200 ms into the opening: the close is read within a second, the loop ends,
// and every document is still there.
TEST_F(MainWindowEndToEnd, CloseDuringTheOpeningOfABigCompany)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireModel &model = m_Frm->Model();
    const QString tray = model.Session.TrayFolder(model.Session.IndexOf(TrayKind::Unclassified));
    const QStringList before = FilesOf(tray);
    const QString drop = m_Dir.path() + "/drop";
    ImportSendFixtures::WritePdf(drop + "/Facture.pdf", 1);
    ASSERT_NO_FATAL_FAILURE(ImportIntoTray(model, &m_Notices, drop + "/Facture.pdf", tray));
    QStringList made = FilesOf(tray);
    for (const QString &f : before)
        made.removeAll(f);
    ASSERT_FALSE(made.isEmpty());
    // Copies of the document under names of their own: the opening recounts their source.
    const QString name = QFileInfo(made.first()).completeBaseName();
    for (int i = 0; i < 300; ++i)
        for (const QString &f : made)
            ASSERT_TRUE(QFile::copy(
                tray + "/" + f, tray + "/" + QString(f).replace(name, name + QString::number(i))));
    const int files = FilesOf(tray).size();

    const TTraceCapture trace(m_Dir.filePath("close-trace.log"));
    const TCloseDuringStep closed = CloseDuring(
        m_Frm.get(), [this] { m_Frm->Selection().DBLookupSocietesClick(); }, 200);
    EXPECT_EQ(closed.iExit, 0);
    EXPECT_GE(closed.ReadAfter.count(), 0);
    EXPECT_LT(closed.ReadAfter.count(), 1000 * kBuildSlowdown);
    EXPECT_LT(closed.LongestHold.count(), 1000 * kBuildSlowdown);
    EXPECT_EQ(trace.Text().count("Close request 1 from the window manager"), 1);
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

    const TTraceCapture trace(m_Dir.filePath("close-trace.log"));
    const TCloseDuringStep closed = CloseDuring(
        m_Frm.get(),
        [&] { m_Frm->ImportSend().WMDropFiles({QUrl::fromLocalFile(drop + "/Grand livre.pdf")}); },
        300);
    EXPECT_EQ(closed.iExit, 0);
    EXPECT_GE(closed.ReadAfter.count(), 0);
    EXPECT_LT(closed.ReadAfter.count(), 1000 * kBuildSlowdown);
    EXPECT_LT(closed.LongestHold.count(), 1000 * kBuildSlowdown);
    EXPECT_EQ(trace.Text().count("Close request 1 from the window manager"), 1);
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
            [this] { return m_Frm->IsAppClosing(); });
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
    standin::TFault slow;
    slow.Method = "POST";
    slow.PathPattern = ".*documents.*";
    slow.Kind = standin::TFaultKind::Delay;
    slow.DelayMs = 1500;
    m_Standin->AddFault(slow);

    const TTraceCapture trace(m_Dir.filePath("close-trace.log"));
    m_Dialogs->QueueAnswer(QynDialogResult::Yes);
    const TCloseDuringStep closed = CloseDuring(
        m_Frm.get(), [&] { m_Frm->Ui().BtEnvoyer->click(); }, 1000);
    m_Frm->SetSendServers(nullptr, nullptr);
    EXPECT_EQ(closed.iExit, 0);
    EXPECT_GE(closed.ReadAfter.count(), 0);
    EXPECT_LT(closed.ReadAfter.count(), 1000 * kBuildSlowdown);
    EXPECT_LT(closed.LongestHold.count(), 500 * kBuildSlowdown);
    EXPECT_EQ(trace.Text().count("Close request 1 from the window manager"), 1);
    // An upload cut by the close may have reached the platform unanswered: its document stays.
    const auto sent = m_Standin->Uploads().size();
    const auto kept = FilesOf(tray).filter(".docref").size();
    EXPECT_GE(kept, 1) << "the send ran to its end";
    EXPECT_GE(kept + sent, 4u);
}
