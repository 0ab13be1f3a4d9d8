// The metadata panels' widgets driven as a user would: filling, typing, the classification
// month, the name, the type-or-folder chooser and the multi-document edit.

#include "app/acquire/CompanySession.h"
#include "app/acquire/DocumentSelection.h"
#include "app/acquire/GEDChooserTrees.h"
#include "app/acquire/SupportedFileTables.h"
#include "app/acquire/TrayDocuments.h"
#include "app/acquire/gui/AcquireMetadataController.h"
#include "app/acquire/gui/AcquireUi.h"
#include "foundation/FailureReason.h"
#include "foundation/QynDialog.h"
#include "foundation/QynNotifier.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynCyPanel.h"
#include "platform/imaging/TiffWriter.h"
#include "workspace/GEDMetadataMulti.h"
#include "workspace/WorkspaceManager.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Fixture that builds the acquire UI into a plain 1200x800 widget and drives a real
// TAcquireMetadataController over it. Every service the controller asks for is a lambda that reads
// a fixture member when it is called, so a test can change m_bClient or m_Selected and the
// controller's next call sees the new value.
class MetadataPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One node of type "fy" (id 1) with two "file" children (ids 2 and 3). Tests pass these
        // ids as strings: for example, Document("a", "2") makes a document whose type caption then
        // reads " Factures".
        m_Types.FromJSON(R"([{"id":1,"translatedName":"Exercice","type":"fy"},
                             {"id":2,"parentId":1,"translatedName":"Factures","type":"file"},
                             {"id":3,"parentId":1,"translatedName":"Avoirs","type":"file"}])");
        // A single folder with id 7. After it is picked in the chooser, the metadata's StrFolder()
        // is expected to read "7".
        m_Folders.FromJSON(R"([{"id":7,"parent":0,"name":"Contrats"}])");
        m_Window.resize(1200, 800);
        m_Ui.Build(&m_Window);
        TMetadataPanelServices services;
        services.IsClientProfile = [this] { return m_bClient; };
        services.BoxName = [] { return QStringLiteral("Boîte"); };
        services.Notifier = [this] { return &m_Notifier; };
        services.SelectedDocumentFiles = [this] { return m_Selected; };
        services.MetadataDefaults = [] {
            // These defaults are checked on a document that had no metadata file before a multi
            // edit: it comes out with eAccess_Visible taken from here.
            return TMetadataDefaults{"anne@example.org", TGEDMetadata::eAccess_Visible};
        };
        m_Panel = std::make_unique<TAcquireMetadataController>(
            m_Ui, m_Trees, m_Types, m_Folders, services, QDateTime::currentDateTime());
        // The client-profile test sets m_bClient after this and repeats both this call and
        // SetGEDPanelVisible, so that the profile takes effect.
        m_Panel->CompanyListsLoaded();
        // The window is shown before any check on isVisible(), because Qt reports a widget as not
        // visible while any of its ancestors is hidden.
        m_Window.show();
        m_Panel->SetGEDPanelVisible(true, false);
    }
    void TearDown() override
    {
        // The controller is released first, while the UI it was built over still exists. The
        // clipboard is cleared so that text pasted in one test never reaches the next.
        m_Panel.reset();
        QApplication::clipboard()->clear();
    }

    // A document with its metadata file; returns its file name.
    QString Document(const QString &i_Name, const QString &i_Type, bool i_bVintage = false)
    {
        // Only the metadata is saved for this path; no .tif file is written.
        const QString file = m_Dir.filePath(i_Name + ".tif");
        TGEDMetadata metadata;
        // The result of this load is not checked. The object is only tied to the path before its
        // fields are set and saved.
        metadata.Load(file, false);
        metadata.SetStrTypeID(i_Type);
        // Every document starts with the complement "old", so a later "new" can only come from the
        // panel writing it.
        metadata.SetStrComplement("old");
        metadata.SetHasVintage(i_bVintage);
        // The month is stored even when i_bVintage is false, so the HasVintage flag alone decides
        // whether a classification month is in force.
        metadata.SetdtVintage(QDateTime(QDate(2020, 6, 1), QTime(0, 0)));
        EXPECT_TRUE(metadata.Save());
        return file;
    }

    // Reads the saved metadata back from disk into a fresh object, so a test checks what was
    // written rather than what the panel holds in memory.
    static std::unique_ptr<TGEDMetadata> Loaded(const QString &i_File)
    {
        auto metadata = std::make_unique<TGEDMetadata>();
        EXPECT_TRUE(metadata->Load(i_File, true));
        return metadata;
    }

    // A hidden QFormLayout row is reported by the layout, not by the field's own flag, so the
    // question is asked of the parent's form layout. A field outside any form fails the test
    // instead of quietly reading false.
    bool RowShown(QWidget *i_Field) const
    {
        auto *form = qobject_cast<QFormLayout *>(i_Field->parentWidget()->layout());
        EXPECT_NE(form, nullptr) << "not a form row: a hidden row could not be told";
        return form && form->isRowVisible(i_Field);
    }

    // Selects the chooser's node of that text.
    void PickInChooser(const QString &i_Text)
    {
        QAbstractItemModel *model = m_Ui.TVSelectArboGED->model();
        // The search starts at the first top-level row; MatchRecursive walks the whole tree, and a
        // hit limit of 1 returns at most one index.
        const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, i_Text, 1,
                                                   Qt::MatchExactly | Qt::MatchRecursive);
        // A failed ASSERT here only leaves this helper, which is why every caller wraps it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(found.size(), 1) << i_Text.toStdString();
        // The node is scrolled into view first, because a click at the centre of a node's
        // rectangle outside the viewport would miss it.
        m_Ui.TVSelectArboGED->scrollTo(found.first());
        // A real mouse click on the viewport, so the controller reacts exactly as it would to a
        // user's choice.
        QTest::mouseClick(m_Ui.TVSelectArboGED->viewport(), Qt::LeftButton, {},
                          m_Ui.TVSelectArboGED->visualRect(found.first()).center());
    }

    // Each test gets its own temporary folder, removed together with the fixture; every document
    // path lies under it.
    QTemporaryDir m_Dir;
    TGEDDocTypeList m_Types;
    TGEDFolderList m_Folders;
    TGEDChooserTrees m_Trees;
    // Notices are recorded instead of shown; tests read Notices() and Clear() it between cases.
    TQynRecordingNotifier m_Notifier;
    QWidget m_Window;
    TAcquireUi m_Ui;
    bool m_bClient = false;
    QStringList m_Selected;
    std::unique_ptr<TAcquireMetadataController> m_Panel;
};

} // namespace

// Filling flags nothing and opens no calendar even with a classification month; typing one
// character flags the change.
TEST_F(MetadataPanelTest, FillingIsNotTheUsersChange)
{
    // Type "2" with a classification month, so filling has to show " Factures" and also enable the
    // month picker.
    const auto loaded = Loaded(Document("a", "2", true));
    const TGEDMetadata &metadata = *loaded;
    // The spy counts every MetadataModified emission. The programmatic filling below must emit
    // none.
    QSignalSpy modified(m_Panel.get(), &TAcquireMetadataController::MetadataModified);
    ASSERT_TRUE(m_Panel->GEDMetadataToPanel(&metadata));
    EXPECT_FALSE(m_Panel->IsModified());
    EXPECT_EQ(modified.count(), 0);
    // The month is on, yet its calendar stays closed: only a click on the box opens the calendar,
    // as the next test shows.
    EXPECT_FALSE(m_Ui.dtpGED_Vintage->calendarWidget()->isVisible());
    EXPECT_TRUE(m_Ui.dtpGED_Vintage->isEnabled());
    EXPECT_EQ(m_Ui.PanGED_Type->Caption(), " Factures");
    EXPECT_EQ(m_Ui.tbGED_FileName->text(), "a");
    EXPECT_FALSE(RowShown(m_Ui.cbGED_CustomerVisible)) << "a document type hides Visible par";
    // A null metadata pointer is answered with false.
    EXPECT_FALSE(m_Panel->GEDMetadataToPanel(nullptr));

    // A single typed character is enough to set IsModified and to emit exactly one signal.
    QTest::keyClicks(m_Ui.mmGED_Complement, "x");
    EXPECT_TRUE(m_Panel->IsModified());
    EXPECT_EQ(modified.count(), 1);
}

// Ticking the box by hand uncovers the month picker and opens its calendar; the month is saved
// as its first day at 00:00; clearing the box covers the picker again.
TEST_F(MetadataPanelTest, ClassificationMonth)
{
    // An empty type and no month: the picker starts disabled, with panGED_Vintage over it.
    const auto loaded = Loaded(Document("a", ""));
    TGEDMetadata &metadata = *loaded;
    m_Panel->GEDMetadataToPanel(&metadata);
    EXPECT_FALSE(m_Ui.dtpGED_Vintage->isEnabled());
    EXPECT_TRUE(m_Ui.panGED_Vintage->isVisible());

    // A click with no position lands on the centre of the checkbox.
    QTest::mouseClick(m_Ui.ckbGED_Vintage, Qt::LeftButton);
    EXPECT_TRUE(m_Ui.dtpGED_Vintage->isEnabled());
    EXPECT_FALSE(m_Ui.panGED_Vintage->isVisible());
    EXPECT_TRUE(m_Ui.dtpGED_Vintage->calendarWidget()->isVisible());
    // The popup that the click opened is closed by hand before the date is set directly.
    m_Ui.dtpGED_Vintage->calendarWidget()->window()->hide();
    // The 17th is picked, and the saved value is expected to be the first of the month: 2023-09-17
    // is stored as 2023-09-01 00:00.
    m_Ui.dtpGED_Vintage->setDate(QDate(2023, 9, 17));
    EXPECT_EQ(m_Ui.dtpGED_Vintage->displayFormat(), "MM/yyyy");
    EXPECT_TRUE(m_Panel->IsModified());

    // The third argument lists names held by other documents; an empty list means no name conflict
    // is possible.
    ASSERT_TRUE(m_Panel->GEDPanelToMetadata(&metadata, false, {}));
    EXPECT_TRUE(metadata.HasVintage());
    EXPECT_EQ(metadata.dtVintage(), QDateTime(QDate(2023, 9, 1), QTime(0, 0)));

    QTest::mouseClick(m_Ui.ckbGED_Vintage, Qt::LeftButton);
    EXPECT_FALSE(m_Ui.dtpGED_Vintage->isEnabled());
    EXPECT_TRUE(m_Ui.panGED_Vintage->isVisible());

    // F4 opens the calendar of "Emis le" too.
    m_Ui.dtpGED_CreatedAt->setFocus();
    QTest::keyClick(m_Ui.dtpGED_CreatedAt, Qt::Key_F4);
    EXPECT_TRUE(m_Ui.dtpGED_CreatedAt->calendarWidget()->isVisible());
    m_Ui.dtpGED_CreatedAt->calendarWidget()->window()->hide();

    // "Emis le" keeps within 1875-01-01 and 60 months ahead.
    m_Ui.dtpGED_CreatedAt->setDateTime(QDateTime(QDate(1800, 1, 1), QTime(0, 0)));
    // A date below the range is clamped up to 1875-01-01 instead of being refused.
    EXPECT_EQ(m_Ui.dtpGED_CreatedAt->date(), QDate(1875, 1, 1));
    m_Ui.dtpGED_CreatedAt->setDateTime(QDateTime::currentDateTime().addYears(10));
    // Ten years ahead is pulled back to at most 60 months from now. It is compared with a later
    // currentDateTime() so the check still holds after the clock has moved on.
    EXPECT_LE(m_Ui.dtpGED_CreatedAt->dateTime(), QDateTime::currentDateTime().addMonths(60));
}

// Refused characters never reach the field, typed or pasted, and each refusal names its
// character (a paste holding one is refused whole); the whole name is checked when saved: a
// name another document holds, or an empty one, is refused with a warning and the field shows
// the previous name again, while the other fields are still written.
TEST_F(MetadataPanelTest, NameIsFilteredAndCheckedWhenSaved)
{
    const auto loaded = Loaded(Document("a", ""));
    TGEDMetadata &metadata = *loaded;
    m_Panel->GEDMetadataToPanel(&metadata);
    // The field is emptied and the notices cleared, so only the refusals from the typing below get
    // counted.
    m_Ui.tbGED_FileName->clear();
    m_Notifier.Clear();
    // Typed one key at a time, ':' and '/' are dropped while '?' is kept, so only certain
    // characters are refused.
    QTest::keyClicks(m_Ui.tbGED_FileName, "b:c/d?");
    EXPECT_EQ(m_Ui.tbGED_FileName->text(), "bcd?");
    // The paste holds '|', so none of it is inserted, not even 'e', 'f' or 'g', and a single
    // refusal naming '|' is sent.
    QApplication::clipboard()->setText("e|f*g");
    m_Ui.tbGED_FileName->paste();
    EXPECT_EQ(m_Ui.tbGED_FileName->text(), "bcd?");
    QStringList told;
    for (const auto &notice : m_Notifier.Notices())
        told << notice.Message;
    const auto refusal = [](const char *i_Char) {
        return QString("Un nom de document ne peut pas contenir le caractère « %1 » : "
                       "choisissez-en un autre.")
            .arg(QString::fromUtf8(i_Char));
    };
    // Three notices in order: ':' and '/' from the typing, then '|' from the paste.
    EXPECT_EQ(told, (QStringList{refusal(":"), refusal("/"), refusal("|")}));
    QApplication::clipboard()->setText("efg");
    m_Ui.tbGED_FileName->paste();
    EXPECT_EQ(m_Ui.tbGED_FileName->text(), "bcd?efg");

    TAcquireMetadataController::TeNameOutcome outcome{};
    // "other" differs from the typed name, so the name is written and the outcome reads Written.
    ASSERT_TRUE(m_Panel->GEDPanelToMetadata(&metadata, false, {"other"}, &outcome));
    EXPECT_EQ(outcome, TAcquireMetadataController::TeNameOutcome::Written);
    EXPECT_EQ(metadata.StrName(), "bcd?efg");

    // Each case gives the name typed, the names other documents hold and the warning expected. "
    // taken " shows the name is trimmed before the duplicate check, and "  " shows that blanks
    // alone count as empty.
    const struct
    {
        const char *name;
        QStringList others;
        const char *warning;
    } refused[] = {
        {"taken", {"taken"}, "Ce nom de document est déjà utilisé."},
        {"", {}, "Le nom du document ne peut pas être vide."},
        {"  ", {}, "Le nom du document ne peut pas être vide."},
        {"..", {}, "Ce nom de document n'est pas valide."},
        {" taken ", {"taken"}, "Ce nom de document est déjà utilisé."},
    };
    for (const auto &c : refused) {
        m_Notifier.Clear();
        m_Ui.tbGED_FileName->setText(QString::fromUtf8(c.name));
        // Typing in the complement gives each save something besides the name to write, so the
        // test can check that the rest still reaches the metadata.
        QTest::keyClicks(m_Ui.mmGED_Complement, "+");
        // The call still returns true when the name is refused; the refusal is reported only
        // through the outcome.
        ASSERT_TRUE(m_Panel->GEDPanelToMetadata(&metadata, false, c.others, &outcome));
        EXPECT_EQ(outcome, TAcquireMetadataController::TeNameOutcome::Refused) << c.name;
        EXPECT_EQ(metadata.StrName(), "bcd?efg") << c.name;
        // The field goes back to the last name that was written, "bcd?efg".
        EXPECT_EQ(m_Ui.tbGED_FileName->text(), "bcd?efg") << c.name;
        ASSERT_EQ(m_Notifier.Notices().size(), 1) << c.name;
        EXPECT_EQ(m_Notifier.Notices().first().Title, "Avertissement");
        EXPECT_EQ(m_Notifier.Notices().first().Message, QString::fromUtf8(c.warning));
        EXPECT_TRUE(metadata.StrComplement().contains("+")) << "the rest is written";
    }
}

// The chooser filters as the user types (after the pause), keeps a fiscal year chosen without
// closing, closes on a file type or a folder; a folder shows "Visible par" on "Collaborateur".
TEST_F(MetadataPanelTest, ChooserFiltersAndValidatesByKind)
{
    const auto loaded = Loaded(Document("a", ""));
    TGEDMetadata &metadata = *loaded;
    m_Panel->GEDMetadataToPanel(&metadata);
    // With no type and no folder chosen, the caption shows the box name from services.BoxName,
    // prefixed with a space.
    EXPECT_EQ(m_Ui.PanGED_Type->Caption(), " Boîte");
    QTest::mouseClick(m_Ui.PanGED_Type, Qt::LeftButton);
    ASSERT_TRUE(m_Panel->IsChooserVisible());
    EXPECT_EQ(m_Ui.TVSelectArboGED->model()->rowCount(), 2) << "box, then the types";

    QTest::keyClicks(m_Ui.EFiltreTypeGED, "fact");
    // Filtering runs only after a pause, so the test waits up to 30 s for the filter text to reach
    // the chooser instead of sleeping for a fixed time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_Trees.Chooser().FilterText() == "fact"; }, 30000));
    // With "fact", a single top-level row remains, and "Exercice" can still be found under it.
    EXPECT_EQ(m_Ui.TVSelectArboGED->model()->rowCount(), 1);

    // Exercice is of type "fy": picking it leaves the chooser open, marks no change and keeps the
    // box caption.
    ASSERT_NO_FATAL_FAILURE(PickInChooser("Exercice"));
    EXPECT_TRUE(m_Panel->IsChooserVisible()) << "a fiscal year does not close the chooser";
    EXPECT_FALSE(m_Panel->IsModified());
    EXPECT_EQ(m_Ui.PanGED_Type->Caption(), " Boîte");

    ASSERT_NO_FATAL_FAILURE(PickInChooser("Factures"));
    EXPECT_FALSE(m_Panel->IsChooserVisible());
    EXPECT_TRUE(m_Panel->IsModified());
    EXPECT_EQ(m_Ui.PanGED_Type->Caption(), " Factures");
    EXPECT_EQ(m_Ui.PanGED_Type->toolTip(), "Factures");
    EXPECT_FALSE(RowShown(m_Ui.cbGED_CustomerVisible));

    // Index 0 is set first, so the check below shows that picking the folder moves the combo to
    // index 2.
    m_Ui.cbGED_CustomerVisible->setCurrentIndex(0);
    // Reopening the chooser empties the search and puts the current node on the choice in force.
    m_Panel->ToggleGEDChooser();
    EXPECT_TRUE(m_Ui.EFiltreTypeGED->text().isEmpty()) << "reopening clears the search";
    ASSERT_TRUE(m_Ui.TVSelectArboGED->currentIndex().isValid());
    EXPECT_EQ(m_Ui.TVSelectArboGED->currentIndex().data().toString(), "Factures");
    // "Contrats" can be found again because reopening cleared the search.
    ASSERT_NO_FATAL_FAILURE(PickInChooser("Contrats"));
    EXPECT_EQ(m_Ui.PanGED_Type->toolTip(), "Boîte > Contrats");
    EXPECT_TRUE(RowShown(m_Ui.cbGED_CustomerVisible));
    EXPECT_EQ(m_Ui.cbGED_CustomerVisible->currentIndex(), 2);

    // A folder and a type exclude each other: saving writes the folder id, empties the type and
    // stores eAccess_NotVisible.
    ASSERT_TRUE(m_Panel->GEDPanelToMetadata(&metadata, false, {}));
    EXPECT_EQ(metadata.StrFolder(), "7");
    EXPECT_EQ(metadata.StrTypeID(), "");
    EXPECT_EQ(metadata.Access(), TGEDMetadata::eAccess_NotVisible);

    // The reset button drops the choice; the caption falls back to the box name and Choice()
    // becomes null.
    QTest::mouseClick(m_Ui.BtGED_RAZType, Qt::LeftButton);
    EXPECT_EQ(m_Ui.PanGED_Type->Caption(), " Boîte");
    EXPECT_EQ(m_Panel->Choice(), nullptr);
}

// Which panel shows for the tray and the selection; the multi form hides the name and shows
// "Appliquer".
TEST_F(MetadataPanelTest, PanelFollowsTrayAndSelection)
{
    // Each case gives the GED tray flag, whether a document is selected and whether the edit
    // covers many documents, then the visibility expected for each panel and row.
    const struct
    {
        bool ged, selected, multi;
        bool gedShown, classicShown, nameShown, applyShown;
    } cases[] = {
        {true, true, false, true, false, true, false},
        {true, true, true, true, false, false, true},
        {true, false, false, false, false, true, false},
        {false, true, false, false, true, true, false},
        {false, false, false, false, false, true, false},
    };
    for (const auto &c : cases) {
        m_Panel->UpdatePanelVisibility(c.ged, c.selected, c.multi);
        EXPECT_EQ(m_Ui.PanMetadataGED->isVisible(), c.gedShown) << c.ged << c.selected << c.multi;
        EXPECT_EQ(m_Ui.PanMetadataClassic->isVisible(), c.classicShown);
        EXPECT_EQ(RowShown(m_Ui.tbGED_FileName), c.nameShown);
        EXPECT_EQ(RowShown(m_Ui.btGEDApplyToMetadatas), c.applyShown);
    }
    // The chooser is opened while the GED panel shows; switching to a non-GED tray must close it.
    m_Panel->UpdatePanelVisibility(true, true, false);
    m_Panel->ShowGEDChooser(true);
    m_Panel->UpdatePanelVisibility(false, true, false);
    EXPECT_FALSE(m_Panel->IsChooserVisible()) << "hiding the panel closes its chooser";
}

// A Client sees folders only, no note and no "Visible par".
TEST_F(MetadataPanelTest, ClientProfileHidesTheNoteAndVisibility)
{
    // The profile is switched after SetUp, so the lists are loaded again and the panel shown again
    // for the change to take effect.
    m_bClient = true;
    m_Panel->CompanyListsLoaded();
    m_Panel->SetGEDPanelVisible(true, false);
    const auto loaded = Loaded(Document("a", ""));
    TGEDMetadata &metadata = *loaded;
    m_Panel->GEDMetadataToPanel(&metadata);
    EXPECT_FALSE(RowShown(m_Ui.mmGED_Note));
    EXPECT_FALSE(RowShown(m_Ui.cbGED_CustomerVisible));
    EXPECT_EQ(m_Ui.labGEDType->text(), "Dossier dans Boîte");
    // A single top-level row: the type tree is left out, and only the box with its folders
    // remains.
    EXPECT_EQ(m_Trees.Merged().rowCount(), 1) << "folders only";
}

// Opening and cancelling the chooser in a multi-document edit marks nothing: "Appliquer" then
// writes only the complement and keeps every document's type. "Effacer le type" marks the
// removal of the type.
TEST_F(MetadataPanelTest, MultiEditAppliesOnlyTheMarkedFields)
{
    // Three documents typed "2", "3" and "2", plus a fourth path whose metadata was never saved.
    m_Selected = {Document("a", "2"), Document("b", "3"), Document("c", "2"),
                  m_Dir.filePath("no metadata yet.tif")};
    // The first document fills the panel, then ResetMulti clears the marked fields before the
    // multi form opens.
    m_Panel->GEDMetadataToPanel(Loaded(m_Selected[0]).get());
    m_Panel->ResetMulti();
    m_Panel->SetGEDPanelVisible(true, true);
    EXPECT_FALSE(RowShown(m_Ui.tbGED_FileName));
    EXPECT_TRUE(m_Ui.btGEDApplyToMetadatas->isVisible());

    QTest::mouseClick(m_Ui.PanGED_Type, Qt::LeftButton);
    ASSERT_TRUE(m_Panel->IsChooserVisible());
    // Closing with the button cancels the chooser: no type is marked, and the caption is not bold.
    QTest::mouseClick(m_Ui.BtFermerPanSelectArboDoc, Qt::LeftButton);
    EXPECT_FALSE(m_Panel->IsChooserVisible());
    EXPECT_FALSE(m_Panel->Multi().TypeID().HasValue());
    EXPECT_FALSE(m_Ui.PanGED_Type->font().bold());

    m_Ui.mmGED_Complement->selectAll();
    QTest::keyClicks(m_Ui.mmGED_Complement, "new");
    // A bold font marks a field that "Appliquer" will write.
    EXPECT_TRUE(m_Ui.mmGED_Complement->font().bold());
    EXPECT_FALSE(m_Panel->IsModified()) << "a multi edit flags no single document";

    QSignalSpy applied(m_Panel.get(), &TAcquireMetadataController::Applied);
    QTest::mouseClick(m_Ui.btGEDApplyToMetadatas, Qt::LeftButton);
    ASSERT_EQ(applied.count(), 1);
    // Applied carries the count of documents written: all 4, including the one that had no
    // metadata.
    EXPECT_EQ(applied.first().first().toInt(), 4);
    const auto created = Loaded(m_Selected[3]);
    EXPECT_EQ(created->StrComplement(), "new") << "a document without metadata is not skipped";
    EXPECT_EQ(created->StrName(), "no metadata yet");
    EXPECT_EQ(created->Access(), TGEDMetadata::eAccess_Visible)
        << "made from the user's defaults, as an import, a scan or an edit makes it";
    // Each document keeps its own type, and its month stays off as Document made it.
    const char *types[] = {"2", "3", "2"};
    for (int i = 0; i < 3; ++i) {
        const auto written = Loaded(m_Selected[i]);
        EXPECT_EQ(written->StrComplement(), "new") << i;
        EXPECT_EQ(written->StrTypeID(), types[i]) << i;
        EXPECT_FALSE(written->HasVintage()) << i;
    }

    // Clearing the type marks it; the apply below writes an empty type to all four documents.
    QTest::mouseClick(m_Ui.BtGED_RAZType, Qt::LeftButton);
    EXPECT_TRUE(m_Ui.PanGED_Type->font().bold());
    QTest::mouseClick(m_Ui.btGEDApplyToMetadatas, Qt::LeftButton);
    for (const QString &file : m_Selected)
        EXPECT_EQ(Loaded(file)->StrTypeID(), "");

    m_Panel->SetGEDPanelVisible(true, false);
    EXPECT_FALSE(m_Ui.PanGED_Type->font().bold()) << "leaving the multi edit drops the bold";
    EXPECT_FALSE(m_Ui.mmGED_Complement->font().bold());
    // ... and the marked fields with it: a later multi edit applies none of them unseen.
    EXPECT_FALSE(m_Panel->Multi().TypeID().HasValue());
    EXPECT_FALSE(m_Panel->Multi().Complement().HasValue());
}

// "Appliquer" over documents of which one cannot be written: the others are written all the
// same, and the user is told how many were not, with the reason of the failure.
TEST_F(MetadataPanelTest, ApplyTellsTheDocumentsNotWrittenAndWhy)
{
    // The scope puts a recording dialog in place for this test, so the error box is captured
    // rather than shown.
    const auto dialog = std::make_shared<TQynRecordingDialog>();
    const TQynDialogScope dialogScope(dialog);
    // A file in place of that folder's "metadatas" folder: no metadata can be made there.
    const QString elsewhere = m_Dir.filePath("other");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    {
        // A plain file named "metadatas" stands where the metadata folder belongs. It is closed at
        // the end of this block, before any selection is made.
        QFile blocker(elsewhere + "/metadatas");
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    // b.tif lies under other/, where its metadata cannot be created; a and c lie at the root of
    // the temporary folder.
    m_Selected = {Document("a", "2"), elsewhere + "/b.tif", Document("c", "2")};
    m_Panel->GEDMetadataToPanel(Loaded(m_Selected[0]).get());
    m_Panel->ResetMulti();
    m_Panel->SetGEDPanelVisible(true, true);
    m_Ui.mmGED_Complement->selectAll();
    QTest::keyClicks(m_Ui.mmGED_Complement, "new");

    QSignalSpy applied(m_Panel.get(), &TAcquireMetadataController::Applied);
    QTest::mouseClick(m_Ui.btGEDApplyToMetadatas, Qt::LeftButton);
    ASSERT_EQ(applied.count(), 1);
    // Two of the three documents are written, and c, which comes after the failing b, is among
    // them.
    EXPECT_EQ(applied.first().first().toInt(), 2);
    EXPECT_EQ(Loaded(m_Selected[2])->StrComplement(), "new")
        << "the failure stopped the documents after it";
    ASSERT_EQ(dialog->Requests().size(), 1);
    EXPECT_EQ(dialog->Requests()[0].Kind, TeQynDialogKind::Error);
    // The message gives the count of failures, the reason for a TeFailureKind::Other failure, and
    // a technical detail made of the blocked path and the system's text for ENOTDIR.
    EXPECT_EQ(dialog->Requests()[0].Message,
              "Les informations n'ont pas pu être enregistrées pour 1 des 3 documents "
              "sélectionnés.\n" +
                  TFailure::Of(TeFailureKind::Other, {}).Reason() + "\nDétail technique : " +
                  elsewhere + "/metadatas: " + QString::fromLocal8Bit(std::strerror(ENOTDIR)));
}

namespace {

// Writes a real one-page 64x32 monochrome TIFF with G4 compression, so the tray lists actual
// documents; a failed ASSERT ends only this helper.
void WriteTiff(const QString &i_Path)
{
    QImage page(64, 32, QImage::Format_Mono);
    page.fill(1);
    imaging::TiffPageParams g4;
    g4.compression = imaging::TiffCompression::G4;
    g4.bitsPerSample = 1;
    QString error;
    ASSERT_TRUE(imaging::TiffWriter::writeAll(i_Path, {page}, g4, &error)) << error.toStdString();
}

// The panel over the real documents of a company's document-management tray.
class MetadataPanelDocumentsTest : public MetadataPanelTest
{
protected:
    void SetUp() override
    {
        MetadataPanelTest::SetUp();
        // The save handlers are added, and ViewPage is replaced by a no-op, before Build.
        m_Docs.AddSaveHandlers(m_Tables.Handlers());
        m_Tables.Handlers().ViewPage = [](const QString &, int) {};
        m_Tables.Build();
        CompanyChoice c;
        c.WorkingDir = m_Dir.path();
        c.FirmId = "12";
        c.CompanyId = "345";
        c.bGedTray = true;
        // The GED tray's folder is built from the working folder and the firm and company ids. It
        // has to hold both TIFFs before Open, so that the tray counts 2 documents.
        m_Ged = m_Dir.path() + "/Documents/12/345/GED";
        QDir().mkpath(m_Ged);
        WriteTiff(m_Ged + "/Other.tif");
        WriteTiff(m_Ged + "/Scan.tif");
        ASSERT_TRUE(m_Session.Open(c));
        // The panel is bound before the GED tray becomes current, so it follows the selection in
        // that tray.
        m_Panel->BindDocuments(m_Docs, m_Selection);
        m_Session.SetCurrentTray(m_Session.IndexOf(TrayKind::Ged));
        ASSERT_EQ(m_Docs.Count(), 2);
    }

    QString m_Ged;
    TWorkspaceManager m_Workspaces;
    TSupportedFileTables m_Tables;
    // Members are constructed in declaration order, and each of these takes earlier ones, so this
    // order has to stay.
    TCompanySession m_Session{m_Workspaces, m_Tables};
    TTrayDocuments m_Docs{m_Session};
    TDocumentSelection m_Selection{m_Session, m_Docs};

    // The document named i_Name selected alone, as a click on its node does.
    bool Pick(const QString &i_Name)
    {
        // TeSelectionOrigin::Tree makes the selection act as a click on the document's node.
        return m_Selection.Select({{m_Docs.IndexOfName(i_Name), -1}}, TeSelectionOrigin::Tree);
    }
};

} // namespace

// Renaming a document in the panel renames its file and its metadata together when the document
// is left; a name another document of the tray holds is refused with the warning, and the file
// and its metadata keep their name.
TEST_F(MetadataPanelDocumentsTest, RenameFollowsTheCommitAllOrNothing)
{
    ASSERT_TRUE(Pick("Scan"));
    EXPECT_TRUE(m_Ui.PanMetadataGED->isVisible());
    EXPECT_FALSE(m_Ui.PanMetadataClassic->isVisible());
    EXPECT_EQ(m_Ui.tbGED_FileName->text(), "Scan");
    EXPECT_FALSE(m_Docs.Status().bMetadataModified) << "opening is not a change";

    m_Ui.tbGED_FileName->selectAll();
    QTest::keyClicks(m_Ui.tbGED_FileName, "Facture");
    // A month is ticked as well, so the rename can be checked to carry the other fields with it.
    QTest::mouseClick(m_Ui.ckbGED_Vintage, Qt::LeftButton);
    m_Ui.dtpGED_Vintage->calendarWidget()->window()->hide();
    EXPECT_TRUE(m_Docs.Status().bMetadataModified);
    // Leaving Scan for Other commits the edit: the file is renamed, and the metadata goes with it
    // under the new name.
    ASSERT_TRUE(Pick("Other"));
    EXPECT_TRUE(QFileInfo::exists(m_Ged + "/Facture.tif"));
    EXPECT_FALSE(QFileInfo::exists(m_Ged + "/Scan.tif"));
    const auto renamed = Loaded(m_Ged + "/Facture.tif");
    EXPECT_EQ(renamed->StrName(), "Facture");
    EXPECT_TRUE(renamed->HasVintage());
    // No metadata file is left under the old name.
    EXPECT_FALSE(QFileInfo::exists(m_Ged + "/metadatas/Scan.tif.mdt"));

    // "Other" may not take the name "Facture".
    m_Ui.tbGED_FileName->selectAll();
    // Other is given the name Facture, and leaving it for Facture commits it: the name is refused,
    // so Other.tif keeps its name.
    QTest::keyClicks(m_Ui.tbGED_FileName, "Facture");
    ASSERT_TRUE(Pick("Facture"));
    EXPECT_TRUE(QFileInfo::exists(m_Ged + "/Other.tif"));
    EXPECT_EQ(Loaded(m_Ged + "/Other.tif")->StrName(), "Other");
    ASSERT_FALSE(m_Notifier.Notices().isEmpty());
    EXPECT_EQ(m_Notifier.Notices().last().Message, "Ce nom de document est déjà utilisé.");
    // The field now shows the name of the newly opened document, Facture, not the refused entry.
    EXPECT_EQ(m_Ui.tbGED_FileName->text(), "Facture") << "the open document's own name";
}
