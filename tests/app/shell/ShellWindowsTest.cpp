// The shell's windows offscreen: the login window's refusals (configuration, drops, Ctrl+N),
// the trace window and the tree picker.

#include "app/shell/gui/F_LoginMFA.h"
#include "app/shell/gui/F_PopupTrace.h"
#include "app/shell/gui/F_SelectInTreeView.h"
#include "app/shell/gui/NulDropTarget.h"
#include "foundation/Globals.h"
#include "foundation/QynDialog.h"
#include "foundation/gui/QynCyProgressionPanel.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

class TKeyCounter : public QWidget
{
public:
    int Keys = 0;

protected:
    void keyPressEvent(QKeyEvent *) override { ++Keys; }
};

// A widget that takes every drop offered to it, so that only a filter can refuse one.
class TDropTaker : public QWidget
{
public:
    TDropTaker() { setAcceptDrops(true); }

protected:
    void dragEnterEvent(QDragEnterEvent *i_Event) override { i_Event->acceptProposedAction(); }
};

bool DropAccepted(QWidget *i_Target)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/file.pdf")});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QApplication::sendEvent(i_Target, &enter);
    return enter.isAccepted() && enter.dropAction() != Qt::IgnoreAction;
}

// A program around the login window that records only whether it was asked to end.
struct TEndingHost : ILoginHost
{
    bool Terminated = false;
    int EditProxySettings() override { return 2; }
    void OpenInDefaultBrowser(const QString &) override {}
    void Terminate() override { Terminated = true; }
    void ProcessMessages() override {}
    bool IsAppClosing() const override { return Terminated; }
    QString FirmRowText(const QString &n) const override { return n; }
};

class LoginWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.isValid());
        m_SavedWorkingDir = gWorkingDir;
        gWorkingDir = m_Dir.path();
    }
    void TearDown() override { gWorkingDir = m_SavedWorkingDir; }

    QTemporaryDir m_Dir;
    QString m_SavedWorkingDir;
    std::shared_ptr<TQynRecordingDialog> m_Dialogs = std::make_shared<TQynRecordingDialog>();
    TQynDialogScope m_Scope{m_Dialogs};
};

} // namespace

// An incomplete configuration is shown to the user and nothing is loaded.
TEST_F(LoginWindow, IncompleteConfigurationIsReported)
{
    TLoginServices services;
    int updateChecks = 0;
    services.CheckForUpdate = [&]() {
        ++updateChecks;
        return 0;
    };
    TFrmLoginMFA login(services);
    login.Configure("https://auth.test", "", "TOKEN");
    login.show();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !m_Dialogs->Requests().isEmpty(); }, 30000));
    EXPECT_EQ(updateChecks, 1);
    EXPECT_EQ(m_Dialogs->Requests().at(0).Kind, TeQynDialogKind::Error);
    EXPECT_TRUE(login.WebBrowser()->url().isEmpty());
    EXPECT_FALSE(login.IsBusy());
}

// An update whose installer was started ends the program instead of showing the login page.
TEST_F(LoginWindow, StartedInstallerEndsTheRun)
{
    TEndingHost host;
    TLoginServices services;
    services.Host = &host;
    services.CheckForUpdate = []() { return 1; };
    TFrmLoginMFA login(services);
    login.Configure("https://auth.test", "https://auth.test/ok", "TOKEN");
    login.show();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return host.Terminated; }, 30000));
    EXPECT_TRUE(login.WebBrowser()->url().isEmpty());
}

// While the update check runs the window says what it waits for; closed meanwhile, it ends the
// run and loads no login page afterwards.
TEST_F(LoginWindow, UpdateCheckIsToldAndTheWindowClosesDuringIt)
{
    TEndingHost host;
    TLoginServices services;
    services.Host = &host;
    TFrmLoginMFA *window = nullptr;
    QString caption;
    services.CheckForUpdate = [&]() {
        caption = window->findChild<TQynCyAdvProgressionPanel *>("cyProgPanTraitement")->Caption();
        window->close();
        return 0;
    };
    TFrmLoginMFA login(services);
    window = &login;
    login.Configure("https://auth.test", "https://auth.test/ok", "TOKEN");
    login.show();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return host.Terminated; }, 30000));
    QTest::qWait(200);
    EXPECT_EQ(caption, QStringLiteral("Recherche de mises à jour..."));
    EXPECT_TRUE(login.WebBrowser()->page()->requestedUrl().isEmpty());
    EXPECT_FALSE(login.IsBusy());
}

// A failing update check (any exception) gives the update error box, then the login page.
TEST_F(LoginWindow, FailingUpdateCheckStillShowsTheLoginPage)
{
    const std::vector<std::function<int()>> failures = {
        []() -> int { throw std::runtime_error("manifest unreadable"); },
        []() -> int { throw 42; },
    };
    for (const std::function<int()> &failure : failures) {
        m_Dialogs->Clear();
        TLoginServices services;
        services.CheckForUpdate = failure;
        TFrmLoginMFA login(services);
        login.Configure("https://auth.invalid/login", "https://auth.invalid/ok", "TOKEN");
        login.show();
        ASSERT_TRUE(QTest::qWaitFor(
            [&]() { return !login.WebBrowser()->page()->requestedUrl().isEmpty(); }, 30000));
        ASSERT_EQ(m_Dialogs->Requests().size(), 1);
        EXPECT_EQ(m_Dialogs->Requests().at(0).Kind, TeQynDialogKind::Error);
        EXPECT_EQ(m_Dialogs->Requests().at(0).Message,
                  QStringLiteral("Une erreur est survenue durant le traitement de mise à jour."));
        EXPECT_EQ(login.WebBrowser()->page()->requestedUrl(), QUrl("https://auth.invalid/login"));
        EXPECT_FALSE(login.IsBusy());
    }
}

// Nothing dropped on the page reaches it, also on the widgets the view creates later.
TEST_F(LoginWindow, DropsAreRefused)
{
    TFrmLoginMFA login(TLoginServices{});
    login.show();
    QWebEngineView *view = login.WebBrowser();
    EXPECT_FALSE(DropAccepted(view));
    auto *late = new QWidget(view);
    QCoreApplication::processEvents();
    EXPECT_FALSE(DropAccepted(late));
    for (QWidget *child : view->findChildren<QWidget *>())
        EXPECT_FALSE(DropAccepted(child)) << child->metaObject()->className();

    // The target itself: no action, swallowed.
    TNulDropTarget target;
    TDropTaker taker;
    ASSERT_TRUE(DropAccepted(&taker));
    taker.installEventFilter(&target);
    EXPECT_FALSE(DropAccepted(&taker));
}

// Ctrl+N is swallowed program-wide while the login window exists; other keys pass.
TEST_F(LoginWindow, CtrlNIsSwallowed)
{
    TKeyCounter other;
    {
        TFrmLoginMFA login(TLoginServices{});
        QKeyEvent ctrlN(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier, "n");
        QApplication::sendEvent(&other, &ctrlN);
        EXPECT_EQ(other.Keys, 0);
        QKeyEvent plainN(QEvent::KeyPress, Qt::Key_N, Qt::NoModifier, "n");
        QApplication::sendEvent(&other, &plainN);
        EXPECT_EQ(other.Keys, 1);
    }
    QKeyEvent ctrlN(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier, "n");
    QApplication::sendEvent(&other, &ctrlN);
    EXPECT_EQ(other.Keys, 2);
}

TEST(ShellWindows, TraceWindowAndTreePicker)
{
    TFrmPopupMessage trace;
    trace.Add("one");
    trace.Add(QStringList{"two", "three"});
    EXPECT_EQ(trace.Memo1->toPlainText(), "one\ntwo\nthree");
    EXPECT_TRUE(trace.Memo1->isReadOnly());
    trace.ClearMessage();
    EXPECT_TRUE(trace.Memo1->toPlainText().isEmpty());

    TFrmSelectInTreeView picker;
    QTreeWidgetItem beta({"beta"});
    QTreeWidgetItem alpha({"alpha"});
    alpha.setData(0, Qt::UserRole, 42);
    new QTreeWidgetItem(&alpha, {"child"});
    picker.SetTreeViewItem({&beta, &alpha});
    ASSERT_EQ(picker.zeTreeView->topLevelItemCount(), 2);
    // Sorted by text; deep copies with their data, owned by the window.
    EXPECT_EQ(picker.zeTreeView->topLevelItem(1)->text(0), "beta");
    QTreeWidgetItem *copy = picker.zeTreeView->topLevelItem(0);
    EXPECT_NE(copy, &alpha);
    EXPECT_EQ(copy->data(0, Qt::UserRole).toInt(), 42);
    EXPECT_EQ(copy->childCount(), 1);
    picker.SetTreeViewItem({&beta});
    EXPECT_EQ(picker.zeTreeView->topLevelItemCount(), 1);
}
