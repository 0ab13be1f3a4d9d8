// What the main window writes, as a user meets it: on a full disk (the company's documents on a
// small file system of their own, a tmpfs, root only) and under a name near the 255-byte limit.

#include "MainWindowEndToEndFixture.h"

#include "app/acquire/AcquireModel.h"
#include "app/acquire/gui/AcquireTrayController.h"
#include "app/acquire/gui/AcquireUi.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynCyFlatGriddedButton.h"
#include "tests/support/FullDisk.h"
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

} // namespace

// "Ajuster le contraste" on page 3 with the disk full: the document's commit before it cannot
// write the page references. The fault: a buffered save reported success and left the .docref
// empty, the user saw only that the page could not be read, and after a restart the document
// had lost its sources and thresholds. Now the old .docref stays whole, the user is told in
// French that the disk is full, nothing more is done, and the references are all there.
TEST_F(MainWindowEndToEnd, FullDiskKeepsThePageReferences)
{
    TFullDisk disk(m_Dir.path() + "/Documents", 16 * 1024);
    if (!disk.IsMounted())
        GTEST_SKIP() << "a file system of its own needs root";
    ASSERT_NO_FATAL_FAILURE(LogInAndShow("solo@example.test"));
    TAcquireUi &ui = m_Frm->Ui();
    TAcquireModel &model = m_Frm->Model();
    const QString tray = Documents("21", "2101") + "/31";
    ASSERT_TRUE(tray.startsWith(disk.Path()));
    const QString drop = m_Dir.path() + "/drop";
    ASSERT_TRUE(QDir().mkpath(drop));
    ASSERT_NO_FATAL_FAILURE(WriteGreyPdf(drop + "/Releve.pdf", 3));
    ASSERT_NO_FATAL_FAILURE(ImportIntoTray(model, &m_Notices, drop + "/Releve.pdf", tray));
    model.Session.Recount();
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
              QStringLiteral("Une erreur est survenue durant l'enregistrement de Releve.tif.\n"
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
