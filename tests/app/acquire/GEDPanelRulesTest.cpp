// The metadata panels' rules without widgets, and the company's document-management trees.

#include "app/acquire/GEDPanelRules.h"
#include "app/acquire/GEDChooserTrees.h"
#include "workspace/GEDMetadataMulti.h"

#include <QStandardItemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace GEDPanelRules;

namespace {

// The first argument, 12, is the id that MarkMulti later records as the type id "12"; eGDT_File
// makes it the one kind of type that ValidateChoice both shows and uses to close the chooser.
const auto kType = std::make_shared<TGEDDocType>(12, 3, eTypeDoc_Entreprise, "Factures",
                                                 "Compta/Factures", QString(), eGDT_File);
// A fiscal-year type: ValidateChoice acts on it but neither shows it nor closes the chooser, so it
// checks that the kind decides the outcome, not whether a node is there.
const auto kYear = std::make_shared<TGEDDocType>(3, 0, eTypeDoc_Entreprise, "Exercice", QString(),
                                                 QString(), eGDT_FiscalYear);
// A folder with id 40 named "Contrats"; ClassificationText builds its hint as the box label, " >
// ", then this name.
const auto kFolder = std::make_shared<TGEDFolder>(40, 0, "Contrats");

// "name(child, child...)" of every node under i_Parent.
QString Shape(const QAbstractItemModel &i_Model, const QModelIndex &i_Parent = QModelIndex())
{
    // Walks column 0 depth first. A leaf gives its text, and a node with children gives
    // text(children); siblings are joined with ", ". For Boîte > Contrats > Baux the result is
    // "Boîte(Contrats(Baux))", and an empty model gives "".
    QStringList parts;
    for (int row = 0; row < i_Model.rowCount(i_Parent); ++row) {
        const QModelIndex index = i_Model.index(row, 0, i_Parent);
        // Recursing before the text is read means an empty child string tells a leaf apart, so
        // leaves get no "()".
        const QString children = Shape(i_Model, index);
        const QString text = index.data().toString();
        parts << (children.isEmpty() ? text : text + "(" + children + ")");
    }
    return parts.join(", ");
}

} // namespace

// Items 0, 1, 2 are accesses 1 "true", 2 "clientadmin", 0 "false"; anything else is no item.
TEST(GEDPanelRules, VisibleByItemsMapToAccesses)
{
    // Each row is checked both ways and through AccessToString, so item order, access value and
    // stored text stay consistent together.
    const struct
    {
        int item;
        TGEDMetadata::TeDocumentAccess access;
        const char *text;
    } cases[] = {
        {0, TGEDMetadata::eAccess_Visible, "true"},
        {1, TGEDMetadata::eAccess_ClientAdmin, "clientadmin"},
        {2, TGEDMetadata::eAccess_NotVisible, "false"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AccessFromItemIndex(c.item), c.access) << c.item;
        EXPECT_EQ(ItemIndexFromAccess(c.access), c.item) << c.item;
        EXPECT_EQ(TGEDMetadata::AccessToString(AccessFromItemIndex(c.item)), c.text);
    }
    // Accesses with no item map to -1 rather than to a neighbouring item.
    EXPECT_EQ(ItemIndexFromAccess(3), -1);
    EXPECT_EQ(ItemIndexFromAccess(-1), -1);
    // An unknown item falls back to the narrowest access, NotVisible, not to Visible.
    EXPECT_EQ(AccessFromItemIndex(-1), TGEDMetadata::eAccess_NotVisible) << "narrowest";
    // The labels are listed in item order 0, 1, 2, from the widest audience to Collaborateur
    // alone.
    EXPECT_EQ(AccessItems(),
              QStringList({"Collab., Admin. Client, Utilisateur Client",
                           "Collaborateur, Administrateur Client", "Collaborateur"}));
}

TEST(GEDPanelRules, MemoTextAndMonthStartAndDateLimits)
{
    // MemoText joins lines with single spaces. Blank-looking lines made only of line breaks
    // vanish, whatever the break: "\n", "\r\n" or U+2029.
    EXPECT_EQ(MemoText("first line\nsecond line"), "first line second line");
    EXPECT_EQ(MemoText("a\r\n\r\nb\n\nc\n"), "a b c") << "empty lines are dropped";
    EXPECT_EQ(MemoText(QString::fromUtf8("a\u2029b")), "a b");
    EXPECT_EQ(MemoText(""), "");
    // A line holding a space is content, so it is kept as it is.
    EXPECT_EQ(MemoText(" "), " ") << "a blank line is not empty";

    // A month start is midnight on day 1, so a leap day of 29 Feb 2024 gives 1 Feb 00:00. An
    // invalid date gives an invalid date-time rather than a default.
    EXPECT_EQ(MonthStart(QDate(2024, 2, 29)), QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    EXPECT_EQ(MonthStart(QDate(1875, 1, 1)), QDateTime(QDate(1875, 1, 1), QTime(0, 0)));
    EXPECT_FALSE(MonthStart(QDate()).isValid());

    EXPECT_EQ(DateMinimum(), QDateTime(QDate(1875, 1, 1), QTime(0, 0)));
    const QDateTime created(QDate(2024, 8, 31), QTime(15, 42, 7));
    // The maximum is the creation moment plus five years, time kept: 2024-08-31 15:42:07 gives
    // 2029-08-31 15:42:07.
    EXPECT_EQ(DateMaximum(created), QDateTime(QDate(2029, 8, 31), QTime(15, 42, 7)));
    EXPECT_EQ(QString(kVintageFormat), "MM/yyyy");
}

// Refused characters are swallowed when typed and removed from pastes; the whole name is checked
// when saved, so an empty name or one that slipped past the key filter is not taken.
TEST(GEDPanelRules, NameCharactersAndWholeNameCheck)
{
    // These code points must all be refused by the per-key filter.
    for (char16_t c : {34, 42, 47, 58, 60, 62, 92, 124})
        EXPECT_FALSE(IsNameCharAllowed(QChar(c))) << int(c);
    // These are accepted, including non-ASCII letters and a symbol outside Latin-1.
    for (char16_t c : {63, 32, 46, 95, 0xE9, 0x263A})
        EXPECT_TRUE(IsNameCharAllowed(QChar(c))) << int(c);
    // The first refused character from the left is returned: '?' is skipped and '/' wins over the
    // later ':'.
    EXPECT_EQ(RefusedNameCharacter("ab?c/d:e"), QChar(u'/'));
    EXPECT_EQ(RefusedNameCharacter("a\tb"), QChar(u'\t'));
    // A null QChar means no refused character was found.
    EXPECT_TRUE(RefusedNameCharacter("Facture ? 2").isNull());

    // CheckName works on the whole name: whitespace alone counts as Empty, and "." and ".." are
    // Invalid while "..." passes.
    const struct
    {
        const char *name;
        TeNameCheck check;
    } cases[] = {
        {"Facture 2024?", TeNameCheck::Ok},
        {"Relevé", TeNameCheck::Ok},
        {"", TeNameCheck::Empty},
        {"   ", TeNameCheck::Empty},
        {"a/b", TeNameCheck::RefusedCharacter},
        {"a:b", TeNameCheck::RefusedCharacter},
        {"a|b", TeNameCheck::RefusedCharacter},
        {"a\tb", TeNameCheck::RefusedCharacter},
        {".", TeNameCheck::Invalid},
        {"..", TeNameCheck::Invalid},
        {"...", TeNameCheck::Ok},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CheckName(QString::fromUtf8(c.name)), c.check) << c.name;
    EXPECT_TRUE(NameCheckMessage(TeNameCheck::Ok).isEmpty());
    EXPECT_EQ(NameCheckMessage(TeNameCheck::Empty), "Le nom du document ne peut pas être vide.");
    EXPECT_FALSE(NameCheckMessage(TeNameCheck::RefusedCharacter).isEmpty());
    // The character refused is named; a control character by its code.
    EXPECT_EQ(NameCheckMessage(TeNameCheck::RefusedCharacter, "a/b"),
              "Un nom de document ne peut pas contenir le caractère « / » : choisissez-en un "
              "autre.");
    // A control character cannot be shown between guillemets, so it is written as U+ and four hex
    // digits: tab becomes U+0009.
    EXPECT_EQ(RefusedCharacterMessage(QChar(9)),
              "Un nom de document ne peut pas contenir le caractère « U+0009 » : choisissez-en "
              "un autre.");
    EXPECT_EQ(NameCheckMessage(TeNameCheck::Invalid), "Ce nom de document n'est pas valide.");
    // Only the outer whitespace is trimmed; inner spaces stay.
    EXPECT_EQ(SavedName("  Facture 12 "), "Facture 12");

    // An empty list of names leaves every name free.
    EXPECT_TRUE(IsDocumentNameFree({}, "a"));
    EXPECT_TRUE(IsDocumentNameFree({"A", "b"}, "a")) << "case-sensitive";
    EXPECT_FALSE(IsDocumentNameFree({"A", "a"}, "a"));
}

// Only a document type of kind "file" or a folder is shown and closes the chooser; the box's
// node clears the choice; a folder (or nothing) shows "Visible par" on "Collaborateur".
TEST(GEDPanelRules, ChooserValidatesByKind)
{
    // The fields are the inputs selected, node and client, then the expected TChooserValidation
    // fields in the same order.
    const struct
    {
        const char *what;
        bool selected;
        IChainedObjectPtr node;
        bool client;
        bool act, shown, close, visibleShown;
        int item;
    } cases[] = {
        {"no node", false, nullptr, false, false, false, false, false, -1},
        {"file type", true, kType, false, true, true, true, false, -1},
        {"fiscal year", true, kYear, false, true, false, false, false, -1},
        {"folder", true, kFolder, false, true, true, true, true, kCollaboratorItem},
        {"folder, client", true, kFolder, true, true, true, true, false, -1},
        {"box node", true, nullptr, false, true, true, true, true, kCollaboratorItem},
    };
    // A null node with selected true is the box node and clears the choice. With selected false,
    // nothing acts.
    for (const auto &c : cases) {
        const TChooserValidation v = ValidateChoice(c.selected, c.node, c.client);
        EXPECT_EQ(v.act, c.act) << c.what;
        EXPECT_EQ(v.shownAndFlagged, c.shown) << c.what;
        EXPECT_EQ(v.close, c.close) << c.what;
        EXPECT_EQ(v.customerVisibleShown, c.visibleShown) << c.what;
        EXPECT_EQ(v.customerVisibleItem, c.item) << c.what;
        // Even the fiscal year, which is neither shown nor closes the chooser, becomes the choice
        // when acted on.
        if (c.act) {
            EXPECT_EQ(v.choice, c.node) << c.what << ": non-file kinds stay chosen";
        }
    }
}

TEST(GEDPanelRules, ClassificationTextHintLabelAndLayout)
{
    // The label of the document-management box, which appears as the text when no choice is made.
    const QString box = "Boîte GED";
    const struct
    {
        const IChainedObject *choice;
        const char *text;
        const char *hint;
    } cases[] = {
        {nullptr, " Boîte GED", ""},
        {kType.get(), " Factures", "Factures"},
        {kFolder.get(), " Contrats", "Boîte GED > Contrats"},
    };
    // The text always starts with a space before the name. The hint is empty for no choice, the
    // type's name for a type, and "box > folder" for a folder.
    for (const auto &c : cases) {
        const TClassificationText t = ClassificationText(c.choice, box);
        EXPECT_EQ(t.text, QString::fromUtf8(c.text));
        EXPECT_EQ(t.hint, QString::fromUtf8(c.hint));
    }
    // With false the label names the document type; with true it names the folder inside the given
    // box label.
    EXPECT_EQ(TypeLabel(false, box), "Type de pièce");
    EXPECT_EQ(TypeLabel(true, box), "Dossier dans Boîte GED");

    // The Client profile hides the note and "Visible par"; other profiles hide "Visible par"
    // only while a document type is chosen.
    EXPECT_FALSE(PanelLayout(false, true).noteShown);
    EXPECT_TRUE(PanelLayout(false, false).noteShown);
    // A true first argument hides "Visible par" whatever is chosen. Otherwise only a chosen type
    // hides it; a folder or no choice keeps it.
    EXPECT_FALSE(CustomerVisibleShown(true, nullptr));
    EXPECT_FALSE(CustomerVisibleShown(true, kFolder.get()));
    EXPECT_TRUE(CustomerVisibleShown(false, nullptr));
    EXPECT_TRUE(CustomerVisibleShown(false, kFolder.get()));
    EXPECT_FALSE(CustomerVisibleShown(false, kType.get()));
    // The first argument swaps the name field for an apply button: the single layout has the name
    // and no apply, the multi layout the reverse.
    const TGEDPanelLayout single = PanelLayout(false, false);
    const TGEDPanelLayout multi = PanelLayout(true, false);
    EXPECT_TRUE(single.nameShown && !single.applyShown);
    EXPECT_TRUE(!multi.nameShown && multi.applyShown);
}

// Each control records only its own fields; the name and the scan date are never recorded.
TEST(GEDPanelRules, MultiEditMarksOnlyTheChangedFields)
{
    // Every field is filled, so any field a control does not own would show up if it were wrongly
    // marked.
    TGEDPanelValues values;
    values.name = "n";
    values.choice = kFolder;
    values.createdAt = QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9));
    values.hasVintage = true;
    values.vintageMonth = QDate(2021, 3, 17);
    values.complementText = "one\ntwo";
    values.noteText = "note";
    values.customerVisibleItem = 1;
    values.scanDate = QDateTime(QDate(2019, 1, 1), QTime(0, 0));

    // Lists the fields that hold a value, in a fixed order and space-separated, so each case
    // compares to one string.
    const auto marked = [](TGEDMetadataMulti &mm) {
        QStringList fields;
        const auto add = [&](bool has, const char *name) {
            if (has)
                fields << name;
        };
        add(mm.CreatedAt().HasValue(), "createdAt");
        add(mm.UpdatedAt().HasValue(), "updatedAt");
        add(mm.ScanDate().HasValue(), "scanDate");
        add(mm.HasVintage().HasValue(), "hasVintage");
        add(mm.VintageDate().HasValue(), "vintageDate");
        add(mm.TypeID().HasValue(), "type");
        add(mm.Folder().HasValue(), "folder");
        add(mm.Complement().HasValue(), "complement");
        add(mm.Access().HasValue(), "access");
        add(mm.Note().HasValue(), "note");
        add(mm.StrProperty().HasValue(), "property");
        return fields.join(' ');
    };
    // bold is MarkMulti's return value. Only controls that mark something return true.
    const struct
    {
        TeGEDControl control;
        bool bold;
        const char *fields;
    } cases[] = {
        {TeGEDControl::Type, true, "folder"},
        {TeGEDControl::Complement, true, "complement"},
        {TeGEDControl::CreatedAt, true, "createdAt"},
        {TeGEDControl::Vintage, true, "hasVintage vintageDate"},
        {TeGEDControl::Note, true, "note"},
        {TeGEDControl::CustomerVisible, true, "access"},
        {TeGEDControl::Name, false, ""},
        {TeGEDControl::ScanDate, false, ""},
    };
    // A fresh multi for each case keeps marks from one control out of the next.
    for (const auto &c : cases) {
        TGEDMetadataMulti multi;
        EXPECT_EQ(MarkMulti(c.control, values, multi), c.bold);
        EXPECT_EQ(marked(multi), c.fields);
    }

    // In this one multi, marks add up. Values are stored normalised: the complement goes through
    // the memo joining, the vintage through the month start (17 March 2021 becomes 1 March 00:00),
    // and item 1 becomes ClientAdmin.
    TGEDMetadataMulti multi;
    MarkMulti(TeGEDControl::Complement, values, multi);
    EXPECT_EQ(multi.Complement().Value(), "one two");
    MarkMulti(TeGEDControl::Vintage, values, multi);
    EXPECT_EQ(multi.VintageDate().Value(), QDateTime(QDate(2021, 3, 1), QTime(0, 0)));
    MarkMulti(TeGEDControl::CustomerVisible, values, multi);
    EXPECT_EQ(multi.Access().Value(), TGEDMetadata::eAccess_ClientAdmin);
    // A type after a folder replaces it; no choice marks the removal of the type.
    MarkMulti(TeGEDControl::Type, values, multi);
    values.choice = kType;
    MarkMulti(TeGEDControl::Type, values, multi);
    EXPECT_EQ(multi.TypeID().Value(), "12");
    EXPECT_FALSE(multi.Folder().HasValue());
    values.choice = nullptr;
    MarkMulti(TeGEDControl::Type, values, multi);
    // An empty type id is what marks the removal of the type.
    EXPECT_EQ(multi.TypeID().Value(), "");
}

// Panel to metadata and back, through a real metadata file.
TEST(GEDPanelRules, PanelAndMetadataRoundTrip)
{
    QTemporaryDir dir;
    TGEDDocTypeList types;
    // A one-entry type list with id 12 of kind "file", so the type id set below is one the list
    // knows.
    types.FromJSON(R"([{"id":12,"parentId":3,"translatedName":"Factures","type":"file"}])");
    TGEDFolderList folders;
    folders.FromJSON(R"([{"id":40,"parent":0,"name":"Contrats"}])");

    TGEDPanelValues values;
    values.name = "Nouveau nom";
    values.choice = folders.GetObjectById(40);
    values.createdAt = QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9));
    values.hasVintage = true;
    values.vintageMonth = QDate(2021, 3, 17);
    values.complementText = "one\n\ntwo";
    values.noteText = "secret";
    values.customerVisibleItem = 2;
    values.scanDate = QDateTime(QDate(2019, 1, 2), QTime(3, 4, 5));

    // The metadata is loaded for the document path a.tif, which need not exist; Save writes it and
    // the second Load reads it back.
    const QString doc = dir.filePath("a.tif");
    {
        TGEDMetadata metadata;
        metadata.Load(doc, true);
        // A type id is set before the panel is applied, to show that a folder choice clears it.
        metadata.SetStrTypeID("12"); // replaced by the folder
        // True writes the panel's name. The call with false further on leaves the stored name
        // alone.
        PanelToMetadata(values, true, metadata);
        ASSERT_TRUE(metadata.Save());
    }
    TGEDMetadata loaded;
    ASSERT_TRUE(loaded.Load(doc, true));
    EXPECT_EQ(loaded.StrName(), "Nouveau nom");
    EXPECT_EQ(loaded.StrTypeID(), "");
    EXPECT_EQ(loaded.StrFolder(), "40");
    EXPECT_EQ(loaded.dtVintage(), QDateTime(QDate(2021, 3, 1), QTime(0, 0)));
    // "one\n\ntwo" is stored as "one two": the empty line is dropped and the break becomes a
    // space.
    EXPECT_EQ(loaded.StrComplement(), "one two");
    // Item 2 is stored as NotVisible.
    EXPECT_EQ(loaded.Access(), TGEDMetadata::eAccess_NotVisible);

    // The folder id is resolved against the lists, so the choice is the same object the folder
    // list holds.
    const TGEDPanelValues back = MetadataToPanel(loaded, types, folders);
    EXPECT_EQ(back.name, values.name);
    EXPECT_EQ(back.choice, values.choice);
    EXPECT_EQ(back.createdAt, values.createdAt);
    EXPECT_TRUE(back.hasVintage);
    // The vintage comes back as its month start, day 1, not the 17th that was entered.
    EXPECT_EQ(back.vintageMonth, QDate(2021, 3, 1));
    EXPECT_EQ(back.customerVisibleItem, 2);
    EXPECT_EQ(back.scanDate, values.scanDate);

    // A name not written keeps the document's; an id that no list knows gives no choice, and
    // saving the panel then clears both the type and the folder.
    values.choice = nullptr;
    PanelToMetadata(values, false, loaded);
    EXPECT_EQ(loaded.StrName(), "Nouveau nom");
    // Id 999 is in neither list, so the panel gets no choice, and saving that panel writes empty
    // values for both type and folder.
    loaded.SetStrTypeID("999");
    EXPECT_EQ(MetadataToPanel(loaded, types, folders).choice, nullptr);
    PanelToMetadata(MetadataToPanel(loaded, types, folders), true, loaded);
    EXPECT_EQ(loaded.StrTypeID(), "");
    EXPECT_EQ(loaded.StrFolder(), "");
}

// The merge holds the box's node with its folders, then the company's types; a Client sees the
// folders only. Filtering does not rebuild the merged tree.
TEST(GEDChooserTrees, MergedOncePerCompanyAndFiltered)
{
    TGEDDocTypeList types;
    types.FromJSON(R"([{"id":1,"translatedName":"Exercice","type":"fy"},
                       {"id":2,"parentId":1,"translatedName":"Factures","type":"file"},
                       {"id":3,"parentId":1,"translatedName":"Avoirs","type":"file"}])");
    TGEDFolderList folders;
    folders.FromJSON(R"([{"id":7,"parent":0,"name":"Contrats"},
                         {"id":8,"parent":7,"name":"Baux"}])");
    TGEDChooserTrees trees;
    // Built with false: both the folders under the box node and the types are merged.
    trees.Build(types, folders, "Boîte", false);
    // Types appear sorted by name under their parent, Avoirs before Factures, although the JSON
    // lists them the other way round.
    EXPECT_EQ(Shape(trees.Merged()), "Boîte(Contrats(Baux)), Exercice(Avoirs, Factures)");
    EXPECT_EQ(Shape(trees.TypesHead()), "");
    // The box node alone carries the box image index, which marks it apart from folders and types.
    EXPECT_EQ(trees.Merged().item(0)->data(QynTreeModel::ImageIndexRole).toInt(),
              TGEDChooserTrees::kBoxImageIndex);
    EXPECT_EQ(Shape(trees.Chooser()), Shape(trees.Merged()));

    // The first item is kept so it can be compared after filtering, to show the filter works on
    // the chooser without replacing the merged items.
    const QStandardItem *first = trees.Merged().item(0);
    // Matching ignores case, keeps the ancestors of each match and drops non-matching siblings
    // such as Avoirs and the whole box branch.
    trees.Filter("fact");
    EXPECT_EQ(Shape(trees.Chooser()), "Exercice(Factures)");
    trees.Filter("BAU");
    EXPECT_EQ(Shape(trees.Chooser()), "Boîte(Contrats(Baux))");
    EXPECT_EQ(trees.Merged().item(0), first) << "the merged tree is not rebuilt";
    // Three levels down through the filtered chooser: box, Contrats, Baux.
    const QModelIndex baux =
        trees.Chooser().index(0, 0, trees.Chooser().index(0, 0, trees.Chooser().index(0, 0)));
    // ObjectOfIndex still maps a filtered index back to its folder, with id 8.
    ASSERT_TRUE(TCustomChainedObjectList::ObjectOfIndex(baux));
    EXPECT_EQ(TCustomChainedObjectList::ObjectOfIndex(baux)->GetId(), 8);

    // The filter set here must not survive the rebuild for another company.
    trees.Filter("bau");
    // True builds the folders-only tree.
    trees.Build(types, folders, "Boîte", true);
    EXPECT_EQ(Shape(trees.Chooser()), "Boîte(Contrats(Baux))") << "a new company starts unfiltered";
    EXPECT_TRUE(trees.Chooser().FilterText().isEmpty());
}
