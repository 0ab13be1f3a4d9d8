// The document area end to end: keys typed through the X server (xdotool) as a keyboard does,
// and what the tree and the views show after each command that changes the tray's documents.

#include "MainWindowEndToEndFixture.h"

#include "../importsend/ImportSendTestSupport.h"
#include "PageWidthFixtures.h"
#include "ThresholdWindowAnswer.h"
#include "app/acquire/AcquireModel.h"
#include "app/acquire/DocumentFiles.h"
#include "app/acquire/gui/AcquireDocumentController.h"
#include "app/acquire/gui/AcquireTrayController.h"
#include "app/acquire/gui/AcquireUi.h"
#include "foundation/FailureReason.h"
#include "foundation/gui/QynCyFlatGriddedButton.h"
#include "foundation/gui/QynCyPanel.h"
#include "foundation/gui/QynImageView.h"
#include "platform/imaging/TiffReader.h"
#include "tests/support/Eventually.h"
#include "tests/support/XInput.h"
#include "workspace/AccountingDoc_Data.h"
#include "workspace/MyMetadata.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>
#include <cerrno>
#include <cstring>

namespace {

class DocumentAreaEndToEnd : public MainWindowEndToEnd
{
protected:
    // Logs in as the one-company user with i_Documents imported into the "Achats" tray (each
    // a name and its page widths), and opens that tray.
    void OpenTrayWith(const QList<std::pair<QString, QList<int>>> &i_Documents)
    {
        QStringList sources;
        for (const auto &[name, widths] : i_Documents) {
            sources << m_Dir.path() + "/" + name + ".tif";
            ASSERT_NO_FATAL_FAILURE(PageWidthFixtures::WritePages(sources.last(), widths));
        }
        ASSERT_NO_FATAL_FAILURE(OpenTrayWithFiles(sources));
    }

    // Logs in as the one-company user with the files i_Sources imported into the "Achats"
    // tray, and opens that tray in the active window.
    void OpenTrayWithFiles(const QStringList &i_Sources)
    {
        ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
        TAcquireModel &model = m_Frm->Model();
        for (const QString &source : i_Sources)
            ASSERT_NO_FATAL_FAILURE(ImportIntoTray(model, &m_Notices, source, Tray()));
        model.Session.Recount();
        QTest::mouseClick(Achats(), Qt::LeftButton);
        ASSERT_EQ(Tree()->topLevelItemCount(), i_Sources.size());
        // Keys typed through the X server go to the window that has the X focus.
        m_Frm->raise();
        m_Frm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_Frm.get()));
    }

    // A read-only original (a signed PDF) to import, written once.
    QString ReadOnlyOriginal()
    {
        const QString file = m_Dir.path() + "/Original.pdf";
        if (!QFileInfo::exists(file))
            ImportSendFixtures::WritePdf(file, 1, {}, true);
        return file;
    }

    QString Tray() const { return Documents("21", "2101") + "/31"; }
    QString Company() const { return Documents("21", "2101"); }
    QString Trash() const { return Documents("21", "2101") + "/Trash"; }
    TQynCyFlatGriddedButton *Achats() { return m_Frm->Trays().Bannettes().Item(0)->Bouton; }
    TQynCyFlatGriddedButton *Ventes() { return m_Frm->Trays().Bannettes().Item(1)->Bouton; }
    QTreeWidget *Tree() { return m_Frm->Ui().TreeViewDocs; }

    QTreeWidgetItem *Node(const QString &i_Name) { return NodeNamed(Tree(), i_Name); }

    void Click(QTreeWidgetItem *i_Item, Qt::KeyboardModifiers i_Keys = {})
    {
        ASSERT_NE(i_Item, nullptr);
        Tree()->setFocus();
        Tree()->scrollToItem(i_Item);
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, i_Keys,
                          Tree()->visualItemRect(i_Item).center());
    }

    // Types i_Keys (xdotool's key names: "Delete", "ctrl+shift+Delete") through the X server;
    // returns once the program received them.
    static void Type(const QStringList &i_Keys) { ASSERT_NO_FATAL_FAILURE(XKeys(i_Keys)); }

    // A click at the end of a text field's text, as a user goes on typing there.
    void XClickIntoText(QWidget *i_Field)
    {
        ASSERT_TRUE(i_Field->isVisible());
        ASSERT_NO_FATAL_FAILURE(XClick(i_Field, QPoint(i_Field->width() - 8, 10)));
        ASSERT_TRUE(Eventually([&] { return i_Field->hasFocus(); }, true));
        ASSERT_NO_FATAL_FAILURE(Type({"ctrl+End"}));
    }

    // A and B in the tray with the comments "CA" and "CB", A clicked: its comment shows.
    void OpenAWithComments()
    {
        ASSERT_NO_FATAL_FAILURE(OpenTrayWith({{"A", {100}}, {"B", {110}}}));
        ASSERT_NO_FATAL_FAILURE(SetComments({{"A", "CA"}, {"B", "CB"}}));
        ASSERT_NO_FATAL_FAILURE(XClickNode(Tree(), Node("A")));
        ASSERT_TRUE(Eventually([&] { return m_Frm->Ui().mmClassic_Comment->toPlainText(); },
                               QString("CA")));
    }

    // With A alone selected, A is the open document and its comment shows; what is typed
    // there is stored as A's comment, B's stays.
    void ExpectWhatIsTypedGoesToAOnly()
    {
        EXPECT_EQ(m_Frm->Model().Documents.Current(), 0);
        EXPECT_EQ(m_Frm->Ui().mmClassic_Comment->toPlainText(), "CA");
        ASSERT_NO_FATAL_FAILURE(AddToCommentAndLeave("A", "X"));
        EXPECT_EQ(StoredComment("A"), "CAX");
        EXPECT_EQ(StoredComment("B"), "CB");
    }

    // i_Text typed at the end of the comment, then the document left from the tree with Esc.
    void AddToCommentAndLeave(const QString &i_Node, const QString &i_Text)
    {
        ASSERT_NO_FATAL_FAILURE(XClickIntoText(m_Frm->Ui().mmClassic_Comment));
        ASSERT_NO_FATAL_FAILURE(XType(i_Text));
        ASSERT_NO_FATAL_FAILURE(XClickNode(Tree(), Node(i_Node)));
        ASSERT_NO_FATAL_FAILURE(Type({"Escape"}));
        EXPECT_TRUE(ShowsTheTrayEventually());
    }

    // The comment stored for a document of the tray, and one written before the tray shows.
    QString StoredComment(const QString &i_Name)
    {
        TAccountingDocMetadata metadata;
        metadata.Load(Tray() + "/" + i_Name + ".tif", true);
        return metadata.Comment();
    }
    void SetComments(const QList<std::pair<QString, QString>> &i_Comments)
    {
        for (const auto &[name, comment] : i_Comments) {
            TAccountingDocMetadata metadata;
            metadata.Load(Tray() + "/" + name + ".tif", false);
            metadata.SetComment(comment);
            ASSERT_TRUE(metadata.Save());
        }
    }

    QStringList SelectedNames()
    {
        QStringList names;
        for (QTreeWidgetItem *item : Tree()->selectedItems())
            names << (item->parent() ? item->parent()->text(0) + "/" +
                                           QString::number(item->parent()->indexOfChild(item))
                                     : item->text(0));
        return names;
    }

    // The names of the tray's documents as the tree lists them.
    QStringList TreeNames()
    {
        QStringList names;
        for (int i = 0; i < Tree()->topLevelItemCount(); ++i)
            names << Tree()->topLevelItem(i)->text(0);
        return names;
    }

    // The folder's document files (renderings, page references) by name.
    static QStringList Files(const QString &i_Folder)
    {
        return QDir(i_Folder).entryList({"*.tif", "*.docref"}, QDir::Files, QDir::Name);
    }

    // Every held source counted right, and every referenced source held.
    void ExpectCountsMatchRecount()
    {
        TAcquireModel &model = m_Frm->Model();
        ASSERT_TRUE(model.Session.Repository()->Save());
        ImportSendFixtures::ExpectCountsMatchRecount(model.Session.Repository(),
                                                     m_Dir.path() + "/Temp/21/2101", Company());
    }

    // The tray's overview is what the view area shows: the thumbnails, or the help text of an
    // empty tray; no page of any document is left on screen.
    testing::AssertionResult ShowsTheTray()
    {
        TAcquireUi &ui = m_Frm->Ui();
        if (!ui.ImageEnMViewClasseur->isVisible())
            return testing::AssertionFailure() << "the tray view is hidden";
        if (ui.ImageEnMViewDoc->isVisible() || ui.ImageEnViewPage->isVisible())
            return testing::AssertionFailure() << "a document or a page is still shown";
        if (ui.ImageEnMViewDoc->count() != 0 || !ui.ImageEnViewPage->Image().isNull())
            return testing::AssertionFailure() << "a view still holds the pages it showed";
        if (ui.PanMetadataClassic->isVisible() || ui.PanMetadataGED->isVisible())
            return testing::AssertionFailure() << "a metadata panel is still shown";
        if (!Tree()->selectedItems().isEmpty())
            return testing::AssertionFailure() << "the tree keeps a selection";
        return testing::AssertionSuccess();
    }

    // ShowsTheTray once the views followed; on time-out, what is still shown.
    testing::AssertionResult ShowsTheTrayEventually()
    {
        if (Eventually([&] { return bool(ShowsTheTray()); }, true))
            return testing::AssertionSuccess();
        return ShowsTheTray();
    }

    // The help panel of an empty trash.
    bool ShowsEmptyTrash()
    {
        TAcquireUi &ui = m_Frm->Ui();
        return ui.PanHelp->isVisible() &&
               ui.mmHelp->toPlainText() == QStringLiteral("La corbeille est vide.");
    }
};

// A page as its width and black pixel count, enough to tell pages and thresholds apart.
struct PageLook
{
    int Width = 0;
    qint64 Ink = 0;
    bool operator==(const PageLook &) const = default;
};

PageLook LookOf(const QImage &i_Page)
{
    const QImage grey = i_Page.convertToFormat(QImage::Format_Grayscale8);
    qint64 ink = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ink += line[x] < 128 ? 1 : 0;
    }
    return {i_Page.width(), ink};
}

// Page i_Page of a rendering as stored.
PageLook LookOfFilePage(const QString &i_File, int i_Page)
{
    QList<imaging::TiffPage> pages;
    QString error;
    if (!imaging::TiffReader::readAll(i_File, pages, &error) || i_Page >= pages.size()) {
        ADD_FAILURE() << error.toStdString();
        return {};
    }
    return LookOf(pages[i_Page].image);
}

void PrintTo(const PageLook &i_Look, std::ostream *o_Out)
{
    *o_Out << i_Look.Width << " px wide, " << i_Look.Ink << " black";
}

// Del pressed on a selected document, three times in a row with a click on the next document
// between them: each press moves its document into the trash, and the open document that left
// gives way to the tray's view. In the trash, Del on the open document deletes it for good.
TEST_F(DocumentAreaEndToEnd, DelActsOnEverySelection)
{
    ASSERT_NO_FATAL_FAILURE(
        OpenTrayWith({{"A", {100}}, {"B", {110, 111}}, {"C", {120}}, {"D", {130}}}));
    TAcquireUi &ui = m_Frm->Ui();
    const QStringList left[] = {{"B", "C", "D"}, {"C", "D"}, {"D"}};
    for (const QStringList &expected : left) {
        const QString name = TreeNames().first();
        ASSERT_NO_FATAL_FAILURE(Click(Node(name)));
        ASSERT_TRUE(ui.ImageEnMViewDoc->isVisible()) << name.toStdString();
        ASSERT_NO_FATAL_FAILURE(Type({"Delete"}));
        ASSERT_TRUE(Eventually([&] { return TreeNames(); }, expected)) << name.toStdString();
        EXPECT_TRUE(QFileInfo::exists(Trash() + "/" + name + ".tif")) << name.toStdString();
        EXPECT_FALSE(QFileInfo::exists(Tray() + "/" + name + ".tif")) << name.toStdString();
        EXPECT_TRUE(ShowsTheTrayEventually()) << name.toStdString();
        EXPECT_EQ(ui.ImageEnMViewClasseur->count(), expected.size());
    }
    EXPECT_EQ(Achats()->Counter(), 1);
    EXPECT_EQ(ui.BtTrash->Counter(), 3);

    QTest::mouseClick(ui.BtTrash, Qt::LeftButton);
    ASSERT_EQ(TreeNames(), (QStringList{"A", "B", "C"}));
    ASSERT_NO_FATAL_FAILURE(Click(Node("B")));
    ASSERT_TRUE(ui.ImageEnMViewDoc->isVisible());
    ASSERT_NO_FATAL_FAILURE(Type({"Delete"}));
    ASSERT_TRUE(Eventually([&] { return TreeNames(); }, QStringList{"A", "C"}));
    EXPECT_EQ(Files(Trash()), (QStringList{"A.docref", "A.tif", "C.docref", "C.tif"}));
    EXPECT_TRUE(ShowsTheTrayEventually());
    EXPECT_EQ(ui.BtTrash->Counter(), 2);
    ASSERT_NO_FATAL_FAILURE(ExpectCountsMatchRecount());
}

// "CTRL + MAJ + Suppr", the shortcut the menu item "Supprimer les documents sélectionnés"
// announces, acts as that item: the two selected documents of a journal tray into the trash,
// then, in the trash, the open one and another one for good; the empty trash says so.
TEST_F(DocumentAreaEndToEnd, CtrlShiftDelDeletesTheSelectedDocuments)
{
    ASSERT_NO_FATAL_FAILURE(OpenTrayWith({{"A", {100}}, {"B", {110, 111}}, {"C", {120}}}));
    TAcquireUi &ui = m_Frm->Ui();
    ASSERT_NO_FATAL_FAILURE(Click(Node("A")));
    ASSERT_NO_FATAL_FAILURE(Click(Node("B"), Qt::ControlModifier));
    ASSERT_TRUE(ui.MISupprimerDocument->isVisible());
    EXPECT_EQ(ui.MISupprimerDocument->toolTip(), QStringLiteral("CTRL + MAJ + Suppr"));
    ASSERT_NO_FATAL_FAILURE(Type({"ctrl+shift+Delete"}));
    ASSERT_TRUE(Eventually([&] { return TreeNames(); }, QStringList{"C"}));
    EXPECT_EQ(Files(Trash()), (QStringList{"A.docref", "A.tif", "B.docref", "B.tif"}));
    EXPECT_TRUE(ShowsTheTrayEventually());

    QTest::mouseClick(ui.BtTrash, Qt::LeftButton);
    ASSERT_EQ(TreeNames(), (QStringList{"A", "B"}));
    ASSERT_NO_FATAL_FAILURE(Click(Node("B")));
    ASSERT_TRUE(ui.ImageEnMViewDoc->isVisible());
    ASSERT_NO_FATAL_FAILURE(Click(Node("A"), Qt::ControlModifier));
    ASSERT_NO_FATAL_FAILURE(Type({"ctrl+shift+Delete"}));
    ASSERT_TRUE(Eventually([&] { return TreeNames(); }, QStringList{}));
    EXPECT_EQ(Files(Trash()), QStringList{});
    EXPECT_TRUE(QDir(Trash() + "/metadatas").entryList(QDir::Files).isEmpty());
    EXPECT_EQ(ui.BtTrash->Counter(), 0);
    EXPECT_TRUE(ShowsTheTrayEventually());
    EXPECT_TRUE(ShowsEmptyTrash());
    ASSERT_NO_FATAL_FAILURE(ExpectCountsMatchRecount());
}

// Space toggles the focused node, off and on again, whether the tree or the tray view has the
// focus: the tree's and the view's own Space handling do not undo it.
TEST_F(DocumentAreaEndToEnd, SpaceTogglesTheFocusedNode)
{
    ASSERT_NO_FATAL_FAILURE(OpenTrayWith({{"A", {100}}, {"B", {110}}}));
    TAcquireUi &ui = m_Frm->Ui();
    QListWidget *documents = ui.ImageEnMViewClasseur;
    const auto selected = [&] {
        QStringList names;
        for (QTreeWidgetItem *item : Tree()->selectedItems())
            names << item->text(0);
        return names;
    };
    // The tray view: B's thumbnail picked; Space takes it off and puts it back.
    documents->scrollToItem(documents->item(1));
    QTest::mouseClick(documents->viewport(), Qt::LeftButton, {},
                      documents->visualItemRect(documents->item(1)).center());
    ASSERT_TRUE(documents->hasFocus());
    ASSERT_EQ(selected(), QStringList{"B"});
    ASSERT_NO_FATAL_FAILURE(Type({"space"}));
    ASSERT_TRUE(Eventually([&] { return selected(); }, QStringList{}));
    EXPECT_TRUE(documents->selectedItems().isEmpty());
    ASSERT_NO_FATAL_FAILURE(Type({"space"}));
    ASSERT_TRUE(Eventually([&] { return selected(); }, QStringList{"B"}));
    EXPECT_EQ(documents->selectedItems().size(), 1);

    // The tree: A clicked; Space takes it off and puts it back.
    ASSERT_NO_FATAL_FAILURE(Click(Node("A")));
    ASSERT_EQ(selected(), QStringList{"A"});
    ASSERT_NO_FATAL_FAILURE(Type({"space"}));
    ASSERT_TRUE(Eventually([&] { return selected(); }, QStringList{}));
    ASSERT_NO_FATAL_FAILURE(Type({"space"}));
    ASSERT_TRUE(Eventually([&] { return selected(); }, QStringList{"A"}));
}

// Ctrl+A selects every document. From an empty selection the comment panel shows the first
// document's comment; from a selection it keeps what it showed.
TEST_F(DocumentAreaEndToEnd, SelectAllFillsThePanelFromTheFirstDocument)
{
    ASSERT_NO_FATAL_FAILURE(OpenTrayWith({{"A", {100}}, {"B", {110}}, {"C", {120}}}));
    TAcquireUi &ui = m_Frm->Ui();
    for (const auto &[name, comment] :
         {std::pair<QString, QString>{"A", "Relevé de mars"}, {"B", "Facture EDF"}}) {
        TAccountingDocMetadata metadata;
        metadata.Load(Tray() + "/" + name + ".tif", false);
        metadata.SetComment(comment);
        ASSERT_TRUE(metadata.Save());
    }
    const struct
    {
        const char *opened; // the document open before Ctrl+A; nullptr: none, nothing selected
        const char *shown;  // the comment the panel shows afterwards
    } cases[] = {{nullptr, "Relevé de mars"}, {"B", "Facture EDF"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.opened ? c.opened : "nothing selected");
        if (c.opened) {
            ASSERT_NO_FATAL_FAILURE(Click(Node(c.opened)));
        } else {
            Tree()->setFocus();
            ASSERT_NO_FATAL_FAILURE(Type({"Escape"}));
            ASSERT_TRUE(Eventually([&] { return Tree()->selectedItems().size(); }, 0));
            ui.mmClassic_Comment->clear();
        }
        ASSERT_NO_FATAL_FAILURE(Type({"ctrl+a"}));
        ASSERT_TRUE(Eventually([&] { return Tree()->selectedItems().size(); }, 3));
        EXPECT_TRUE(ui.ImageEnMViewClasseur->isVisible());
        EXPECT_EQ(ui.ImageEnMViewClasseur->selectedItems().size(), 3);
        EXPECT_TRUE(ui.PanMetadataClassic->isVisible());
        EXPECT_EQ(ui.mmClassic_Comment->toPlainText(), QString::fromUtf8(c.shown));
    }
}

// A document picked by its thumbnail is made current without being shown; when the focus comes
// back to the tree, the tree's selection is shown: its pages in the document view.
TEST_F(DocumentAreaEndToEnd, EnteringTheTreeShowsItsSelection)
{
    ASSERT_NO_FATAL_FAILURE(OpenTrayWith({{"A", {100}}, {"B", {110, 111, 112}}}));
    TAcquireUi &ui = m_Frm->Ui();
    QListWidget *documents = ui.ImageEnMViewClasseur;
    documents->scrollToItem(documents->item(1));
    QTest::mouseClick(documents->viewport(), Qt::LeftButton, {},
                      documents->visualItemRect(documents->item(1)).center());
    ASSERT_EQ(m_Frm->Model().Documents.Current(), 1);
    ASSERT_TRUE(documents->isVisible());
    ASSERT_NO_FATAL_FAILURE(Type({"shift+Tab"}));
    ASSERT_TRUE(Eventually([&] { return Tree()->hasFocus(); }, true));
    ASSERT_TRUE(Eventually([&] { return ui.ImageEnMViewDoc->isVisible(); }, true));
    EXPECT_EQ(ui.ImageEnMViewDoc->count(), 3);
    EXPECT_FALSE(documents->isVisible());
}

// Deleting the page the page view shows: the page that followed it takes its place on screen
// and in the selection. The open document's pages leave the screen with it when the open
// document is dragged to another tray or out of the trash.
TEST_F(DocumentAreaEndToEnd, ViewsFollowDeletedPagesAndMovedDocuments)
{
    ASSERT_NO_FATAL_FAILURE(OpenTrayWith({{"A", {100, 110, 120}}, {"B", {200}}}));
    TAcquireUi &ui = m_Frm->Ui();
    ASSERT_NO_FATAL_FAILURE(Click(Node("A")->child(1)));
    ASSERT_TRUE(ui.ImageEnViewPage->isVisible());
    ASSERT_EQ(ui.ImageEnViewPage->Image().width(), 110);
    ASSERT_NO_FATAL_FAILURE(Type({"Delete"}));
    ASSERT_TRUE(Eventually([&] { return Node("A")->childCount(); }, 2));
    EXPECT_EQ(PageWidthFixtures::Widths(Tray() + "/A.tif"), (QList<int>{100, 120}));
    EXPECT_EQ(PageWidthFixtures::Widths(Trash() + "/Document 0001.tif"), QList<int>{110});
    EXPECT_TRUE(Eventually([&] { return ui.ImageEnViewPage->Image().width(); }, 120));
    EXPECT_TRUE(ui.ImageEnViewPage->isVisible());
    EXPECT_EQ(Tree()->selectedItems(), QList<QTreeWidgetItem *>{Node("A")->child(1)});

    // The open document dragged onto "Ventes", then dragged back out of the trash.
    ASSERT_NO_FATAL_FAILURE(Click(Node("A")));
    ASSERT_TRUE(ui.ImageEnMViewDoc->isVisible());
    ASSERT_TRUE(DragTreeSelection(Tree(), Tree()->viewport(),
                                  Tree()->visualItemRect(Node("A")).center(), Ventes(),
                                  QPoint(5, 5)));
    ASSERT_TRUE(Eventually([&] { return TreeNames(); }, QStringList{"B"}));
    EXPECT_TRUE(QFileInfo::exists(Company() + "/32/A.tif"));
    EXPECT_TRUE(ShowsTheTrayEventually());

    QTest::mouseClick(ui.BtTrash, Qt::LeftButton);
    ASSERT_EQ(TreeNames(), QStringList{"Document 0001"});
    ASSERT_NO_FATAL_FAILURE(Click(Node("Document 0001")));
    ASSERT_TRUE(ui.ImageEnMViewDoc->isVisible());
    ASSERT_TRUE(DragTreeSelection(Tree(), Tree()->viewport(),
                                  Tree()->visualItemRect(Node("Document 0001")).center(), Achats(),
                                  QPoint(5, 5)));
    ASSERT_TRUE(Eventually([&] { return TreeNames(); }, QStringList{}));
    EXPECT_TRUE(QFileInfo::exists(Tray() + "/Document 0001.tif"));
    EXPECT_TRUE(ShowsTheTrayEventually());
    EXPECT_TRUE(ShowsEmptyTrash());
    ASSERT_NO_FATAL_FAILURE(ExpectCountsMatchRecount());
}

// A page of a PDF at a new threshold from the page view: the page view shows the page as now
// stored. Unlocking a read-only original offers the threshold button at once.
TEST_F(DocumentAreaEndToEnd, ThresholdAndUnlockRedrawTheViews)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireUi &ui = m_Frm->Ui();
    TAcquireModel &model = m_Frm->Model();
    const QString drop = m_Dir.path() + "/drop";
    ASSERT_TRUE(QDir().mkpath(drop));
    ASSERT_NO_FATAL_FAILURE(WriteGreyPdf(drop + "/Releve.pdf", 2));
    ImportSendFixtures::WritePdf(drop + "/Original.pdf", 1, {}, true);
    for (const char *name : {"Releve.pdf", "Original.pdf"})
        ASSERT_NO_FATAL_FAILURE(ImportIntoTray(model, &m_Notices, drop + "/" + name, Tray()));
    model.Session.Recount();
    QTest::mouseClick(Achats(), Qt::LeftButton);

    ASSERT_NO_FATAL_FAILURE(Click(Node("Releve")->child(0)));
    ASSERT_TRUE(ui.ImageEnViewPage->isVisible());
    ASSERT_TRUE(ui.BtImageProcessing->isVisible());
    const PageLook before = LookOf(ui.ImageEnViewPage->Image());
    ASSERT_EQ(before, LookOfFilePage(Tray() + "/Releve.tif", 0));
    bool shown = false;
    AnswerThresholdWindow(200, &shown);
    QTest::mouseClick(ui.BtImageProcessing, Qt::LeftButton);
    ASSERT_TRUE(shown);
    const PageLook stored = LookOfFilePage(Tray() + "/Releve.tif", 0);
    ASSERT_NE(stored, before) << "the threshold changed nothing on the disk";
    EXPECT_TRUE(Eventually([&] { return LookOf(ui.ImageEnViewPage->Image()); }, stored));
    EXPECT_TRUE(ui.ImageEnViewPage->isVisible());

    ASSERT_NO_FATAL_FAILURE(Click(Node("Original")));
    ASSERT_TRUE(ui.btUnlockDocument->isVisible());
    ASSERT_FALSE(ui.BtImageProcessing->isVisible());
    m_Dialogs->QueueAnswer(QynDialogResult::Yes);
    QTest::mouseClick(ui.btUnlockDocument, Qt::LeftButton);
    ASSERT_TRUE(Eventually([&] { return ui.btUnlockDocument->isVisible(); }, false));
    EXPECT_TRUE(Eventually([&] { return ui.BtImageProcessing->isVisible(); }, true));
}

// A document picked alone after a selection of two is the current document and the panel
// shows it: Ctrl+click on B and again on B leaves A, and what is typed then is A's comment,
// never B's.
TEST_F(DocumentAreaEndToEnd, OneSelectedDocumentIsTheOneThePanelEdits)
{
    ASSERT_NO_FATAL_FAILURE(OpenAWithComments());
    ASSERT_NO_FATAL_FAILURE(XClickNode(Tree(), Node("B"), {"ctrl"}));
    ASSERT_TRUE(Eventually([&] { return SelectedNames().size(); }, 2));
    ASSERT_NO_FATAL_FAILURE(XClickNode(Tree(), Node("B"), {"ctrl"}));
    ASSERT_TRUE(Eventually([&] { return SelectedNames(); }, QStringList{"A"}));
    ASSERT_NO_FATAL_FAILURE(ExpectWhatIsTypedGoesToAOnly());
}

// Ctrl+A typed in the comment selects the comment's text, not every document: the field stays,
// and what is typed next replaces its text in the open document's comment.
TEST_F(DocumentAreaEndToEnd, CtrlAInATextFieldSelectsItsText)
{
    ASSERT_NO_FATAL_FAILURE(OpenTrayWith({{"A", {100}}, {"B", {110}}}));
    ASSERT_NO_FATAL_FAILURE(SetComments({{"A", "CA"}}));
    TAcquireUi &ui = m_Frm->Ui();
    ASSERT_NO_FATAL_FAILURE(XClickNode(Tree(), Node("A")));
    ASSERT_NO_FATAL_FAILURE(XClickIntoText(ui.mmClassic_Comment));
    ASSERT_NO_FATAL_FAILURE(Type({"ctrl+a"}));
    ASSERT_NO_FATAL_FAILURE(XType("Z"));
    EXPECT_EQ(SelectedNames(), QStringList{"A"});
    EXPECT_TRUE(ui.mmClassic_Comment->hasFocus());
    EXPECT_EQ(ui.mmClassic_Comment->toPlainText(), "Z");

    // In the tree Ctrl+A still selects every document.
    ASSERT_NO_FATAL_FAILURE(XClickNode(Tree(), Node("A")));
    ASSERT_NO_FATAL_FAILURE(Type({"ctrl+a"}));
    ASSERT_TRUE(Eventually([&] { return SelectedNames().size(); }, 2));
    EXPECT_EQ(StoredComment("A"), "Z");
}

// Plus and Space on the tree change the selection only: the open document stays the one the
// panel edits, whatever node the keys moved to.
TEST_F(DocumentAreaEndToEnd, SelectionKeysOpenNothing)
{
    ASSERT_NO_FATAL_FAILURE(OpenAWithComments());
    ASSERT_NO_FATAL_FAILURE(Type({"ctrl+Left"})); // pages folded: plus goes to B
    ASSERT_TRUE(Eventually([&] { return Node("A")->isExpanded(); }, false));
    ASSERT_NO_FATAL_FAILURE(Type({"KP_Add"}));
    ASSERT_TRUE(Eventually([&] { return SelectedNames().size(); }, 2));
    EXPECT_EQ(m_Frm->Model().Documents.Current(), 0) << "the key opened B";
    ASSERT_NO_FATAL_FAILURE(Type({"space"}));
    ASSERT_TRUE(Eventually([&] { return SelectedNames(); }, QStringList{"A"}));
    ASSERT_NO_FATAL_FAILURE(ExpectWhatIsTypedGoesToAOnly());
}

// A document whose pages cannot be read any more is not turned: the rotation button tells so,
// with the reason, and leaves nothing pending to write over the file.
TEST_F(DocumentAreaEndToEnd, ARotationThatCannotReadItsPagesIsTold)
{
    ASSERT_NO_FATAL_FAILURE(OpenAWithComments());
    TAcquireUi &ui = m_Frm->Ui();
    ASSERT_TRUE(Eventually([&] { return ui.BtRotationGauche->isVisible(); }, true));
    // A's rendering damaged on the disk once it is open.
    {
        QFile rendering(Tray() + "/A.tif");
        ASSERT_TRUE(rendering.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_GT(rendering.write("II*\0not a page"), 0);
    }
    m_Dialogs->Clear();

    ASSERT_NO_FATAL_FAILURE(XClick(ui.BtRotationGauche, ui.BtRotationGauche->rect().center()));
    ASSERT_TRUE(Eventually([&] { return m_Dialogs->Requests().size(); }, qsizetype(1)));
    EXPECT_EQ(m_Dialogs->Requests()[0].Kind, TeQynDialogKind::Error);
    // With the reason the page reader gave.
    EXPECT_TRUE(m_Dialogs->Requests()[0].Message.startsWith(
        "Les pages de A.tif n'ont pas pu être pivotées.\n" +
        TFailure::Of(TeFailureKind::UnreadablePage, {}).Reason() + "\nDétail technique : "))
        << m_Dialogs->Requests()[0].Message.toStdString();
    EXPECT_FALSE(m_Frm->Model().Documents.Status().bContentModified);
}

// A comment that cannot be written keeps its document: another document clicked, Ctrl+A, Esc
// and another tray are each refused once with the error, the comment stays in the panel, and
// it is written as soon as it can be.
TEST_F(DocumentAreaEndToEnd, AFailedCommitChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(OpenAWithComments());
    TAcquireUi &ui = m_Frm->Ui();
    ASSERT_NO_FATAL_FAILURE(XClickIntoText(ui.mmClassic_Comment));
    ASSERT_NO_FATAL_FAILURE(XType("Y"));
    // The tray's metadata folder cannot be written any more (a file stands in its place).
    const QString folder = QFileInfo(TMyMetadata::MetadataFileOf(Tray() + "/A.tif")).path();
    ASSERT_TRUE(QDir().rename(folder, folder + ".away"));
    {
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    m_Dialogs->Clear();
    // The save's own reason: the metadata folder's, not that of an earlier or later write.
    const QString refused = "Une erreur est survenue durant l'enregistrement de A.tif.\n" +
                            TFailure::Of(TeFailureKind::Other, {}).Reason() +
                            "\nDétail technique : " + folder + ": " +
                            QString::fromLocal8Bit(std::strerror(ENOTDIR));

    const auto stillOnA = [&](const char *i_Step) {
        SCOPED_TRACE(i_Step);
        QStringList told;
        for (const auto &request : m_Dialogs->Requests())
            told << request.Message;
        EXPECT_EQ(told, QStringList{refused});
        m_Dialogs->Clear();
        EXPECT_EQ(SelectedNames(), QStringList{"A"});
        EXPECT_EQ(m_Frm->Model().Documents.Current(), 0);
        EXPECT_TRUE(ui.PanMetadataClassic->isVisible());
        EXPECT_EQ(ui.mmClassic_Comment->toPlainText(), "CAY");
        EXPECT_TRUE(Achats()->Down());
        EXPECT_FALSE(Ventes()->Down());
    };
    ASSERT_NO_FATAL_FAILURE(XClickNode(Tree(), Node("B")));
    stillOnA("another document");
    ASSERT_NO_FATAL_FAILURE(XClickNode(Tree(), Node("A")));
    m_Dialogs->Clear();
    ASSERT_NO_FATAL_FAILURE(Type({"ctrl+a"}));
    stillOnA("select all");
    ASSERT_NO_FATAL_FAILURE(Type({"Escape"}));
    stillOnA("Esc");
    ASSERT_NO_FATAL_FAILURE(XClick(Ventes(), QPoint(Ventes()->width() / 2, 10)));
    stillOnA("another tray");
    EXPECT_EQ(m_Frm->Model().Session.CurrentFolder(), Tray());

    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(folder + ".away", folder));
    ASSERT_NO_FATAL_FAILURE(XClickNode(Tree(), Node("B")));
    ASSERT_TRUE(Eventually([&] { return SelectedNames(); }, QStringList{"B"}));
    EXPECT_TRUE(m_Dialogs->Requests().isEmpty());
    EXPECT_EQ(StoredComment("A"), "CAY");
    EXPECT_EQ(ui.mmClassic_Comment->toPlainText(), "CB");
}

// A comment typed on a read-only original, then "Déverrouiller": the comment is written with
// the document, which is no longer read-only.
TEST_F(DocumentAreaEndToEnd, UnlockKeepsThePendingComment)
{
    ASSERT_NO_FATAL_FAILURE(OpenTrayWithFiles({ReadOnlyOriginal()}));
    TAcquireUi &ui = m_Frm->Ui();
    ASSERT_NO_FATAL_FAILURE(XClickNode(Tree(), Node("Original")));
    ASSERT_TRUE(Eventually([&] { return ui.btUnlockDocument->isVisible(); }, true));
    ASSERT_NO_FATAL_FAILURE(XClickIntoText(ui.mmClassic_Comment));
    ASSERT_NO_FATAL_FAILURE(XType("Signed"));
    m_Dialogs->QueueAnswer(QynDialogResult::Yes);
    ASSERT_NO_FATAL_FAILURE(
        XClick(ui.btUnlockDocument, QPoint(ui.btUnlockDocument->width() / 2, 8)));
    ASSERT_TRUE(Eventually([&] { return ui.btUnlockDocument->isVisible(); }, false));
    ASSERT_NO_FATAL_FAILURE(XClickNode(Tree(), Node("Original")));
    ASSERT_NO_FATAL_FAILURE(Type({"Escape"}));
    EXPECT_TRUE(ShowsTheTrayEventually());
    TAccountingDocMetadata stored;
    stored.Load(Tray() + "/Original.tif", true);
    EXPECT_EQ(stored.Comment(), "Signed");
    EXPECT_FALSE(stored.ReadOnly());
}

// "Supprimer les pages sélectionnées" (the Del key) on a page: the page after it is selected
// and shown; after a document's last page, the next document's first page; after the last
// page of the tray's last document, the page now last (nothing was selected any more, the
// tray's thumbnails came back and the comment panel closed).
TEST_F(DocumentAreaEndToEnd, DeletingPagesShowsTheNextPage)
{
    ASSERT_NO_FATAL_FAILURE(OpenTrayWith({{"A", {100, 110, 120}}, {"B", {200, 210, 220}}}));
    TAcquireUi &ui = m_Frm->Ui();
    ASSERT_NO_FATAL_FAILURE(XClickNode(Tree(), Node("A")->child(1)));
    ASSERT_TRUE(Eventually([&] { return ui.ImageEnViewPage->Image().width(); }, 110));
    ASSERT_NO_FATAL_FAILURE(Type({"Delete"}));
    ASSERT_TRUE(Eventually([&] { return Node("A")->childCount(); }, 2));
    EXPECT_TRUE(Eventually([&] { return ui.ImageEnViewPage->Image().width(); }, 120));
    EXPECT_TRUE(ui.ImageEnViewPage->isVisible());
    EXPECT_EQ(SelectedNames(), QStringList{"A/1"});

    ASSERT_NO_FATAL_FAILURE(Type({"Delete"}));
    ASSERT_TRUE(Eventually([&] { return Node("A")->childCount(); }, 1));
    EXPECT_TRUE(Eventually([&] { return ui.ImageEnViewPage->Image().width(); }, 200));
    EXPECT_TRUE(ui.ImageEnViewPage->isVisible());
    EXPECT_EQ(SelectedNames(), QStringList{"B/0"});
    EXPECT_EQ(m_Frm->Model().Documents.Current(), 1);
    EXPECT_EQ(PageWidthFixtures::Widths(Tray() + "/A.tif"), QList<int>{100});

    Node("B")->setExpanded(true);
    ASSERT_NO_FATAL_FAILURE(XClickNode(Tree(), Node("B")->child(2)));
    ASSERT_TRUE(Eventually([&] { return ui.ImageEnViewPage->Image().width(); }, 220));
    ASSERT_NO_FATAL_FAILURE(Type({"Delete"}));
    ASSERT_TRUE(Eventually([&] { return Node("B")->childCount(); }, 2));
    EXPECT_TRUE(Eventually([&] { return SelectedNames(); }, QStringList{"B/1"}));
    EXPECT_TRUE(Eventually([&] { return ui.ImageEnViewPage->Image().width(); }, 210));
    EXPECT_TRUE(ui.ImageEnViewPage->isVisible());
    EXPECT_FALSE(ui.ImageEnMViewClasseur->isVisible());
    EXPECT_TRUE(ui.mmClassic_Comment->isVisible());
    EXPECT_EQ(m_Frm->Model().Documents.Current(), 1);
    EXPECT_EQ(PageWidthFixtures::Widths(Tray() + "/B.tif"), (QList<int>{200, 210}));
}

// Enter on the tree does what the menu offers for the selection: with a page of a document
// selected and the tree's focus moved on (Ctrl+Down) to a read-only original, "Déplacer vers un
// nouveau document" is offered for the page, and Enter moves it into a new document.
TEST_F(DocumentAreaEndToEnd, EnterDoesWhatTheMenuOffers)
{
    const QString a = m_Dir.path() + "/A.tif";
    ASSERT_NO_FATAL_FAILURE(PageWidthFixtures::WritePages(a, {100, 110}));
    ASSERT_NO_FATAL_FAILURE(OpenTrayWithFiles({a, ReadOnlyOriginal()}));
    TAcquireModel &model = m_Frm->Model();
    ASSERT_EQ(TreeNames(), (QStringList{"A", "Original"}));
    Node("A")->setExpanded(true);
    ASSERT_NO_FATAL_FAILURE(XClickNode(Tree(), Node("A")->child(1)));
    ASSERT_TRUE(Eventually([&] { return SelectedNames(); }, QStringList{"A/1"}));
    ASSERT_NO_FATAL_FAILURE(Type({"ctrl+Down"}));
    ASSERT_TRUE(Eventually([&] { return Tree()->currentItem() == Node("Original"); }, true));
    ASSERT_EQ(SelectedNames(), QStringList{"A/1"});
    ASSERT_TRUE(m_Frm->Documents().IsOffered(TreeMenuItem::MoveToNewDocument));

    ASSERT_NO_FATAL_FAILURE(Type({"Return"}));
    ASSERT_TRUE(Eventually([&] { return TreeNames().size(); }, 3)) << "Enter moved nothing";
    EXPECT_EQ(PageWidthFixtures::Widths(Tray() + "/A.tif"), QList<int>{100});
    const QStringList created = QStringList(TreeNames()).filter(QStringLiteral("Document"));
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(PageWidthFixtures::Widths(Tray() + "/" + created.first() + ".tif"), QList<int>{110});
    EXPECT_TRUE(model.Documents.IsReadOnly(TreeNames().indexOf("Original")));
    ASSERT_NO_FATAL_FAILURE(ExpectCountsMatchRecount());
}

// The tray's overview keeps no view of a document to leave later: a document picked in the
// tray view and turned with the button is written at once, only that one, and the overview
// stays with its thumbnail following. In the document view the turn waits for the leave.
TEST_F(DocumentAreaEndToEnd, ATurnInTheOverviewIsWrittenAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(OpenTrayWith({{"A", {100, 110}}, {"B", {200}}}));
    TAcquireUi &ui = m_Frm->Ui();
    TAcquireModel &model = m_Frm->Model();
    QListWidget *trayView = ui.ImageEnMViewClasseur;
    ASSERT_TRUE(trayView->isVisible());
    ASSERT_EQ(trayView->count(), 2);
    const QIcon thumbnail = trayView->item(1)->icon();
    ASSERT_NO_FATAL_FAILURE(
        XClick(trayView->viewport(), trayView->visualItemRect(trayView->item(1)).center()));
    ASSERT_TRUE(Eventually([&] { return model.Documents.Current(); }, 1));
    ASSERT_TRUE(ui.BtRotationDroite->isVisible());

    ASSERT_NO_FATAL_FAILURE(XClick(ui.BtRotationDroite, ui.BtRotationDroite->rect().center()));
    // The fixture's pages are 8 high: turned, they read back 8 wide.
    EXPECT_TRUE(
        Eventually([&] { return PageWidthFixtures::Widths(Tray() + "/B.tif"); }, QList<int>{8}));
    EXPECT_EQ(PageWidthFixtures::Widths(Tray() + "/A.tif"), (QList<int>{100, 110}));
    EXPECT_FALSE(model.Documents.Status().bContentModified);
    EXPECT_TRUE(trayView->isVisible());
    EXPECT_EQ(model.Documents.Current(), 1);
    EXPECT_NE(trayView->item(1)->icon().cacheKey(), thumbnail.cacheKey());

    // A's pages in the document view: turned, written only when A is left.
    ASSERT_NO_FATAL_FAILURE(XClickNode(Tree(), Node("A")));
    ASSERT_TRUE(Eventually([&] { return ui.ImageEnMViewDoc->isVisible(); }, true));
    ASSERT_NO_FATAL_FAILURE(XClick(ui.BtRotationDroite, ui.BtRotationDroite->rect().center()));
    ASSERT_TRUE(Eventually([&] { return model.Documents.Status().bContentModified; }, true));
    EXPECT_EQ(PageWidthFixtures::Widths(Tray() + "/A.tif"), (QList<int>{100, 110}));
    ASSERT_NO_FATAL_FAILURE(Type({"Escape"}));
    EXPECT_TRUE(ShowsTheTrayEventually());
    EXPECT_EQ(PageWidthFixtures::Widths(Tray() + "/A.tif"), (QList<int>{8, 8}));
    EXPECT_EQ(PageWidthFixtures::Widths(Tray() + "/B.tif"), QList<int>{8});
}

} // namespace
