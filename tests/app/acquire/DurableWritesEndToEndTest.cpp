// What the main window writes, as a user meets it: on a full disk (the company's documents on a
// small file system of their own, a tmpfs, root only) and under a name near the 255-byte limit.

#include "MainWindowEndToEndFixture.h"

#include "app/acquire/AcquireModel.h"
#include "app/acquire/gui/AcquireTrayController.h"
#include "app/acquire/gui/AcquireUi.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynCyFlatGriddedButton.h"
#include "tests/support/Eventually.h"
#include "tests/support/FullDisk.h"
#include "tests/support/XInput.h"
#include "workspace/DocumentRef.h"
#include "workspace/PageRef.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

QByteArray ReadBytes(const QString &i_Path)
{
    QFile f(i_Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The company's documents on a small file system of their own (a tmpfs, root only).
class FullDiskEndToEnd : public MainWindowEndToEnd
{
protected:
    // The user logged in, and i_Names imported as grey PDFs of i_iPages pages into the first
    // journal tray, which is on i_Disk; that tray's folder.
    void LogInWithDocuments(const TFullDisk &i_Disk, const QStringList &i_Names, int i_iPages,
                            QString *o_StrTray)
    {
        ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
        const QString tray = Documents("21", "2101") + "/31";
        ASSERT_TRUE(tray.startsWith(i_Disk.Path()));
        const QString drop = m_Dir.path() + "/drop";
        ASSERT_TRUE(QDir().mkpath(drop));
        for (const QString &name : i_Names) {
            ASSERT_NO_FATAL_FAILURE(WriteGreyPdf(drop + "/" + name + ".pdf", i_iPages));
            ASSERT_NO_FATAL_FAILURE(
                ImportIntoTray(m_Frm->Model(), &m_Notices, drop + "/" + name + ".pdf", tray));
        }
        m_Frm->Model().Session.Recount();
        *o_StrTray = tray;
    }
};

} // namespace

// "Ajuster le contraste" on page 3 with the disk full. The fault: a buffered save reported
// success and left the .docref empty, the user saw only that the page could not be read, and
// after a restart the document had lost its sources and thresholds. Now the user is told in
// French that the disk is full before anything starts, nothing is written, and the references
// are all there.
TEST_F(FullDiskEndToEnd, FullDiskKeepsThePageReferences)
{
    TFullDisk disk(m_Dir.path() + "/Documents", 16 * 1024);
    if (!disk.IsMounted())
        GTEST_SKIP() << "a file system of its own needs root";
    QString tray;
    ASSERT_NO_FATAL_FAILURE(LogInWithDocuments(disk, {"Releve"}, 3, &tray));
    TAcquireUi &ui = m_Frm->Ui();
    QTest::mouseClick(m_Frm->Trays().Bannettes().Item(0)->Bouton, Qt::LeftButton);
    QTreeWidget *tree = ui.TreeViewDocs;
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *page3 = tree->topLevelItem(0)->child(2);
    ASSERT_NE(page3, nullptr);
    tree->setCurrentItem(page3);
    tree->scrollToItem(page3);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(page3).center());
    ASSERT_TRUE(ui.BtImageProcessing->isVisible());

    const QString docref = tray + "/Releve.docref";
    const QByteArray before = ReadBytes(docref);
    ASSERT_TRUE(before.contains("\"guid\"")) << before.toStdString();
    ASSERT_TRUE(disk.Fill());
    m_Dialogs->Clear();
    // Were the threshold window shown all the same, it is closed rather than left waiting.
    QTimer::singleShot(5000, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    QTest::mouseClick(ui.BtImageProcessing, Qt::LeftButton);

    EXPECT_EQ(ReadBytes(docref), before);
    ASSERT_EQ(m_Dialogs->Requests().size(), 1);
    EXPECT_EQ(m_Dialogs->Requests()[0].Message,
              QStringLiteral("La modification ne peut pas commencer.\n"
                             "Le disque est plein : libérez de la place puis recommencez."));
    disk.Free();
    const TDocumentRefPtr refs = TDocumentRef::Load(tray + "/Releve.tif", nullptr, false);
    ASSERT_TRUE(refs);
    ASSERT_EQ(refs->GetPageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const IPageRefPtr ref = refs->GetPageRefList().MyGetItem(i);
        EXPECT_FALSE(ref->GetSourceGUID().isEmpty()) << i;
        EXPECT_EQ(ref->GetSourceIndex(), i);
    }
}

// A full disk with two documents that were not changed, clicks through the X server. The
// fault: leaving a document wrote its page references, so every leave showed a box, the commit
// gate then kept the user on the document, and "Scanner" showed the same box and scanned
// nothing. Now nothing is written when an unchanged document is left: the user moves between
// them freely; "Scanner" and a rotation say that the disk is full before they start; once room
// is freed the rotation is made and written when its document is left.
TEST_F(FullDiskEndToEnd, FullDiskLeavesUnchangedDocumentsFreeToRead)
{
    TFullDisk disk(m_Dir.path() + "/Documents", 16 * 1024);
    if (!disk.IsMounted())
        GTEST_SKIP() << "a file system of its own needs root";
    QString tray;
    ASSERT_NO_FATAL_FAILURE(LogInWithDocuments(disk, {"A", "B"}, 2, &tray));
    TAcquireUi &ui = m_Frm->Ui();
    TAcquireModel &model = m_Frm->Model();
    m_Frm->raise();
    m_Frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_Frm.get()));
    QWidget *trayButton = m_Frm->Trays().Bannettes().Item(0)->Bouton;
    ASSERT_NO_FATAL_FAILURE(XClick(trayButton, trayButton->rect().center()));
    QTreeWidget *tree = ui.TreeViewDocs;
    ASSERT_TRUE(Eventually([&] { return tree->topLevelItemCount(); }, 2));
    const auto open = [&](int i_Index) {
        QTreeWidgetItem *item = tree->topLevelItem(i_Index);
        ASSERT_NE(item, nullptr);
        ASSERT_NO_FATAL_FAILURE(XClick(tree->viewport(), tree->visualItemRect(item).center()));
        ASSERT_TRUE(Eventually([&] { return model.Documents.Current(); }, i_Index));
    };
    ASSERT_NO_FATAL_FAILURE(open(0));
    const QString a = tray + "/A.docref";
    const QString b = tray + "/B.docref";
    const QByteArray aBefore = ReadBytes(a);
    const QByteArray bBefore = ReadBytes(b);
    ASSERT_TRUE(disk.Fill());
    m_Dialogs->Clear();

    for (int i = 0; i < 3; ++i) {
        ASSERT_NO_FATAL_FAILURE(open(1));
        ASSERT_NO_FATAL_FAILURE(open(0));
    }
    EXPECT_TRUE(m_Dialogs->Requests().empty());
    EXPECT_EQ(ReadBytes(a), aBefore);
    EXPECT_EQ(ReadBytes(b), bBefore);

    const QString diskFull =
        QStringLiteral("Le disque est plein : libérez de la place puis recommencez.");
    const QStringList before = QDir(tray).entryList(QDir::Files);
    ASSERT_TRUE(ui.BtNumeriser->isVisible());
    ASSERT_NO_FATAL_FAILURE(XClick(ui.BtNumeriser, ui.BtNumeriser->rect().center()));
    ASSERT_EQ(m_Dialogs->Requests().size(), 1);
    EXPECT_EQ(m_Dialogs->Requests()[0].Message,
              QStringLiteral("La numérisation ne peut pas commencer.\n") + diskFull);
    EXPECT_EQ(QDir(tray).entryList(QDir::Files), before);
    EXPECT_EQ(model.Documents.Current(), 0);

    m_Dialogs->Clear();
    ASSERT_TRUE(ui.BtRotationDroite->isVisible());
    ASSERT_NO_FATAL_FAILURE(XClick(ui.BtRotationDroite, ui.BtRotationDroite->rect().center()));
    ASSERT_EQ(m_Dialogs->Requests().size(), 1);
    EXPECT_EQ(m_Dialogs->Requests()[0].Message,
              QStringLiteral("La modification ne peut pas commencer.\n") + diskFull);
    EXPECT_FALSE(model.Documents.Status().bContentModified);

    disk.Free();
    m_Dialogs->Clear();
    ASSERT_NO_FATAL_FAILURE(XClick(ui.BtRotationDroite, ui.BtRotationDroite->rect().center()));
    ASSERT_NO_FATAL_FAILURE(open(1));
    EXPECT_TRUE(m_Dialogs->Requests().empty());
    const TDocumentRefPtr refs = TDocumentRef::Load(tray + "/A.tif", nullptr, false);
    ASSERT_TRUE(refs);
    ASSERT_EQ(refs->GetPageCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(refs->GetPageRefList().MyGetItem(i)->GetRotation_deg(), 270) << i;
    EXPECT_EQ(ReadBytes(b), bBefore);
}

// A PDF whose name takes 250 bytes, dropped, commented, and left for another document: the
// comment is stored. The fault: the metadata file's name (the tray file's name and ".mdt") left
// no room for the temporary name the save made by adding to it, so every save failed with a
// box that gave no reason, and the comment was lost.
TEST_F(MainWindowEndToEnd, CommentOfADocumentWithALongNameIsStored)
{
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireUi &ui = m_Frm->Ui();
    TAcquireModel &model = m_Frm->Model();
    const QString tray = Documents("21", "2101") + "/31";
    const QString drop = m_Dir.path() + "/drop";
    ASSERT_TRUE(QDir().mkpath(drop));
    const QString longName = QString(246, u'r') + ".pdf";
    ASSERT_EQ(longName.toUtf8().size(), 250);
    ASSERT_NO_FATAL_FAILURE(WriteGreyPdf(drop + "/" + longName, 1));
    ASSERT_NO_FATAL_FAILURE(WriteGreyPdf(drop + "/Autre.pdf", 1));
    for (const QString &name : {longName, QStringLiteral("Autre.pdf")})
        ASSERT_NO_FATAL_FAILURE(ImportIntoTray(model, &m_Notices, drop + "/" + name, tray));
    model.Session.Recount();
    QTest::mouseClick(m_Frm->Trays().Bannettes().Item(0)->Bouton, Qt::LeftButton);
    QTreeWidget *tree = ui.TreeViewDocs;
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    const auto click = [tree](QTreeWidgetItem *i_Item) {
        tree->scrollToItem(i_Item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(i_Item).center());
    };
    QTreeWidgetItem *longNode = nullptr;
    QTreeWidgetItem *other = nullptr;
    for (int i = 0; i < 2; ++i)
        (tree->topLevelItem(i)->text(0) == "Autre" ? other : longNode) = tree->topLevelItem(i);
    ASSERT_TRUE(longNode && other);
    const QStringList renderings = QDir(tray).entryList({"r*.tif"}, QDir::Files);
    ASSERT_EQ(renderings.size(), 1);
    const QString mdt = tray + "/metadatas/" + renderings[0] + ".mdt";
    ASSERT_GE(QFileInfo(mdt).fileName().toUtf8().size(), 240);

    click(longNode);
    ui.mmClassic_Comment->setFocus();
    QTest::keyClicks(ui.mmClassic_Comment, "Facture du mois");
    click(other);

    EXPECT_TRUE(m_Dialogs->Requests().isEmpty())
        << m_Dialogs->Requests().first().Message.toStdString();
    EXPECT_TRUE(ReadBytes(mdt).contains("\"document[comment]\":\"Facture du mois\""))
        << ReadBytes(mdt).toStdString();
}
