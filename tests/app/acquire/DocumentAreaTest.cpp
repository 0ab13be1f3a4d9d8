// What the document area shows and the rotation of the selection, on the window's model over a
// temporary company: only the selection's pages of the current document turn, and they are
// written at once only in the tray's overview.

#include "PageWidthFixtures.h"
#include "app/acquire/AcquireModel.h"
#include "foundation/QynDialog.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using PageWidthFixtures::DamageStrip;
using PageWidthFixtures::Widths;
using PageWidthFixtures::WritePages;

// Fixture pages are 8 high: a turned page reads back 8 wide.
constexpr int kTurned = 8;

class DocumentAreaTest : public ::testing::Test
{
protected:
    DocumentAreaTest()
    {
        m_Model.Documents.AddSaveHandlers(m_Model.Tables.Handlers());
        // The page view is the window's; a marker gives the TIFF rows their pages.
        m_Model.Tables.Handlers().ViewPage = [](const QString &, int) {};
        m_Model.Tables.Build();
    }

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(Tray()));
        WritePages(File("A"), {40, 48});
        WritePages(File("B"), {56, 64, 72});
        CompanyChoice choice;
        choice.WorkingDir = m_Dir.path();
        choice.FirmId = "12";
        choice.CompanyId = "345";
        choice.CompanyName = "Boulangerie";
        choice.Journals = {{"7", "Achats", "ACH"}};
        ASSERT_TRUE(m_Model.Session.Open(choice));
        ASSERT_TRUE(m_Model.Session.SetCurrentTray(m_Model.Session.IndexOfFolder("7")));
        ASSERT_EQ(m_Model.Documents.Count(), 2);
    }

    QString Tray() const { return m_Dir.path() + "/Documents/12/345/7"; }
    QString File(const QString &i_Name) const { return Tray() + "/" + i_Name + ".tif"; }

    QTemporaryDir m_Dir;
    std::shared_ptr<TQynRecordingDialog> m_Dialog = std::make_shared<TQynRecordingDialog>();
    TQynDialogScope m_DialogScope{m_Dialog};
    TAcquireModel m_Model;
};

// Catches a rotation that turns pages the selection does not name, opens a document on its own,
// or writes (or fails to write) at the wrong time for the mode.
TEST_F(DocumentAreaTest, RotationTurnsTheSelectionOfTheCurrentDocumentOnly)
{
    struct Case
    {
        const char *Name;
        QList<SelectedNode> Selection;
        TeModeAffichage Mode;
        TeRotation Expected;
        QList<int> TurnedPages;
        bool bWrittenAtOnce;
    };
    const QList<Case> cases{
        {"the page shown", {{1, 1}}, TeModeAffichage::Page, TeRotation::Turned, {1}, false},
        {"two pages",
         {{1, 2}, {1, 0}},
         TeModeAffichage::Document,
         TeRotation::Turned,
         {0, 2},
         false},
        {"a document", {{1, -1}}, TeModeAffichage::Document, TeRotation::Turned, {0, 1, 2}, false},
        {"a document in the overview",
         {{1, -1}},
         TeModeAffichage::Classeur,
         TeRotation::Turned,
         {0, 1, 2},
         true},
        {"two documents",
         {{1, -1}, {0, -1}},
         TeModeAffichage::Classeur,
         TeRotation::SeveralDocuments,
         {},
         false},
        {"nothing", {}, TeModeAffichage::Classeur, TeRotation::NothingToTurn, {}, false},
    };
    const QList<int> original{56, 64, 72};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        WritePages(File("B"), original);
        m_Model.Documents.Reload();
        ASSERT_TRUE(m_Model.Selection.Select(c.Selection, TeSelectionOrigin::Command));
        m_Model.Area.SetMode(c.Mode);
        QSignalSpy turned(&m_Model.Area, &TDocumentArea::Turned);

        EXPECT_EQ(m_Model.Area.RotateSelection(90).Kind, c.Expected);

        QList<int> expected = original;
        for (int page : c.TurnedPages)
            expected[page] = kTurned;
        EXPECT_EQ(Widths(File("B")), c.bWrittenAtOnce ? expected : original);
        EXPECT_EQ(turned.count(), c.TurnedPages.isEmpty() ? 0 : 1);
        if (!turned.isEmpty()) {
            EXPECT_EQ(turned.first().at(0).toInt(), 1);
            EXPECT_EQ(turned.first().at(1).value<QList<int>>(), c.TurnedPages);
        }
        const int current = m_Model.Documents.Current();
        ASSERT_TRUE(m_Model.Selection.Clear());
        EXPECT_EQ(Widths(File("B")), expected) << "written when the document is left";
        EXPECT_EQ(Widths(File("A")), (QList<int>{40, 48}));
        EXPECT_EQ(current, c.Selection.isEmpty() ? -1 : 1) << "no document opened by the turn";
    }
    EXPECT_TRUE(m_Dialog->Requests().isEmpty());
}

// Catches a turn in the overview whose failed commit is dropped: the commit gate's answer is
// the rotation's, and what could not be written keeps its document current.
TEST_F(DocumentAreaTest, ATurnInTheOverviewWhoseCommitFailsSaysSoAndKeepsItsDocument)
{
    bool saves = false;
    m_Model.Documents.SetMetadataSaver([&](const QString &, bool, QString *) {
        return saves ? TOutcome() : TOutcome(TFailure::Of(TeFailureKind::NoPermission, {}));
    });
    ASSERT_TRUE(m_Model.Selection.Select({{0, -1}}, TeSelectionOrigin::View));
    m_Model.Area.SetMode(TeModeAffichage::Classeur);
    m_Model.Documents.Status().bMetadataModified = true;

    EXPECT_EQ(m_Model.Area.RotateSelection(270).Kind, TeRotation::NotWritten);
    EXPECT_EQ(m_Model.Documents.Current(), 0);
    EXPECT_EQ(Widths(File("A")), (QList<int>{kTurned, kTurned})); // the rendering comes first
    EXPECT_TRUE(m_Model.Documents.Status().bMetadataModified);
    EXPECT_EQ(m_Dialog->Requests().size(), 1); // the failed save, told once
    EXPECT_FALSE(m_Model.Selection.Clear());

    saves = true;
    EXPECT_TRUE(m_Model.Selection.Clear());
}

// Catches a rotation where some pages cannot be read that only traces them: the pages that
// turned stay turned and are the only ones announced, and the others are named for the user
// with the reason.
TEST_F(DocumentAreaTest, APartlyTurnedSelectionNamesThePagesLeftAndWhy)
{
    ASSERT_TRUE(m_Model.Selection.Select({{1, 0}, {1, 2}}, TeSelectionOrigin::Command));
    m_Model.Area.SetMode(TeModeAffichage::Document);
    ASSERT_NO_FATAL_FAILURE(DamageStrip(File("B"), 2));
    QSignalSpy turned(&m_Model.Area, &TDocumentArea::Turned);

    const TRotationResult rotation = m_Model.Area.RotateSelection(90);

    ASSERT_EQ(rotation.Kind, TeRotation::PartlyTurned);
    EXPECT_EQ(rotation.NotTurned, QList<int>{2});
    ASSERT_FALSE(rotation.Failure);
    EXPECT_EQ(rotation.Failure.Failed()->Kind, TeFailureKind::UnreadablePage);
    EXPECT_TRUE(rotation.NotTurnedText("B.tif").startsWith(
        "Les pages suivantes de B.tif n'ont pas pu être pivotées : 3.\n" +
        TFailure::Of(TeFailureKind::UnreadablePage, {}).Reason()))
        << rotation.NotTurnedText("B.tif").toStdString();
    ASSERT_EQ(turned.count(), 1);
    EXPECT_EQ(turned.first().at(1).value<QList<int>>(), QList<int>{0});
    EXPECT_EQ(m_Model.Documents.Pages().Image(0).width(), kTurned);
    EXPECT_TRUE(m_Dialog->Requests().isEmpty()) << "the caller tells it";
}

// Catches a view area that redraws (or turns) a page or a document it no longer shows: the shown
// page and document follow the removals before them, and go with their own removal.
TEST_F(DocumentAreaTest, TheShownPageAndDocumentFollowRemovals)
{
    ASSERT_TRUE(m_Model.Selection.Select({{1, 2}}, TeSelectionOrigin::Tree));
    TDocumentArea &area = m_Model.Area;
    area.SetShownPage(2);
    m_Model.Documents.Refresh(0, {0}); // another document's pages: nothing moves
    EXPECT_EQ(area.ShownPage(), 2);
    m_Model.Documents.Refresh(1, {0});
    EXPECT_EQ(area.ShownPage(), 1);
    m_Model.Documents.Refresh(1, {1});
    EXPECT_EQ(area.ShownPage(), -1);

    area.SetShownPage(0);
    ASSERT_TRUE(m_Model.Selection.Select({{0, 0}}, TeSelectionOrigin::Tree));
    EXPECT_EQ(area.ShownPage(), -1);

    area.SetShownDocument(1);
    m_Model.Documents.Remove(0);
    EXPECT_EQ(area.ShownDocument(), 0);
    m_Model.Documents.Remove(0);
    EXPECT_EQ(area.ShownDocument(), -1);
}

} // namespace
