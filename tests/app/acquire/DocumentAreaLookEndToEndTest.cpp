// The document area's look end to end, with the program's skin: the pictures of the tree, the
// tray view and the file-type view, the zoom's first size, the columns' widths, the fonts as
// drawn, the dates' language, the multi-document edit and the rename's refusals; the pointer
// and the keys are the X server's (xdotool), as a user's hand.

#include "MainWindowEndToEndFixture.h"

#include "../importsend/ImportSendTestSupport.h"
#include "InkHeight.h"
#include "app/acquire/AcquireModel.h"
#include "app/acquire/SupportedFileTables.h"
#include "app/acquire/gui/AcquireUi.h"
#include "foundation/gui/F_Skin.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynCyFlatGriddedButton.h"
#include "foundation/gui/QynCyPanel.h"
#include "foundation/gui/QynImage.h"
#include "foundation/gui/QynImageView.h"
#include "tests/support/Eventually.h"
#include "tests/support/XInput.h"
#include "workspace/GED_Data.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

namespace {

// Pixels of i_Image inside i_Area close to i_Colour (each channel within 40).
int PixelsNear(const QImage &i_Image, const QRect &i_Area, const QColor &i_Colour)
{
    int n = 0;
    const QRect area = i_Area.intersected(i_Image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = i_Image.pixelColor(x, y);
            if (qAbs(c.red() - i_Colour.red()) < 40 && qAbs(c.green() - i_Colour.green()) < 40 &&
                qAbs(c.blue() - i_Colour.blue()) < 40)
                ++n;
        }
    return n;
}

// The band colour of the Word pictures of the skin (DOC, DOCX).
const QColor kWordBand(0x2B, 0x57, 0x9A);

QImage IconOf(const QTreeWidgetItem *i_Node, QIcon::Mode i_Mode)
{
    return i_Node->icon(0).pixmap(QSize(16, 16), i_Mode).toImage();
}

QImage SkinTreeImage(const TFrmSkin &i_Skin, int i_Index)
{
    return QIcon(i_Skin.GetTreeViewDocImage(i_Index)).pixmap(QSize(16, 16)).toImage();
}

// Every text the application's visible widgets show: labels, buttons, fields, date pickers,
// combo boxes, memos and the cells and headers of item views (calendars included).
QStringList VisibleTexts()
{
    QStringList texts;
    for (QWidget *w : QApplication::allWidgets()) {
        if (!w->isVisible())
            continue;
        if (auto *label = qobject_cast<QLabel *>(w))
            texts << label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            texts << button->text() << button->toolTip();
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            texts << edit->text();
        else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
            texts << spin->text();
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            texts << combo->currentText();
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
            texts << memo->toPlainText();
        else if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->model()) {
            const QAbstractItemModel *m = view->model();
            for (int r = 0; r < qMin(m->rowCount(), 200); ++r) {
                for (int c = 0; c < m->columnCount(); ++c)
                    texts << m->index(r, c).data().toString();
                texts << m->headerData(r, Qt::Vertical).toString();
            }
            for (int c = 0; c < m->columnCount(); ++c)
                texts << m->headerData(c, Qt::Horizontal).toString();
        }
    }
    return texts;
}

const QRegularExpression kEnglishMonth(
    QStringLiteral("\\b(January|February|March|April|May|June|July|August|September|October|"
                   "November|December|Jan|Feb|Mar|Apr|Jun|Jul|Aug|Sep|Sept|Oct|Nov|Dec)\\b"));

class DocumentAreaLook : public MainWindowEndToEnd
{
protected:
    QString GedTray() const { return Documents("21", "2101") + "/GED"; }

    // Logs in as the document-management user with one-page TIFFs of those names in the
    // document-management tray, and opens that tray with the X pointer.
    void OpenGedTrayWith(const QStringList &i_Names)
    {
        for (const QString &name : i_Names)
            ImportSendFixtures::WriteTiff(GedTray() + "/" + name + ".tif", 1);
        ASSERT_NO_FATAL_FAILURE(LogInAndShow("ged@example.test"));
        // Keys typed through the X server go to the window that has the X focus.
        m_Frm->raise();
        m_Frm->activateWindow();
        TQynCyFlatGriddedButton *ged = m_Frm->Ui().BtBanGED;
        ASSERT_NO_FATAL_FAILURE(XClick(ged, ged->rect().center()));
        ASSERT_TRUE(Eventually([&] { return m_Frm->Ui().TreeViewDocs->topLevelItemCount(); },
                               static_cast<int>(i_Names.size())));
    }
};

} // namespace

// The document area's look with the program's skin: the tree's nodes carry the skin's
// pictures (document and page, their own when selected), a .docx of the document-management
// tray shows the Word picture in the tree, as its tray thumbnail and in place of the views;
// the page thumbnails open at the zoom's designed size; opening documents leaves the columns'
// widths alone, in the narrowest window; "Effacer le type" is its cross alone. The pointer is
// the X server's.
TEST_F(DocumentAreaLook, FileTypePicturesAndTreeNodeImagesFromTheSkin)
{
    const QString gedTray = GedTray();
    ImportSendFixtures::WriteBytes(gedTray + "/Lettre.docx", "docx bytes");
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("ged@example.test"));
    TAcquireUi &ui = m_Frm->Ui();
    TAcquireModel &model = m_Frm->Model();
    // A PDF imported as a drop imports it: a TIFF rendering whose pages keep their sources, so
    // that "Ajuster le contraste" joins the rotation buttons under its pages.
    ImportSendFixtures::WritePdf(m_Dir.path() + "/Scan.pdf", 2);
    ASSERT_NO_FATAL_FAILURE(ImportIntoTray(model, &m_Notices, m_Dir.path() + "/Scan.pdf", gedTray));
    model.Session.Recount();
    // The narrowest window: the columns must keep their widths even there.
    m_Frm->resize(m_Frm->minimumSize());
    ASSERT_NO_FATAL_FAILURE(XClick(ui.BtBanGED, ui.BtBanGED->rect().center()));
    ASSERT_TRUE(Eventually([&] { return model.Session.IsCurrentGed(); }, true));
    QTreeWidget *tree = ui.TreeViewDocs;
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem *lettre = NodeNamed(tree, "Lettre");
    QTreeWidgetItem *scan = NodeNamed(tree, "Scan");
    ASSERT_TRUE(lettre && scan);
    ASSERT_EQ(scan->childCount(), 2);

    // Every row of both file-type tables has its picture from the skin.
    for (const TListSupportedFile *table : {&model.Tables.Classic(), &model.Tables.GED()})
        for (int i = 0; table->GetItem(i); ++i)
            EXPECT_FALSE(table->GetItem(i)->Picture().isNull())
                << table->GetItem(i)->Extension().toStdString();

    // Node images: document 0 (2 when selected), page 1 (3 when selected).
    const struct
    {
        const QTreeWidgetItem *node;
        int image, selected;
    } nodes[] = {{scan, 0, 2}, {scan->child(0), 1, 3}, {scan->child(1), 1, 3}};
    for (const auto &n : nodes) {
        ASSERT_FALSE(SkinTreeImage(*m_Skin, n.image).isNull());
        EXPECT_EQ(IconOf(n.node, QIcon::Normal), SkinTreeImage(*m_Skin, n.image))
            << n.node->text(0).toStdString();
        EXPECT_EQ(IconOf(n.node, QIcon::Selected), SkinTreeImage(*m_Skin, n.selected))
            << n.node->text(0).toStdString();
    }
    EXPECT_NE(SkinTreeImage(*m_Skin, 0), SkinTreeImage(*m_Skin, 2));

    // The Word picture where the .docx is drawn: its tree row (not the TIFF's) and its tray
    // thumbnail.
    const QImage treeShot = tree->viewport()->grab().toImage();
    EXPECT_GT(PixelsNear(treeShot, tree->visualItemRect(lettre), kWordBand), 5);
    EXPECT_EQ(PixelsNear(treeShot, tree->visualItemRect(scan), kWordBand), 0);
    QListWidget *trayView = ui.ImageEnMViewClasseur;
    ASSERT_TRUE(trayView->isVisible());
    const int lettreRow = tree->indexOfTopLevelItem(lettre);
    trayView->scrollToItem(trayView->item(lettreRow));
    EXPECT_GT(PixelsNear(trayView->viewport()->grab().toImage(),
                         trayView->visualItemRect(trayView->item(lettreRow)), kWordBand),
              200);

    // Opening documents keeps the columns' widths (the tray captions stay whole).
    const int trayColumn = ui.PanJournaux->width();
    const int treeColumn = tree->width();

    // The .docx opened: the file-type view shows its picture, no rotation.
    ASSERT_NO_FATAL_FAILURE(XClickNode(tree, lettre));
    ASSERT_TRUE(Eventually([&] { return ui.PanFileExtension->isVisible(); }, true));
    EXPECT_GT(
        PixelsNear(ui.ImgFileExtension->grab().toImage(), ui.ImgFileExtension->rect(), kWordBand),
        200);
    // ... whole: shrunk to the view rather than cut by it.
    EXPECT_TRUE(ui.ImgFileExtension->visibleRegion().boundingRect().contains(
        ui.ImgFileExtension->PictureRect()));
    EXPECT_FALSE(ui.BtRotationGauche->isVisible());
    ASSERT_TRUE(ui.PanMetadataGED->isVisible());
    EXPECT_EQ(ui.PanJournaux->width(), trayColumn);
    EXPECT_EQ(tree->width(), treeColumn);

    // The TIFF opened, with the widest action bar: its page thumbnails at the zoom's designed
    // size, 380 x 275.
    ASSERT_NO_FATAL_FAILURE(XClickNode(tree, scan));
    ASSERT_TRUE(Eventually([&] { return ui.ImageEnMViewDoc->isVisible(); }, true));
    ASSERT_TRUE(ui.BtImageProcessing->isVisible());
    ASSERT_TRUE(ui.BtRotationGauche->isVisible());
    EXPECT_EQ(ui.ImageEnMViewDoc->iconSize(), QSize(275, 380));
    EXPECT_EQ(ui.TrackBarTailleMiniature->value(), 380);
    EXPECT_EQ(ui.PanJournaux->width(), trayColumn);
    EXPECT_EQ(tree->width(), treeColumn);

    // "Effacer le type": the skin's cross, no caption beside it.
    EXPECT_TRUE(ui.BtGED_RAZType->text().isEmpty());
    EXPECT_FALSE(ui.BtGED_RAZType->Glyph().isNull());
}

// Catches a picture of the document-management tray that opens by its document but not by its
// page: a JPEG's or a PNG's "Page 1" was read as a TIFF and gave an error box (in English)
// instead of the picture. Each picture, clicked by its document then by its page with the X
// pointer, shows whole in the page view, and no box opens.
TEST_F(DocumentAreaLook, PicturesOpenByTheirPageAsByTheirDocument)
{
    const QString gedTray = GedTray();
    QImage picture(1600, 1200, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 100; y < 300; ++y)
        for (int x = 100; x < 700; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    const struct
    {
        const char *name;
        const char *format;
    } pictures[] = {{"Photo.jpg", "JPG"}, {"Cliche.jpeg", "JPG"}, {"Plan.png", "PNG"}};
    ASSERT_TRUE(QDir().mkpath(gedTray));
    for (const auto &p : pictures)
        ASSERT_TRUE(picture.save(gedTray + "/" + p.name, p.format));
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("ged@example.test"));
    m_Frm->raise();
    m_Frm->activateWindow();
    TAcquireUi &ui = m_Frm->Ui();
    ASSERT_NO_FATAL_FAILURE(XClick(ui.BtBanGED, ui.BtBanGED->rect().center()));
    QTreeWidget *tree = ui.TreeViewDocs;
    ASSERT_TRUE(Eventually([&] { return tree->topLevelItemCount(); }, 3));
    for (const auto &p : pictures) {
        SCOPED_TRACE(p.name);
        QTreeWidgetItem *node = NodeNamed(tree, QFileInfo(p.name).completeBaseName());
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->childCount(), 1);
        ASSERT_NO_FATAL_FAILURE(XClickNode(tree, node));
        ASSERT_TRUE(Eventually([&] { return ui.ImageEnMViewDoc->isVisible(); }, true));
        ASSERT_NO_FATAL_FAILURE(XClickNode(tree, node->child(0)));
        ASSERT_TRUE(Eventually([&] { return ui.ImageEnViewPage->isVisible(); }, true));
        const QImage shown = ui.ImageEnViewPage->Image();
        EXPECT_EQ(shown.size(), picture.size());
        EXPECT_LT(qGray(shown.pixel(400, 200)), 64); // the black band, at its place
        EXPECT_GT(qGray(shown.pixel(400, 800)), 192);
        EXPECT_TRUE(m_Dialogs->Requests().isEmpty())
            << m_Dialogs->Requests().value(0).Message.toStdString();
    }
}

// Two documents selected and a field edited for both (bold): a Ctrl+click on a third keeps the
// edit, and "Appliquer" writes it into all three. Pointer and keys are the X server's.
TEST_F(DocumentAreaLook, MultiDocumentEditSurvivesTheSelectionGrowing)
{
    ASSERT_NO_FATAL_FAILURE(OpenGedTrayWith({"A", "B", "C"}));
    TAcquireUi &ui = m_Frm->Ui();
    QTreeWidget *tree = ui.TreeViewDocs;
    const QString gedTray = GedTray();

    ASSERT_NO_FATAL_FAILURE(XClickNode(tree, NodeNamed(tree, "A")));
    ASSERT_NO_FATAL_FAILURE(XClickNode(tree, NodeNamed(tree, "B"), {"ctrl"}));
    ASSERT_TRUE(Eventually([&] { return ui.btGEDApplyToMetadatas->isVisible(); }, true));
    ASSERT_NO_FATAL_FAILURE(XClick(ui.mmGED_Complement->viewport(), QPoint(10, 10)));
    ASSERT_TRUE(Eventually([&] { return ui.mmGED_Complement->hasFocus(); }, true));
    ASSERT_NO_FATAL_FAILURE(XType("Lot commun"));
    ASSERT_TRUE(Eventually([&] { return ui.mmGED_Complement->toPlainText(); },
                           QStringLiteral("Lot commun")));
    ASSERT_TRUE(ui.mmGED_Complement->font().bold());

    ASSERT_NO_FATAL_FAILURE(XClickNode(tree, NodeNamed(tree, "C"), {"ctrl"}));
    ASSERT_TRUE(Eventually([&] { return tree->selectedItems().size(); }, 3));
    EXPECT_EQ(ui.mmGED_Complement->toPlainText(), QStringLiteral("Lot commun"));
    EXPECT_TRUE(ui.mmGED_Complement->font().bold());
    ASSERT_TRUE(ui.btGEDApplyToMetadatas->isVisible());

    ASSERT_NO_FATAL_FAILURE(
        XClick(ui.btGEDApplyToMetadatas, ui.btGEDApplyToMetadatas->rect().center()));
    for (const char *name : {"A", "B", "C"}) {
        const QString file = gedTray + "/" + name + ".tif";
        ASSERT_TRUE(Eventually(
            [&] {
                TGEDMetadata written;
                return written.Load(file, true) ? written.StrComplement() : QString();
            },
            QStringLiteral("Lot commun")))
            << name;
    }
}

// What the window draws in the skin's fonts: every templated control's font as the skin table
// gives it, and the tree's text measured on its rendering at the tree font's 12 pixels. No date
// anywhere in the window, its calendar popup open, shows an English month; "Emis le" shows its
// month in French.
TEST_F(DocumentAreaLook, SkinFontsAndFrenchDatesAsDrawn)
{
    ASSERT_NO_FATAL_FAILURE(OpenGedTrayWith({"Scan"}));
    TAcquireUi &ui = m_Frm->Ui();
    QTreeWidget *tree = ui.TreeViewDocs;

    // Each control against its template in the skin's table, as the skin loaded it.
    const struct
    {
        const char *name;
        const QWidget *widget;
    } fonts[] = {
        {"TreeViewDoc", tree},
        {"tbInput", ui.EFiltre},
        {"mmHelp", ui.mmHelp},
        {"MainPanViewAction", ui.LblZoom},
        {"PanReadOnlyDoc", ui.LblReadOnlyDoc},
        {"BtSelectDossier", ui.BtSelectDossier},
        {"btScanner", ui.BtNumeriser},
        {"btEnvoyer", ui.BtEnvoyer},
        {"BtRotationGauche", ui.BtRotationGauche},
        {"btGEDApplyToMetadatas", ui.btGEDApplyToMetadatas},
        {"BtGED_RAZType", ui.BtGED_RAZType},
        {"ATraiter", ui.BtBanATraiter},
    };
    for (const auto &f : fonts) {
        const QWidget *skinTemplate = m_Skin->findChild<QWidget *>(QString::fromLatin1(f.name));
        ASSERT_NE(skinTemplate, nullptr) << f.name;
        const QFont wanted = skinTemplate->font();
        ASSERT_GT(wanted.pixelSize(), 0) << f.name << ": the skin gives no pixel size";
        const QFontInfo drawn(f.widget->font());
        EXPECT_EQ(drawn.pixelSize(), wanted.pixelSize()) << f.name;
        EXPECT_EQ(drawn.bold(), wanted.bold()) << f.name;
    }

    // The tree's text as drawn: "Scan" inked as high as the skin's tree font inks it.
    QTreeWidgetItem *scan = tree->topLevelItem(0);
    tree->clearSelection();
    // grab() paints the viewport as it stands now, the selection cleared: no wait for a repaint.
    const QRect row = tree->visualItemRect(scan);
    const QRect text(row.left() + tree->iconSize().width() + 4, row.top(),
                     row.width() - tree->iconSize().width() - 4, row.height());
    const QFont skinTreeFont = m_Skin->findChild<QWidget *>(QStringLiteral("TreeViewDoc"))->font();
    const int expected = QFontMetrics(skinTreeFont).tightBoundingRect("Scan").height();
    const int inked = InkHeight(tree->viewport()->grab().toImage(), text, 100);
    EXPECT_NEAR(inked, expected, 1) << "tree text inked " << inked << " px high";

    // A document opened: its dates, and the calendar of "Emis le" opened by the X pointer.
    ASSERT_NO_FATAL_FAILURE(XClickNode(tree, scan));
    ASSERT_TRUE(Eventually([&] { return ui.dtpGED_CreatedAt->isVisible(); }, true));
    QDateTimeEdit *created = ui.dtpGED_CreatedAt;
    const QLocale french(QLocale::French, QLocale::France);
    EXPECT_TRUE(
        created->text().contains(french.monthName(created->date().month(), QLocale::ShortFormat)))
        << created->text().toStdString();
    // The whole field is inside the panel: its arrow can be reached.
    ASSERT_EQ(created->visibleRegion().boundingRect(), created->rect());
    ASSERT_NO_FATAL_FAILURE(XClick(created, QPoint(created->width() - 6, created->height() / 2)));
    QCalendarWidget *calendar = created->calendarWidget();
    // Mapped and drawn, not only shown for Qt: the popup takes the keyboard once on screen, and
    // a key typed before would reach no window.
    ASSERT_TRUE(Eventually(
        [&] {
            const QWindow *popup = calendar->window()->windowHandle();
            return calendar->isVisible() && popup && popup->isExposed();
        },
        true));
    m_Frm->grab();
    calendar->window()->grab();
    const QStringList texts = VisibleTexts();
    EXPECT_TRUE(texts.contains(french.standaloneMonthName(calendar->monthShown())) ||
                texts.contains(french.monthName(calendar->monthShown())));
    for (const QString &t : texts)
        EXPECT_FALSE(kEnglishMonth.match(t).hasMatch()) << t.toStdString();
    // Closed by the program, not by a key: on a busy machine the popup takes the keyboard some
    // time after it is drawn, and a key typed in between reaches no window.
    calendar->window()->close();
}

// A document-management rename that the file system refuses (a name too long for it) is told
// as what happened, not as a name in use; the document keeps its name and files. Typed and
// clicked through the X server.
TEST_F(DocumentAreaLook, RenameRefusedByTheFileSystemSaysWhatHappened)
{
    ASSERT_NO_FATAL_FAILURE(OpenGedTrayWith({"Scan", "Autre"}));
    TAcquireUi &ui = m_Frm->Ui();
    QTreeWidget *tree = ui.TreeViewDocs;
    const QString gedTray = GedTray();

    ASSERT_NO_FATAL_FAILURE(XClickNode(tree, NodeNamed(tree, "Scan")));
    ASSERT_TRUE(Eventually([&] { return ui.tbGED_FileName->text(); }, QStringLiteral("Scan")));
    ASSERT_NO_FATAL_FAILURE(XClick(ui.tbGED_FileName, ui.tbGED_FileName->rect().center()));
    ASSERT_TRUE(Eventually([&] { return ui.tbGED_FileName->hasFocus(); }, true));
    const QString tooLong(300, u'x');
    ASSERT_NO_FATAL_FAILURE(XDo({"key", "End", "type", "--delay", "1", tooLong}));
    ASSERT_TRUE(Eventually([&] { return ui.tbGED_FileName->text(); }, "Scan" + tooLong));

    m_Notices.Clear();
    ASSERT_NO_FATAL_FAILURE(XClickNode(tree, NodeNamed(tree, "Autre")));
    ASSERT_TRUE(Eventually([&] { return m_Notices.Notices().size(); }, 1));
    const QString told = m_Notices.Notices()[0].Message;
    EXPECT_TRUE(told.startsWith("Le document n'a pas pu être renommé en Scan" + tooLong + ".\n"))
        << told.toStdString();
    EXPECT_NE(told, QStringLiteral("Ce nom de document est déjà utilisé."));
    EXPECT_TRUE(QFileInfo::exists(gedTray + "/Scan.tif"));
    EXPECT_TRUE(NodeNamed(tree, "Scan") != nullptr);
}

// The type chooser opened by the X pointer over the document's type: the search text typed
// through the X server and the types it finds are inked on their white fields (the chooser
// stands on the window's own panel, whose text is white).
TEST_F(DocumentAreaLook, TypeChooserShowsWhatIsTypedAndFound)
{
    ASSERT_NO_FATAL_FAILURE(OpenGedTrayWith({"Scan"}));
    TAcquireUi &ui = m_Frm->Ui();
    ASSERT_NO_FATAL_FAILURE(XClickNode(ui.TreeViewDocs, ui.TreeViewDocs->topLevelItem(0)));
    ASSERT_TRUE(Eventually([&] { return ui.PanGED_Type->isVisible(); }, true));
    ASSERT_NO_FATAL_FAILURE(XClick(ui.PanGED_Type, ui.PanGED_Type->rect().center()));
    ASSERT_TRUE(Eventually([&] { return ui.EFiltreTypeGED->hasFocus(); }, true));
    ASSERT_NO_FATAL_FAILURE(XType("Factures"));
    QAbstractItemModel *shown = ui.TVSelectArboGED->model();
    const auto found = [&] {
        const QModelIndexList hits =
            shown->match(shown->index(0, 0), Qt::DisplayRole, QStringLiteral("Factures"), 1,
                         Qt::MatchExactly | Qt::MatchRecursive);
        return hits.isEmpty() ? QModelIndex() : hits.first();
    };
    ASSERT_TRUE(Eventually([&] { return shown->rowCount() == 1 && found().isValid(); }, true));

    // Dark pixels where the text stands: the caret alone inks a one-pixel column.
    const auto darkPixels = [](const QImage &i_Image, const QRect &i_Area) {
        int n = 0;
        for (int y = i_Area.top(); y <= i_Area.bottom(); ++y)
            for (int x = i_Area.left(); x <= i_Area.right(); ++x)
                n += qGray(i_Image.pixel(x, y)) < 100 ? 1 : 0;
        return n;
    };
    QLineEdit *search = ui.EFiltreTypeGED;
    EXPECT_GT(darkPixels(search->grab().toImage(), search->rect().adjusted(2, 2, -2, -2)), 60)
        << "the typed search text is not drawn";
    QTreeView *types = ui.TVSelectArboGED;
    const QRect row = types->visualRect(found());
    EXPECT_GT(
        darkPixels(types->viewport()->grab().toImage(), row.intersected(types->viewport()->rect())),
        60)
        << "the type found is not drawn";
    ASSERT_NO_FATAL_FAILURE(XKeys({"Escape"}));
}
