/*
 * Drives TFrmConfig over SANE's test backend. The ConfigWindow fixture gives each test its own
 * temporary settings file, its own TSConfigNumerisation record and its own TScanEngine. Tests
 * either call FormShow and inspect the controls, or queue edits with OnNextModal and run
 * ShowModal; that returns 1 when OK is accepted and 2 when the window is cancelled or refused.
 * What was saved is checked by reading the file back with LoadConfig. The no-scanner case reruns
 * this program in a child process, because SANE reads its configuration only once per process.
 */
#include "scanning/gui/f_Config.h"
#include "GuiTestSupport.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynCyPanel.h"
#include "scanning/ScanEngine.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The window over SANE's test device, with its own settings file and record.
struct ConfigWindow : testing::Test
{
    // The settings file, the record and the engine are wired in before any show. An empty store
    // URL keeps the shop button hidden, as the first test checks.
    ConfigWindow()
    {
        window.SetConfigFilename(File());
        window.SetConfigRecord(&record);
        window.SetScanEngine(&engine);
        window.SetOnlineStoreUrl(QString());
    }
    QString File() const { return dir.filePath("config.cfg"); }
    void Save(const TSConfigNumerisation &i_Config) { ASSERT_TRUE(i_Config.SaveConfig(File())); }
    // Collects the text of every checked device item, so a test can check that exactly one device
    // is ticked and which one it is.
    QStringList Ticked() const
    {
        QStringList ticked;
        for (int i = 0; i < window.CLBDevices()->count(); ++i)
            if (window.CLBDevices()->item(i)->checkState() == Qt::Checked)
                ticked << window.CLBDevices()->item(i)->text();
        return ticked;
    }
    // Presses OK on the shown window after i_Edit, returning the result.
    int OkAfter(std::function<void()> i_Edit)
    {
        // The lambda runs once the modal window is up. If validation refuses OK, the window stays
        // visible; Annuler is then clicked so that ShowModal returns, and that refusal yields 2.
        OnNextModal([this, i_Edit](QWidget *) {
            i_Edit();
            window.BtOK()->click();
            if (window.isVisible()) // refused: the window stays open
                window.BtAnnuler()->click();
        });
        return window.ShowModal();
    }

    QTemporaryDir dir;
    TSConfigNumerisation record;
    TScanEngine engine{TeMode_TWAIN};
    TFrmConfig window;
};

} // namespace

TEST_F(ConfigWindow, ShowingLoadsSettingsAndTicksTheSavedScannerWhateverItsCase)
{
    QStringList names;
    // SANE's test backend has to list at least two devices, so that the second one can be the
    // saved choice.
    engine.FillWithScannerNames(&names);
    ASSERT_GE(names.size(), 2);
    TSConfigNumerisation saved;
    saved.iNbPageDoc = 5;
    saved.iArchiveDepth_days = 30;
    saved.eEmplacementDocument = Plateau;
    // The saved name is upper-cased, so the tick on names[1] and the engine's selection of test:1
    // show that matching ignores case.
    saved.StrScannerDefaut = names[1].toUpper();
    Save(saved);

    window.FormShow();
    EXPECT_EQ(window.EditPagesDoc()->text(), "5");
    EXPECT_EQ(window.tbArchiveDepth()->text(), "30");
    EXPECT_EQ(window.cbSourceDoc()->currentIndex(), int(Plateau));
    // The saved record sets no resolution, yet the combo shows 300.
    EXPECT_EQ(window.CBResolution()->currentText(), "300");
    EXPECT_EQ(Ticked(), QStringList({names[1]}));
    EXPECT_EQ(engine.SelectedDevice(), "test:1");
    EXPECT_TRUE(window.PanBtOnlineStore()->isHidden());
}

TEST_F(ConfigWindow, UnknownScannerFallsBackToTheFirstAndTickingIsExclusive)
{
    TSConfigNumerisation saved;
    saved.StrScannerDefaut = "Scanner disparu";
    Save(saved);
    window.FormShow();
    // An unknown saved scanner falls back to the first item, which is the only one ticked.
    ASSERT_EQ(Ticked().size(), 1);
    EXPECT_EQ(Ticked()[0], window.CLBDevices()->item(0)->text());
    // Ticking item 1 unticks item 0 and moves the engine's selection to test:1.
    window.CLBDevices()->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(Ticked(), QStringList({window.CLBDevices()->item(1)->text()}));
    EXPECT_EQ(engine.SelectedDevice(), "test:1");
}

TEST_F(ConfigWindow, OkValidatesSavesAndUpdatesTheRecord)
{
    Save(TSConfigNumerisation());
    EXPECT_EQ(OkAfter([this] {
                  // The surrounding spaces are trimmed, so the record gets 12.
                  window.EditPagesDoc()->setText(" 12 ");
                  window.tbArchiveDepth()->setText("90");
                  window.CBRectoVerso()->setChecked(false);
              }),
              1);
    EXPECT_EQ(record.iNbPageDoc, 12);
    EXPECT_EQ(record.iArchiveDepth_days, 90);
    EXPECT_FALSE(record.bRectoVerso);
    EXPECT_FALSE(record.StrScannerDefaut.isEmpty());
    TSConfigNumerisation reread;
    reread.LoadConfig(File());
    // The reread file equals the record, so OK writes exactly what it stores in the record.
    EXPECT_EQ(reread, record);
}

// SANE's test devices have no duplex: "Recto verso" saved from another scanner is neither shown
// ticked nor offered, and OK saves it off (a scan asking it would split documents wrongly).
TEST_F(ConfigWindow, DuplexIsOfferedOnlyForADeviceThatHasIt)
{
    TSConfigNumerisation saved;
    saved.bRectoVerso = true;
    Save(saved);
    EXPECT_EQ(OkAfter([this] {
                  EXPECT_FALSE(window.CBRectoVerso()->isChecked());
                  EXPECT_FALSE(window.CBRectoVerso()->isEnabled());
                  EXPECT_EQ(window.CBRectoVerso()->toolTip(),
                            "Le scanner choisi ne numérise pas le recto verso.");
                  // Ticking the other device offers it no more than the first.
                  window.CLBDevices()->item(1)->setCheckState(Qt::Checked);
                  EXPECT_FALSE(window.CBRectoVerso()->isEnabled());
              }),
              1);
    EXPECT_FALSE(record.bRectoVerso);
}

TEST_F(ConfigWindow, InvalidInputsAreRefusedWithTheirRange)
{
    struct Case
    {
        const char *Pages;
        const char *Depth;
        const char *Message;
    };
    // The first case exceeds the page maximum of 99. The second puts the depth below its minimum
    // of 7. The third has empty pages, which is refused with the pages range.
    const Case cases[] = {
        {"100", "30", "La saisie est invalide.\nElle doit être comprise entre 0 et 99."},
        {"1", "5", "La saisie est invalide.\nElle doit être comprise entre 7 et 365."},
        {"", "30", "La saisie est invalide.\nElle doit être comprise entre 0 et 99."}};
    for (const Case &c : cases) {
        Save(TSConfigNumerisation());
        const TSConfigNumerisation before = record;
        // Records the message dialogs; each refusal raises exactly one, holding the range it
        // broke.
        TDialogCapture dialogs;
        EXPECT_EQ(OkAfter([this, &c] {
                      window.EditPagesDoc()->setText(c.Pages);
                      window.tbArchiveDepth()->setText(c.Depth);
                  }),
                  2)
            << c.Pages << " " << c.Depth;
        ASSERT_EQ(dialogs.Recorder().Requests().size(), 1);
        EXPECT_EQ(dialogs.Recorder().Requests()[0].Message, c.Message);
        TSConfigNumerisation reread;
        reread.LoadConfig(File());
        // The file was saved with defaults just before, so still finding the default proves the
        // refused OK wrote nothing.
        EXPECT_EQ(reread.iNbPageDoc, TSConfigNumerisation().iNbPageDoc); // nothing written
    }
}

TEST_F(ConfigWindow, CancelWritesNothing)
{
    Save(TSConfigNumerisation());
    OnNextModal([this](QWidget *) {
        window.EditPagesDoc()->setText("42");
        window.BtAnnuler()->click();
    });
    EXPECT_EQ(window.ShowModal(), 2);
    TSConfigNumerisation reread;
    reread.LoadConfig(File());
    // The 42 typed before Annuler never reaches the file, which still holds the value saved
    // before.
    EXPECT_EQ(reread.iNbPageDoc, 1);
}

TEST_F(ConfigWindow, ShopButtonOnlyWithAnAddress)
{
    window.SetOnlineStoreUrl("https://shop.example.com");
    window.FormShow();
    EXPECT_FALSE(window.PanBtOnlineStore()->isHidden());
}

TEST_F(ConfigWindow, CtrlF12RevealsTroubleshootingF12AloneDoesNot)
{
    // The troubleshooting button starts hidden. Plain F12 leaves it hidden, and only Ctrl+F12
    // shows it.
    EXPECT_TRUE(window.BtInfoScanner()->isHidden());
    QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &f12);
    EXPECT_TRUE(window.BtInfoScanner()->isHidden());
    QKeyEvent ctrlF12(QEvent::KeyPress, Qt::Key_F12, Qt::ControlModifier);
    QCoreApplication::sendEvent(&window, &ctrlF12);
    EXPECT_FALSE(window.BtInfoScanner()->isHidden());
}

// The keys reach the window whichever control holds the focus.
TEST_F(ConfigWindow, CtrlF12WorksFromTheFocusedControls)
{
    window.FormShow();
    for (QWidget *focused :
         std::initializer_list<QWidget *>{window.EditPagesDoc(), window.tbArchiveDepth(),
                                          window.CLBDevices(), window.cbSourceDoc()}) {
        // The button is hidden again before each control, so each iteration shows Ctrl+F12 working
        // from that control alone.
        window.BtInfoScanner()->setVisible(false);
        QKeyEvent ctrlF12(QEvent::KeyPress, Qt::Key_F12, Qt::ControlModifier);
        QCoreApplication::sendEvent(focused, &ctrlF12);
        EXPECT_FALSE(window.BtInfoScanner()->isHidden()) << focused->metaObject()->className();
    }
}

// With no scanner on the machine the window says so instead of showing an empty list. SANE
// reads its configuration once per process: the case runs again in a program of its own over a
// configuration without any backend.
TEST(f_ConfigTest, NoScannerFoundIsSaid)
{
    // This is the parent branch. It writes an empty dll.conf so that SANE loads no backend, then
    // runs this same program filtered to this test with QYN_SANE_CONFIG_DIR set, which
    // SaneTestDevice passes on to SANE. The child takes the other branch. The parent passes only
    // if the child exits with 0 and prints gtest's one-test pass line within 60 s.
    if (qEnvironmentVariableIsEmpty("QYN_SANE_CONFIG_DIR")) {
        QTemporaryDir sane;
        ASSERT_TRUE(sane.isValid());
        QFile dll(sane.filePath("dll.conf"));
        ASSERT_TRUE(dll.open(QIODevice::WriteOnly)); // no backend
        dll.close();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QYN_SANE_CONFIG_DIR", sane.path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=f_ConfigTest.NoScannerFoundIsSaid"});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }
    // This child branch builds its window by hand because a plain TEST has no fixture.
    QTemporaryDir dir;
    TSConfigNumerisation record;
    TScanEngine engine{TeMode_TWAIN};
    TFrmConfig window;
    window.SetConfigFilename(dir.filePath("config.cfg"));
    window.SetConfigRecord(&record);
    window.SetScanEngine(&engine);
    window.FormShow();
    EXPECT_EQ(window.CLBDevices()->count(), 0);
    EXPECT_FALSE(window.LblNoScanner()->isHidden());
    EXPECT_TRUE(window.LblNoScanner()->text().startsWith("Aucun scanner n'a été trouvé."));
}

// With scanners the hint stays hidden.
TEST_F(ConfigWindow, NoScannerHintHiddenWithScanners)
{
    window.FormShow();
    EXPECT_GT(window.CLBDevices()->count(), 0);
    EXPECT_TRUE(window.LblNoScanner()->isHidden());
}

TEST(f_ConfigTest, CamerasAreNotListed)
{
    // Devices are filtered by their name: a v4l video device and a webcam are dropped, while a
    // document scanner is kept.
    EXPECT_FALSE(TFrmConfig::IsListedDevice("USB Camera (v4l:/dev/video0)"));
    EXPECT_FALSE(TFrmConfig::IsListedDevice("Integrated WebCam"));
    EXPECT_TRUE(TFrmConfig::IsListedDevice("Canon DR-C225"));
}
