// The main window end to end, after the login: the real REST clients against the stand-in
// platform, the login's own steps from a captured token (ping, profile, firms), then the
// window on a real display (Xvfb), driven as a user would.

#include "MainWindowEndToEndFixture.h"

#include "../importsend/ImportSendTestSupport.h"
#include "HostileFiles.h"
#include "PageWidthFixtures.h"
#include "PdfAChecker.h"
#include "ScanningTestSupport.h"
#include "StandinServer.h"

#include "ThresholdWindowAnswer.h"
#include "app/acquire/AcquireModel.h"
#include "app/acquire/DataModuleS.h"
#include "app/acquire/RunLeftovers.h"
#include "app/acquire/SupportedFileTables.h"
#include "app/acquire/ThumbSizeManager.h"
#include "app/acquire/TrayTexts.h"
#include "app/acquire/gui/AcquireBusyController.h"
#include "app/acquire/gui/AcquireDocumentController.h"
#include "app/acquire/gui/AcquireEditController.h"
#include "app/acquire/gui/AcquireMetadataController.h"
#include "app/acquire/gui/AcquireScanController.h"
#include "app/acquire/gui/AcquireSelectionController.h"
#include "app/acquire/gui/AcquireTransferController.h"
#include "app/acquire/gui/AcquireTrayController.h"
#include "app/acquire/gui/TreeCommands.h"
#include "app/importsend/FileImporter.h"
#include "app/shell/LoginController.h"
#include "app/shell/RestClientAdapters.h"
#include "app/shell/RestSendServer.h"
#include "app/shell/gui/CloseRequestWatch.h"
#include "app/shell/gui/F_Acquire.h"
#include "foundation/Globals.h"
#include "foundation/QynDialog.h"
#include "foundation/QynNotifier.h"
#include "foundation/gui/F_Skin.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynCyFlatGriddedButton.h"
#include "foundation/gui/QynCyPanel.h"
#include "foundation/gui/QynCyProgressionPanel.h"
#include "foundation/gui/QynImage.h"
#include "foundation/gui/QynImageView.h"
#include "foundation/gui/QynNoticeBanner.h"
#include "foundation/gui/SkinFactory.h"
#include "foundation/qynFile.h"
#include "platform/imaging/TiffReader.h"
#include "platform/imaging/TiffWriter.h"
#include "scanning/ScanEngine.h"
#include "scanning/gui/F_ImageProcessing.h"
#include "scanning/gui/f_Config.h"
#include "server/EnvironmentManager.h"
#include "server/f_REST.h"
#include "tests/support/BuildSpeed.h"
#include "tests/support/Eventually.h"
#include "tests/support/OtherProgramDrop.h"
#include "workspace/DocumentRef.h"
#include "workspace/DocumentSourceManager.h"
#include "workspace/GED_Data.h"
#include "workspace/MyMetadata.h"
#include "workspace/WorkspaceManager.h"

#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QDir>
#include <QDirIterator>
#include <QDrag>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// One firm, one company: the company's trays at once, without a firm switch.
TEST_F(MainWindowEndToEnd, OneFirmOneCompany)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireUi &ui = m_Frm->Ui();
    EXPECT_EQ(RequestCount("PATCH", "switch_accounting_firm"), 0);
    EXPECT_FALSE(ui.PanSelectItem->isVisible());
    EXPECT_TRUE(ui.BtConnectedUser->isVisible());
    EXPECT_EQ(ui.BtConnectedUser->text(), QStringLiteral("Sophie"));
    EXPECT_TRUE(ui.BtSelectDossier->text().contains("Boulangerie Solo"));
    const QString docs = Documents("21", "2101");
    for (const QString &d :
         {docs + "/Documents à classer", docs + "/31", docs + "/32", docs + "/Trash",
          m_Dir.path() + "/Archivage/21/2101", m_Dir.path() + "/Temp/21/2101"})
        EXPECT_TRUE(QFileInfo(d).isDir()) << d.toStdString();
    ASSERT_EQ(m_Frm->Trays().Bannettes().Count(), 2);
    EXPECT_EQ(m_Frm->Trays().Bannettes().Item(1)->Nom, QStringLiteral("Ventes clients"));
    EXPECT_EQ(m_Frm->Trays().ButtonOf(m_Frm->Model().Session.CurrentTray()), ui.BtBanATraiter);
    EXPECT_EQ(m_Restarts, 0);
}

// The help button: the desktop's opener gets a private page (owner-only, gone with the window)
// that forwards to the help address with the token; the token never reaches its command line.
TEST_F(MainWindowEndToEnd, HelpOpensAPrivateForwardingPage)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    QList<QUrl> opened;
    qynSystem::SetUrlOpener([&opened](const QUrl &i_Url) {
        opened << i_Url;
        return true;
    });
    TAcquireUi &ui = m_Frm->Ui();
    ASSERT_TRUE(ui.btOnlineHelp->isVisible());
    QTest::mouseClick(ui.btOnlineHelp, Qt::LeftButton);
    qynSystem::SetUrlOpener({});
    ASSERT_EQ(opened.size(), 1);
    const QString token = m_Rest->TokenValue();
    ASSERT_FALSE(token.isEmpty());
    EXPECT_FALSE(opened[0].toString().contains(token));
    ASSERT_TRUE(opened[0].isLocalFile()) << opened[0].toString().toStdString();
    const QString page = opened[0].toLocalFile();
    EXPECT_EQ(QFileInfo(page).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(QFileInfo(QFileInfo(page).path()).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther),
              0);
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(
        text.contains(QString::fromStdString(m_Standin->BaseUrl()) + "/help/?token=" + token))
        << text.toStdString();
    // A run killed now leaves the page: the next start-up's clean-up removes it once this
    // process is gone (its id is in the folder's name), not while it runs.
    const QString folder = QFileInfo(page).path();
    const QString temp = QDir::tempPath();
    EXPECT_EQ(QFileInfo(folder).path(), temp);
    const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(3600);
    RunLeftovers::CleanAtStart(QString(), temp, later);
    EXPECT_TRUE(QFileInfo::exists(page));
    const QString gone = QString(folder).replace(
        QStringLiteral("-%1-").arg(QCoreApplication::applicationPid()), "-2147483646-");
    ASSERT_NE(gone, folder) << folder.toStdString();
    ASSERT_TRUE(QDir().rename(folder, gone));
    RunLeftovers::CleanAtStart(QString(), temp, later);
    EXPECT_FALSE(QFileInfo::exists(gone));
    m_Frm.reset();
}

// Several firms: the firm chooser, the switch request, paging past 100 companies, a search,
// then the company's folders and trays; closing with a document in the trash asks, and "no"
// keeps the window.
TEST_F(MainWindowEndToEnd, SeveralFirmsPagingSearchAndClose)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("multi@example.test"));
    TAcquireUi &ui = m_Frm->Ui();
    TAcquireSelectionController &sel = m_Frm->Selection();
    ASSERT_TRUE(ui.PanSelectItem->isVisible());
    EXPECT_TRUE(ui.BtSelectCabinet->isVisible());
    ASSERT_EQ(sel.RowCount(), 2);

    // Pick "Cabinet Multi" with the keyboard: search, then Enter in the list.
    QTest::keyClicks(ui.EFiltre, "multi");
    ASSERT_TRUE(Eventually([&] { return sel.RowCount(); }, 1));
    ui.DBGridFiltreItem->setFocus();
    ui.DBGridFiltreItem->setCurrentIndex(ui.DBGridFiltreItem->model()->index(0, 1));
    QTest::keyClick(ui.DBGridFiltreItem, Qt::Key_Return);
    EXPECT_EQ(RequestCount("PATCH", "switch_accounting_firm/22.json"), 1);
    EXPECT_EQ(m_Frm->State().Selection.m_StrIdCabinetEnCours, QStringLiteral("22"));
    ASSERT_TRUE(ui.PanSelectItem->isVisible());
    EXPECT_EQ(sel.RowCount(), 100);

    // Scrolling the list to its end loads the second page.
    ui.DBGridFiltreItem->scrollToBottom();
    ASSERT_TRUE(Eventually([&] { return sel.RowCount(); }, 130));
    EXPECT_EQ(m_Dms->CdsSocietes->RecordCount(), 130);

    // A search goes to the server with its text.
    QTest::keyClicks(ui.EFiltre, "tilleuls");
    ASSERT_TRUE(Eventually([&] { return sel.RowCount(); }, 1));
    EXPECT_EQ(RequestCount("GET", "q=tilleuls"), 1);
    ui.DBGridFiltreItem->setCurrentIndex(ui.DBGridFiltreItem->model()->index(0, 1));
    sel.DBGridFiltreItemCellClick();
    EXPECT_FALSE(ui.PanSelectItem->isVisible());
    const QString docs = Documents("22", "2277");
    for (const QString &d : {docs + "/Documents à classer", docs + "/41", docs + "/Trash",
                             m_Dir.path() + "/Archivage/22/2277", m_Dir.path() + "/Temp/22/2277"})
        EXPECT_TRUE(QFileInfo(d).isDir()) << d.toStdString();

    // A document in the trash: closing asks, and "no" keeps the window.
    QFile doc(docs + "/Trash/Document 0001.tif");
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.close();
    m_Frm->Model().Session.Recount(m_Frm->Trays().TrayOf(ui.BtTrash));
    m_Dialogs->QueueAnswer(QynDialogResult::No);
    EXPECT_FALSE(m_Frm->close());
    EXPECT_TRUE(m_Frm->isVisible());
    ASSERT_EQ(m_Dialogs->Requests().size(), 1);
    EXPECT_EQ(m_Dialogs->Requests()[0].Message,
              QStringLiteral("Souhaitez-vous vraiment vider la corbeille ?\nLes éléments seront "
                             "supprimés définitivement."));
    EXPECT_TRUE(QFileInfo::exists(docs + "/Trash/Document 0001.tif"));
    EXPECT_EQ(m_Restarts, 0);

    // The session ending (a termination signal): the window closes without a question and the
    // trash stays for the next run.
    m_Frm->CloseWithoutQuestions();
    EXPECT_TRUE(m_Frm->close());
    EXPECT_EQ(m_Dialogs->Requests().size(), 1);
    m_Frm.reset();
    EXPECT_TRUE(QFileInfo::exists(docs + "/Trash/Document 0001.tif"));
}

// Document management: the type and folder lists read from the server once for the company,
// merged under the box's node and the types; the chooser filters them as the user types and
// takes a type of kind "file".
TEST_F(MainWindowEndToEnd, DocumentManagementChooserOverTheServersLists)
{
    const QString gedTray = Documents("21", "2101") + "/GED";
    ASSERT_TRUE(QDir().mkpath(gedTray));
    for (const char *name : {"Scan1", "Scan2", "Scan3"})
        ImportSendFixtures::WriteTiff(gedTray + "/" + name + ".tif", 1);
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("ged@example.test"));
    TAcquireUi &ui = m_Frm->Ui();
    EXPECT_EQ(RequestCount("GET", "/types.json"), 1);
    EXPECT_EQ(RequestCount("GET", "/folders.json"), 1);
    EXPECT_EQ(ui.labGEDType->text(), QStringLiteral("Type de pièce"));

    TAcquireMetadataController &panel = m_Frm->Metadata();
    ui.PanMetadataGED->show();
    panel.ShowGEDChooser(true);
    QAbstractItemModel *shown = ui.TVSelectArboGED->model();
    ASSERT_EQ(shown->rowCount(), 2) << "the box with its folders, then the types";
    EXPECT_EQ(shown->index(1, 0).data().toString(), QStringLiteral("Exercice"));
    EXPECT_EQ(shown->rowCount(shown->index(0, 0)), 1);

    QTest::keyClicks(ui.EFiltreTypeGED, "fact");
    ASSERT_TRUE(Eventually([&] { return shown->rowCount(); }, 1));
    const QModelIndex factures = shown->index(0, 0, shown->index(0, 0));
    ASSERT_EQ(factures.data().toString(), QStringLiteral("Factures"));
    QTest::mouseClick(ui.TVSelectArboGED->viewport(), Qt::LeftButton, {},
                      ui.TVSelectArboGED->visualRect(factures).center());
    EXPECT_FALSE(ui.PanSelectArboDoc->isVisible());
    EXPECT_EQ(ui.PanGED_Type->Caption(), QStringLiteral(" Factures"));
    EXPECT_EQ(ui.PanGED_Type->toolTip(), QStringLiteral("Factures"));
    EXPECT_EQ(RequestCount("GET", "/types.json"), 1) << "filtering asks nothing of the server";

    // A document of the tray renamed, given a type and a classification month: leaving it
    // renames its file and its metadata together.
    QTest::mouseClick(ui.BtBanGED, Qt::LeftButton);
    QTreeWidget *tree = ui.TreeViewDocs;
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    const auto node = [tree](const QString &i_Name) -> QTreeWidgetItem * {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(0) == i_Name)
                return tree->topLevelItem(i);
        return nullptr;
    };
    const auto click = [tree](QTreeWidgetItem *i_Item, Qt::KeyboardModifiers i_Keys = {}) {
        tree->setFocus();
        tree->scrollToItem(i_Item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, i_Keys,
                          tree->visualItemRect(i_Item).center());
    };
    click(node("Scan1"));
    ASSERT_TRUE(ui.PanMetadataGED->isVisible());
    EXPECT_EQ(ui.tbGED_FileName->text(), QStringLiteral("Scan1"));
    ui.tbGED_FileName->selectAll();
    QTest::keyClicks(ui.tbGED_FileName, "Facture: Mars");
    EXPECT_EQ(ui.tbGED_FileName->text(), QStringLiteral("Facture Mars"));
    QTest::mouseClick(ui.PanGED_Type, Qt::LeftButton);
    ASSERT_TRUE(ui.PanSelectArboDoc->isVisible());
    // The chooser stands at the left of the metadata panel, its height, also after the window
    // is shown again; Esc closes it.
    QWidget *chooser = ui.PanSelectArboDoc;
    const auto besidePanel = [&] {
        const QPoint panel =
            chooser->parentWidget()->mapFromGlobal(ui.PanMetadataGED->mapToGlobal(QPoint()));
        return chooser->geometry() == QRect(panel.x() - chooser->width(), panel.y(),
                                            chooser->width(), ui.PanMetadataGED->height());
    };
    EXPECT_TRUE(besidePanel());
    m_Frm->hide();
    m_Frm->show();
    ASSERT_TRUE(Eventually([&] { return chooser->isVisible(); }, true));
    EXPECT_TRUE(besidePanel());
    QTest::keyClick(ui.EFiltreTypeGED, Qt::Key_Escape);
    EXPECT_FALSE(chooser->isVisible());
    QTest::mouseClick(ui.PanGED_Type, Qt::LeftButton);
    ASSERT_TRUE(chooser->isVisible());
    QTest::keyClicks(ui.EFiltreTypeGED, "avoir");
    ASSERT_TRUE(Eventually([&] { return shown->rowCount(); }, 1));
    const QModelIndex avoirs = shown->index(0, 0, shown->index(0, 0));
    ASSERT_EQ(avoirs.data().toString(), QStringLiteral("Avoirs"));
    QTest::mouseClick(ui.TVSelectArboGED->viewport(), Qt::LeftButton, {},
                      ui.TVSelectArboGED->visualRect(avoirs).center());
    QTest::mouseClick(ui.ckbGED_Vintage, Qt::LeftButton);
    ui.dtpGED_Vintage->calendarWidget()->window()->hide();
    click(node("Scan2"));
    const QString renamed = gedTray + "/Facture Mars.tif";
    ASSERT_TRUE(QFileInfo::exists(renamed));
    EXPECT_FALSE(QFileInfo::exists(gedTray + "/Scan1.tif"));
    EXPECT_FALSE(QFileInfo::exists(gedTray + "/metadatas/Scan1.tif.mdt"));
    TGEDMetadata metadata;
    ASSERT_TRUE(metadata.Load(renamed, true));
    EXPECT_EQ(metadata.StrName(), QStringLiteral("Facture Mars"));
    EXPECT_EQ(metadata.StrTypeID(), QStringLiteral("3"));
    EXPECT_TRUE(metadata.HasVintage());
    EXPECT_EQ(metadata.dtVintage().date().day(), 1);
    ASSERT_TRUE(Eventually([&] { return node("Facture Mars") != nullptr; }, true));

    // Three documents selected: only the complement typed reaches them.
    click(node("Facture Mars"));
    click(node("Scan2"), Qt::ControlModifier);
    click(node("Scan3"), Qt::ControlModifier);
    ASSERT_TRUE(ui.btGEDApplyToMetadatas->isVisible());
    EXPECT_FALSE(ui.tbGED_FileName->isVisible());
    ui.mmGED_Complement->setFocus();
    ui.mmGED_Complement->selectAll();
    QTest::keyClicks(ui.mmGED_Complement, "Lot de mars");
    QTest::mouseClick(ui.btGEDApplyToMetadatas, Qt::LeftButton);
    const struct
    {
        const char *file;
        const char *type;
    } applied[] = {{"Facture Mars", "3"}, {"Scan2", ""}, {"Scan3", ""}};
    for (const auto &a : applied) {
        TGEDMetadata written;
        const QString file = gedTray + "/" + a.file + ".tif";
        ASSERT_TRUE(written.Load(file, true)) << a.file;
        EXPECT_EQ(written.StrComplement(), QStringLiteral("Lot de mars")) << a.file;
        EXPECT_EQ(written.StrTypeID(), QString::fromLatin1(a.type)) << a.file;
        EXPECT_EQ(written.StrName(), QString::fromLatin1(a.file)) << a.file;
    }

    // "Envoyer": each upload carries its document's own fields, in their order, then the file.
    QMap<QString, QStringList> expected;
    for (const auto &a : applied) {
        TGEDMetadata written;
        ASSERT_TRUE(written.Load(gedTray + "/" + a.file + ".tif", true));
        QStringList fields = {"document[companyId]=2101", "document[accountingFirm]=21",
                              "document[source]=scan", "document[author]=ged@example.test"};
        for (int i = 0; i < written.GetCount(); ++i)
            if (const QString value = written.GetItem(i).ToString(); !value.isEmpty())
                fields << written.GetItem(i).StrKey + "=" + value; // empty items are not sent
        expected[QString::fromLatin1(a.file) + ".pdf"] = fields;
    }
    TRestSendServer sendServer(m_Rest.get());
    TRestSendServer sendServerGED(m_RestGED.get(), m_Rest.get());
    m_Frm->SetSendServers(&sendServer, &sendServerGED);
    m_Dialogs->QueueAnswer(QynDialogResult::Yes);
    QTest::mouseClick(ui.BtEnvoyer, Qt::LeftButton);
    m_Frm->SetSendServers(nullptr, nullptr);
    QMap<QString, QStringList> sent;
    for (const auto &upload : m_Standin->Uploads()) {
        QStringList fields;
        for (const auto &field : upload.Fields)
            if (field.FileName.empty())
                fields << QString::fromStdString(field.Name + "=" + field.Value);
        ASSERT_FALSE(upload.Fields.empty());
        EXPECT_EQ(upload.Fields.back().Name, "document[file]");
        EXPECT_EQ(scanningtest::pdfA1bReportOfBytes(upload.FileContent), "")
            << upload.Fields.back().FileName;
        sent[QString::fromStdString(upload.Fields.back().FileName)] = fields;
    }
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(sent.value("Facture Mars.pdf").filter("document[type]="),
              QStringList{"document[type]=3"});
    EXPECT_EQ(sent.value("Scan2.pdf").filter("document[complement]="),
              QStringList{"document[complement]=Lot de mars"});
    EXPECT_TRUE(sent.value("Scan2.pdf").filter("document[type]").isEmpty()) << "no type, no field";
    EXPECT_TRUE(QDir(gedTray).entryList({"*.tif"}, QDir::Files).isEmpty());
}

// A journal tray seeded through the import core: its document and pages in the tree with
// thumbnails, page 2 in the page view turned left, Esc and a tray switch write it: page 2 of
// the rendering is turned, its reference says 90, the others are the bytes they were, and
// every source's reference count equals a recount of the .docref files.
TEST_F(MainWindowEndToEnd, TrayDocumentPageRotatedAndWrittenOnLeaving)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireUi &ui = m_Frm->Ui();
    TAcquireModel &model = m_Frm->Model();
    const QString docs = Documents("21", "2101");

    // Three portrait pages, imported into the "Achats" tray as a user's drop would be.
    const QString source = m_Dir.path() + "/Facture.tif";
    {
        QList<QImage> pages;
        for (int i = 0; i < 3; ++i) {
            QImage page(200 + 10 * i, 300, QImage::Format_Mono);
            page.fill(1);
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 40; ++x)
                    page.setPixel(x, y, 0);
            page.setDotsPerMeterX(3937);
            page.setDotsPerMeterY(3937);
            pages.append(page);
        }
        imaging::TiffPageParams g4;
        g4.compression = imaging::TiffCompression::G4;
        g4.bitsPerSample = 1;
        g4.dpi = 100;
        QString error;
        ASSERT_TRUE(imaging::TiffWriter::writeAll(source, pages, g4, &error));
    }
    TFileImporter importer(nullptr, &m_Notices);
    importer.SetRepository([&model] { return model.Session.Repository(); });
    TSupportedFileTables tables;
    importer.AddImportHandlers(tables.Handlers());
    tables.Build();
    const TImportResult imported =
        importer.ImportDroppedFiles({source}, docs + "/31", tables.Classic(), false);
    ASSERT_EQ(imported.Imported.size(), 1);
    const QString file = docs + "/31/Facture.tif";
    ASSERT_EQ(imported.Imported[0].StrTrayFile, file);
    model.Session.Recount();

    // The tray: one document with its three pages and a thumbnail.
    TQynCyFlatGriddedButton *achats = m_Frm->Trays().Bannettes().Item(0)->Bouton;
    EXPECT_EQ(achats->Counter(), 1);
    QTest::mouseClick(achats, Qt::LeftButton);
    QTreeWidget *tree = ui.TreeViewDocs;
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *node = tree->topLevelItem(0);
    EXPECT_EQ(node->text(0), "Facture");
    ASSERT_EQ(node->childCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(node->child(i)->text(0), QStringLiteral("Page %1").arg(i + 1));
    EXPECT_TRUE(ui.ImageEnMViewClasseur->isVisible());
    ASSERT_EQ(ui.ImageEnMViewClasseur->count(), 1);
    const QSize trayBox(m_Frm->ThumbSizeMgrClasseur().MaxWidth(),
                        m_Frm->ThumbSizeMgrClasseur().MaxHeight());
    ASSERT_TRUE(
        Eventually([&] { return !model.Images.CachedThumbnail(file, 0, trayBox).isNull(); }, true));

    // Page 2 in the page view, turned left with the button.
    tree->setFocus();
    const QRect page2 = tree->visualItemRect(node->child(1));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, page2.center());
    ASSERT_EQ(model.Documents.Current(), 0);
    EXPECT_TRUE(ui.ImageEnViewPage->isVisible());
    const QSize before = ui.ImageEnViewPage->Image().size(); // as the import rendered it
    EXPECT_GT(before.height(), before.width());
    ASSERT_TRUE(ui.BtRotationGauche->isVisible());
    QTest::mouseClick(ui.BtRotationGauche, Qt::LeftButton);
    EXPECT_EQ(ui.ImageEnViewPage->Image().size(), before.transposed());
    EXPECT_TRUE(model.Documents.Status().bContentModified);

    // Esc leaves the document; the switch to another tray follows.
    const auto stored = [&file](int i_Page) {
        QString error;
        auto reader = imaging::TiffReader::open(file, &error);
        imaging::TiffPage page;
        return reader && reader->readPage(i_Page, page, &error, true, false) ? page.g4Data
                                                                             : QByteArray();
    };
    const QByteArray page1 = stored(0);
    const QByteArray page3 = stored(2);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Escape);
    EXPECT_EQ(model.Documents.Current(), -1);
    EXPECT_TRUE(ui.ImageEnMViewClasseur->isVisible());
    QTest::mouseClick(ui.BtBanATraiter, Qt::LeftButton);
    EXPECT_EQ(m_Frm->Trays().ButtonOf(model.Session.CurrentTray()), ui.BtBanATraiter);

    QString error;
    auto reader = imaging::TiffReader::open(file, &error);
    ASSERT_TRUE(reader) << error.toStdString();
    ASSERT_EQ(reader->pageCount(), 3);
    imaging::TiffPage turned;
    ASSERT_TRUE(reader->readPage(1, turned, &error));
    EXPECT_EQ(turned.image.size(), before.transposed());
    // The top-left mark now bottom-left.
    EXPECT_EQ(qGray(turned.image.pixel(5, turned.image.height() - 5)), 0);
    EXPECT_GT(qGray(turned.image.pixel(turned.image.width() - 5, 5)), 128);
    EXPECT_EQ(stored(0), page1);
    EXPECT_EQ(stored(2), page3);
    const IDocumentRefPtr ref = model.Session.Repository()->LoadDocumentRef(file, 0);
    ASSERT_EQ(ref->GetPageCount(), 3);
    EXPECT_EQ(ref->GetPageRefList().MyGetItem(1)->GetRotation_deg(), 90);
    EXPECT_EQ(ref->GetPageRefList().MyGetItem(0)->GetRotation_deg(), 0);

    const auto dsm = std::dynamic_pointer_cast<TDocumentSourceManager>(model.Session.Repository());
    ASSERT_TRUE(dsm);
    ASSERT_GT(dsm->GetFileCount(), 0);
    ImportSendFixtures::ExpectCountsMatchRecount(model.Session.Repository(),
                                                 m_Dir.path() + "/Temp/21/2101", docs);
    EXPECT_TRUE(m_Dialogs->Requests().isEmpty());
}

// A thumbnail picked in the tray view picks its document in the tree and makes it the current
// one without showing it; files dropped on the tray are added while the tree and the views are
// locked, and both are usable again afterwards.
TEST_F(MainWindowEndToEnd, ThumbnailPicksItsDocumentAndADropLocksTheViews)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireUi &ui = m_Frm->Ui();
    TAcquireModel &model = m_Frm->Model();
    const QString docs = Documents("21", "2101");
    const auto writeTiff = [](const QString &i_File, int i_iPages) {
        QImage page(120, 160, QImage::Format_Mono);
        page.fill(1);
        imaging::TiffPageParams g4;
        g4.compression = imaging::TiffCompression::G4;
        g4.bitsPerSample = 1;
        g4.dpi = 100;
        QString error;
        return imaging::TiffWriter::writeAll(i_File, QList<QImage>(i_iPages, page), g4, &error);
    };
    QDir().mkpath(m_Dir.path() + "/drop");
    for (const QString &name : {QString("Avoir"), QString("Facture"), QString("Lettre")})
        ASSERT_TRUE(writeTiff(m_Dir.path() + "/drop/" + name + ".tif", 2));
    TFileImporter importer(nullptr, &m_Notices);
    importer.SetRepository([&model] { return model.Session.Repository(); });
    TSupportedFileTables tables;
    importer.AddImportHandlers(tables.Handlers());
    tables.Build();
    ASSERT_EQ(importer
                  .ImportDroppedFiles(
                      {m_Dir.path() + "/drop/Avoir.tif", m_Dir.path() + "/drop/Facture.tif"},
                      docs + "/31", tables.Classic(), false)
                  .Imported.size(),
              2);
    model.Session.Recount();
    QTest::mouseClick(m_Frm->Trays().Bannettes().Item(0)->Bouton, Qt::LeftButton);
    QTreeWidget *tree = ui.TreeViewDocs;
    QListWidget *tray = ui.ImageEnMViewClasseur;
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    ASSERT_EQ(tray->count(), 2);
    ASSERT_TRUE(tray->isVisible());
    EXPECT_EQ(model.Documents.Current(), -1);

    const auto clickThumbnail = [&](int i_Index, Qt::KeyboardModifiers i_Keys = {}) {
        QTest::mouseClick(tray->viewport(), Qt::LeftButton, i_Keys,
                          tray->visualItemRect(tray->item(i_Index)).center());
    };
    clickThumbnail(1);
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(1));
    EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem *>{tree->topLevelItem(1)});
    EXPECT_EQ(model.Documents.Current(), 1);
    EXPECT_TRUE(tray->isVisible()) << "the document is made current, not shown";
    EXPECT_FALSE(ui.ImageEnMViewDoc->isVisible());

    clickThumbnail(0);
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
    EXPECT_EQ(model.Documents.Current(), 0);
    // A second thumbnail added to the selection: both nodes selected, the current one stays.
    clickThumbnail(1, Qt::ControlModifier);
    EXPECT_EQ(tree->selectedItems().size(), 2);
    EXPECT_EQ(model.Documents.Current(), 0);

    // A file dropped on the tray view: observed from the list's signal while it is added.
    struct Seen
    {
        bool bTreeRepaints, bTreeSignals, bTrayRepaints, bLocked;
    };
    QList<Seen> seen;
    const QMetaObject::Connection watch =
        QObject::connect(&model.Documents, &TTrayDocuments::Added, [&] {
            seen.append(Seen{tree->updatesEnabled(), !tree->signalsBlocked(),
                             tray->updatesEnabled(), m_Frm->Busy().AreViewsLocked()});
        });
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(m_Dir.path() + "/drop/Lettre.tif")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tray->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tray->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_TRUE(Eventually([&] { return model.Documents.Count(); }, 3));
    QObject::disconnect(watch);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_FALSE(seen[0].bTreeRepaints);
    EXPECT_FALSE(seen[0].bTreeSignals);
    EXPECT_FALSE(seen[0].bTrayRepaints);
    EXPECT_TRUE(seen[0].bLocked);
    ASSERT_TRUE(Eventually([&] { return ui.cyProgPanDragNDrop->isHidden(); }, true));
    EXPECT_TRUE(tree->updatesEnabled());
    EXPECT_FALSE(tree->signalsBlocked());
    EXPECT_TRUE(tray->updatesEnabled());
    EXPECT_FALSE(m_Frm->Busy().AreViewsLocked());
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(2)->text(0), "Lettre");
    EXPECT_EQ(tree->topLevelItem(2)->childCount(), 2);
    EXPECT_EQ(tray->count(), 3);
    EXPECT_TRUE(tray->isVisible());
    EXPECT_EQ(model.Session.Trays()[model.Session.CurrentTray()].Count, 3);

    // The tree answers again: a page click shows it.
    tree->setFocus();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->topLevelItem(2)->child(1)).center());
    EXPECT_EQ(model.Documents.Current(), 2);
    EXPECT_TRUE(ui.ImageEnViewPage->isVisible());
    EXPECT_TRUE(m_Dialogs->Requests().isEmpty());
}

// Scanning: a page as its black pixel count.
qint64 Ink(const QImage &i_Page)
{
    const QImage rgb = i_Page.convertToFormat(QImage::Format_RGB32);
    qint64 ink = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            ink += qGray(rgb.pixel(x, y)) < 128 ? 1 : 0;
    return ink;
}

// The pages of a tray's documents read back, each as its black pixel count.
QList<qint64> PageInks(const QString &i_File)
{
    QList<imaging::TiffPage> pages;
    QString error;
    QList<qint64> inks;
    if (!imaging::TiffReader::readAll(i_File, pages, &error))
        return inks;
    for (const imaging::TiffPage &page : pages)
        inks << Ink(page.image);
    return inks;
}

// The picture of a thumbnail view's item; a decoded thumbnail is not one flat colour (the
// placeholder until it is decoded).
QImage IconImage(const QListWidgetItem *i_Item)
{
    return i_Item ? i_Item->icon().pixmap(i_Item->listWidget()->iconSize()).toImage() : QImage();
}

bool IsDecodedThumbnail(const QImage &i_Image)
{
    if (i_Image.isNull())
        return false;
    for (int y = 0; y < i_Image.height(); ++y)
        for (int x = 0; x < i_Image.width(); ++x)
            if (i_Image.pixel(x, y) != i_Image.pixel(0, 0))
                return true;
    return false;
}

// The document of i_File is the tree's one selected node, expanded, and the open document.
testing::AssertionResult SelectedAndExpanded(TAcquireUi &i_Ui, TAcquireModel &i_Model,
                                             const QString &i_File)
{
    const int index = i_Model.Documents.IndexOfFile(i_File);
    QTreeWidgetItem *node = i_Ui.TreeViewDocs->topLevelItem(index);
    if (!node)
        return testing::AssertionFailure() << "no node for " << i_File.toStdString();
    if (i_Ui.TreeViewDocs->currentItem() != node || !node->isSelected() ||
        i_Ui.TreeViewDocs->selectedItems().size() != 1)
        return testing::AssertionFailure() << node->text(0).toStdString() << " not selected";
    if (!node->isExpanded() || node->childCount() == 0)
        return testing::AssertionFailure() << node->text(0).toStdString() << " not expanded";
    if (i_Model.Documents.Current() != index)
        return testing::AssertionFailure() << node->text(0).toStdString() << " not open";
    return testing::AssertionSuccess();
}

QByteArray ReadAll(const QString &i_File)
{
    QFile file(i_File);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

QByteArray EmptyRefs(int i_Count)
{
    return "\xEF\xBB\xBF[" +
           QList<QByteArray>(i_Count, R"({"guid":"","index":-1,"rotation":0,"threshold":-1})")
               .join(',') +
           "]";
}

// The feeder's 10 pages, 2 per document: five documents with their empty references and
// metadata, counted on the tray; a solid white picture with blank pages skipped: no document.
TEST_F(MainWindowEndToEnd, ScanSplitsTheFeederIntoDocuments)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireUi &ui = m_Frm->Ui();
    TAcquireModel &model = m_Frm->Model();
    ASSERT_TRUE(ui.BtNumeriser->isVisible());
    const QString tray = Documents("21", "2101") + "/Documents à classer";
    const int unfiled = model.Session.IndexOf(TrayKind::Unclassified);
    ASSERT_EQ(model.Session.CurrentTray(), unfiled);

    QSignalSpy finished(&m_Frm->Scan(), &TAcquireScanController::ScanFinished);
    QTest::mouseClick(ui.BtNumeriser, Qt::LeftButton);
    ASSERT_TRUE(finished.count() > 0 || finished.wait(60000));
    const TScanOutcome &outcome = m_Frm->Scan().LastOutcome();
    EXPECT_TRUE(outcome.IsSuccess()) << outcome.Message().toStdString();
    EXPECT_EQ(outcome.iPagesReceived, 10);
    QStringList expected;
    for (int i = 1; i <= 5; ++i) {
        const QString name = QStringLiteral("Document %1").arg(i, 4, 10, QLatin1Char('0'));
        expected << name + ".tif";
        EXPECT_EQ(PageInks(tray + "/" + name + ".tif").size(), 2) << name.toStdString();
        EXPECT_EQ(ReadAll(tray + "/" + name + ".docref"), EmptyRefs(2)) << name.toStdString();
        EXPECT_TRUE(QFileInfo::exists(tray + "/metadatas/" + name + ".tif.mdt"));
    }
    EXPECT_EQ(QDir(tray).entryList({"*.tif"}, QDir::Files, QDir::Name), expected);
    EXPECT_EQ(model.Session.Trays()[unfiled].Count, 5);
    EXPECT_EQ(model.Documents.Count(), 5);
    EXPECT_TRUE(m_Dialogs->Requests().empty());
    EXPECT_FALSE(m_Frm->Scan().IsAcquiring());
    EXPECT_TRUE(ui.PanAll->isEnabled());
    EXPECT_TRUE(SelectedAndExpanded(ui, model, tray + "/Document 0005.tif"));

    // Blank pages skipped: a white feeder gives nothing.
    m_TestPicture = QStringLiteral("Solid white");
    m_Frm->Scan().SBToutNumeriserClick();
    EXPECT_EQ(m_Frm->Scan().LastOutcome().iPagesDropped, 10);
    EXPECT_TRUE(m_Frm->Scan().LastOutcome().Documents.isEmpty());
    EXPECT_EQ(QDir(tray).entryList({"*.tif"}, QDir::Files).size(), 5);
    // ... and the user is told why.
    ASSERT_EQ(m_Notices.Notices().size(), 1);
    EXPECT_EQ(m_Notices.Notices()[0].Message,
              QStringLiteral("Aucune page n'a été conservée : toutes les pages numérisées "
                             "étaient blanches."));
    EXPECT_TRUE(m_Dialogs->Requests().empty());
    EXPECT_EQ(model.Session.Trays()[unfiled].Count, 5);
}

// A scan with the trash as the current tray lands in the unfiled tray.
TEST_F(MainWindowEndToEnd, ScanOnTheTrashLandsInTheUnfiledTray)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireModel &model = m_Frm->Model();
    model.Session.SetCurrentTray(model.Session.IndexOf(TrayKind::Trash));
    m_ScanConfig.iNbPageDoc = 0; // one document for the batch
    // The test device has no paper sensor: an automatic source scans the feeder's batch.
    m_ScanConfig.eEmplacementDocument = Automatique;
    m_Frm->Scan().SBToutNumeriserClick();
    const QString docs = Documents("21", "2101");
    EXPECT_EQ(PageInks(docs + "/Documents à classer/Document 0001.tif").size(), 10);
    EXPECT_TRUE(QDir(docs + "/Trash").entryList({"*.tif"}, QDir::Files).isEmpty());
    EXPECT_EQ(model.Session.CurrentTray(), model.Session.IndexOf(TrayKind::Unclassified));
    EXPECT_TRUE(
        SelectedAndExpanded(m_Frm->Ui(), model, docs + "/Documents à classer/Document 0001.tif"));
}

// An automatic source whose feeder sensor finds no paper scans one flatbed page, without the
// blank-page rule (a white page is kept); with paper sensed, the feeder's batch is scanned.
TEST_F(MainWindowEndToEnd, AutomaticSourceFollowsTheFeederSensor)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireModel &model = m_Frm->Model();
    const QString tray = Documents("21", "2101") + "/Documents à classer";
    m_ScanConfig.eEmplacementDocument = Automatique;
    m_ScanConfig.bIgnorerPageBlanche = true;
    m_TestPicture = QStringLiteral("Solid white");
    m_FeederSensor = scanner::FeederPaper::Empty;
    m_Frm->Scan().SBToutNumeriserClick();
    EXPECT_TRUE(m_Frm->Scan().LastOutcome().IsSuccess());
    EXPECT_EQ(PageInks(tray + "/Document 0001.tif"), QList<qint64>{0});
    EXPECT_EQ(ReadAll(tray + "/Document 0001.docref"), EmptyRefs(1));
    EXPECT_TRUE(SelectedAndExpanded(m_Frm->Ui(), model, tray + "/Document 0001.tif"));

    m_FeederSensor = scanner::FeederPaper::Loaded;
    m_Frm->Scan().SBToutNumeriserClick();
    EXPECT_EQ(m_Frm->Scan().LastOutcome().iPagesReceived, 10);
    EXPECT_EQ(m_Frm->Scan().LastOutcome().iPagesDropped, 10);
    EXPECT_EQ(QDir(tray).entryList({"*.tif"}, QDir::Files).size(), 1);
    EXPECT_TRUE(m_Dialogs->Requests().empty());
}

// Adding a page puts it last; replacing a page puts the new one at its place; the references
// follow, one per page.
TEST_F(MainWindowEndToEnd, AddAndReplaceKeepThePageOrder)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireModel &model = m_Frm->Model();
    m_Frm->Scan().SBToutNumeriserClick();
    const QString file = Documents("21", "2101") + "/Documents à classer/Document 0001.tif";
    const QList<qint64> grid = PageInks(file);
    ASSERT_EQ(grid.size(), 2);

    // The open document gets one more page, of another picture.
    ASSERT_TRUE(model.Documents.Open(model.Documents.IndexOfFile(file)));
    m_TestPicture = QStringLiteral("Color pattern");
    m_Frm->TreeCommands().Run(TreeMenuItem::AddOnePage);
    const QList<qint64> added = PageInks(file);
    ASSERT_EQ(added.size(), 3);
    EXPECT_EQ(added.mid(0, 2), grid);
    EXPECT_NE(added[2], grid[0]);
    EXPECT_EQ(ReadAll(Documents("21", "2101") + "/Documents à classer/Document 0001.docref"),
              EmptyRefs(3));
    EXPECT_EQ(model.Documents.At(model.Documents.IndexOfFile(file)).PageCount, 3);
    // The document stays selected, its view showing the new page.
    EXPECT_TRUE(SelectedAndExpanded(m_Frm->Ui(), model, file));
    EXPECT_TRUE(m_Frm->Ui().ImageEnMViewDoc->isVisible());
    EXPECT_EQ(m_Frm->Ui().ImageEnMViewDoc->count(), 3);

    // The first page (a grid) replaced by the other picture: the new page takes its place.
    TAcquireUi &ui = m_Frm->Ui();
    QTreeWidget *tree = ui.TreeViewDocs;
    const int index = model.Documents.IndexOfFile(file);
    QTreeWidgetItem *doc = tree->topLevelItem(index);
    ASSERT_TRUE(doc && doc->childCount() == 3);
    tree->setCurrentItem(doc->child(0));
    ASSERT_TRUE(model.Documents.Current() >= 0);
    QListWidgetItem *thumbnail = ui.ImageEnMViewClasseur->item(index);
    ASSERT_TRUE(Eventually([&] { return IsDecodedThumbnail(IconImage(thumbnail)); }, true));
    const QImage gridThumbnail = IconImage(thumbnail);
    m_Frm->TreeCommands().Run(TreeMenuItem::ReplacePage);
    const QList<qint64> replaced = PageInks(file);
    ASSERT_EQ(replaced.size(), 3);
    EXPECT_EQ(replaced[0], added[2]);
    EXPECT_EQ(replaced[1], grid[1]);
    EXPECT_EQ(replaced[2], added[2]);
    EXPECT_EQ(ReadAll(Documents("21", "2101") + "/Documents à classer/Document 0001.docref"),
              EmptyRefs(3));
    // The new page is shown in the page view, selected in the tree, and the tray's thumbnail
    // follows the new first page.
    QTreeWidgetItem *first = tree->topLevelItem(index)->child(0);
    EXPECT_EQ(tree->currentItem(), first);
    EXPECT_TRUE(first->isSelected());
    EXPECT_TRUE(ui.ImageEnViewPage->isVisible());
    EXPECT_FALSE(ui.ImageEnMViewDoc->isVisible());
    EXPECT_FALSE(ui.ImageEnMViewClasseur->isVisible());
    EXPECT_FALSE(ui.TrackBarTailleMiniature->isVisible());
    EXPECT_EQ(m_Frm->Model().Area.ShownPage(), 0);
    EXPECT_EQ(Ink(ui.ImageEnViewPage->Image()), replaced[0]);
    ASSERT_EQ(ui.ImageEnMViewClasseur->item(index), thumbnail);
    EXPECT_TRUE(Eventually(
        [&] {
            const QImage now = IconImage(thumbnail);
            return IsDecodedThumbnail(now) && now != gridThumbnail;
        },
        true));
}

// No scanner selected: the scan controls go and the click asks to check the scanner; a jammed
// feeder is told in an error box and leaves no document.
TEST_F(MainWindowEndToEnd, ScannerMissingOrJammed)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireUi &ui = m_Frm->Ui();
    const QString tray = Documents("21", "2101") + "/Documents à classer";
    m_ScanConfig.StrScannerDefaut = QStringLiteral("Scanner absent");
    EXPECT_FALSE(m_Frm->Scan().SetupScanner());
    EXPECT_FALSE(ui.BtNumeriser->isVisible());
    m_Frm->Scan().SBToutNumeriserClick();
    // A box, read before the configuration window would open over it.
    ASSERT_EQ(m_Dialogs->Requests().size(), 1);
    EXPECT_EQ(m_Dialogs->Requests()[0].Kind, TeQynDialogKind::Warning);
    EXPECT_EQ(m_Dialogs->Requests()[0].Caption, QStringLiteral("Avertissement"));
    EXPECT_EQ(m_Dialogs->Requests()[0].Message,
              QStringLiteral("Merci de vérifier qu'un scanner est correctement sélectionné et "
                             "cliquez sur OK pour continuer."));
    m_Dialogs->Clear();

    m_ScanConfig.StrScannerDefaut = QStringLiteral("Noname frontend-tester (test:0)");
    ASSERT_TRUE(m_Frm->Scan().SetupScanner());
    m_ReadReturn = QStringLiteral("SANE_STATUS_JAMMED");
    m_Frm->Scan().SBToutNumeriserClick();
    ASSERT_EQ(m_Dialogs->Requests().size(), 1);
    EXPECT_EQ(m_Dialogs->Requests()[0].Message,
              QStringLiteral("Le papier est coincé dans le scanner."));
    EXPECT_TRUE(QDir(tray).entryList({"*.tif"}, QDir::Files).isEmpty());
    EXPECT_TRUE(ui.PanAll->isEnabled());
}

// A scanner chosen in the configuration window (gear button, the device ticked, OK) shows
// "Scanner" at once; a configured scanner gone by the time of the scan asks for another one
// (not "La numérisation a échoué."); an unexpected scanner type is told in its own words.
TEST_F(MainWindowEndToEnd, ScannerChosenInTheConfigurationWindow)
{
    m_ScanConfig.StrScannerDefaut = QStringLiteral("Scanner absent");
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireUi &ui = m_Frm->Ui();
    ASSERT_TRUE(m_Frm->Model().Session.IsOpen());
    EXPECT_FALSE(ui.BtNumeriser->isVisible());

    TFrmConfig config;
    config.SetConfigFilename(m_Dir.path() + "/config.cfg");
    config.SetConfigRecord(&m_ScanConfig);
    config.SetScanEngine(m_ScanEngine.get());
    config.SetOnlineStoreUrl(QString());
    QString ticked;
    m_ShowConfiguration = [&](QWidget *) {
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget() != &config || config.CLBDevices()->count() == 0)
                return;
            poll.stop();
            QListWidgetItem *device = config.CLBDevices()->item(0);
            ticked = device->text();
            device->setCheckState(Qt::Checked);
            QTest::mouseClick(config.BtOK(), Qt::LeftButton);
        });
        poll.start();
        return config.ShowModal();
    };
    QTest::mouseClick(ui.BtConfig, Qt::LeftButton);
    EXPECT_EQ(ticked, QStringLiteral("Noname frontend-tester (test:0)"));
    EXPECT_EQ(m_ScanConfig.StrScannerDefaut, ticked);
    EXPECT_TRUE(ui.BtNumeriser->isVisible());
    EXPECT_TRUE(m_Dialogs->Requests().empty());

    // The device gone between the set-up and the scan.
    m_ScanConfig.StrScannerDefaut = QStringLiteral("Scanner débranché");
    m_Frm->Scan().SBToutNumeriserClick();
    ASSERT_EQ(m_Dialogs->Requests().size(), 1);
    EXPECT_EQ(m_Dialogs->Requests()[0].Kind, TeQynDialogKind::Warning);
    EXPECT_EQ(m_Dialogs->Requests()[0].Message,
              QStringLiteral("Veuillez sélectionner un scanner depuis la fenêtre de "
                             "configuration."));
    m_Dialogs->Clear();

    m_ScanEngine->SetModeScanner(static_cast<TeModeScanner>(7));
    EXPECT_FALSE(m_Frm->Scan().SetupScanner());
    ASSERT_EQ(m_Dialogs->Requests().size(), 1);
    EXPECT_EQ(m_Dialogs->Requests()[0].Kind, TeQynDialogKind::Error);
    EXPECT_EQ(m_Dialogs->Requests()[0].Message,
              QStringLiteral("Le type de scanner est imprévu (7)."));
    EXPECT_FALSE(ui.BtNumeriser->isVisible());
    m_ScanEngine->SetModeScanner(TeMode_TWAIN);
}

// The scan controls: the track bars follow the device's ranges (the test device has none), a
// double click on an icon puts its bar back to 0, a press on the page view sets its fit.
TEST_F(MainWindowEndToEnd, ScanControlsFollowTheDevice)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireUi &ui = m_Frm->Ui();
    EXPECT_TRUE(ui.BtNumeriser->isVisible());
    EXPECT_EQ(ui.TrackBBright->isVisible(), m_Frm->Scan().BrightnessBar().bVisible);
    EXPECT_EQ(ui.TrackBContrast->isVisible(), m_Frm->Scan().ContrastBar().bVisible);
    EXPECT_EQ(ui.PanAdjustScan->isVisible(),
              m_Frm->Scan().BrightnessBar().bVisible || m_Frm->Scan().ContrastBar().bVisible);
    // A device with both settings: the bars hand their moves to the model and show its
    // positions.
    TScanAdjustments &adjustments = m_Frm->Model().ScanAdjustments;
    adjustments.SetBars(TScanTrackBar{true, -10, 10, 1}, TScanTrackBar{true, -10, 10, 1});
    for (auto [slider, icon, position] :
         {std::tuple{ui.TrackBBright, static_cast<QWidget *>(ui.ImgLuminosite),
                     &TScanAdjustments::Brightness},
          std::tuple{ui.TrackBContrast, static_cast<QWidget *>(ui.ImgContraste),
                     &TScanAdjustments::Contrast}}) {
        slider->setRange(-10, 10);
        slider->setValue(7);
        EXPECT_EQ((adjustments.*position)(), 7);
        QTest::mouseDClick(icon, Qt::LeftButton);
        EXPECT_EQ(slider->value(), 0);
        EXPECT_EQ((adjustments.*position)(), 0);
    }
    m_Frm->Documents().SetPageViewFit(true);
    EXPECT_FALSE(ui.ImageEnViewPage->AutoFit());
    m_Frm->Documents().SetPageViewFit(false);
    EXPECT_TRUE(ui.ImageEnViewPage->AutoFit());
    EXPECT_DOUBLE_EQ(ui.ImageEnViewPage->Zoom(), 100.0);
}

// Deleting, moving and re-thresholding in the window, as a user would: Del on a page of a
// journal tray document (a one-page document in the trash, the document rewritten), a
// read-only PDF/A dragged from the tree onto the document-management tray (default metadata,
// read-only kept), a .docx dragged onto a journal tray (refused with the exact balloon), a
// PDF-sourced page re-thresholded through the threshold window, and a PDF/A unlocked after the
// question; counts against a recount after each step.
TEST_F(MainWindowEndToEnd, DeleteMoveThresholdAndUnlock)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("ged@example.test"));
    TAcquireUi &ui = m_Frm->Ui();
    TAcquireModel &model = m_Frm->Model();
    const QString docs = Documents("21", "2101");
    // Both ways: every held source counted right, and every referenced source held.
    const auto expectCounts = [&] {
        ASSERT_TRUE(model.Session.Repository()->Save());
        ImportSendFixtures::ExpectCountsMatchRecount(model.Session.Repository(),
                                                     m_Dir.path() + "/Temp/21/2101", docs);
    };

    // A grey PDF of three pages, two PDF/A and a .docx, imported as drops would be.
    const QString drop = m_Dir.path() + "/drop";
    QDir().mkpath(drop);
    ASSERT_NO_FATAL_FAILURE(WriteGreyPdf(drop + "/Releve.pdf", 3));
    ImportSendFixtures::WritePdf(drop + "/Signe.pdf", 1, {}, true);
    ImportSendFixtures::WritePdf(drop + "/Original.pdf", 1, {}, true);
    ImportSendFixtures::WriteBytes(drop + "/Contrat.docx", "docx");
    TFileImporter importer(nullptr, &m_Notices);
    importer.SetRepository([&model] { return model.Session.Repository(); });
    TSupportedFileTables tables;
    importer.AddImportHandlers(tables.Handlers());
    tables.Build();
    ASSERT_EQ(
        importer
            .ImportDroppedFiles({drop + "/Releve.pdf", drop + "/Signe.pdf", drop + "/Original.pdf"},
                                docs + "/31", tables.Classic(), false)
            .Imported.size(),
        3);
    ASSERT_EQ(
        importer.ImportDroppedFiles({drop + "/Contrat.docx"}, docs + "/GED", tables.GED(), true)
            .Imported.size(),
        1);
    model.Session.Recount();
    m_Notices.Clear();

    TQynCyFlatGriddedButton *achats = m_Frm->Trays().Bannettes().Item(0)->Bouton;
    QTest::mouseClick(achats, Qt::LeftButton);
    QTreeWidget *tree = ui.TreeViewDocs;
    const auto node = [tree](const QString &i_Name) -> QTreeWidgetItem * {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(0) == i_Name)
                return tree->topLevelItem(i);
        return nullptr;
    };
    const auto click = [tree](QTreeWidgetItem *i_Item) {
        tree->setFocus();
        tree->scrollToItem(i_Item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(i_Item).center());
    };
    ASSERT_NE(node("Releve"), nullptr);
    ASSERT_EQ(node("Releve")->childCount(), 3);

    // Del on page 2 of Releve: into the trash as a one-page document.
    const QString releve = docs + "/31/Releve.tif";
    click(node("Releve")->child(1));
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(ImportSendFixtures::TiffPageCount(releve), 2);
    EXPECT_EQ(ImportSendFixtures::TiffPageCount(docs + "/Trash/Document 0001.tif"), 1);
    EXPECT_EQ(ui.BtTrash->Counter(), 1);
    ASSERT_TRUE(Eventually([&] { return node("Releve") ? node("Releve")->childCount() : -1; }, 2));
    ASSERT_NO_FATAL_FAILURE(expectCounts());

    // The read-only PDF/A dragged from the tree onto the document-management tray.
    const auto dragOnto = [&](QWidget *i_Button) {
        QTimer::singleShot(100, [&, i_Button] {
            auto *mime = new QMimeData;
            QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, mime, Qt::LeftButton, {});
            QApplication::sendEvent(i_Button, &enter);
            QDropEvent dropped(QPointF(5, 5), Qt::MoveAction, mime, Qt::LeftButton, {});
            QApplication::sendEvent(i_Button, &dropped);
            QDrag::cancel();
            delete mime;
        });
        auto *drag = new QDrag(tree);
        drag->setMimeData(new QMimeData);
        drag->exec(Qt::MoveAction);
    };
    click(node("Signe"));
    TQynCyFlatGriddedButton *ged = ui.BtBanGED;
    dragOnto(ged);
    const QString moved = docs + "/GED/Signe.tif";
    ASSERT_TRUE(QFileInfo::exists(moved));
    EXPECT_FALSE(QFileInfo::exists(docs + "/31/Signe.tif"));
    EXPECT_EQ(node("Signe"), nullptr);
    TGEDMetadata metadata;
    ASSERT_TRUE(metadata.Load(moved, true));
    EXPECT_TRUE(metadata.ReadOnly());
    EXPECT_EQ(metadata.StrName(), QStringLiteral("Signe"));
    EXPECT_EQ(ged->Counter(), 2);
    ASSERT_NO_FATAL_FAILURE(expectCounts());

    // The .docx of the document-management tray dragged onto a journal tray: refused.
    QTest::mouseClick(ged, Qt::LeftButton);
    ASSERT_NE(node("Contrat"), nullptr);
    click(node("Contrat"));
    dragOnto(achats);
    EXPECT_TRUE(QFileInfo::exists(docs + "/GED/Contrat.docx"));
    ASSERT_FALSE(m_Notices.Notices().isEmpty());
    EXPECT_EQ(m_Notices.Notices().last().Title, QStringLiteral("Déplacement de document(s)"));
    EXPECT_EQ(m_Notices.Notices().last().Message,
              QStringLiteral("Le fichier Contrat.docx ne peut pas être déplacé."));

    // Page 1 of Releve (from its PDF) at a new threshold through the threshold window.
    QTest::mouseClick(achats, Qt::LeftButton);
    click(node("Releve")->child(0));
    ASSERT_TRUE(ui.BtImageProcessing->isVisible());
    bool shown = false;
    AnswerThresholdWindow(200, &shown);
    QTest::mouseClick(ui.BtImageProcessing, Qt::LeftButton);
    EXPECT_TRUE(shown);
    const auto releveRefs = TDocumentRef::Load(releve, nullptr, false);
    ASSERT_EQ(releveRefs->GetPageCount(), 2);
    EXPECT_EQ(releveRefs->GetPageRefList().MyGetItem(0)->GetThreshold(), 200);
    EXPECT_EQ(releveRefs->GetPageRefList().MyGetItem(1)->GetThreshold(), 170);
    ASSERT_NO_FATAL_FAILURE(expectCounts());

    // The PDF/A unlocked: the question, then its metadata file says it is no longer read-only.
    click(node("Original"));
    ASSERT_TRUE(ui.btUnlockDocument->isVisible());
    EXPECT_EQ(ui.btUnlockDocument->toolTip(), QStringLiteral("Passer le document en modification"));
    m_Dialogs->QueueAnswer(QynDialogResult::Yes);
    QTest::mouseClick(ui.btUnlockDocument, Qt::LeftButton);
    ASSERT_FALSE(m_Dialogs->Requests().isEmpty());
    EXPECT_TRUE(m_Dialogs->Requests().last().Message.startsWith(
        QStringLiteral("Si vous dévérouillez ce PDF")));
    TMyMetadata unlocked;
    ASSERT_TRUE(unlocked.Load(docs + "/31/Original.tif", true));
    EXPECT_FALSE(unlocked.ReadOnly());
    EXPECT_FALSE(model.Documents.IsReadOnly(model.Documents.IndexOfName("Original")));
    EXPECT_FALSE(ui.PanReadOnlyDoc->isVisible());
    EXPECT_FALSE(ui.btUnlockDocument->isVisible());
    ASSERT_NO_FATAL_FAILURE(expectCounts());
}

// Cancel while the feeder runs: the window is busy meanwhile, the pages that arrived are kept
// in their documents, and the user is told.
TEST_F(MainWindowEndToEnd, CancelledScanKeepsWhatArrived)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireUi &ui = m_Frm->Ui();
    auto *cancel = m_Frm->findChild<QPushButton *>(QStringLiteral("BtAnnulerTraitement"));
    ASSERT_NE(cancel, nullptr);
    // Slow reads (small reads, 100 ms each): the feeder is still busy when the first page is
    // shown and Cancel is pressed.
    m_ExtraOptions = {{"read-limit", "yes"},
                      {"read-limit-size", "4096"},
                      {"read-delay", "yes"},
                      {"read-delay-duration", "100000"}};
    bool busyWhileScanning = false;
    QObject::connect(m_ScanEngine.get(), &TScanEngine::PageAcquired, m_Frm.get(),
                     [&](const QImage &, int i_Number) {
                         if (i_Number != 1)
                             return;
                         busyWhileScanning =
                             !ui.PanAll->isEnabled() && cancel->isVisible() && !m_Frm->CanClick();
                         QTest::mouseClick(cancel, Qt::LeftButton);
                     });
    m_Frm->Scan().SBToutNumeriserClick();
    EXPECT_TRUE(busyWhileScanning);
    const TScanOutcome &outcome = m_Frm->Scan().LastOutcome();
    EXPECT_EQ(outcome.Status, scanner::ScanStatus::Cancelled);
    ASSERT_GE(outcome.iPagesKept, 1);
    EXPECT_LT(outcome.iPagesKept, 10);
    const QString tray = Documents("21", "2101") + "/Documents à classer";
    int pages = 0;
    for (const QString &name : QDir(tray).entryList({"*.tif"}, QDir::Files))
        pages += PageInks(tray + "/" + name).size();
    EXPECT_EQ(pages, outcome.iPagesKept);
    ASSERT_EQ(m_Dialogs->Requests().size(), 1);
    EXPECT_EQ(m_Dialogs->Requests()[0].Message,
              QStringLiteral("La numérisation a été annulée.\nLes pages déjà numérisées ont été "
                             "enregistrées (%1).")
                  .arg(outcome.iPagesKept));
    EXPECT_TRUE(ui.PanAll->isEnabled());
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_TRUE(m_Frm->CanClick());
}

// Closing the window while the feeder runs stops the scan within a moment: the program does
// not stay behind, scanning the rest of the batch, after its window went.
TEST_F(MainWindowEndToEnd, ClosingDuringAScanStopsIt)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    // Slow reads: the ten pages of the feeder would take far longer than the wait below.
    m_ExtraOptions = {{"read-limit", "yes"},
                      {"read-limit-size", "4096"},
                      {"read-delay", "yes"},
                      {"read-delay-duration", "100000"}};
    QElapsedTimer sinceClose;
    QObject::connect(m_ScanEngine.get(), &TScanEngine::PageAcquired, m_Frm.get(),
                     [&](const QImage &, int i_Number) {
                         if (i_Number == 1 && !sinceClose.isValid()) {
                             sinceClose.start();
                             m_Frm->close();
                         }
                     });
    m_Frm->Scan().SBToutNumeriserClick();
    ASSERT_TRUE(sinceClose.isValid()) << "no page arrived";
    // The worker ends after its current read.
    ASSERT_TRUE(Eventually([&] { return m_ScanEngine->IsBusy(); }, false));
    m_ScanEngine->WaitForAcquisition();
    EXPECT_LT(sinceClose.elapsed(), 5000);
    EXPECT_LT(m_Frm->Scan().LastOutcome().iPagesKept, 10);
}

// The tree lists i_Names as its documents, with i_Pages page nodes each.
void ExpectTreeShows(const QTreeWidget *i_Tree, const QStringList &i_Names,
                     const QList<int> &i_Pages)
{
    QStringList names;
    QList<int> pages;
    for (int i = 0; i < i_Tree->topLevelItemCount(); ++i) {
        names << i_Tree->topLevelItem(i)->text(0);
        pages << i_Tree->topLevelItem(i)->childCount();
    }
    EXPECT_EQ(names, i_Names);
    EXPECT_EQ(pages, i_Pages);
}

// Moves the real pointer to i_At (global) with xdotool, then does i_Then there (for instance
// {"click", "3"}); true once xdotool ended well. The program's events are handled meanwhile.
bool PointerAt(QPoint i_At, const QStringList &i_Then)
{
    QProcess xdotool;
    xdotool.start("xdotool",
                  QStringList{"mousemove", QString::number(i_At.x()), QString::number(i_At.y())} +
                      i_Then);
    if (!xdotool.waitForStarted(5000) ||
        !Eventually([&] { return xdotool.state() == QProcess::NotRunning; }, true))
        return false;
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

// The middle of a shown menu's item, global.
QPoint OnMenuItem(const QMenu *i_Menu, QAction *i_Action)
{
    EXPECT_TRUE(i_Action->isVisible() && i_Action->isEnabled())
        << i_Action->objectName().toStdString();
    return i_Menu->mapToGlobal(i_Menu->actionGeometry(i_Action).center());
}

// Editing in the tray: two imported documents (3 and 2 pages) merged into Document 0001 of 5
// pages, split by 2 into three parts, page 2 of the first part dragged onto the third part,
// then the second part's last page dropped below the last node. After each step the tree lists
// the folder's documents with their page counts, the .docref and .mdt files follow the
// renderings, and the reference counts equal a recount of every .docref.
TEST_F(MainWindowEndToEnd, MergeSplitAndDragPagesInTheTree)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireUi &ui = m_Frm->Ui();
    TAcquireModel &model = m_Frm->Model();
    const QString docs = Documents("21", "2101");
    const QString tray = docs + "/31";

    for (const auto &[name, count] : {std::pair<QString, int>{"A.tif", 3}, {"B.tif", 2}}) {
        QList<QImage> pages;
        for (int i = 0; i < count; ++i) {
            QImage page(100 + 10 * i, 150, QImage::Format_Mono);
            page.fill(1);
            pages.append(page);
        }
        imaging::TiffPageParams g4;
        g4.compression = imaging::TiffCompression::G4;
        g4.bitsPerSample = 1;
        QString error;
        const QString source = m_Dir.path() + "/" + name;
        ASSERT_TRUE(imaging::TiffWriter::writeAll(source, pages, g4, &error));
        ASSERT_NO_FATAL_FAILURE(ImportIntoTray(model, &m_Notices, source, tray));
    }
    model.Session.Recount();
    TQynCyFlatGriddedButton *achats = m_Frm->Trays().Bannettes().Item(0)->Bouton;
    QTest::mouseClick(achats, Qt::LeftButton);
    QTreeWidget *tree = ui.TreeViewDocs;
    ASSERT_EQ(tree->topLevelItemCount(), 2);

    const auto shows = [&](const QStringList &i_Names, const QList<int> &i_Pages) {
        ExpectTreeShows(tree, i_Names, i_Pages);
        EXPECT_EQ(achats->Counter(), i_Names.size());
        for (int i = 0; i < i_Names.size(); ++i) {
            const QString file = tray + "/" + i_Names[i] + ".tif";
            auto reader = imaging::TiffReader::open(file, nullptr);
            EXPECT_TRUE(reader && reader->pageCount() == i_Pages[i]) << file.toStdString();
            EXPECT_EQ(model.Session.Repository()->LoadDocumentRef(file, 0)->GetPageCount(),
                      i_Pages[i]);
            EXPECT_TRUE(QFileInfo::exists(tray + "/metadatas/" + i_Names[i] + ".tif.mdt"));
        }
        EXPECT_EQ(QDir(tray).entryList({"*.tif"}, QDir::Files).size(), i_Names.size());
        EXPECT_EQ(QDir(tray).entryList({"*.docref"}, QDir::Files).size(), i_Names.size());
        const auto dsm =
            std::dynamic_pointer_cast<TDocumentSourceManager>(model.Session.Repository());
        ASSERT_TRUE(dsm);
        EXPECT_EQ(dsm->GetFileCount(), 2);
        ImportSendFixtures::ExpectCountsMatchRecount(model.Session.Repository(),
                                                     m_Dir.path() + "/Temp/21/2101", docs);
    };
    const auto click = [&](QTreeWidgetItem *i_Node, Qt::KeyboardModifiers i_Keys = {}) {
        tree->scrollToItem(i_Node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, i_Keys,
                          tree->visualItemRect(i_Node).center());
    };
    // The context menu opened by a right click of the real pointer on the current node, and
    // the item clicked in it (through its submenu when it has one).
    const auto menu = [&](QAction *i_Action, QMenu *i_Submenu = nullptr) {
        m_Frm->raise();
        m_Frm->activateWindow();
        const QTreeWidgetItem *node = tree->currentItem();
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(PointerAt(tree->viewport()->mapToGlobal(tree->visualItemRect(node).center()),
                              {"click", "3"}));
        QMenu *popup = ui.PpmTreeView;
        ASSERT_TRUE(Eventually([&] { return popup->isVisible(); }, true));
        if (i_Submenu) {
            ASSERT_TRUE(PointerAt(OnMenuItem(popup, i_Submenu->menuAction()), {}));
            ASSERT_TRUE(Eventually([&] { return i_Submenu->isVisible(); }, true));
            popup = i_Submenu;
        }
        ASSERT_TRUE(PointerAt(OnMenuItem(popup, i_Action), {"click", "1"}));
        ASSERT_TRUE(Eventually([&] { return ui.PpmTreeView->isVisible(); }, false));
    };
    // The tree's selection dragged from its current node and dropped at a node (nullptr: below
    // the last one).
    const auto drop = [&](QTreeWidgetItem *i_Node) {
        const QPoint at = i_Node ? tree->visualItemRect(i_Node).center()
                                 : QPoint(5, tree->viewport()->height() - 3);
        const QPoint from = tree->visualItemRect(tree->currentItem()).center();
        ASSERT_TRUE(DragTreeSelection(tree, tree->viewport(), from, tree->viewport(), at));
    };

    // Merge: both documents, tree order.
    tree->setFocus();
    click(tree->topLevelItem(0));
    click(tree->topLevelItem(1), Qt::ControlModifier);
    ASSERT_NO_FATAL_FAILURE(menu(ui.MenuAction(TreeMenuItem::MergeDocuments)));
    ASSERT_NO_FATAL_FAILURE(shows({"Document 0001"}, {5}));
    EXPECT_FALSE(QFileInfo::exists(tray + "/A.docref"));
    EXPECT_FALSE(QFileInfo::exists(tray + "/metadatas/B.tif.mdt"));

    // Split by 2.
    click(tree->topLevelItem(0));
    ASSERT_NO_FATAL_FAILURE(menu(ui.PMIDocSplit[1], ui.PMISplitDoc));
    ASSERT_NO_FATAL_FAILURE(
        shows({"Document 0001__001", "Document 0001__002", "Document 0001__003"}, {2, 2, 1}));

    // Page 2 of the first part onto the third part: after its only page.
    tree->topLevelItem(0)->setExpanded(true);
    tree->topLevelItem(2)->setExpanded(true);
    click(tree->topLevelItem(0)->child(1));
    ASSERT_EQ(model.Documents.Current(), 0);
    ASSERT_NO_FATAL_FAILURE(drop(tree->topLevelItem(2)->child(0)));
    ASSERT_NO_FATAL_FAILURE(
        shows({"Document 0001__001", "Document 0001__002", "Document 0001__003"}, {1, 2, 2}));

    // The second part's last page below the last node: a new document Document 0002. (A
    // document's only page cannot go there: that would only rename its document.)
    tree->topLevelItem(1)->setExpanded(true);
    click(tree->topLevelItem(1)->child(1));
    ASSERT_EQ(model.Documents.Current(), 1);
    ASSERT_NO_FATAL_FAILURE(drop(nullptr));
    ASSERT_NO_FATAL_FAILURE(
        shows({"Document 0001__001", "Document 0001__002", "Document 0001__003", "Document 0002"},
              {1, 1, 2, 1}));
    EXPECT_TRUE(m_Dialogs->Requests().isEmpty());
}

// Thumbnails drag the tree's selection: page 2 of A pressed in the document view and dragged
// onto document B in the tree moves to B's end, a page of B dragged onto the Ventes button
// becomes a document of that tray; documents C and D selected in the tray view and
// dragged by C onto the Ventes button move to that tray, and A goes the same way with the real
// pointer (an X drag driven by xdotool). A press beside the thumbnails starts no drag. Files,
// .docref, .mdt, counters, the tree and the reference counts follow.
TEST_F(MainWindowEndToEnd, DragPagesAndDocumentsFromTheThumbnailViews)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireUi &ui = m_Frm->Ui();
    TAcquireModel &model = m_Frm->Model();
    const QString docs = Documents("21", "2101");
    const QString tray = docs + "/31";

    for (const auto &[name, widths] : {std::pair<QString, QList<int>>{"A.tif", {100, 110, 120}},
                                       {"B.tif", {200, 210}},
                                       {"C.tif", {300}},
                                       {"D.tif", {400}}}) {
        const QString source = m_Dir.path() + "/" + name;
        ASSERT_NO_FATAL_FAILURE(PageWidthFixtures::WritePages(source, widths));
        ASSERT_NO_FATAL_FAILURE(ImportIntoTray(model, &m_Notices, source, tray));
    }
    model.Session.Recount();
    TQynCyFlatGriddedButton *achats = m_Frm->Trays().Bannettes().Item(0)->Bouton;
    TQynCyFlatGriddedButton *ventes = m_Frm->Trays().Bannettes().Item(1)->Bouton;
    QTest::mouseClick(achats, Qt::LeftButton);
    QTreeWidget *tree = ui.TreeViewDocs;
    ASSERT_EQ(tree->topLevelItemCount(), 4);
    const auto expectCounts = [&] {
        ASSERT_TRUE(model.Session.Repository()->Save());
        ImportSendFixtures::ExpectCountsMatchRecount(model.Session.Repository(),
                                                     m_Dir.path() + "/Temp/21/2101", docs);
    };
    const auto shows = [&](const QStringList &i_Names, const QList<int> &i_Pages) {
        ExpectTreeShows(tree, i_Names, i_Pages);
        for (int i = 0; i < i_Names.size(); ++i) {
            const QString file = tray + "/" + i_Names[i] + ".tif";
            EXPECT_EQ(model.Session.Repository()->LoadDocumentRef(file, 0)->GetPageCount(),
                      i_Pages[i]);
        }
    };

    const auto thumbnail = [](QListWidget *i_View, int i_Row) {
        i_View->scrollToItem(i_View->item(i_Row));
        return i_View->visualItemRect(i_View->item(i_Row)).center();
    };

    // A's pages in the document view; page 2 dragged onto B's node.
    tree->setFocus();
    tree->scrollToItem(tree->topLevelItem(0));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->topLevelItem(0)).center());
    QListWidget *pages = ui.ImageEnMViewDoc;
    ASSERT_EQ(model.Documents.Current(), 0);
    ASSERT_TRUE(pages->isVisible());
    ASSERT_EQ(pages->count(), 3);
    ASSERT_TRUE(Eventually([&] { return !pages->visualItemRect(pages->item(2)).isEmpty(); }, true));
    // Beside the thumbnails: no drag, nothing moved.
    EXPECT_FALSE(
        DragTreeSelection(tree, pages->viewport(),
                          QPoint(pages->viewport()->width() - 3, pages->viewport()->height() - 3),
                          tree->viewport(), {}));
    ASSERT_NO_FATAL_FAILURE(shows({"A", "B", "C", "D"}, {3, 2, 1, 1}));
    const QPoint onB = tree->visualItemRect(tree->topLevelItem(1)).center();
    QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, thumbnail(pages, 1));
    ASSERT_EQ(tree->currentItem(), tree->topLevelItem(0)->child(1));
    {
        // The same kind of drag coming from another program carries none of this selection.
        QMimeData mime;
        mime.setData(TAcquireEditController::TreeDragMimeType, {});
        QDragEnterEvent enter(onB, Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent over(onB, Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &over);
        EXPECT_FALSE(over.isAccepted());
        QDropEvent dropped(QPointF(onB), Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &dropped);
        QCoreApplication::sendPostedEvents(); // what a drop posts has run: nothing changed
        ASSERT_NO_FATAL_FAILURE(shows({"A", "B", "C", "D"}, {3, 2, 1, 1}));
    }
    ASSERT_TRUE(
        DragTreeSelection(tree, pages->viewport(), thumbnail(pages, 1), tree->viewport(), onB));
    ASSERT_TRUE(Eventually([&] { return tree->topLevelItem(1)->childCount(); }, 3));
    ASSERT_NO_FATAL_FAILURE(shows({"A", "B", "C", "D"}, {2, 3, 1, 1}));
    EXPECT_EQ(PageWidthFixtures::Widths(tray + "/A.tif"), (QList<int>{100, 120}));
    EXPECT_EQ(PageWidthFixtures::Widths(tray + "/B.tif"), (QList<int>{200, 210, 110}));
    EXPECT_EQ(achats->Counter(), 4);
    ASSERT_NO_FATAL_FAILURE(expectCounts());

    // B is open now; its page 2 dragged from the document view onto the Ventes button becomes
    // a one-page document there.
    ASSERT_EQ(model.Documents.Current(), 1);
    ASSERT_TRUE(Eventually([&] { return pages->count(); }, 3));
    ASSERT_TRUE(Eventually([&] { return !pages->visualItemRect(pages->item(2)).isEmpty(); }, true));
    ASSERT_TRUE(
        DragTreeSelection(tree, pages->viewport(), thumbnail(pages, 1), ventes, QPoint(5, 5)));
    ASSERT_TRUE(Eventually([&] { return tree->topLevelItem(1)->childCount(); }, 2));
    ASSERT_NO_FATAL_FAILURE(shows({"A", "B", "C", "D"}, {2, 2, 1, 1}));
    EXPECT_EQ(PageWidthFixtures::Widths(tray + "/B.tif"), (QList<int>{200, 110}));
    EXPECT_EQ(PageWidthFixtures::Widths(docs + "/32/Document 0001.tif"), (QList<int>{210}));
    EXPECT_EQ(model.Session.Repository()
                  ->LoadDocumentRef(docs + "/32/Document 0001.tif", 0)
                  ->GetPageCount(),
              1);
    EXPECT_EQ(achats->Counter(), 4);
    EXPECT_EQ(ventes->Counter(), 1);
    ASSERT_NO_FATAL_FAILURE(expectCounts());

    // The tray view: C and D selected, dragged by C onto the Ventes button; both go.
    QTest::mouseClick(achats, Qt::LeftButton);
    QListWidget *documents = ui.ImageEnMViewClasseur;
    ASSERT_TRUE(documents->isVisible());
    ASSERT_EQ(documents->count(), 4);
    ASSERT_TRUE(
        Eventually([&] { return !documents->visualItemRect(documents->item(3)).isEmpty(); }, true));
    QTest::mouseClick(documents->viewport(), Qt::LeftButton, {}, thumbnail(documents, 2));
    QTest::mouseClick(documents->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      thumbnail(documents, 3));
    ASSERT_EQ(tree->selectedItems().size(), 2);
    ASSERT_TRUE(DragTreeSelection(tree, documents->viewport(), thumbnail(documents, 2), ventes,
                                  QPoint(5, 5)));
    ASSERT_TRUE(Eventually([&] { return tree->topLevelItemCount(); }, 2));
    ASSERT_NO_FATAL_FAILURE(shows({"A", "B"}, {2, 2}));
    for (const auto &[name, width] : {std::pair<QString, int>{"C", 300}, {"D", 400}}) {
        const QString moved = docs + "/32/" + name + ".tif";
        EXPECT_EQ(PageWidthFixtures::Widths(moved), (QList<int>{width}));
        EXPECT_EQ(model.Session.Repository()->LoadDocumentRef(moved, 0)->GetPageCount(), 1);
        EXPECT_TRUE(QFileInfo::exists(docs + "/32/metadatas/" + name + ".tif.mdt"));
        for (const QString &gone : {"/31/" + name + ".tif", "/31/" + name + ".docref",
                                    "/31/metadatas/" + name + ".tif.mdt"})
            EXPECT_FALSE(QFileInfo::exists(docs + gone)) << gone.toStdString();
    }
    EXPECT_EQ(achats->Counter(), 2);
    EXPECT_EQ(ventes->Counter(), 3);

    EXPECT_EQ(documents->count(), 2);
    ASSERT_NO_FATAL_FAILURE(expectCounts());

    // A with the real pointer: xdotool presses on its thumbnail and drags it onto Ventes, the X
    // drag carrying it as a user's hand would.
    m_Frm->raise();
    m_Frm->activateWindow();
    const QPoint from = documents->viewport()->mapToGlobal(thumbnail(documents, 0));
    const QPoint to = ventes->mapToGlobal(ventes->rect().center());
    const auto at = [](QPoint i_At) {
        return QStringList{"mousemove", QString::number(i_At.x()), QString::number(i_At.y()),
                           "sleep", "0.3"};
    };
    QProcess hand;
    hand.start("xdotool", at(from) + QStringList{"mousedown", "1"} + at(from + QPoint(2, 1)) +
                              at(from + QPoint(20, 20)) + at(to) + at(to + QPoint(3, 3)) +
                              QStringList{"mouseup", "1"});
    ASSERT_TRUE(hand.waitForStarted(5000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return hand.state() == QProcess::NotRunning && tree->topLevelItemCount() == 1; },
        20000));
    ASSERT_NO_FATAL_FAILURE(shows({"B"}, {2}));
    EXPECT_EQ(PageWidthFixtures::Widths(docs + "/32/A.tif"), (QList<int>{100, 120}));
    EXPECT_FALSE(QFileInfo::exists(tray + "/A.tif"));
    EXPECT_EQ(achats->Counter(), 1);
    EXPECT_EQ(ventes->Counter(), 4);
    ASSERT_NO_FATAL_FAILURE(expectCounts());
    EXPECT_TRUE(m_Dialogs->Requests().isEmpty());
}

} // namespace

namespace {

// Drags i_Files from a program of its own (as a file manager offers them) to the screen point
// i_To, with the mouse moved by xdotool. Answers the drop action the source saw (1: a copy, 0:
// refused; -1: no drop), once it saw it and, for a copy, i_Arrived() held within 20 s. The
// source stays up until then: the target reads the dropped data from it.
int DropFromOtherProgram(const QStringList &i_Files, QPoint i_To,
                         const std::function<bool()> &i_Arrived)
{
    QProcess source;
    int action = ::DropFromOtherProgram(
        QStringLiteral(QYN_DRAG_SOURCE), i_Files, i_To, QProcessEnvironment::systemEnvironment(),
        [](const std::function<bool()> &i_Condition, int i_Timeout_ms) {
            return QTest::qWaitFor(i_Condition, i_Timeout_ms);
        },
        &source);
    if (action == 1 && !QTest::qWaitFor(i_Arrived, 20000))
        action = -1;
    source.kill();
    source.waitForFinished(2000);
    return action;
}

// The same onto the middle of i_Target; true once the drop was taken and i_Arrived() held.
bool DragFromOtherProgram(const QStringList &i_Files, QWidget *i_Target,
                          const std::function<bool()> &i_Arrived)
{
    return DropFromOtherProgram(i_Files, i_Target->mapToGlobal(i_Target->rect().center()),
                                i_Arrived) == 1;
}

} // namespace

// Files dropped from another program: a 3-page PDF on a journal tray, a .docx on the
// document-management tray; "Envoyer" and Yes: the uploads with their fields, the summary, the
// archive with its metadata, the trays recounted, the unfiled tray shown, and reference counts
// equal to a recount of every .docref.
TEST_F(MainWindowEndToEnd, DropFromAnotherProgramThenSend)
{
    TRestSendServer sendServer(m_Rest.get());
    TRestSendServer sendServerGED(m_RestGED.get(), m_Rest.get());
    m_Frm->SetSendServers(&sendServer, &sendServerGED);
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("ged@example.test"));
    TAcquireModel &model = m_Frm->Model();
    const QString drop = m_Dir.path() + "/drop";
    ImportSendFixtures::WritePdf(drop + "/Facture.pdf", 3);
    ImportSendFixtures::WriteBytes(drop + "/Lettre.docx", "docx bytes");

    const int journal = model.Session.IndexOfFolder("31");
    model.Session.SetCurrentTray(journal);
    ASSERT_TRUE(DragFromOtherProgram({drop + "/Facture.pdf"}, m_Frm->Ui().TreeViewDocs->viewport(),
                                     [&] { return model.Documents.Count() == 1; }));
    EXPECT_EQ(model.Documents.At(0).PageCount, 3);
    EXPECT_EQ(model.Session.Trays()[journal].Count, 1);
    EXPECT_EQ(m_Frm->Ui().TreeViewDocs->topLevelItemCount(), 1);

    const int ged = model.Session.IndexOf(TrayKind::Ged);
    ASSERT_GE(ged, 0);
    model.Session.SetCurrentTray(ged);
    ASSERT_TRUE(DragFromOtherProgram({drop + "/Lettre.docx"}, m_Frm->Ui().TreeViewDocs->viewport(),
                                     [&] { return model.Documents.Count() == 1; }));
    EXPECT_EQ(model.Session.Trays()[ged].Count, 1);

    m_Dialogs->QueueAnswer(QynDialogResult::Yes);
    m_Frm->Ui().BtEnvoyer->click();
    const auto uploads = m_Standin->Uploads();
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(RequestCount("POST", "send-documents"), 1);
    const auto &fields = uploads[0].Fields;
    ASSERT_GE(fields.size(), 4u);
    EXPECT_EQ(fields[0].Name, "document[company]");
    EXPECT_EQ(fields[1].Name, "document[book]");
    EXPECT_EQ(fields[1].Value, "31");
    EXPECT_EQ(scanningtest::pdfA1bReportOfBytes(uploads[0].FileContent), "");
    EXPECT_EQ(uploads[1].FileContent, "docx bytes");
    EXPECT_EQ(model.Session.CurrentTray(), model.Session.IndexOf(TrayKind::Unclassified));
    EXPECT_EQ(model.Session.Trays()[journal].Count, 0);
    EXPECT_EQ(model.Session.Trays()[ged].Count, 0);
    const QString archive = model.Session.Folders().Archive;
    for (const QString &tray : {QString("31"), QString("GED")}) {
        const QStringList days =
            QDir(archive + "/" + tray).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        ASSERT_EQ(days.size(), 1) << tray.toStdString();
        EXPECT_EQ(QDir(archive + "/" + tray + "/" + days[0]).entryList(QDir::Files).size(), 1);
        EXPECT_EQ(
            QDir(archive + "/" + tray + "/" + days[0] + "/metadatas").entryList(QDir::Files).size(),
            1);
    }
    ImportSendFixtures::ExpectCountsMatchRecount(model.Session.Repository(),
                                                 model.Session.Folders().Temp,
                                                 model.Session.Folders().Documents);
    m_Frm->SetSendServers(nullptr, nullptr);
}

namespace {

// A point of the top bar left of "Aide" where no control lies (the bar itself).
QPoint TopBarGap(const TAcquireUi &i_Ui)
{
    const QWidget *bar = i_Ui.PanTop;
    const int y = bar->height() / 2;
    for (int x = bar->width() * 2 / 3; x > 0; x -= 4) {
        if (bar->childAt(x, y) == nullptr && bar->childAt(x + 8, y) == nullptr &&
            bar->childAt(x - 8, y) == nullptr)
            return bar->mapToGlobal(QPoint(x, y));
    }
    return bar->mapToGlobal(QPoint(bar->width() / 2, y));
}

// Runs the message loop as the program does and asks i_Window to close the way a window manager
// does, from a process of its own, once the loop runs. Answers the loop's exit code: 0 when the
// close ended it, -1 when it still ran after the deadline.
int CloseFromWindowManager(QWidget *i_Window, int i_iDeadline_ms = 20000)
{
    QProcess close;
    const QString id = QString::number(i_Window->winId());
    QTimer::singleShot(0, &close,
                       [&close, id] { close.start(QStringLiteral(QYN_WM_CLOSE), {id}); });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    deadline.start(i_iDeadline_ms);
    const int code = QApplication::exec();
    close.waitForFinished(5000);
    return code;
}

} // namespace

// Files dropped from another program anywhere on the window go into the current tray: on a
// tray button that is not the current one, on the top bar left of "Aide"; on the trash they go
// into the unfiled tray. The drop returns at once (the source sees it taken) and the import
// follows.
TEST_F(MainWindowEndToEnd, DropAnywhereOnTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireUi &ui = m_Frm->Ui();
    TAcquireModel &model = m_Frm->Model();
    const QString drop = m_Dir.path() + "/drop";
    for (const char *name : {"Achat.pdf", "Barre.pdf", "Corbeille.pdf"})
        ImportSendFixtures::WritePdf(drop + "/" + name, 1);
    const int achats = model.Session.IndexOfFolder("31");
    const int ventes = model.Session.IndexOfFolder("32");
    const int unfiled = model.Session.IndexOf(TrayKind::Unclassified);
    model.Session.SetCurrentTray(achats);
    auto center = [](QWidget *w) { return w->mapToGlobal(w->rect().center()); };
    const QString docs = Documents("21", "2101");

    const struct
    {
        const char *File;
        std::function<QPoint()> At;
        int iTray; // where the document lands
    } cases[] = {
        {"Achat", [&] { return center(m_Frm->Trays().ButtonOf(ventes)); }, achats},
        {"Barre", [&] { return TopBarGap(ui); }, achats},
        {"Corbeille", [&] { return center(ui.BtTrash); }, unfiled},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.File);
        const QString file =
            docs + "/" + model.Session.Trays()[c.iTray].FolderName + "/" + c.File + ".tif";
        ASSERT_EQ(DropFromOtherProgram({drop + "/" + c.File + ".pdf"}, c.At(),
                                       [&] { return QFileInfo::exists(file); }),
                  1);
        ASSERT_TRUE(Eventually([&] { return ui.cyProgPanDragNDrop->isHidden(); }, true));
        EXPECT_EQ(model.Session.CurrentTray(), c.iTray);
    }
    EXPECT_EQ(model.Session.Trays()[achats].Count, 2);
    EXPECT_EQ(model.Session.Trays()[unfiled].Count, 1);
    EXPECT_EQ(model.Session.Trays()[ventes].Count, 0);
    EXPECT_EQ(model.Session.Trays()[model.Session.IndexOf(TrayKind::Trash)].Count, 0);
    EXPECT_TRUE(m_Notices.Notices().isEmpty());
}

// Qt drops a window manager's close request, with no close event, for a window it believes
// blocked by a modal window. A window shown modal that loses its modality while shown stays in
// Qt's list of modal windows once hidden (like a web view's "Offscreen" frame): the main window
// is then held blocked with no box on screen. The close-request watch traces the request and the
// modal windows, and carries the close out; a box on screen still holds it back.
TEST_F(MainWindowEndToEnd, CloseRequestHeldBackByAHiddenModalWindowStillEndsTheLoop)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    const TTraceCapture trace(m_Dir.filePath("close-trace.log"));
    const TCloseRequestWatch watch;
    {
        QWindow shown;
        shown.setTitle(QStringLiteral("Boîte"));
        shown.setModality(Qt::ApplicationModal);
        shown.resize(40, 40);
        shown.show();
        ASSERT_EQ(CloseFromWindowManager(m_Frm.get(), 3000), -1) << "closed under a shown box";
        EXPECT_TRUE(m_Frm->isVisible());
    }
    QWindow stale;
    stale.setTitle(QStringLiteral("Offscreen"));
    stale.setModality(Qt::ApplicationModal);
    stale.resize(40, 40);
    stale.show();
    stale.setModality(Qt::NonModal);
    stale.hide();
    ASSERT_EQ(QGuiApplication::modalWindow(), &stale) << "Qt forgot the hidden window";
    EXPECT_EQ(CloseFromWindowManager(m_Frm.get()), 0);
    EXPECT_FALSE(m_Frm->isVisible());
    const QString text = trace.Text();
    EXPECT_TRUE(text.contains("Close request 2 dropped by Qt")) << text.toStdString();
    EXPECT_TRUE(text.contains("modal window of Qt: QWindow \"Offscreen\" (non-modal, hidden)"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Close request 2 carried out by the program"));
}

// A window-manager close that comes while the application's thread is held (a long step of the
// program's own) ends the loop soon after the thread is free, also when the step showed the
// processing panel: Qt's X connection may have used up its wake-up meanwhile, and a loop turned
// without user input sets such a request aside unread. Both used to hold the close until the
// next X event, for ever on an idle desktop.
TEST_F(MainWindowEndToEnd, CloseWhileTheThreadIsHeldEndsTheLoopOnceItIsFree)
{
    const TCloseRequestWatch watch;
    for (int i = 0; i < 6; ++i) {
        const bool withPanel = i % 2 == 1;
        SCOPED_TRACE(std::to_string(i) +
                     (withPanel ? ": processing panel shown" : ": thread held"));
        if (i > 0) {
            ASSERT_NO_FATAL_FAILURE(CreateWindow());
        }
        ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
        const QString id = QString::number(m_Frm->winId());
        QElapsedTimer sinceFree;
        QTimer::singleShot(0, m_Frm.get(), [this, withPanel, id, &sinceFree] {
            // The request is sent, then the thread is held while it reaches the program.
            ASSERT_EQ(QProcess::execute(QStringLiteral(QYN_WM_CLOSE), {id}), 0);
            QThread::msleep(1000);
            if (withPanel) {
                m_Frm->Busy().ShowProcessingPanel(true);
                m_Frm->Busy().ShowProcessingPanel(false);
            }
            sinceFree.start();
        });
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
        deadline.start(5000 * kBuildSlowdown);
        ASSERT_EQ(QApplication::exec(), 0) << "the close was held";
        EXPECT_LT(sinceFree.elapsed(), 1000 * kBuildSlowdown);
    }
}

// A window-manager close after a drop from another program, taken or refused, ends the message
// loop every time: twenty closes after a drop on the top bar, on the tray view, and a drag that
// offers no file (refused everywhere).
TEST_F(MainWindowEndToEnd, CloseAfterDropsEndsTheProgram)
{
    const QString drop = m_Dir.path() + "/drop";
    ImportSendFixtures::WritePdf(drop + "/Facture.pdf", 1);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE("close " + std::to_string(i + 1));
        if (i > 0) {
            ASSERT_NO_FATAL_FAILURE(CreateWindow());
        }
        ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
        TAcquireUi &ui = m_Frm->Ui();
        TAcquireModel &model = m_Frm->Model();
        const int before = model.Documents.Count();
        const auto arrived = [&] { return model.Documents.Count() > before; };
        switch (i % 3) {
        case 0:
            ASSERT_GE(DropFromOtherProgram({drop + "/Facture.pdf"}, TopBarGap(ui), arrived), 0);
            break;
        case 1:
            ASSERT_EQ(DropFromOtherProgram({"text:Facture"}, TopBarGap(ui), arrived), 0);
            break;
        default:
            ASSERT_EQ(DropFromOtherProgram({drop + "/Facture.pdf"},
                                           ui.PanHelp->mapToGlobal(ui.PanHelp->rect().center()),
                                           arrived),
                      1);
            break;
        }
        ASSERT_TRUE(Eventually([&] { return ui.cyProgPanDragNDrop->isHidden(); }, true));
        EXPECT_EQ(CloseFromWindowManager(m_Frm.get()), 0);
    }
}

// A long import stops at "Annuler" under the import gauge, clicked through the X server: two
// files dropped from another program, the first a PDF of under a kilobyte that holds 1 GiB of
// drawing operators (minutes of Ghostscript). Ghostscript ends at once, the panel closes, no
// box is shown, and neither file leaves a document, a tray file or a repository entry.
TEST_F(MainWindowEndToEnd, AnnulerStopsALongImport)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireUi &ui = m_Frm->Ui();
    TAcquireModel &model = m_Frm->Model();
    const QString drop = m_Dir.path() + "/drop";
    ImportSendFixtures::WriteBytes(drop + "/Lourd.pdf",
                                   scanningtest::contentStreamBombPdf(qint64(1) << 30));
    ImportSendFixtures::WritePdf(drop + "/Suivant.pdf", 1);
    const int achats = model.Session.IndexOfFolder("31");
    model.Session.SetCurrentTray(achats);
    const QString tray = Documents("21", "2101") + "/31";
    const int before = model.Documents.Count();

    // The import pumps its messages while Ghostscript runs: the watch clicks from there, once
    // Ghostscript works and the button is on screen.
    TQynCyProgressionPanel *panel = ui.cyProgPanDragNDrop;
    QProcess click;
    bool bClicked = false;
    bool bButtonShown = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QPushButton *cancel = panel->CancelButton();
        if (bClicked || !panel->isVisible() || !cancel->isVisible() ||
            scanningtest::runningChildren("gs") == 0)
            return;
        bButtonShown = cancel->text() == "Annuler" &&
                       panel->geometry().contains(panel->mapToParent(cancel->geometry().center()));
        const QPoint at = cancel->mapToGlobal(cancel->rect().center());
        click.start("xdotool",
                    {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
        bClicked = true;
    });
    watch.start();
    ASSERT_EQ(DropFromOtherProgram({drop + "/Lourd.pdf", drop + "/Suivant.pdf"}, TopBarGap(ui),
                                   [&] { return bClicked && panel->isHidden(); }),
              1);
    watch.stop();
    click.waitForFinished(5000);
    EXPECT_TRUE(bButtonShown);
    EXPECT_EQ(scanningtest::runningChildren("gs"), 0);
    EXPECT_FALSE(panel->CancelButton()->isVisible());
    EXPECT_TRUE(m_Dialogs->Requests().isEmpty());
    EXPECT_EQ(model.Documents.Count(), before);
    EXPECT_TRUE(
        QDir(tray)
            .entryList({"Lourd*", "Suivant*", ".import-*"}, QDir::Files | QDir::Dirs | QDir::Hidden)
            .isEmpty());
    EXPECT_EQ(model.Session.Trays()[achats].Count, 0);
    // The window is back: the next drop imports.
    ASSERT_EQ(DropFromOtherProgram({drop + "/Suivant.pdf"}, TopBarGap(ui),
                                   [&] { return QFileInfo::exists(tray + "/Suivant.tif"); }),
              1);
}

// A window that answers a drag late, as on a loaded machine (here the test program, which is
// the window's, held still for a second and a half while the pointer hovers): the drop is made
// once it answered, not cancelled by a release that came first.
TEST_F(MainWindowEndToEnd, DropOnAWindowThatAnswersLateIsTaken)
{
    const QString drop = m_Dir.path() + "/drop";
    ImportSendFixtures::WritePdf(drop + "/Facture.pdf", 1);
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireUi &ui = m_Frm->Ui();
    TAcquireModel &model = m_Frm->Model();
    QProcess hold;
    hold.start("sh", {"-c", QStringLiteral("sleep 0.5; kill -STOP %1; sleep 1.5; kill -CONT %1")
                                .arg(QCoreApplication::applicationPid())});
    ASSERT_TRUE(hold.waitForStarted(5000));
    EXPECT_EQ(DropFromOtherProgram({drop + "/Facture.pdf"},
                                   ui.PanHelp->mapToGlobal(ui.PanHelp->rect().center()),
                                   [&] { return model.Documents.Count() == 1; }),
              1);
    hold.waitForFinished(10000); // false when its end was seen meanwhile
    EXPECT_EQ(hold.state(), QProcess::NotRunning);
}

// The window held still (no event loop: a loaded machine) from the button's release until the
// drag source counted the drop done and ended, as file managers and the like may: the drop then
// reaches the window with a source that can no longer give its data. i_WhileHeld runs once the
// source has ended, before the window moves again.
int DropWhileTheWindowIsHeld(const QStringList &i_Files, QPoint i_To,
                             const std::function<void()> &i_WhileHeld = {})
{
    const int action = ::DropFromOtherProgram(
        QStringLiteral(QYN_DRAG_SOURCE), i_Files, i_To, QProcessEnvironment::systemEnvironment(),
        [](const std::function<bool()> &i_Condition, int i_Timeout_ms) {
            return QTest::qWaitFor(i_Condition, i_Timeout_ms);
        },
        nullptr,
        [](const std::function<bool()> &i_Condition, int i_Timeout_ms) {
            QElapsedTimer elapsed;
            elapsed.start();
            while (!i_Condition()) {
                if (elapsed.hasExpired(i_Timeout_ms))
                    return false;
                QThread::msleep(10);
            }
            return true;
        });
    if (i_WhileHeld)
        i_WhileHeld();
    return action;
}

// A drop that reaches the window only once its source has ended is imported from the addresses
// the drag offered while it hovered; one whose company was left before it reached the window is
// not imported, and the user is told in French, with the file's name (the source saw a copy).
TEST_F(MainWindowEndToEnd, DropReachingTheWindowLateIsImportedOrTold)
{
    const QString drop = m_Dir.path() + "/drop";
    ImportSendFixtures::WritePdf(drop + "/Facture.pdf", 2);
    ImportSendFixtures::WritePdf(drop + "/Devis.pdf", 1);
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireUi &ui = m_Frm->Ui();
    TAcquireModel &model = m_Frm->Model();
    const int achats = model.Session.IndexOfFolder("31");
    model.Session.SetCurrentTray(achats);
    const QString tray = Documents("21", "2101") + "/31";

    ASSERT_EQ(DropWhileTheWindowIsHeld({drop + "/Facture.pdf"}, TopBarGap(ui)), 1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(tray + "/metadatas/Facture.tif.mdt"); }, 20000))
        << "the drop the source counted as copied was not imported";
    ASSERT_EQ(model.Documents.Count(), 1);
    EXPECT_EQ(model.Documents.At(0).PageCount, 2);
    EXPECT_EQ(model.Session.Trays()[achats].Count, 1);
    EXPECT_EQ(ui.TreeViewDocs->topLevelItemCount(), 1);
    EXPECT_TRUE(m_Notices.Notices().isEmpty());

    ASSERT_EQ(DropWhileTheWindowIsHeld({drop + "/Devis.pdf"}, TopBarGap(ui),
                                       [&] { model.Session.Close(); }),
              1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_Notices.Notices().isEmpty(); }, 20000))
        << "the drop the source counted as copied was lost without a word";
    EXPECT_EQ(m_Notices.Notices().last().Title, QString("Import de document(s)"));
    EXPECT_EQ(m_Notices.Notices().last().Message,
              QString::fromUtf8("Le fichier Devis.pdf n'a pas été importé : le dossier ouvert "
                                "lors du dépôt a été fermé avant que l'import ne commence."));
    EXPECT_FALSE(QFileInfo::exists(tray + "/Devis.tif"));
    QTest::qWait(300);
    EXPECT_EQ(m_Notices.Notices().size(), 1);
}

namespace {

// Screenshots of screen areas taken from the X server while a progress panel is on screen: the
// window pumps its messages during a long task, so the poll runs meanwhile.
class TShotsWhileBusy
{
public:
    TShotsWhileBusy(const QWidget *i_Panel, QList<const QWidget *> i_Areas)
    {
        m_Poll.setInterval(40);
        QObject::connect(&m_Poll, &QTimer::timeout, [this, i_Panel, i_Areas] {
            if (!i_Panel->isVisible() || m_Shots.size() >= 6)
                return;
            for (const QWidget *area : i_Areas) {
                const QPoint at = area->mapToGlobal(QPoint(0, 0));
                m_Shots << QGuiApplication::primaryScreen()
                               ->grabWindow(0, at.x(), at.y(), area->width(), area->height())
                               .toImage();
            }
        });
        m_Poll.start();
    }
    const QList<QImage> &Shots() const { return m_Shots; }

private:
    QTimer m_Poll;
    QList<QImage> m_Shots;
};

int MagentaPixels(const QImage &i_Image)
{
    int n = 0;
    for (int y = 0; y < i_Image.height(); ++y)
        for (int x = 0; x < i_Image.width(); ++x)
            n += i_Image.pixelColor(x, y) == QColor(0xFF, 0x00, 0xFF);
    return n;
}

} // namespace

// While files dropped from another program are imported, and while "Envoyer" sends them, the
// tray column and the trash keep their look (screenshots from the X server hold no pixel of the
// disabled fill); the import gauge ends full; the send ends with one readable "terminé" notice
// in the window, clear of the bottom bar's zoom and trash.
TEST_F(MainWindowEndToEnd, BusyWindowKeepsItsTraysAndEndsTheSendWithOneNotice)
{
    // The window's own notices (the fixture gives the program's skin).
    m_bWindowNotices = true;
    ASSERT_NO_FATAL_FAILURE(CreateWindow());
    TRestSendServer sendServer(m_Rest.get());
    TRestSendServer sendServerGED(m_RestGED.get(), m_Rest.get());
    m_Frm->SetSendServers(&sendServer, &sendServerGED);
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("ged@example.test"));
    TAcquireUi &ui = m_Frm->Ui();
    TAcquireModel &model = m_Frm->Model();
    const QString drop = m_Dir.path() + "/drop";
    ImportSendFixtures::WritePdf(drop + "/Facture.pdf", 3);
    ImportSendFixtures::WritePdf(drop + "/Avoir.pdf", 3);
    ImportSendFixtures::WriteBytes(drop + "/Lettre.docx", "docx bytes");
    const QList<const QWidget *> trayColumn = {ui.PanJournaux, ui.BtTrash};

    model.Session.SetCurrentTray(model.Session.IndexOfFolder("31"));
    {
        TShotsWhileBusy shots(ui.cyProgPanDragNDrop, trayColumn);
        ASSERT_TRUE(DragFromOtherProgram(
            {drop + "/Facture.pdf", drop + "/Avoir.pdf"}, ui.TreeViewDocs->viewport(),
            [&] { return ui.cyProgPanDragNDrop->isHidden() && model.Documents.Count() == 2; }));
        ASSERT_FALSE(shots.Shots().isEmpty()) << "no screenshot while importing";
        for (const QImage &shot : shots.Shots())
            EXPECT_EQ(MagentaPixels(shot), 0);
    }
    EXPECT_EQ(ui.cyProgPanDragNDrop->GaugeMax(), 3);
    EXPECT_EQ(ui.cyProgPanDragNDrop->GaugePosition(), 3);
    // The empty document-management tray's help names it by the caption the user sees on its
    // button (the skin's), in a French sentence ("Aucun document dans l'Documents." was shown).
    ui.BtBanGED->click();
    ASSERT_EQ(model.Session.CurrentTray(), model.Session.IndexOf(TrayKind::Ged));
    EXPECT_EQ(ui.BtBanGED->text(), QString("Documents"));
    EXPECT_TRUE(ui.mmHelp->isVisible());
    EXPECT_EQ(ui.mmHelp->toPlainText().split('\n').value(0),
              QString("Aucun document dans l'espace Documents."));
    ASSERT_TRUE(DragFromOtherProgram({drop + "/Lettre.docx"}, ui.TreeViewDocs->viewport(),
                                     [&] { return model.Documents.Count() == 1; }));

    m_Dialogs->QueueAnswer(QynDialogResult::Yes);
    {
        TShotsWhileBusy shots(ui.cyProgPanEnvoi, trayColumn);
        QTest::mouseClick(ui.BtEnvoyer, Qt::LeftButton);
        ASSERT_EQ(m_Standin->Uploads().size(), 3u);
        ASSERT_FALSE(shots.Shots().isEmpty()) << "no screenshot while sending";
        for (const QImage &shot : shots.Shots())
            EXPECT_EQ(MagentaPixels(shot), 0);
    }
    auto *banner = m_Frm->findChild<TQynNoticeBanner *>();
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(Eventually([&] { return banner->isVisible(); }, true));
    QApplication::processEvents();
    EXPECT_EQ(banner->NoticeTexts(),
              QStringList({"Envoi de document(s)\nBoulangerie Solo : l'envoi est terminé."}));
    const QList<QRect> cards = banner->NoticeGeometries();
    ASSERT_EQ(cards.size(), 1);
    EXPECT_GE(cards[0].height(), banner->NoticeHeightsNeeded().value(0));
    for (const QWidget *control : {static_cast<const QWidget *>(ui.BtTrash),
                                   static_cast<const QWidget *>(ui.TrackBarTailleMiniature),
                                   static_cast<const QWidget *>(ui.LblZoom)})
        EXPECT_FALSE(
            cards[0].intersects(QRect(control->mapTo(m_Frm.get(), QPoint(0, 0)), control->size())))
            << control->objectName().toStdString();
    m_Frm->SetSendServers(nullptr, nullptr);
}

// What assistive technology reads: every tray button has its caption as name and its count as
// description; the tree's context menu, opened by a real right click, is a popup menu whose
// items are the commands shown, by their texts.
TEST_F(MainWindowEndToEnd, TraysAndTreeMenuReachAssistiveTechnology)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireUi &ui = m_Frm->Ui();
    TAcquireModel &model = m_Frm->Model();
    const QString drop = m_Dir.path() + "/drop";
    ImportSendFixtures::WritePdf(drop + "/Facture.pdf", 2);
    const int achats = model.Session.IndexOfFolder("31");
    model.Session.SetCurrentTray(achats);
    ASSERT_TRUE(DragFromOtherProgram({drop + "/Facture.pdf"}, ui.TreeViewDocs->viewport(),
                                     [&] { return model.Documents.Count() == 1; }));

    const struct
    {
        int iTray;
        QString Name;
        QString Description;
    } trays[] = {
        {model.Session.IndexOf(TrayKind::Unclassified), "Documents à classer", "Aucun document"},
        {achats, "Achats", "1 document"},
        {model.Session.IndexOfFolder("32"), "Ventes clients", "Aucun document"},
        {model.Session.IndexOf(TrayKind::Trash), "Corbeille", "Aucun document"},
    };
    for (const auto &t : trays) {
        QAccessibleInterface *button =
            QAccessible::queryAccessibleInterface(m_Frm->Trays().ButtonOf(t.iTray));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(QAccessible::Name), t.Name);
        EXPECT_EQ(button->text(QAccessible::Description), t.Description) << t.Name.toStdString();
    }

    // A right click on the document, with the real pointer.
    QTreeWidgetItem *document = ui.TreeViewDocs->topLevelItem(0);
    ASSERT_NE(document, nullptr);
    ui.TreeViewDocs->setCurrentItem(document);
    const QPoint at = ui.TreeViewDocs->viewport()->mapToGlobal(
        ui.TreeViewDocs->visualItemRect(document).center());
    QProcess::execute(
        "xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "3"});
    ASSERT_TRUE(
        Eventually([&] { return QApplication::activePopupWidget() == ui.PpmTreeView; }, true));
    QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(ui.PpmTreeView);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->role(), QAccessible::PopupMenu);
    EXPECT_FALSE(menu->state().invisible);
    EXPECT_FALSE(menu->text(QAccessible::Name).isEmpty());
    QStringList shown;
    for (QAction *a : ui.PpmTreeView->actions())
        if (a->isVisible() && !a->isSeparator())
            shown << a->text();
    ASSERT_FALSE(shown.isEmpty());
    QStringList read;
    for (int i = 0; i < menu->childCount(); ++i) {
        QAccessibleInterface *item = menu->child(i);
        if (item && !item->state().invisible && item->role() == QAccessible::MenuItem &&
            !item->text(QAccessible::Name).isEmpty())
            read << item->text(QAccessible::Name);
    }
    EXPECT_EQ(read, shown);
    ui.PpmTreeView->close();
}

namespace {

// Answers as the recording dialog does; the cause of a failed write is fixed while the question
// to retry is shown.
class TFixingDialog : public TQynRecordingDialog
{
public:
    std::function<void()> Fix;
    int Show(const TQynDialogRequest &i_Request) override
    {
        if (i_Request.Kind == TeQynDialogKind::Retry && Fix)
            std::exchange(Fix, nullptr)();
        return TQynRecordingDialog::Show(i_Request);
    }
};

} // namespace

// A comment typed in the window whose document's folder cannot be written any more (made
// immutable). A window-manager close tells it, then offers a way out: kept open at first, then
// retried once the folder is writable again, which writes the comment. Typed again and the
// folder locked again, the end without questions (a signal's) writes what it can, traces the
// comment as not written and asks nothing.
TEST_F(MainWindowEndToEnd, CommentThatCannotBeWrittenGivesTheCloseAWayOut)
{
    if (::geteuid() != 0 || QProcess::execute("chattr", {"--help"}) < 0)
        GTEST_SKIP() << "chattr as root is needed to make a folder immutable";
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireUi &ui = m_Frm->Ui();
    TAcquireModel &model = m_Frm->Model();
    const QString tray = Documents("21", "2101") + "/31";
    const QString source = m_Dir.path() + "/Facture.tif";
    {
        QImage page(200, 300, QImage::Format_Mono);
        page.fill(1);
        imaging::TiffPageParams g4;
        g4.compression = imaging::TiffCompression::G4;
        g4.bitsPerSample = 1;
        g4.dpi = 100;
        QString error;
        ASSERT_TRUE(imaging::TiffWriter::writeAll(source, {page}, g4, &error));
    }
    TFileImporter importer(nullptr, &m_Notices);
    importer.SetRepository([&model] { return model.Session.Repository(); });
    TSupportedFileTables tables;
    importer.AddImportHandlers(tables.Handlers());
    tables.Build();
    ASSERT_EQ(importer.ImportDroppedFiles({source}, tray, tables.Classic(), false).Imported.size(),
              1);
    model.Session.Recount();
    QTest::mouseClick(m_Frm->Trays().Bannettes().Item(0)->Bouton, Qt::LeftButton);
    QTreeWidget *tree = ui.TreeViewDocs;
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->topLevelItem(0)).center());
    ASSERT_EQ(model.Documents.Current(), 0);
    ASSERT_TRUE(ui.mmClassic_Comment->isVisible());

    const QStringList locked = {tray, tray + "/metadatas"};
    const auto lock = [&](bool i_bLock) {
        for (const QString &path : locked)
            ASSERT_EQ(QProcess::execute("chattr", {i_bLock ? "+i" : "-i", path}), 0)
                << path.toStdString();
    };
    const auto writtenComment = [&] {
        QDirIterator it(tray + "/metadatas", {"*.mdt"});
        if (!it.hasNext())
            return QString();
        QFile file(it.next());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    struct TUnlock // the temporary folder must be removable whatever happens
    {
        std::function<void()> Undo;
        ~TUnlock() { Undo(); }
    } unlock{[&] {
        for (const QString &path : locked)
            QProcess::execute("chattr", {"-i", path});
    }};

    ui.mmClassic_Comment->setFocus();
    QTest::keyClicks(ui.mmClassic_Comment, "Premier commentaire");
    ASSERT_NO_FATAL_FAILURE(lock(true));
    m_Dialogs->Clear();
    m_Dialogs->QueueAnswer(QynDialogResult::Ok);    // the failure told
    m_Dialogs->QueueAnswer(QynDialogResult::Abort); // kept open
    EXPECT_FALSE(m_Frm->close());
    ASSERT_EQ(m_Dialogs->Requests().size(), 2);
    EXPECT_EQ(m_Dialogs->Requests()[1].Kind, TeQynDialogKind::Retry);
    EXPECT_TRUE(m_Dialogs->Requests()[1].Message.contains("Facture.tif"));
    EXPECT_EQ(ui.mmClassic_Comment->toPlainText(), "Premier commentaire");

    // Retried once the cause is fixed (while the question waits): written, and the window may
    // close.
    {
        const auto fixing = std::make_shared<TFixingDialog>();
        const TQynDialogScope scope(fixing);
        fixing->QueueAnswer(QynDialogResult::Ok);
        fixing->QueueAnswer(QynDialogResult::Retry);
        fixing->Fix = [&] { lock(false); };
        EXPECT_TRUE(m_Frm->FormCloseQuery());
        EXPECT_EQ(fixing->Requests().size(), 2);
    }
    EXPECT_TRUE(writtenComment().contains("Premier commentaire"));

    // Typed again, the folder locked again: the end without questions asks nothing.
    QTest::keyClicks(ui.mmClassic_Comment, " et second");
    ASSERT_NO_FATAL_FAILURE(lock(true));
    m_Dialogs->Clear();
    const TTraceCapture trace(m_Dir.filePath("end-trace.log"));
    m_Frm->CloseWithoutQuestions();
    EXPECT_TRUE(m_Dialogs->Requests().isEmpty());
    EXPECT_EQ(model.Documents.Current(), -1);
    EXPECT_TRUE(trace.Text().contains("were not written")) << trace.Text().toStdString();
    ASSERT_NO_FATAL_FAILURE(lock(false));
    EXPECT_FALSE(writtenComment().contains("second"));
}
