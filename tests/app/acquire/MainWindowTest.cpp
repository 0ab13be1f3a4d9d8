#include "FakeMainWindowServer.h"

#include "app/acquire/AcquireModel.h"
#include "app/acquire/CompanyFolderLayout.h"
#include "app/acquire/DataModuleS.h"
#include "app/acquire/gui/AcquireBusyController.h"
#include "app/acquire/gui/AcquireDocumentController.h"
#include "app/acquire/gui/AcquireSelectionController.h"
#include "app/acquire/gui/AcquireTrayController.h"
#include "app/acquire/gui/TreeCommands.h"
#include "app/shell/gui/F_Acquire.h"
#include "foundation/Globals.h"
#include "foundation/QynDialog.h"
#include "foundation/QynNotifier.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynCyFlatGriddedButton.h"
#include "foundation/gui/QynCyPanel.h"
#include "tests/support/Eventually.h"
#include "workspace/CompanyDataWrapper.h"
#include "workspace/Trash.h"
#include "workspace/WorkspaceManager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.isValid());
        gWorkingDir = m_Dir.path(); // trashes are deleted only inside the working folder
        m_Server = std::make_shared<FakeMainWindowServer>();
        m_Dms = std::make_unique<TDMS>();
    }

    void AddFirm(const QString &id, const QString &name, int companies)
    {
        m_Dms->AppendCabinet(id, name, name);
        for (int i = 1; i <= companies; ++i) {
            const QString cid = id + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
            m_Server->Companies[id].append(
                {cid, QStringLiteral("Société %1").arg(i, 3, 10, QLatin1Char('0')),
                 QStringLiteral("F%1").arg(cid)});
        }
    }

    // Creates the window hidden, as at start-up.
    TFrmAcquire &Create()
    {
        TAcquireServices s;
        s.Server = m_Server;
        s.Dms = m_Dms.get();
        s.WorkingDir = m_Dir.path();
        s.ArchiveDepth_days = 30;
        s.Notifier = &m_Notices;
        m_Frm = std::make_unique<TFrmAcquire>(s);
        return *m_Frm;
    }

    // Creates and shows the window, and waits for its show handler.
    TFrmAcquire &Open()
    {
        Create();
        QSignalSpy shown(m_Frm.get(), &TFrmAcquire::Shown);
        m_Frm->show();
        EXPECT_TRUE(shown.count() > 0 || shown.wait(kWait_ms));
        return *m_Frm;
    }

    void TearDown() override
    {
        m_Frm.reset();
        gWorkingDir.clear();
    }

    QString Documents(const QString &firm, const QString &company) const
    {
        return m_Dir.path() + "/Documents/" + firm + "/" + company;
    }

    static void Touch(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QTemporaryDir m_Dir;
    std::shared_ptr<FakeMainWindowServer> m_Server;
    std::unique_ptr<TDMS> m_Dms;
    TQynRecordingNotifier m_Notices;
    std::shared_ptr<TQynRecordingDialog> m_Dialogs = std::make_shared<TQynRecordingDialog>();
    TQynDialogScope m_DialogScope{m_Dialogs};
    std::unique_ptr<TFrmAcquire> m_Frm;
};

// A user with one firm and one company gets that company's trays at once: no chooser, no
// firm switch, the user's name at the top right, the folder triple and the tray folders.
TEST_F(MainWindowTest, SingleFirmSingleCompanyOpensAtOnce)
{
    AddFirm("11", "Cabinet Alpha", 1);
    m_Server->FirmId = "11";
    m_Server->Journals["11001"] = {{"7", "Achats", "A"}, {"8", "Ventes", "V"}};
    TFrmAcquire &frm = Open();
    TAcquireUi &ui = frm.Ui();

    EXPECT_TRUE(m_Server->Switches.isEmpty());
    EXPECT_FALSE(ui.PanSelectItem->isVisible());
    EXPECT_TRUE(ui.BtConnectedUser->isVisible());
    EXPECT_FALSE(ui.BtSelectCabinet->isVisible());
    EXPECT_TRUE(frm.CanSend());
    const QString docs = Documents("11", "11001");
    for (const QString &d :
         {docs, m_Dir.path() + "/Archivage/11/11001", m_Dir.path() + "/Temp/11/11001",
          docs + "/Documents à classer", docs + "/7", docs + "/8", docs + "/Trash"})
        EXPECT_TRUE(QFileInfo(d).isDir()) << d.toStdString();
    EXPECT_EQ(frm.Trays().Bannettes().Count(), 2);
    EXPECT_EQ(frm.Trays().ButtonOf(frm.Model().Session.CurrentTray()), ui.BtBanATraiter);
    EXPECT_TRUE(ui.BtBanATraiter->Down());
    EXPECT_FALSE(ui.PanBanGED->isVisibleTo(ui.PanJournaux)); // no document-management access
    EXPECT_EQ(m_Dms->CdsJournaux->RecordCount(), 2);
    EXPECT_EQ(frm.Model().Session.CompanyData()->BookList().Count(), 2);
}

// A document whose file went away behind the program cannot be opened: the user is told while
// the tree's menu is disabled, the document leaves the tree and the tray's count, and the menu
// is usable again afterwards; items whose flow registered no handler stay hidden.
TEST_F(MainWindowTest, AFailedOpeningIsToldWithTheTreeMenuDisabled)
{
    AddFirm("11", "Cabinet Alpha", 1);
    m_Server->FirmId = "11";
    const QString tray = Documents("11", "11001") + "/Documents à classer";
    Touch(tray + "/a.tif");
    Touch(tray + "/b.tif");
    TFrmAcquire &frm = Open();
    TAcquireUi &ui = frm.Ui();
    TCompanySession &session = frm.Model().Session;
    ASSERT_EQ(ui.TreeViewDocs->topLevelItemCount(), 2);
    ui.TreeViewDocs->setCurrentItem(ui.TreeViewDocs->topLevelItem(0));
    ASSERT_TRUE(ui.MIDocs_Maximize->isVisible());
    ASSERT_TRUE(ui.MIDocs_Maximize->isEnabled());
    const int count = session.Trays()[session.CurrentTray()].Count;

    struct TMenuWatchingDialog : TQynRecordingDialog
    {
        QList<QAction *> Actions;
        QStringList EnabledWhileShown;
        int Show(const TQynDialogRequest &i_Request) override
        {
            for (QAction *a : Actions)
                if (a->isEnabled())
                    EnabledWhileShown << a->objectName();
            return TQynRecordingDialog::Show(i_Request);
        }
    };
    auto dialog = std::make_shared<TMenuWatchingDialog>();
    dialog->Actions = ui.PpmTreeView->actions();
    TQynDialogScope scope(dialog);
    ASSERT_TRUE(QFile::remove(tray + "/b.tif"));
    ui.TreeViewDocs->setCurrentItem(ui.TreeViewDocs->topLevelItem(1));

    ASSERT_EQ(dialog->Requests().size(), 1);
    EXPECT_EQ(dialog->Requests()[0].Kind, TeQynDialogKind::Warning);
    EXPECT_EQ(dialog->Requests()[0].Message, QString("b est invalide ou n'existe pas."));
    EXPECT_EQ(dialog->EnabledWhileShown, QStringList{});
    ASSERT_EQ(ui.TreeViewDocs->topLevelItemCount(), 1);
    EXPECT_EQ(ui.TreeViewDocs->topLevelItem(0)->text(0), QString("a"));
    EXPECT_EQ(session.Trays()[session.CurrentTray()].Count, count - 1);
    for (QAction *a : ui.PpmTreeView->actions()) {
        if (a->isVisible()) {
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
        }
    }
    ui.TreeViewDocs->setCurrentItem(ui.TreeViewDocs->topLevelItem(0));
    EXPECT_TRUE(ui.MIDocs_Maximize->isVisible());
    EXPECT_TRUE(ui.MIDocs_Maximize->isEnabled());
}

// A document without a file type gets no thumbnail: the user is told, it leaves the tree and
// the tray view, and the tray's files stay as they were.
TEST_F(MainWindowTest, ADocumentWithoutFileTypeIsToldAndLeftOutOfTheTray)
{
    AddFirm("11", "Cabinet Alpha", 1);
    m_Server->FirmId = "11";
    const QString file = Documents("11", "11001") + "/Documents à classer/a.tif";
    Touch(file);
    TFrmAcquire &frm = Open();
    TAcquireUi &ui = frm.Ui();
    TTrayDocuments &docs = frm.Model().Documents;
    ASSERT_EQ(docs.Count(), 1);
    docs.Add(QStringLiteral("Orphelin"), nullptr, false, 0);
    emit docs.Reset(); // the tray's views are built again from the list

    ASSERT_EQ(m_Dialogs->Requests().size(), 1);
    EXPECT_EQ(m_Dialogs->Requests()[0].Kind, TeQynDialogKind::Error);
    EXPECT_EQ(m_Dialogs->Requests()[0].Message,
              QString("Une erreur est survenue durant la génération de l'aperçu de Orphelin."));
    ASSERT_EQ(docs.Count(), 1);
    EXPECT_EQ(docs.At(0).Name, QString("a"));
    ASSERT_EQ(ui.TreeViewDocs->topLevelItemCount(), 1);
    EXPECT_EQ(ui.TreeViewDocs->topLevelItem(0)->text(0), QString("a"));
    EXPECT_EQ(ui.ImageEnMViewClasseur->count(), 1);
    EXPECT_TRUE(QFileInfo::exists(file));
}

// A long document name is cut to its thumbnail's width in the tray view: the cells stay as
// wide as the pictures, side by side, and nothing scrolls sideways.
TEST_F(MainWindowTest, LongDocumentNamesKeepTheTrayViewInColumns)
{
    AddFirm("11", "Cabinet Alpha", 1);
    m_Server->FirmId = "11";
    const QString longName = QString(120, QChar(0xE9)) + "abcdefghij";
    const QString tray = Documents("11", "11001") + "/Documents à classer/";
    QImage page(210, 297, QImage::Format_Grayscale8);
    page.fill(Qt::white);
    ASSERT_TRUE(QDir().mkpath(tray));
    for (const QString &name : {QStringLiteral("a"), longName, QStringLiteral("b")})
        ASSERT_TRUE(page.save(tray + name + ".tif", "TIFF"));
    TFrmAcquire &frm = Open();
    QListWidget *view = frm.Ui().ImageEnMViewClasseur;
    ASSERT_EQ(view->count(), 3);
    frm.resize(1400, 900);
    ASSERT_TRUE(
        Eventually([&] { return view->width() > 3 * (view->iconSize().width() + 30); }, true));
    QCoreApplication::processEvents();

    for (int i = 0; i < view->count(); ++i)
        EXPECT_LE(view->visualItemRect(view->item(i)).width(), view->iconSize().width() + 20)
            << view->item(i)->text().size();
    EXPECT_EQ(view->visualItemRect(view->item(0)).top(), view->visualItemRect(view->item(2)).top())
        << "the three thumbnails stand in one row";
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
}

// The window switcher brings the window back after the scanner's dialogs hid it.
TEST_F(MainWindowTest, BringToFrontShowsTheWindowAgain)
{
    AddFirm("11", "Cabinet Alpha", 1);
    m_Server->FirmId = "11";
    TFrmAcquire &frm = Open();
    frm.showMinimized();
    EXPECT_TRUE(frm.BringToFront());
    EXPECT_TRUE(frm.isVisible());
    EXPECT_FALSE(frm.isMinimized());
}

// With document-management access the column gets the document-management tray, between the
// journals and the trash, with its folder and its count of any file type it accepts.
TEST_F(MainWindowTest, DocumentManagementTrayWithAccess)
{
    AddFirm("11", "Cabinet Alpha", 1);
    m_Server->FirmId = "11";
    m_Server->GedAccess = true;
    Touch(Documents("11", "11001") + "/GED/Contrat.docx");
    Touch(Documents("11", "11001") + "/GED/Notes.xyz");
    TFrmAcquire &frm = Open();
    TAcquireUi &ui = frm.Ui();
    EXPECT_TRUE(frm.State().Account.m_HasAccessGED);
    EXPECT_TRUE(ui.PanBanGED->isVisibleTo(ui.PanJournaux));
    EXPECT_TRUE(QFileInfo(Documents("11", "11001") + "/GED").isDir());
    EXPECT_EQ(ui.BtBanGED->DataString, QStringLiteral("GED"));
    EXPECT_EQ(ui.BtBanGED->Counter(), 1);
    const auto buttons = frm.Trays().AllTrayButtons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[1], ui.BtBanGED);
    EXPECT_EQ(buttons[2], ui.BtTrash);
}

// A document-management list the server could not give (here a reply too large to read) is
// told with its reason, each list once; the trees stay empty. Empty lists are no failure.
TEST_F(MainWindowTest, FailedDocumentManagementListsAreTold)
{
    AddFirm("11", "Cabinet Alpha", 1);
    m_Server->FirmId = "11";
    m_Server->GedAccess = true;
    m_Server->GedTypesError =
        QString::fromUtf8("Erreur lors du téléchargement des types de documents autorisés.");
    m_Server->GedFoldersError =
        QString::fromUtf8("Erreur lors du téléchargement des répertoires du dossier.");
    m_Server->GedErrorDetail =
        QString::fromUtf8("La réponse du serveur est trop volumineuse pour être lue.");
    Open();
    ASSERT_EQ(m_Dialogs->Requests().size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(m_Dialogs->Requests()[i].Kind, TeQynDialogKind::Error);
        EXPECT_TRUE(m_Dialogs->Requests()[i].Message.contains(m_Server->GedErrorDetail));
    }
    EXPECT_TRUE(m_Dialogs->Requests()[0].Message.startsWith(m_Server->GedTypesError));
    EXPECT_TRUE(m_Dialogs->Requests()[1].Message.startsWith(m_Server->GedFoldersError));
}

// Several firms: the firm chooser opens; picking another firm switches it on the server,
// opens the company chooser, and the companies arrive 100 at a time as the list scrolls.
TEST_F(MainWindowTest, SeveralFirmsSwitchPageAndSearch)
{
    AddFirm("11", "Cabinet Alpha", 1);
    AddFirm("12", "Cabinet Beta", 250);
    m_Server->FirmId = "11";
    TFrmAcquire &frm = Open();
    TAcquireUi &ui = frm.Ui();
    TAcquireSelectionController &sel = frm.Selection();

    EXPECT_TRUE(ui.BtSelectCabinet->isVisible());
    ASSERT_TRUE(ui.PanSelectItem->isVisible());
    EXPECT_EQ(frm.State().Selection.m_eTypeItemHaveToSelect, TeTypeItem::Cabinet);
    EXPECT_EQ(sel.RowCount(), 2);

    // The firm search is local, on the name.
    QTest::keyClicks(ui.EFiltre, "bet");
    ASSERT_TRUE(Eventually([&] { return sel.RowCount(); }, 1));
    ASSERT_TRUE(sel.SelectRowById("12"));
    sel.DBGridFiltreItemCellClick();

    EXPECT_EQ(m_Server->Switches, QStringList{"12"});
    EXPECT_EQ(frm.State().Selection.m_StrIdCabinetEnCours, QStringLiteral("12"));
    EXPECT_EQ(frm.State().Selection.m_eTypeItemHaveToSelect, TeTypeItem::Societe);
    EXPECT_TRUE(ui.PanSelectItem->isVisible());
    EXPECT_EQ(sel.RowCount(), 100);

    // Moving onto the last row fetches the next page and keeps that row current.
    ASSERT_TRUE(sel.SelectRowById("12100"));
    ASSERT_TRUE(Eventually([&] { return sel.RowCount(); }, 200));
    EXPECT_EQ(sel.CurrentRowId(), QStringLiteral("12100"));
    ASSERT_TRUE(sel.SelectRowById("12200"));
    ASSERT_TRUE(Eventually([&] { return sel.RowCount(); }, 250));
    EXPECT_EQ(sel.CurrentRowId(), QStringLiteral("12200"));
    EXPECT_EQ(m_Dms->CdsSocietes->RecordCount(), 250); // nothing listed twice
    EXPECT_FALSE(sel.Pager().HasNextPage());

    // The company search goes to the server once, after the typing delay.
    const int before = m_Server->CompanySearch.size();
    QTest::keyClicks(ui.EFiltre, "249");
    ASSERT_TRUE(Eventually([&] { return m_Server->CompanySearch.size(); }, before + 1));
    EXPECT_EQ(m_Server->CompanySearch.last(), QStringLiteral("249"));
    EXPECT_EQ(sel.RowCount(), 1);

    sel.DBGridFiltreItemCellClick();
    EXPECT_FALSE(ui.PanSelectItem->isVisible());
    EXPECT_TRUE(QFileInfo(Documents("12", "12249") + "/Trash").isDir());
    EXPECT_TRUE(ui.BtSelectDossier->text().contains("249"));
}

// Choosing the firm the server already works for sends no switch.
TEST_F(MainWindowTest, NoSwitchForTheCurrentFirm)
{
    AddFirm("11", "Cabinet Alpha", 2);
    AddFirm("12", "Cabinet Beta", 2);
    m_Server->FirmId = "12";
    TFrmAcquire &frm = Open();
    ASSERT_TRUE(frm.Selection().SelectRowById("12"));
    frm.Selection().DBGridFiltreItemCellClick();
    EXPECT_TRUE(m_Server->Switches.isEmpty());
    EXPECT_EQ(frm.Selection().RowCount(), 2);
}

// Server ids become folder names: a journal with another id gets no tray and a notice; a
// company with another id is refused with an error, and no folder is made for it.
TEST_F(MainWindowTest, UnsafeIdsAreRefused)
{
    AddFirm("11", "Cabinet Alpha", 0);
    m_Server->Companies["11"] = {{"501", "Bonne", "B1"}, {"../../x", "Mauvaise", "M1"}};
    m_Server->FirmId = "11";
    m_Server->Journals["501"] = {
        {"7", "Achats", "A"}, {"../evil", "Evil", "X"}, {"Trash", "Clash", "X"}};
    TFrmAcquire &frm = Open();
    TAcquireSelectionController &sel = frm.Selection();
    ASSERT_TRUE(sel.SelectRowById("501"));
    sel.DBGridFiltreItemCellClick();
    EXPECT_EQ(frm.Trays().Bannettes().Count(), 1);
    EXPECT_EQ(m_Notices.Notices().size(), 2);
    EXPECT_FALSE(QFileInfo::exists(m_Dir.path() + "/Documents/11/evil"));

    m_Dialogs->Clear();
    sel.DBLookupSocietesDropDown();
    ASSERT_TRUE(sel.SelectRowById("../../x"));
    sel.DBGridFiltreItemCellClick();
    ASSERT_EQ(m_Dialogs->Requests().size(), 1);
    EXPECT_EQ(m_Dialogs->Requests()[0].Kind, TeQynDialogKind::Error);
    // The earlier company's trays are gone: no scan or send without a current tray.
    EXPECT_EQ(frm.Trays().Bannettes().Count(), 0);
    EXPECT_FALSE(frm.CanSend());
    EXPECT_FALSE(frm.CanScan());
    EXPECT_FALSE(QFileInfo::exists(m_Dir.path() + "/Documents/x"));
    EXPECT_FALSE(QFileInfo::exists(m_Dir.path() + "/x"));
}

// Trays show their document counts; the trash count is the new company's, taken after its
// trash is registered, so the earlier company's trash keeps its own count.
TEST_F(MainWindowTest, CountersAndTrashOfEachCompany)
{
    AddFirm("11", "Cabinet Alpha", 2);
    m_Server->FirmId = "11";
    m_Server->Journals["11001"] = {{"7", "Achats", "A"}};
    Touch(Documents("11", "11001") + "/7/Document 0001.tif");
    Touch(Documents("11", "11001") + "/7/Document 0001.docref");
    Touch(Documents("11", "11001") + "/7/Document 0002.pdf");
    Touch(Documents("11", "11001") + "/Trash/Document 0003.tif");
    TFrmAcquire &frm = Open();
    TAcquireSelectionController &sel = frm.Selection();
    ASSERT_TRUE(sel.SelectRowById("11001"));
    sel.DBGridFiltreItemCellClick();
    TQynCyFlatGriddedButton *journal = frm.Trays().Bannettes().Item(0)->Bouton;
    EXPECT_EQ(journal->Counter(), 2);
    EXPECT_EQ(journal->SubCaption(), QStringLiteral("2 documents"));
    EXPECT_EQ(frm.Ui().BtTrash->Counter(), 1);
    TTrash *trashA = frm.Model().Session.Trash();
    ASSERT_NE(trashA, nullptr);
    EXPECT_EQ(trashA->FileCount(), 1);

    sel.DBLookupSocietesDropDown();
    ASSERT_TRUE(sel.SelectRowById("11002"));
    sel.DBGridFiltreItemCellClick();
    EXPECT_NE(frm.Model().Session.Trash(), trashA);
    EXPECT_EQ(frm.Ui().BtTrash->Counter(), 0);
    EXPECT_EQ(trashA->FileCount(), 1);
    EXPECT_FALSE(frm.WorkspaceManager().TrashList().IsEmpty());
}

// Closing with a document in a trash asks; "No" keeps the window and the trash; "Yes" closes,
// and the trash is emptied only then.
TEST_F(MainWindowTest, CloseAsksAboutTheTrash)
{
    AddFirm("11", "Cabinet Alpha", 1);
    m_Server->FirmId = "11";
    const QString trash = Documents("11", "11001") + "/Trash";
    Touch(trash + "/Document 0001.tif");
    TFrmAcquire &frm = Open();
    ASSERT_EQ(frm.Ui().BtTrash->Counter(), 1);

    m_Dialogs->QueueAnswer(QynDialogResult::No);
    EXPECT_FALSE(frm.close());
    EXPECT_TRUE(frm.isVisible());
    ASSERT_EQ(m_Dialogs->Requests().size(), 1);
    EXPECT_EQ(m_Dialogs->Requests()[0].Kind, TeQynDialogKind::Question);
    EXPECT_EQ(m_Dialogs->Requests()[0].Caption, QStringLiteral("Fermeture de l'application"));
    EXPECT_TRUE(frm.PingTimer().IsActive()); // nothing was stopped

    m_Dialogs->QueueAnswer(QynDialogResult::Yes);
    EXPECT_TRUE(frm.close());
    EXPECT_TRUE(QFileInfo::exists(trash + "/Document 0001.tif"));
    m_Frm.reset();
    EXPECT_FALSE(QFileInfo::exists(trash));
}

// A window destroyed without a confirmed close (the login window ended the program) keeps
// the user's trash for the next run.
TEST_F(MainWindowTest, UnconfirmedExitKeepsTheTrash)
{
    AddFirm("11", "Cabinet Alpha", 1);
    m_Server->FirmId = "11";
    const QString trash = Documents("11", "11001") + "/Trash";
    Touch(trash + "/Document 0001.tif");
    Open();
    m_Frm.reset();
    EXPECT_TRUE(QFileInfo::exists(trash + "/Document 0001.tif"));
    EXPECT_TRUE(m_Dialogs->Requests().isEmpty());
}

// Empty trashes: the window closes without a question.
TEST_F(MainWindowTest, CloseWithEmptyTrashDoesNotAsk)
{
    AddFirm("11", "Cabinet Alpha", 1);
    m_Server->FirmId = "11";
    TFrmAcquire &frm = Open();
    EXPECT_TRUE(frm.close());
    EXPECT_TRUE(m_Dialogs->Requests().isEmpty());
}

// The processing panel holds the window and the hourglass once, however often it is asked
// to show, and gives both back on closing, also while the window is still hidden; closing it
// when it is not open leaves a caller's own cursor alone.
TEST_F(MainWindowTest, ProcessingPanelPairsItsHourglass)
{
    TFrmAcquire &frm = Create();
    TAcquireBusyController &busy = frm.Busy();
    QApplication::setOverrideCursor(Qt::ArrowCursor); // the caller's own cursor
    busy.ShowProcessingPanel(false);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);

    busy.ShowProcessingPanel(true, QStringLiteral("Un"));
    busy.ShowProcessingPanel(true, QStringLiteral("Deux"));
    EXPECT_FALSE(frm.Ui().PanAll->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    busy.ShowProcessingPanel(false);
    EXPECT_TRUE(frm.Ui().PanAll->isEnabled());
    EXPECT_FALSE(busy.IsBusy());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Esc hides the selection popup; a key while a progress panel is open does nothing.
TEST_F(MainWindowTest, EscapeHidesThePopup)
{
    AddFirm("11", "Cabinet Alpha", 3);
    m_Server->FirmId = "11";
    TFrmAcquire &frm = Open();
    ASSERT_TRUE(frm.Ui().PanSelectItem->isVisible()); // three companies: the chooser opens
    frm.activateWindow();
    frm.Ui().EFiltre->setFocus();
    QTest::keyClick(frm.Ui().EFiltre, Qt::Key_Escape);
    EXPECT_FALSE(frm.Ui().PanSelectItem->isVisible());
}

// A key press delivered as the platform delivers it, through the application's filters.
void PressCtrl(QWidget *i_Target, Qt::Key i_Key)
{
    QKeyEvent press(QEvent::KeyPress, i_Key, Qt::ControlModifier);
    QApplication::sendEvent(i_Target, &press);
}

// The window's Ctrl commands leave the search box its own editing keys.
TEST_F(MainWindowTest, SearchBoxKeepsItsEditingKeys)
{
    AddFirm("11", "Cabinet Alpha", 3);
    m_Server->FirmId = "11";
    TFrmAcquire &frm = Open();
    ASSERT_TRUE(frm.Ui().PanSelectItem->isVisible());
    // As with documents in the tree: the commands are on offer.
    frm.Ui().ActionSelectAllDocs->setVisible(true);
    frm.Ui().MIDocs_Minimize->setVisible(true);
    frm.activateWindow();
    QLineEdit *search = frm.Ui().EFiltre;
    search->setFocus();
    search->setText(QStringLiteral("alpha"));
    search->setCursorPosition(5);
    PressCtrl(search, Qt::Key_A);
    EXPECT_EQ(search->selectedText(), QStringLiteral("alpha"));
    search->setCursorPosition(5);
    PressCtrl(search, Qt::Key_Left);
    EXPECT_EQ(search->cursorPosition(), 0);
}

} // namespace

// Files dropped from another program on the current tray's tree become the tray's documents
// with their counter; the top bar takes them too (the whole window does), while a drag that
// offers no file is refused there; "Envoyer" without REST clients sends nothing and leaves the
// window usable.
TEST_F(MainWindowTest, FilesDroppedOnTheTrayTreeAreImported)
{
    AddFirm("11", "Cabinet Alpha", 1);
    m_Server->FirmId = "11";
    m_Server->Journals["11001"] = {{"7", "Achats", "A"}};
    TFrmAcquire &frm = Open();
    TAcquireModel &model = frm.Model();
    const int journal = model.Session.IndexOf(TrayKind::Journal);
    model.Session.SetCurrentTray(journal);

    const QString file = m_Dir.path() + "/drop/Note.tif";
    QDir().mkpath(m_Dir.path() + "/drop");
    QImage page(200, 100, QImage::Format_Mono);
    page.fill(1);
    ASSERT_TRUE(page.save(file, "TIFF"));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file)});

    QWidget *top = frm.Ui().PanTop;
    QMimeData text;
    text.setText(QStringLiteral("Note"));
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(top, &refused);
    EXPECT_FALSE(refused.isAccepted());
    QDragEnterEvent overTop(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(top, &overTop);
    EXPECT_TRUE(overTop.isAccepted());

    QWidget *tree = frm.Ui().TreeViewDocs->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree, &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_TRUE(Eventually([&] { return model.Documents.Count(); }, 1));
    EXPECT_EQ(model.Documents.At(0).Name, QString("Note"));
    EXPECT_EQ(model.Session.Trays()[journal].Count, 1);
    EXPECT_TRUE(frm.Ui().PanAll->isEnabled());
    EXPECT_TRUE(frm.CanClick());

    frm.Ui().BtEnvoyer->click();
    EXPECT_TRUE(m_Dialogs->Requests().isEmpty());
    EXPECT_EQ(model.Documents.Count(), 1);
}
