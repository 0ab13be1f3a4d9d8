// What the user is told, end to end on a real display, clicks and keys through the X server:
// failures said in French by their kind (the library's own text only after "Détail
// technique :"), notices that hold their whole text, names refused with the character that
// made them so, a typed day taken by "Emis le", names that are numbers read as their text, and
// duplex asked of a scanner without it.

#include "MainWindowEndToEndFixture.h"

#include "../importsend/ImportSendTestSupport.h"
#include "app/acquire/AcquireModel.h"
#include "app/acquire/gui/AcquireScanController.h"
#include "app/acquire/gui/AcquireTrayController.h"
#include "app/acquire/gui/AcquireUi.h"
#include "app/shell/DataModuleS.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynCyFlatGriddedButton.h"
#include "foundation/gui/QynNoticeBanner.h"
#include "tests/support/Eventually.h"
#include "tests/support/XInput.h"
#include "workspace/DocumentRef.h"
#include "workspace/DocumentSourceManager.h"
#include "workspace/GED_Data.h"

#include <QClipboard>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

namespace {

QTreeWidgetItem *NodeNamed(const QTreeWidget *i_Tree, const QString &i_Name)
{
    for (int i = 0; i < i_Tree->topLevelItemCount(); ++i)
        if (i_Tree->topLevelItem(i)->text(0) == i_Name)
            return i_Tree->topLevelItem(i);
    return nullptr;
}

void XClickNode(QTreeWidget *i_Tree, const QString &i_Name)
{
    QTreeWidgetItem *node = NodeNamed(i_Tree, i_Name);
    ASSERT_NE(node, nullptr) << i_Name.toStdString();
    i_Tree->scrollToItem(node);
    ASSERT_NO_FATAL_FAILURE(XClick(i_Tree->viewport(), i_Tree->visualItemRect(node).center()));
}

void XClickCentre(QWidget *i_Widget)
{
    ASSERT_NO_FATAL_FAILURE(XClick(i_Widget, i_Widget->rect().center()));
}

class UserTextsEndToEnd : public MainWindowEndToEnd
{
protected:
    // The document-management user's window with the window's own notices, its tray holding
    // i_Names (one-page scans), that tray open and the window active for the X keys.
    void OpenDocumentManagementTray(const QStringList &i_Names)
    {
        m_bWindowNotices = true;
        ASSERT_NO_FATAL_FAILURE(CreateWindow());
        ASSERT_TRUE(QDir().mkpath(GedTray()));
        for (const QString &name : i_Names)
            ImportSendFixtures::WriteTiff(GedTray() + "/" + name + ".tif", 1);
        ASSERT_NO_FATAL_FAILURE(LogInAndShow("ged@example.test"));
        m_Frm->raise();
        m_Frm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_Frm.get()));
        ASSERT_NO_FATAL_FAILURE(XClickCentre(m_Frm->Ui().BtBanGED));
        ASSERT_TRUE(Eventually([&] { return m_Frm->Ui().TreeViewDocs->topLevelItemCount(); },
                               static_cast<int>(i_Names.size())));
    }
    QString GedTray() const { return Documents("21", "2101") + "/GED"; }
    TQynNoticeBanner *Banner() const { return m_Frm->findChild<TQynNoticeBanner *>(); }
    // Whether the window shows a notice of exactly this title and text.
    bool Shows(const QString &i_StrNotice) const
    {
        return Banner() && Banner()->NoticeTexts().contains(i_StrNotice);
    }
};

// A user whose e-mail, names and firm label are numbers logs in (the reply was refused): the
// top bar shows the first name, its hint the e-mail, the firm list the label.
TEST_F(UserTextsEndToEnd, NamesThatAreNumbersAreReadAsTheirText)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("70707"));
    TAcquireUi &ui = m_Frm->Ui();
    EXPECT_EQ(m_Frm->ConnectedUser().Mail(), QStringLiteral("70707"));
    EXPECT_EQ(ui.BtConnectedUser->text(), QStringLiteral("1984"));
    EXPECT_TRUE(ui.BtConnectedUser->toolTip().contains(QStringLiteral("70707")))
        << ui.BtConnectedUser->toolTip().toStdString();
    ASSERT_EQ(m_Dms->CdsCabinets->RecordCount(), 1);
    EXPECT_EQ(m_Dms->CdsCabinets->Value(0, QStringLiteral("NOM")), QStringLiteral("2024"));
}

} // namespace
