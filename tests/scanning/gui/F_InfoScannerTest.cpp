#include "scanning/gui/F_InfoScanner.h"
#include "GuiTestSupport.h"
#include "foundation/Globals.h"
#include "foundation/gui/QynImageView.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

TEST(F_InfoScannerTest, ActivationListsDevicesAndBuildsTheTree)
{
    TFrmInfoScanner window;
    window.FormActivate();
    ASSERT_EQ(window.cbSelectScanner()->count(), 2);
    EXPECT_EQ(window.cbSelectScanner()->currentIndex(), 0);
    EXPECT_EQ(window.TVInfo()->topLevelItemCount(), 4);
    EXPECT_TRUE(window.TreeText().startsWith("Généralités\r\nNom du scanner : "));
    // What the device reports of its current settings (the test device: grey, 8 bits, a
    // resolution range; no paper sensor).
    const QString tree = window.TreeText();
    EXPECT_TRUE(tree.contains("Palette : Niveaux de gris\r\n")) << tree.toStdString();
    EXPECT_TRUE(tree.contains("Nb bits de profondeur : 8\r\n"));
    EXPECT_TRUE(tree.contains(QRegularExpression(
        "Résolution X : \\d+[.,]\\d\\d, plage : \\[\\d+[.,]00 \\.\\. \\d+[.,]00\\]")))
        << tree.toStdString();
    EXPECT_TRUE(tree.contains("Détection du papier : NON\r\nFeeder chargé : non communiqué\r\n"));

    // Choosing another source empties the tree until "Rafraîchir".
    window.cbSelectScanner()->setCurrentIndex(1);
    window.cbSelectScannerChange();
    EXPECT_EQ(window.TVInfo()->topLevelItemCount(), 0);
    EXPECT_TRUE(window.TreeText().isEmpty());
    window.BtRefreshClick();
    EXPECT_TRUE(window.TreeText().contains("Version info : test:1\r\n"));

    // A new activation lists the same devices and selects the first again.
    window.FormActivate();
    EXPECT_EQ(window.cbSelectScanner()->count(), 2);
    EXPECT_EQ(window.cbSelectScanner()->currentIndex(), 0);
}

// Catches a log kept in a second folder beside the working folder (named after the title
// rather than the working folder's own name).
TEST(F_InfoScannerTest, LogFileIsInsideTheWorkingFolder)
{
    QTemporaryDir dir;
    const QString saved = gWorkingDir;
    gWorkingDir = dir.filePath("folianta");
    TFrmInfoScanner window;
    window.FormActivate();
    EXPECT_EQ(window.tbScanLogFile()->text(), dir.filePath("folianta/InfoScan.log"));
    gWorkingDir = saved;
}

TEST(F_InfoScannerTest, TestScanShowsThePageReportsAndLogs)
{
    QTemporaryDir dir;
    TDialogCapture dialogs;
    TFrmInfoScanner window;
    window.FormActivate();
    window.tbScanLogFile()->setText(dir.filePath("InfoScan.log"));
    EXPECT_TRUE(window.BtTestScanClick());
    EXPECT_FALSE(window.ImageEnView1()->Image().isNull());
    ASSERT_EQ(dialogs.Recorder().Requests().size(), 1);
    EXPECT_EQ(dialogs.Recorder().Requests()[0].Message, "OK.");
    QFile log(dir.filePath("InfoScan.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("test:0"));
}

TEST(F_InfoScannerTest, SettingsAreUnsupportedAndOfferATestScan)
{
    QTemporaryDir dir;
    TDialogCapture dialogs;
    TFrmInfoScanner window;
    window.FormActivate();
    window.tbScanLogFile()->setText(dir.filePath("InfoScan.log"));
    window.BtShowSettingsClick(); // answered No by the recorder
    ASSERT_EQ(dialogs.Recorder().Requests().size(), 1);
    EXPECT_EQ(dialogs.Recorder().Requests()[0].Kind, TeQynDialogKind::Question);
    EXPECT_EQ(dialogs.Recorder().Requests()[0].Message,
              "Le scanner ne supporte pas cette fonctionnalité.\n"
              "Lancer une numérisation pour accéder au paramétrage ?");
    EXPECT_TRUE(window.ImageEnView1()->Image().isNull());

    dialogs.Recorder().QueueAnswer(QynDialogResult::Yes);
    window.BtShowSettingsClick();
    EXPECT_FALSE(window.ImageEnView1()->Image().isNull());
}
