// What the user is told, end to end on a real display, clicks and keys through the X server:
// failures said in French by their kind (the library's own text only after "Détail
// technique :"), notices that hold their whole text, names refused with the character that
// made them so, a typed day taken by "Emis le", names that are numbers read as their text, and
// duplex asked of (or offered for) a scanner without it.

#include "MainWindowEndToEndFixture.h"

#include "../importsend/ImportSendTestSupport.h"
#include "app/acquire/AcquireModel.h"
#include "app/acquire/DataModuleS.h"
#include "app/acquire/gui/AcquireScanController.h"
#include "app/acquire/gui/AcquireTrayController.h"
#include "app/acquire/gui/AcquireUi.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynCyFlatGriddedButton.h"
#include "foundation/gui/QynNoticeBanner.h"
#include "tests/support/Eventually.h"
#include "tests/support/XInput.h"
#include "workspace/DocumentRef.h"
#include "workspace/DocumentSourceManager.h"
#include "workspace/GED_Data.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

namespace {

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

// A slash typed or pasted into the name is refused and the notice names it (the name silently
// became "ab"); a name too long for the file system is refused on leaving the document with
// the reason in French and the system's text only as the technical detail, on a notice that
// holds its whole text with the name shortened in its middle (the card cut its first and last
// lines, the name ran out of it).
TEST_F(UserTextsEndToEnd, RenameRefusalsSayWhyInFrenchOnAWholeNotice)
{
    ASSERT_NO_FATAL_FAILURE(OpenDocumentManagementTray({"Scan1", "Scan2"}));
    TAcquireUi &ui = m_Frm->Ui();
    ASSERT_NO_FATAL_FAILURE(XClickNode(ui.TreeViewDocs, NodeNamed(ui.TreeViewDocs, "Scan1")));
    ASSERT_TRUE(Eventually([&] { return ui.tbGED_FileName->isVisible(); }, true));
    EXPECT_EQ(ui.tbGED_FileName->text(), QStringLiteral("Scan1"));

    const QString slash = QStringLiteral("Avertissement\nUn nom de document ne peut pas contenir "
                                         "le caractère « / » : choisissez-en un autre.");
    ASSERT_NO_FATAL_FAILURE(XClickCentre(ui.tbGED_FileName));
    ASSERT_TRUE(Eventually([&] { return ui.tbGED_FileName->hasFocus(); }, true));
    // (Ctrl+A is the window's "select every document".)
    ASSERT_NO_FATAL_FAILURE(XKeys({"End", "shift+Home"}));
    ASSERT_NO_FATAL_FAILURE(XType("a/b"));
    EXPECT_EQ(ui.tbGED_FileName->text(), QStringLiteral("ab"));
    ASSERT_TRUE(Eventually([&] { return Shows(slash); }, true));
    // A pasted name holding one is refused whole: the field keeps what it had.
    Banner()->hide();
    QGuiApplication::clipboard()->setText(QStringLiteral("Facture 3/4"));
    ASSERT_NO_FATAL_FAILURE(XKeys({"ctrl+v"}));
    EXPECT_EQ(ui.tbGED_FileName->text(), QStringLiteral("ab"));
    ASSERT_TRUE(Eventually([&] { return Banner()->isVisible(); }, true));
    EXPECT_TRUE(Shows(slash));

    // A name of 260 characters, pasted, then the document left.
    const QString longName = QStringLiteral("Releve") + QString(250, u'x') + QStringLiteral("Fin");
    QGuiApplication::clipboard()->setText(longName);
    ASSERT_NO_FATAL_FAILURE(XKeys({"End", "shift+Home", "ctrl+v"}));
    ASSERT_EQ(ui.tbGED_FileName->text(), longName);
    ASSERT_NO_FATAL_FAILURE(XClickNode(ui.TreeViewDocs, NodeNamed(ui.TreeViewDocs, "Scan2")));
    const QString refused =
        QStringLiteral("Avertissement\nLe document n'a pas pu être renommé en ") + longName +
        QStringLiteral(".\nLe nom du fichier est trop long : choisissez un "
                       "nom plus court.\nDétail technique : ");
    ASSERT_TRUE(Eventually(
        [&] {
            const QStringList texts = Banner()->NoticeTexts();
            return !texts.isEmpty() && texts.last().startsWith(refused);
        },
        true))
        << Banner()->NoticeTexts().join(" | ").toStdString();
    EXPECT_TRUE(QFileInfo::exists(GedTray() + "/Scan1.tif"));
    TGEDMetadata metadata;
    ASSERT_TRUE(metadata.Load(GedTray() + "/Scan1.tif", true));
    EXPECT_EQ(metadata.StrName(), QStringLiteral("Scan1"));

    // What the card shows: the name cut in its middle, every line within the card.
    QApplication::processEvents();
    const QString shown = Banner()->NoticeTextsShown().last();
    EXPECT_FALSE(shown.contains(longName));
    EXPECT_TRUE(shown.contains(QRegularExpression("Relevex*…x*Fin\\."))) << shown.toStdString();
    EXPECT_TRUE(shown.contains("choisissez un nom plus court.")) << shown.toStdString();
    for (const bool fit : Banner()->NoticeTextsFit())
        EXPECT_TRUE(fit);
    const QList<QRect> cards = Banner()->NoticeGeometries();
    const QList<int> needed = Banner()->NoticeHeightsNeeded();
    for (int i = 0; i < cards.size(); ++i)
        EXPECT_GE(cards[i].height(), needed[i]) << "card " << i;
}

// A threshold asked for a page whose stored source is gone: the box says so in French, the
// library's text only as the technical detail ("page 1 or its source cannot be read" was all).
TEST_F(UserTextsEndToEnd, ThresholdOfAPageWithoutItsSourceIsToldInFrench)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireUi &ui = m_Frm->Ui();
    TAcquireModel &model = m_Frm->Model();
    const QString tray = Documents("21", "2101") + "/31";
    ASSERT_NO_FATAL_FAILURE(WriteGreyPdf(m_Dir.path() + "/Releve.pdf", 2));
    ASSERT_NO_FATAL_FAILURE(ImportIntoTray(model, &m_Notices, m_Dir.path() + "/Releve.pdf", tray));
    model.Session.Recount();
    const auto refs = TDocumentRef::Load(tray + "/Releve.tif", nullptr, false);
    ASSERT_TRUE(refs);
    const QString source = model.Session.Repository()->GetSourceFilename(
        refs->GetPageRefList().MyGetItem(0)->GetSourceGUID());
    ASSERT_TRUE(QFile::remove(source));
    const QByteArray before = ImportSendFixtures::ReadBytes(tray + "/Releve.tif");

    m_Frm->raise();
    m_Frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_Frm.get()));
    ASSERT_NO_FATAL_FAILURE(XClickCentre(m_Frm->Trays().Bannettes().Item(0)->Bouton));
    ASSERT_TRUE(Eventually([&] { return NodeNamed(ui.TreeViewDocs, "Releve") != nullptr; }, true));
    QTreeWidgetItem *releve = NodeNamed(ui.TreeViewDocs, "Releve");
    releve->setExpanded(true);
    ASSERT_NO_FATAL_FAILURE(XClick(ui.TreeViewDocs->viewport(),
                                   ui.TreeViewDocs->visualItemRect(releve->child(0)).center()));
    ASSERT_TRUE(Eventually([&] { return ui.BtImageProcessing->isVisible(); }, true));
    m_Dialogs->Clear();
    ASSERT_NO_FATAL_FAILURE(XClickCentre(ui.BtImageProcessing));
    ASSERT_TRUE(Eventually([&] { return m_Dialogs->Requests().size(); }, qsizetype(1)));
    EXPECT_EQ(m_Dialogs->Requests()[0].Kind, TeQynDialogKind::Error);
    EXPECT_TRUE(m_Dialogs->Requests()[0].Message.startsWith(QStringLiteral(
        "Une erreur est survenue durant l'ajustement du contraste de Releve.tif.\n"
        "Un fichier nécessaire est introuvable : il a peut-être été déplacé ou supprimé.\n"
        "Détail technique : ")))
        << m_Dialogs->Requests()[0].Message.toStdString();
    EXPECT_EQ(ImportSendFixtures::ReadBytes(tray + "/Releve.tif"), before);
}

// "Emis le": typed digits replace the part of the date under the cursor, whatever moved the
// cursor there (a click, Home, End), in the field and in the document's metadata once it is
// left (a typed day was dropped after a click, and inserted after Home: 13 stayed 13, Home
// and "21" on 7 gave 27). Digits typed on the month, shown by its name, give its number ("05"
// and "11" were dropped).
TEST_F(UserTextsEndToEnd, TypedDayOfTheIssueDateIsTaken)
{
    ASSERT_NO_FATAL_FAILURE(OpenDocumentManagementTray({"Scan1", "Scan2"}));
    TAcquireUi &ui = m_Frm->Ui();
    ASSERT_NO_FATAL_FAILURE(XClickNode(ui.TreeViewDocs, NodeNamed(ui.TreeViewDocs, "Scan1")));
    QDateTimeEdit *issued = ui.dtpGED_CreatedAt;
    ASSERT_TRUE(Eventually([&] { return issued->isVisible(); }, true));
    auto *text = issued->findChild<QLineEdit *>();
    ASSERT_NE(text, nullptr);
    // The day is the first part of the field: a click between its two digits.
    const auto clickTheDay = [&] {
        const QString dayShown = issued->sectionText(QDateTimeEdit::DaySection);
        const int left = text->contentsRect().left() + text->textMargins().left() + 2;
        ASSERT_NO_FATAL_FAILURE(
            XClick(text, QPoint(left + text->fontMetrics().horizontalAdvance(dayShown.left(1)),
                                text->height() / 2)));
    };
    const QDateTime shown = issued->dateTime();
    const QDate month(shown.date().year(), shown.date().month(), 1);
    const QString hour = shown.time().toString("HH:");
    const int firstDay = shown.date().day() == 7 ? 8 : 7;
    const int minute = shown.time().minute() == 45 ? 46 : 45;
    struct
    {
        const char *Name;
        QStringList KeysFirst; // after the click on the day
        QString Typed;
        QDate Date;
        QString Time; // hours and minutes
    } const cases[] = {
        {"click",
         {},
         QString::number(firstDay),
         month.addDays(firstDay - 1),
         shown.time().toString("HH:mm")},
        {"Home", {"Home"}, "21", month.addDays(20), shown.time().toString("HH:mm")},
        {"End",
         {"End"},
         QString::number(minute),
         month.addDays(20),
         hour + QString::number(minute)},
        {"month 05", {"Tab"}, "05", QDate(month.year(), 5, 21), hour + QString::number(minute)},
        {"month 11", {"Tab"}, "11", QDate(month.year(), 11, 21), hour + QString::number(minute)},
    };
    for (const auto &c : cases) {
        ASSERT_NO_FATAL_FAILURE(clickTheDay());
        if (!c.KeysFirst.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(XKeys(c.KeysFirst));
        }
        ASSERT_NO_FATAL_FAILURE(XType(c.Typed));
        ASSERT_NO_FATAL_FAILURE(XKeys({"Tab"}));
        EXPECT_EQ(issued->date().toString(Qt::ISODate), c.Date.toString(Qt::ISODate))
            << c.Name << ": " << issued->text().toStdString();
        EXPECT_EQ(issued->time().toString("HH:mm"), c.Time) << c.Name;
    }
    ASSERT_NO_FATAL_FAILURE(XClickNode(ui.TreeViewDocs, NodeNamed(ui.TreeViewDocs, "Scan2")));
    TGEDMetadata metadata;
    ASSERT_TRUE(metadata.Load(GedTray() + "/Scan1.tif", true));
    EXPECT_EQ(metadata.dtCreatedAt().date().toString(Qt::ISODate),
              QDate(month.year(), 11, 21).toString(Qt::ISODate));
    EXPECT_EQ(metadata.dtCreatedAt().time().toString("HH:mm"), hour + QString::number(minute));
}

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

// "Recto verso" asked of the test scanner, which has no duplex: the user is told at once and
// the 10 sheets are scanned one side each, 2 pages per document (documents of 4, 4 and 2
// sheets came out without a word).
TEST_F(UserTextsEndToEnd, DuplexAskedOfAScannerWithoutItScansOneSideAndSaysSo)
{
    m_ScanConfig.bRectoVerso = true;
    m_ScanConfig.iNbPageDoc = 2;
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireUi &ui = m_Frm->Ui();
    const QString tray = Documents("21", "2101") + "/Documents à classer";
    m_Frm->raise();
    m_Frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_Frm.get()));
    QSignalSpy finished(&m_Frm->Scan(), &TAcquireScanController::ScanFinished);
    ASSERT_NO_FATAL_FAILURE(XClickCentre(ui.BtNumeriser));
    ASSERT_TRUE(finished.count() > 0 || finished.wait(60000));
    EXPECT_EQ(m_Frm->Scan().LastOutcome().iPagesReceived, 10);
    const QStringList documents = QDir(tray).entryList({"*.tif"}, QDir::Files, QDir::Name);
    ASSERT_EQ(documents.size(), 5);
    for (const QString &document : documents)
        EXPECT_EQ(ImportSendFixtures::TiffPageCount(tray + "/" + document), 2)
            << document.toStdString();
    ASSERT_FALSE(m_Notices.Notices().isEmpty());
    EXPECT_EQ(m_Notices.Notices()[0].Title, QStringLiteral("Numérisation"));
    EXPECT_EQ(m_Notices.Notices()[0].Message,
              QStringLiteral("Le scanner ne sait pas numériser le recto et le verso : seul le "
                             "recto de chaque feuille est numérisé, et les documents sont "
                             "comptés en feuilles."));
}

// The tree's menu on a page, opened by a right click, for the test scanner, which has no
// duplex: "Ajouter une page" and "Ajouter toutes les pages" are offered, their "recto verso"
// forms are not, as the configuration window disables "Recto verso" (they were offered).
TEST_F(UserTextsEndToEnd, DuplexItemsAreOfferedOnlyForAScannerWithDuplex)
{
    ASSERT_NO_FATAL_FAILURE(OpenDocumentManagementTray({"Scan1"}));
    TAcquireUi &ui = m_Frm->Ui();
    NodeNamed(ui.TreeViewDocs, "Scan1")->setExpanded(true);
    QTreeWidgetItem *scan = NodeNamed(ui.TreeViewDocs, "Scan1")->child(0);
    ASSERT_NE(scan, nullptr);
    ASSERT_NO_FATAL_FAILURE(XClickNode(ui.TreeViewDocs, scan));
    const QPoint at =
        XScreenPoint(ui.TreeViewDocs->viewport(), ui.TreeViewDocs->visualItemRect(scan).center());
    ASSERT_NO_FATAL_FAILURE(XDo({"mousemove", QString::number(at.x()), QString::number(at.y()),
                                 "sleep", "0.1", "click", "3"}));
    ASSERT_TRUE(
        Eventually([&] { return QApplication::activePopupWidget() == ui.PpmTreeView; }, true));
    QStringList shown;
    for (QAction *a : ui.PpmTreeView->actions())
        if (a->isVisible() && !a->isSeparator())
            shown << a->text();
    ui.PpmTreeView->close();
    EXPECT_TRUE(shown.contains("Ajouter une page")) << shown.join(", ").toStdString();
    EXPECT_TRUE(shown.contains("Ajouter toutes les pages"));
    EXPECT_FALSE(shown.contains("Ajouter une page recto verso"));
    EXPECT_FALSE(shown.contains("Ajouter toutes les pages recto verso"));
}

// The file system refuses to change a folder or a file for a while (immutable: even root may
// not add or remove a folder's entries, nor remove the file).
class TFrozenFolder
{
public:
    explicit TFrozenFolder(QString i_StrFolder)
        : m_StrFolder(std::move(i_StrFolder))
    {
        m_bFrozen = QProcess::execute("chattr", {"+i", m_StrFolder}) == 0;
    }
    ~TFrozenFolder() { Thaw(); }
    bool IsFrozen() const { return m_bFrozen; }
    void Thaw()
    {
        if (m_bFrozen)
            QProcess::execute("chattr", {"-i", m_StrFolder});
        m_bFrozen = false;
    }

private:
    QString m_StrFolder;
    bool m_bFrozen = false;
};

// A page deleted into a trash whose folder cannot change, then a document deleted for good
// inside it: each failure is told with its reason in French, and the page and the document
// stay, in the tree and on the disk (both said nothing: 0 boxes, 0 notices).
TEST_F(UserTextsEndToEnd, FailedDeletesAndMovesAreTold)
{
    const QString trash = Documents("21", "2101") + "/Trash";
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireUi &ui = m_Frm->Ui();
    TAcquireModel &model = m_Frm->Model();
    const QString tray = Documents("21", "2101") + "/31";
    ImportSendFixtures::WriteTiff(m_Dir.path() + "/Facture.tif", 2);
    ImportSendFixtures::WriteTiff(m_Dir.path() + "/Vieux.tif", 1);
    ASSERT_NO_FATAL_FAILURE(ImportIntoTray(model, &m_Notices, m_Dir.path() + "/Facture.tif", tray));
    ASSERT_NO_FATAL_FAILURE(ImportIntoTray(model, &m_Notices, m_Dir.path() + "/Vieux.tif", trash));
    model.Session.Recount();
    m_Frm->raise();
    m_Frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_Frm.get()));
    QTest::mouseClick(m_Frm->Trays().Bannettes().Item(0)->Bouton, Qt::LeftButton);
    QTreeWidgetItem *facture = NodeNamed(ui.TreeViewDocs, "Facture");
    ASSERT_NE(facture, nullptr);
    facture->setExpanded(true);
    ASSERT_NO_FATAL_FAILURE(XClick(ui.TreeViewDocs->viewport(),
                                   ui.TreeViewDocs->visualItemRect(facture->child(0)).center()));
    TFrozenFolder frozen(trash);
    if (!frozen.IsFrozen())
        GTEST_SKIP() << "chattr +i is not allowed here";
    const QString noRight =
        QStringLiteral("Le programme n'a pas le droit de lire ou d'écrire ce fichier ou son "
                       "dossier.\nDétail technique : ");
    m_Dialogs->Clear();
    m_Notices.Clear();
    ASSERT_NO_FATAL_FAILURE(XKeys({"Delete"}));
    ASSERT_TRUE(Eventually([&] { return m_Dialogs->Requests().size(); }, qsizetype(1)));
    EXPECT_EQ(m_Dialogs->Requests()[0].Kind, TeQynDialogKind::Error);
    EXPECT_TRUE(m_Dialogs->Requests()[0].Message.startsWith(
        "Une erreur est survenue durant le déplacement des pages de Facture.tif.\n" + noRight))
        << m_Dialogs->Requests()[0].Message.toStdString();
    EXPECT_EQ(ImportSendFixtures::TiffPageCount(tray + "/Facture.tif"), 2);
    EXPECT_EQ(NodeNamed(ui.TreeViewDocs, "Facture")->childCount(), 2);

    QTest::mouseClick(ui.BtTrash, Qt::LeftButton);
    ASSERT_TRUE(Eventually([&] { return NodeNamed(ui.TreeViewDocs, "Vieux") != nullptr; }, true));
    ASSERT_NO_FATAL_FAILURE(XClickNode(ui.TreeViewDocs, NodeNamed(ui.TreeViewDocs, "Vieux")));
    // (The trash's folder must take the open document's page references: only the file is
    // kept from changing now.)
    frozen.Thaw();
    TFrozenFolder frozenFile(trash + "/Vieux.tif");
    ASSERT_TRUE(frozenFile.IsFrozen());
    m_Dialogs->Clear();
    ASSERT_NO_FATAL_FAILURE(XKeys({"Delete"}));
    ASSERT_TRUE(Eventually([&] { return m_Dialogs->Requests().size(); }, qsizetype(1)));
    EXPECT_TRUE(m_Dialogs->Requests()[0].Message.startsWith(
        "Une erreur est survenue durant la suppression de Vieux.tif.\n" + noRight))
        << m_Dialogs->Requests()[0].Message.toStdString();
    EXPECT_TRUE(QFileInfo::exists(trash + "/Vieux.tif"));
    EXPECT_NE(NodeNamed(ui.TreeViewDocs, "Vieux"), nullptr);
    EXPECT_TRUE(m_Notices.Notices().isEmpty());
}

} // namespace
