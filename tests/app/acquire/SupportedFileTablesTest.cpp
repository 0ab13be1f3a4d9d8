/*
 * Checks the journal (Classic) and document-management (GED) tables that TSupportedFileTables
 * builds from one set of handlers. MarkerHandlers gives each handler an answer of its own, so
 * ExpectRow can tell from a row's handlers alone which ones it was given. The three rows of
 * kImageRows open both tables in the same order, and the twenty rows of kOtherGEDRows follow them
 * in the GED table only. The test registers the handlers twice and expects the counts of a single
 * registration.
 */
#include "../importsend/ImportSendTestSupport.h"

#include "app/acquire/SupportedFileTables.h"

#include <gtest/gtest.h>

namespace {

// Which handlers a row carries, told apart by what each marker handler answers.
enum class TeRowKind
{
    Tiff,     // TIFF import, send conversion, TIFF views, save
    Pdf,      // the same with the PDF import and the read-only test
    Image,    // copy, image views
    CopyOnly, // copy alone
};

// One expected row: its extension, its hint, its icon index and the kind that decides which
// handlers ExpectRow looks for.
struct TRowCase
{
    const char *Extension;
    const char *Hint;
    int Icon;
    TeRowKind Kind;
};

// Each import handler returns its own marker ("tif", "pdf" or "copy"), and each send handler
// writes "bw" or "color" into its output. Each save handler accepts only the name of its own
// table, so a passing check shows which handler a row was given, not just that it has one.
TSupportedFileHandlers MarkerHandlers()
{
    TSupportedFileHandlers h;
    // Makes one import handler per marker; the captured pointer points at a string literal, which
    // lives for the whole program.
    const auto import = [](const char *i_Marker) {
        return [i_Marker](const QString &, const QString &, TConvertedFileInfo *) {
            return QString::fromLatin1(i_Marker);
        };
    };
    h.ConvertOnImport_TIF = import("tif");
    h.ConvertOnImport_PDF = import("pdf");
    h.ConvertOnImport_Copy = import("copy");
    h.ConvertOnSend_BlackAndWhite = [](const QString &, const QString &, QString *o_StrFile) {
        *o_StrFile = "bw";
        return TOutcome();
    };
    h.ConvertOnSend_Color = [](const QString &, const QString &, QString *o_StrFile) {
        *o_StrFile = "color";
        return TOutcome();
    };
    h.ViewThumbnail_TIF = [](const QString &) {};
    h.ViewThumbnail_Image = [](const QString &) {};
    h.ViewDocument_TIF = [](const QString &) {};
    h.ViewDocument_Image = [](const QString &) {};
    h.ViewPage = [](const QString &, int) {};
    // True only for "classic", so ExpectRow passing "classic" proves the row carries this handler
    // and not the GED one.
    h.SaveDocument_Classic = [](const QString &i_StrFile) { return i_StrFile == "classic"; };
    h.SaveDocument_GED = [](const QString &i_StrFile) { return i_StrFile == "ged"; };
    // Always true, so any row that answers true to the read-only test must hold this handler.
    h.GetReadOnlyState_PDF = [](const QString &) { return true; };
    return h;
}

// One row against its case; i_StrSend and i_StrSave name the table's send and save handlers.
void ExpectRow(const TSupportedFile *i_Row, const TRowCase &c, const QString &i_StrSend,
               const QString &i_StrSave)
{
    // ASSERT_NE returns from this void function on a null row, so none of the dereferences below
    // run.
    ASSERT_NE(i_Row, nullptr) << c.Extension;
    // Every failure below is tagged with the extension, which names the failing row among the 23.
    SCOPED_TRACE(c.Extension);
    EXPECT_EQ(i_Row->Extension(), QString::fromUtf8(c.Extension));
    EXPECT_EQ(i_Row->Hint(), QString::fromUtf8(c.Hint));
    EXPECT_EQ(i_Row->IndexImage(), c.Icon);
    // Only TIFF and PDF rows carry a send conversion and a save handler; Image rows such as .jpg
    // have views but neither of these.
    const bool image = c.Kind == TeRowKind::Tiff || c.Kind == TeRowKind::Pdf;
    const char *import = c.Kind == TeRowKind::Tiff  ? "tif"
                         : c.Kind == TeRowKind::Pdf ? "pdf"
                                                    : "copy";
    ASSERT_TRUE(i_Row->FuncConvertOnImport());
    // The markers ignore the info pointer, so nullptr is enough; the answer names the import
    // handler the row was given.
    EXPECT_EQ(i_Row->FuncConvertOnImport()("s", "d", nullptr), QString(import));
    EXPECT_EQ(bool(i_Row->FuncConvertOnSend()), image);
    if (image) {
        QString sent;
        // The marker returns a default TOutcome, which must read as success here.
        EXPECT_TRUE(i_Row->FuncConvertOnSend()("s", "d", &sent));
        EXPECT_EQ(sent, i_StrSend);
        ASSERT_TRUE(i_Row->FuncSaveDocument());
        EXPECT_TRUE(i_Row->FuncSaveDocument()(i_StrSave));
    } else {
        // Rows without send conversion must also lack a save handler.
        EXPECT_FALSE(i_Row->FuncSaveDocument());
    }
    // Thumbnail, document and page views go together: present on every kind but CopyOnly.
    const bool views = c.Kind != TeRowKind::CopyOnly;
    EXPECT_EQ(bool(i_Row->FuncViewThumbnail()), views);
    EXPECT_EQ(bool(i_Row->FuncViewDocument()), views);
    EXPECT_EQ(bool(i_Row->FuncViewPage()), views);
    // Called without a null check on every row, so each row must carry some read-only test, and
    // only PDF rows may answer true.
    EXPECT_EQ(i_Row->GetFuncGetReadOnlyState()("x.pdf"), c.Kind == TeRowKind::Pdf);
}

// These rows head both tables, in this order, with the same hints and icons.
const TRowCase kImageRows[] = {
    {".tif", "Image TIF", 8, TeRowKind::Tiff},
    {".tiff", "Image TIF", 9, TeRowKind::Tiff},
    {".pdf", "Document PDF", 6, TeRowKind::Pdf},
};

const TRowCase kOtherGEDRows[] = {
    {".doc", "Document Microsoft Word", 2, TeRowKind::CopyOnly},
    {".docx", "Document Microsoft Word", 3, TeRowKind::CopyOnly},
    {".xls", "Document Microsoft Excel", 10, TeRowKind::CopyOnly},
    {".xlsx", "Document Microsoft Excel", 11, TeRowKind::CopyOnly},
    {".xlsm", "Document Microsoft Excel", 21, TeRowKind::CopyOnly},
    {".ppt", "Document Microsoft Powerpoint", 12, TeRowKind::CopyOnly},
    {".pptx", "Document Microsoft Powerpoint", 13, TeRowKind::CopyOnly},
    {".csv", "Document texte avec séparateur de colonnes", 1, TeRowKind::CopyOnly},
    {".jpg", "Image (JPG)", 5, TeRowKind::Image},
    {".jpeg", "Image (JPEG)", 4, TeRowKind::Image},
    {".png", "Image (PNG)", 7, TeRowKind::Image},
    {".txt", "Fichier texte", 15, TeRowKind::CopyOnly},
    {".dat", "Fichier texte", 17, TeRowKind::CopyOnly},
    {".html", "Fichier HTML", 18, TeRowKind::CopyOnly},
    {".msg", "Fichier MSG", 19, TeRowKind::CopyOnly},
    {".rtf", "Fichier texte", 20, TeRowKind::CopyOnly},
    {".xlt", "Document Microsoft Excel", 22, TeRowKind::CopyOnly},
    {".xltm", "Document Microsoft Excel", 23, TeRowKind::CopyOnly},
    {".xltx", "Document Microsoft Excel", 24, TeRowKind::CopyOnly},
    {".xml", "Fichier XML", 25, TeRowKind::CopyOnly},
};

} // namespace

// Both tables, row by row in their order: hints, icons and the handlers each row carries; the
// journal table converts in black and white, the document-management table in colour.
TEST(SupportedFileTables, RowsInOrderWithTheirHandlers)
{
    // Uses the real table code with marker handlers, so the checks need no files.
    TSupportedFileTables tables;
    tables.RegisterSupportedFiles(MarkerHandlers());
    tables.RegisterSupportedFiles(MarkerHandlers()); // a second call adds nothing

    // Three rows, the kImageRows entries, and nothing of the GED-only kinds.
    ASSERT_EQ(tables.Classic().Count(), 3);
    for (int i = 0; i < 3; ++i)
        ExpectRow(tables.Classic().GetItem(i), kImageRows[i], "bw", "classic");

    // 23 = the 3 image rows + the 20 other rows; a second registration that added rows would fail
    // here.
    ASSERT_EQ(tables.GED().Count(), 23);
    for (int i = 0; i < 3; ++i)
        ExpectRow(tables.GED().GetItem(i), kImageRows[i], "color", "ged");
    for (int i = 0; i < 20; ++i)
        ExpectRow(tables.GED().GetItem(3 + i), kOtherGEDRows[i], {}, {});

    // OfTray(true) picks the document-management table, and false the journal one.
    EXPECT_EQ(&tables.OfTray(true), &tables.GED());
    EXPECT_EQ(&tables.OfTray(false), &tables.Classic());
    // A GED-only extension is not found in the journal table.
    EXPECT_EQ(tables.Classic().FoundByExtension(".docx"), nullptr);
    // The lookup ignores case: ".DOCX" finds the ".docx" row at index 4 (3 image rows, then .doc
    // at 3).
    EXPECT_EQ(tables.GED().FoundByExtension(".DOCX"), tables.GED().GetItem(4));
}
