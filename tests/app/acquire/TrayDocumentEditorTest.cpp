// The tray document editor on temporary folders: real TIFF renderings written with libtiff,
// a real repository with imported sources, and after every command the reference counts held
// by the repository compared with a recount of every .docref.

#include "app/acquire/TrayDocumentEditor.h"
#include "PageWidthFixtures.h"
#include "app/acquire/TrayDocumentTransfer.h"

#include "platform/imaging/TiffReader.h"
#include "platform/imaging/TiffWriter.h"
#include "workspace/AccountingDoc_Data.h"
#include "workspace/DocumentRefSerializer.h"
#include "workspace/DocumentSourceManager.h"
#include "workspace/GED_Data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <ostream>

// gtest uses this overload to print QString values as quoted text in failed expectations.
inline void PrintTo(const QString &i_Str, std::ostream *o_Stream)
{
    *o_Stream << '"' << i_Str.toStdString() << '"';
}

using PageWidthFixtures::DamageStrip;
using PageWidthFixtures::Widths;

namespace {

// One page of a fixture document is known by its width: page k of a document made with
// widths {w...} reads back with width w[k].
class TrayDocumentEditorTest : public ::testing::Test
{
protected:
    // The tray sits under the documents root that the source manager is loaded with, so the
    // manager's reference recount covers it.
    TrayDocumentEditorTest()
    {
        m_StrDocuments = m_Dir.filePath("Documents/11/501");
        m_StrTray = m_StrDocuments + "/101";
        QDir().mkpath(m_StrTray);
        m_DSM = TDocumentSourceManager::Load(m_Dir.filePath("Temp/11/501"), true, m_StrDocuments);
    }

    // Each test ends by checking that the repository's reference counts agree with its .docref
    // files.
    ~TrayDocumentEditorTest() override { ExpectCountsMatchRecount(); }

    QString File(const QString &i_StrName) const { return m_StrTray + "/" + i_StrName; }

    // A rendering with one G4 page per width; with i_bSource its pages refer to an imported
    // source (page k -> source page k), otherwise it is a scanned document without .docref.
    QString MakeDocument(const QString &i_StrName, const QList<int> &i_Widths,
                         bool i_bSource = true, const QString &i_StrComment = QString())
    {
        // Each page gets its width from i_Widths, so a page is known by its width after any edit.
        const QString file = File(i_StrName);
        PageWidthFixtures::WritePages(file, i_Widths);
        if (i_bSource) {
            // The source bytes include the name, so each document's source file differs from the
            // others.
            const QString source = m_Dir.filePath("drop/" + i_StrName + ".pdf");
            QDir().mkpath(QFileInfo(source).path());
            QFile f(source);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4 " + i_StrName.toUtf8());
            f.close();
            // Registers the source for all pages of the rendering; afterwards the rendering has a
            // .docref next to it, as the tray listings in the tests below show.
            EXPECT_TRUE(m_DSM->AddAFile(source, static_cast<int>(i_Widths.size()), 170, file));
        }
        // Without a comment given, the file name is the comment, so tests can find "Cible" in a
        // target's metadata.
        TAccountingDocMetadata metadata;
        metadata.Load(file, false);
        metadata.SetComment(i_StrComment.isEmpty() ? i_StrName : i_StrComment);
        EXPECT_TRUE(metadata.Save());
        return file;
    }

    // "<guid>:<index>" per page of the document's .docref ("-" for a page without source).
    static QStringList Refs(const QString &i_StrFile)
    {
        QStringList refs;
        // A document without .docref gives an empty list.
        const TDocumentRefPtr doc = TDocumentRefSerializer::Deserialize(i_StrFile, nullptr);
        if (!doc)
            return refs;
        for (const IPageRefPtr &page : doc->PageRefList())
            refs << (page->IsValidSourceGUID() ? QStringLiteral("%1:%2")
                                                     .arg(page->GetSourceGUID())
                                                     .arg(page->GetSourceIndex())
                                               : QStringLiteral("-"));
        return refs;
    }

    static QString Metadata(const QString &i_StrFile)
    {
        // An empty string when the document has no metadata file.
        QFile f(MetadataPath(i_StrFile));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    static QString MetadataPath(const QString &i_StrFile)
    {
        return TMyMetadata::MetadataFileOf(i_StrFile);
    }

    static QByteArray Bytes(const QString &i_StrFile)
    {
        QFile f(i_StrFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Every entry of the tray folder (hidden ones too), sorted.
    QStringList TrayEntries() const
    {
        // Hidden entries are listed too, so a stray temporary or leftover file would make the
        // comparisons fail; sorting by name keeps the order stable.
        return QDir(m_StrTray).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                         QDir::Name);
    }

    // Checks both ways: each known source holds the count found by the recount (value gives 0 for
    // a source no .docref refers to) and its file exists; each source found by the recount is
    // known exactly once.
    void ExpectCountsMatchRecount() const
    {
        const QHash<QString, int> recount = TDocumentSourceManager::CountReferences(m_StrDocuments);
        for (const auto &[guid, source] : m_DSM->Dictionary()) {
            EXPECT_EQ(source->GetRefCount(), recount.value(guid)) << guid.toStdString();
            EXPECT_TRUE(QFileInfo::exists(m_DSM->GetSourceFilename(source)));
        }
        for (auto it = recount.cbegin(); it != recount.cend(); ++it)
            EXPECT_EQ(m_DSM->Dictionary().count(it.key()), 1u) << it.key().toStdString();
    }

    // i_bGED picks the metadata kind that the editor creates for new documents:
    // document-management or accounting.
    TTrayDocumentEditor Editor(bool i_bGED = false)
    {
        return TTrayDocumentEditor(m_StrTray, m_DSM, [i_bGED]() -> std::unique_ptr<TMyMetadata> {
            if (i_bGED)
                return std::make_unique<TGEDMetadata>();
            return std::make_unique<TAccountingDocMetadata>();
        });
    }

    QTemporaryDir m_Dir;
    QString m_StrDocuments;
    QString m_StrTray;
    TDocumentSourceManagerPtr m_DSM;
};

TEST_F(TrayDocumentEditorTest, FreeNameSkipsFilesAndPageReferenceStems)
{
    // Document 0002.pdf owns Document 0002.docref: a .tif of that stem would share it.
    MakeDocument("Document 0001.tif", {10});
    // Empty files; the temporary QFile closes them at the end of the statement.
    QFile(File("Document 0002.pdf")).open(QIODevice::WriteOnly);
    QFile(File("Document 0002.docref")).open(QIODevice::WriteOnly);
    const TTrayDocumentEditor editor = Editor();
    // The stem is taken by a .tif, so "(1)" is added.
    EXPECT_EQ(editor.FreeDocumentFilename("Document 0001", ".tif"), File("Document 0001(1).tif"));
    // No "Document 0002.tif" exists, but a .tif of that stem would share the .pdf's .docref, so
    // the name is skipped.
    EXPECT_EQ(editor.FreeDocumentFilename("Document 0002", ".tif"), File("Document 0002(1).tif"));
    EXPECT_EQ(editor.FreeDocumentFilename("Document 0003", ".tif"), File("Document 0003.tif"));
}

// DropOrder(count, selected, target) gives the new page order, or an empty list when the drop is
// refused.
TEST(TrayDocumentPageOrder, DropAndMoveOrders)
{
    const struct
    {
        int count;
        QList<int> selected;
        int target;
        QList<int> expected;
    } drops[] = {
        {5, {0}, 2, {1, 2, 0, 3, 4}},       // downwards: after the target
        {5, {0, 1}, 4, {2, 3, 4, 0, 1}},    // several, order kept
        {5, {4}, 1, {0, 4, 1, 2, 3}},       // upwards: before the target
        {5, {3, 4}, 0, {3, 4, 0, 1, 2}},    // several upwards
        {5, {1, 3}, 2, {0, 1, 3, 2, 4}},    // from both sides: before the target
        {5, {3, 1, 3}, 0, {1, 3, 0, 2, 4}}, // unsorted, repeated
        {5, {2}, 2, {}},                    // the target itself
        {5, {1, 2}, 2, {}},                 // a selected target
        {5, {1}, 5, {}},                    // target out of range
        {5, {7}, 1, {}},                    // page out of range
        {5, {}, 1, {}},
    };
    // The target is printed with each failure, since it tells most cases apart.
    for (const auto &d : drops)
        EXPECT_EQ(TTrayDocumentEditor::DropOrder(d.count, d.selected, d.target), d.expected)
            << d.target;

    // The cases read as (count, from, to): page 0 to position 1 gives {1, 0, 2}, and page 2 to
    // position 1 gives {0, 2, 1}; a position outside 0..2 gives an empty list.
    EXPECT_EQ(TTrayDocumentEditor::MoveOrder(3, 0, 1), (QList<int>{1, 0, 2}));
    EXPECT_EQ(TTrayDocumentEditor::MoveOrder(3, 2, 1), (QList<int>{0, 2, 1}));
    EXPECT_EQ(TTrayDocumentEditor::MoveOrder(3, 0, -1), QList<int>{});
    EXPECT_EQ(TTrayDocumentEditor::MoveOrder(3, 2, 3), QList<int>{});
}

// CanDropOn decides whether the dragged page may land on a target, and PlanDrop decides what the
// drop does with the whole selection.
TEST(TrayDocumentPageOrder, DropRulesAndPlans)
{
    using TTarget = TTrayDocumentEditor::TDropTarget;
    using TAction = TTrayDocumentEditor::TeDropAction;
    // Page 1 of document 0 (3 pages) dragged, pages 1 and 2 selected.
    const struct
    {
        TTarget target;
        bool accepted;
        TAction action;
        int afterPage;
        QList<int> order;
    } cases[] = {
        {{-1, -1, true}, true, TAction::MoveToNewDocument, -1, {}}, // below the last node
        {{0, -1, true}, false, TAction::None, -1, {}},              // its own document node
        {{0, 1, true}, false, TAction::None, -1, {}},               // the dragged page
        {{0, 2, true}, true, TAction::None, -1, {}},                // another selected page
        {{0, 0, true}, true, TAction::Reorder, -1, {1, 2, 0}},      // its document, upwards
        {{2, -1, true}, true, TAction::MoveToDocument, -1, {}},     // another document node
        {{2, 0, true}, true, TAction::MoveToDocument, 0, {}},       // a page of another one
        {{2, 0, false}, false, TAction::None, -1, {}},              // read-only or not TIFF
    };
    for (const auto &c : cases) {
        // Document 0 of 3 pages, with page 1 dragged.
        EXPECT_EQ(TTrayDocumentEditor::CanDropOn(0, 3, 1, c.target), c.accepted)
            << c.target.iDocument << "/" << c.target.iPage;
        // The same drag with pages 1 and 2 selected: dropped on page 0 of the same document, they
        // move in front of it, giving {1, 2, 0}.
        const auto plan = TTrayDocumentEditor::PlanDrop(0, 3, {1, 2}, c.target);
        EXPECT_EQ(plan.eAction, c.action) << c.target.iDocument << "/" << c.target.iPage;
        EXPECT_EQ(plan.iAfterPage, c.afterPage);
        EXPECT_EQ(plan.NewOrder, c.order);
    }
    // A single page is never dragged below the last node: it would only rename its document.
    EXPECT_FALSE(TTrayDocumentEditor::CanDropOn(0, 1, 0, TTarget{}));
}

// ReorderPages takes the new order as old page indexes: {2, 0, 1} puts old page 2 first, so widths
// {10, 11, 12} become {12, 10, 11}.
TEST_F(TrayDocumentEditorTest, ReorderRewritesRenderingAndReferencesTogether)
{
    const QString doc = MakeDocument("Facture.tif", {10, 11, 12});
    const QStringList refs = Refs(doc);
    const TTrayEditResult result = Editor().ReorderPages(doc, {2, 0, 1});
    ASSERT_TRUE(result.Ok()) << result.Outcome.TraceText().toStdString();
    EXPECT_EQ(result.ChangedDocuments, QStringList{doc});
    EXPECT_EQ(Widths(doc), (QList<int>{12, 10, 11}));
    // The page references move with their pages; the rendering and the .docref never disagree.
    EXPECT_EQ(Refs(doc), (QStringList{refs[2], refs[0], refs[1]}));
    // Not a permutation of its pages: refused, nothing changes.
    EXPECT_FALSE(Editor().ReorderPages(doc, {0, 1}).Ok());
    EXPECT_FALSE(Editor().ReorderPages(doc, {0, 1, 1}).Ok());
    // Still the order from the first reorder, so the refused calls wrote nothing.
    EXPECT_EQ(Widths(doc), (QList<int>{12, 10, 11}));
}

// The merge follows the order of the list (c, a, b), not the file names.
TEST_F(TrayDocumentEditorTest, MergeKeepsTheGivenOrderWithDefaultMetadata)
{
    const QString a = MakeDocument("A.tif", {10, 11});
    const QString b = MakeDocument("B.tif", {20}, false); // scanned, no .docref
    const QString c = MakeDocument("C.tif", {30, 31});
    const QStringList refsA = Refs(a);
    const QStringList refsC = Refs(c);
    int lastProgress = 0;
    TTrayDocumentEditor editor = Editor();
    // Progress counts pages: 2 + 2 + 1 = 5 in all, reported once per page and rising by one each
    // time.
    editor.SetProgress([&](int i_Done, int i_Total) {
        EXPECT_EQ(i_Total, 5);
        EXPECT_EQ(i_Done, lastProgress + 1);
        lastProgress = i_Done;
    });

    const TTrayEditResult result = editor.MergeDocuments({c, a, b});
    ASSERT_TRUE(result.Ok()) << result.Outcome.TraceText().toStdString();
    // The first free "Document NNNN" name, since the tray holds none yet.
    const QString merged = File("Document 0001.tif");
    EXPECT_EQ(result.NewDocuments, QStringList{merged});
    EXPECT_EQ(result.DeletedDocuments, (QStringList{c, a, b}));
    EXPECT_EQ(lastProgress, 5);
    EXPECT_EQ(Widths(merged), (QList<int>{30, 31, 10, 11, 20}));
    // B was scanned without .docref, so its page has no source ("-").
    EXPECT_EQ(Refs(merged), (QStringList{refsC[0], refsC[1], refsA[0], refsA[1], "-"}));
    // Default metadata: nothing of the merged documents' comments.
    EXPECT_EQ(Metadata(merged), QString::fromUtf8("\xEF\xBB\xBF{\"document[readOnly]\":\"0\"}"));
    for (const QString &gone : {a, b, c}) {
        EXPECT_FALSE(QFileInfo::exists(gone));
        EXPECT_FALSE(QFileInfo::exists(TDocumentRefSerializer::DocRefFilename(gone)));
        EXPECT_FALSE(QFileInfo::exists(MetadataPath(gone)));
    }
    // Only the merged document and the metadata folder remain.
    EXPECT_EQ(TrayEntries(),
              (QStringList{"Document 0001.docref", "Document 0001.tif", "metadatas"}));
}

// One document, a PDF, and the same document twice are each refused.
TEST_F(TrayDocumentEditorTest, MergeRefusesFewerThanTwoAndNonTiffDocuments)
{
    const QString a = MakeDocument("A.tif", {10});
    QFile(File("B.pdf")).open(QIODevice::WriteOnly);
    EXPECT_FALSE(Editor().MergeDocuments({a}).Ok());
    EXPECT_FALSE(Editor().MergeDocuments({a, File("B.pdf")}).Ok());
    EXPECT_FALSE(Editor().MergeDocuments({a, a}).Ok());
    // The refused merges created nothing.
    EXPECT_EQ(TrayEntries(), (QStringList{"A.docref", "A.tif", "B.pdf", "metadatas"}));
}

TEST_F(TrayDocumentEditorTest, FailedMergeLeavesSourcesIntactAndReleasesItsReferences)
{
    const QString a = MakeDocument("A.tif", {10, 11});
    const QString b = MakeDocument("B.tif", {20});
    const QStringList before = TrayEntries();
    const QByteArray bytesA = Bytes(a);
    const QByteArray refsA = Bytes(TDocumentRefSerializer::DocRefFilename(a));

    // A page that cannot be copied: nothing written.
    ASSERT_NO_FATAL_FAILURE(DamageStrip(b, 0));
    const QByteArray bytesB = Bytes(b);
    EXPECT_FALSE(Editor().MergeDocuments({a, b}).Ok());
    // No partial merge is left behind.
    EXPECT_EQ(TrayEntries(), before);
    // References taken for pages already copied were given back.
    ExpectCountsMatchRecount();

    // The metadata of the new document cannot be written (its folder is a file): the new
    // rendering and page references are taken back, the clones' counts given back.
    const QString c = MakeDocument("C.tif", {30});
    // A file named "metadatas" stands where the metadata folder was, so the new document's
    // metadata cannot be written.
    QDir(m_StrTray + "/metadatas").removeRecursively();
    QFile(m_StrTray + "/metadatas").open(QIODevice::WriteOnly);
    const QStringList beforeSecond = TrayEntries();
    EXPECT_FALSE(Editor().MergeDocuments({a, c}).Ok());
    // The merged rendering and its .docref, written before the metadata, are removed again.
    EXPECT_EQ(TrayEntries(), beforeSecond);
    EXPECT_EQ(Bytes(a), bytesA);
    EXPECT_EQ(Bytes(b), bytesB);
    EXPECT_EQ(Bytes(TDocumentRefSerializer::DocRefFilename(a)), refsA);
}

TEST_F(TrayDocumentEditorTest, SplitMakesNumberedPartsWithTheDocumentsMetadata)
{
    // With 2 pages per part, 5 pages give 3 parts: {10, 11}, {12, 13} and {14}.
    const QString doc = MakeDocument("Facture.tif", {10, 11, 12, 13, 14}, true, "à payer");
    const QStringList refs = Refs(doc);
    // An existing part name gives a free one.
    MakeDocument("Facture__001.tif", {99});

    const TTrayEditResult result = Editor().SplitDocument(doc, 2);
    ASSERT_TRUE(result.Ok()) << result.Outcome.TraceText().toStdString();
    // "Facture__001.tif" is taken, so the first part gets "(1)"; the later numbers are free.
    const QStringList parts{File("Facture__001(1).tif"), File("Facture__002.tif"),
                            File("Facture__003.tif")};
    EXPECT_EQ(result.NewDocuments, parts);
    EXPECT_EQ(result.DeletedDocuments, QStringList{doc});
    EXPECT_EQ(Widths(parts[0]), (QList<int>{10, 11}));
    EXPECT_EQ(Widths(parts[1]), (QList<int>{12, 13}));
    EXPECT_EQ(Widths(parts[2]), (QList<int>{14}));
    EXPECT_EQ(Refs(parts[2]), QStringList{refs[4]});
    // Each part keeps the document's comment, unlike a merge.
    for (const QString &part : parts)
        EXPECT_TRUE(Metadata(part).contains(QString::fromUtf8("à payer")));
    EXPECT_FALSE(QFileInfo::exists(doc));
    EXPECT_FALSE(QFileInfo::exists(TDocumentRefSerializer::DocRefFilename(doc)));
    EXPECT_FALSE(QFileInfo::exists(MetadataPath(doc)));
    // The existing file of the same stem is untouched.
    EXPECT_EQ(Widths(File("Facture__001.tif")), QList<int>{99});
}

TEST_F(TrayDocumentEditorTest, SplitLeavesShortDocumentsAlone)
{
    const QString doc = MakeDocument("Facture.tif", {10, 11});
    // 2 and 3 are not fewer than the 2 pages, and 0 and -1 are no part size: each call succeeds
    // and does nothing.
    for (const int n : {2, 3, 0, -1}) {
        const TTrayEditResult result = Editor().SplitDocument(doc, n);
        EXPECT_TRUE(result.Ok());
        EXPECT_TRUE(result.NewDocuments.isEmpty());
    }
    EXPECT_EQ(TrayEntries(), (QStringList{"Facture.docref", "Facture.tif", "metadatas"}));
}

// In the document-management tray, each part's name is set to its file stem, not to the document's
// name.
TEST_F(TrayDocumentEditorTest, SplitInTheDocumentManagementTrayNamesEachPart)
{
    const QString doc = MakeDocument("Contrat.tif", {10, 11, 12});
    TGEDMetadata ged;
    ged.Load(doc, false);
    ged.SetStrName("Contrat");
    ASSERT_TRUE(ged.Save());
    ASSERT_TRUE(Editor(true).SplitDocument(doc, 1).Ok());
    for (const char *part : {"Contrat__001", "Contrat__002", "Contrat__003"}) {
        TGEDMetadata read;
        EXPECT_TRUE(read.Load(File(QString(part) + ".tif"), true));
        EXPECT_EQ(read.StrName(), part);
    }
}

// Split by 2 with page index 2 damaged: the first part (pages 0 and 1) is written, and the second
// fails on its first page.
TEST_F(TrayDocumentEditorTest, FailedSplitKeepsTheDocumentAndTheWrittenParts)
{
    // Page 3 of 4 cannot be copied: part 1 is written, part 2 fails, the document stays.
    const QString doc = MakeDocument("Facture.tif", {10, 11, 12, 13});
    ASSERT_NO_FATAL_FAILURE(DamageStrip(doc, 2));
    const QByteArray bytes = Bytes(doc);
    const QByteArray refs = Bytes(TDocumentRefSerializer::DocRefFilename(doc));
    const TTrayEditResult result = Editor().SplitDocument(doc, 2);
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.NewDocuments, QStringList{File("Facture__001.tif")});
    // The document and its references are left as they were.
    EXPECT_EQ(Bytes(doc), bytes);
    EXPECT_EQ(Bytes(TDocumentRefSerializer::DocRefFilename(doc)), refs);
    // The part already written stays, with its .docref.
    EXPECT_EQ(TrayEntries(), (QStringList{"Facture.docref", "Facture.tif", "Facture__001.docref",
                                          "Facture__001.tif", "metadatas"}));
}

TEST_F(TrayDocumentEditorTest, MoveToNewDocumentTakesTheNextFreeNumber)
{
    // The highest "Document NNNN" is 0012, so the new document is 0013.
    MakeDocument("Document 0007.tif", {70});
    MakeDocument("Document 0012.tif", {120});
    MakeDocument("Document 12.tif", {12});
    const QString doc = MakeDocument("Facture.tif", {10, 11, 12, 13}, true, "urgent");
    const QStringList refs = Refs(doc);

    // Pages are given out of order; the new document holds them in the source's order, widths {11,
    // 13}.
    const TTrayEditResult result = Editor().MovePagesToNewDocument(doc, {3, 1});
    ASSERT_TRUE(result.Ok()) << result.Outcome.TraceText().toStdString();
    const QString created = File("Document 0013.tif");
    EXPECT_EQ(result.NewDocuments, QStringList{created});
    EXPECT_EQ(result.ChangedDocuments, QStringList{doc});
    EXPECT_EQ(Widths(created), (QList<int>{11, 13}));
    EXPECT_EQ(Refs(created), (QStringList{refs[1], refs[3]}));
    // The new document carries the source's comment.
    EXPECT_TRUE(Metadata(created).contains("urgent"));
    EXPECT_EQ(Widths(doc), (QList<int>{10, 12}));
    EXPECT_EQ(Refs(doc), (QStringList{refs[0], refs[2]}));
    ExpectCountsMatchRecount();

    // Every page moved: the source is deleted for good.
    const TTrayEditResult all = Editor().MovePagesToNewDocument(doc, {0, 1});
    ASSERT_TRUE(all.Ok());
    EXPECT_EQ(all.NewDocuments, QStringList{File("Document 0014.tif")});
    EXPECT_EQ(all.DeletedDocuments, QStringList{doc});
    EXPECT_FALSE(QFileInfo::exists(doc));
    EXPECT_FALSE(QFileInfo::exists(MetadataPath(doc)));
    EXPECT_FALSE(QFileInfo::exists(TDocumentRefSerializer::DocRefFilename(doc)));
}

TEST_F(TrayDocumentEditorTest, DropOnAnotherDocumentInsertsAfterTheDropPage)
{
    const QString source = MakeDocument("Source.tif", {10, 11, 12});
    const QString target = MakeDocument("Cible.tif", {20, 21}, false);
    const QStringList refs = Refs(source);

    // Page 0 of the target as drop page: page 1 of the source is inserted after it.
    TTrayEditResult result = Editor().MovePagesToDocument(source, {1}, target, 0);
    ASSERT_TRUE(result.Ok()) << result.Outcome.TraceText().toStdString();
    // Target first, then source.
    EXPECT_EQ(result.ChangedDocuments, (QStringList{target, source}));
    EXPECT_EQ(Widths(target), (QList<int>{20, 11, 21}));
    // The target had no .docref; its own pages stay without source ("-") around the moved one.
    EXPECT_EQ(Refs(target), (QStringList{"-", refs[1], "-"}));
    EXPECT_EQ(Widths(source), (QList<int>{10, 12}));
    // The target keeps its own metadata.
    EXPECT_TRUE(Metadata(target).contains("Cible"));
    ExpectCountsMatchRecount();

    // The document node as target (-1): at the end; an emptied source goes.
    result = Editor().MovePagesToDocument(source, {0, 1}, target, -1);
    ASSERT_TRUE(result.Ok()) << result.Outcome.TraceText().toStdString();
    EXPECT_EQ(result.DeletedDocuments, QStringList{source});
    EXPECT_EQ(Widths(target), (QList<int>{20, 11, 21, 10, 12}));
    EXPECT_EQ(Refs(target), (QStringList{"-", refs[1], "-", refs[0], refs[2]}));
    EXPECT_EQ(TrayEntries(), (QStringList{"Cible.docref", "Cible.tif", "metadatas"}));
}

TEST_F(TrayDocumentEditorTest, FailedDropLeavesBothDocuments)
{
    const QString source = MakeDocument("Source.tif", {10, 11});
    const QString target = MakeDocument("Cible.tif", {20});
    const QByteArray sourceBytes = Bytes(source);
    const QByteArray targetBytes = Bytes(target);
    const QStringList sourceRefs = Refs(source);

    // Only TIFF renderings are drop targets; a document is no target for its own pages.
    QFile(File("Notice.pdf")).open(QIODevice::WriteOnly);
    // A PDF target is refused, and the PDF stays empty.
    EXPECT_FALSE(Editor().MovePagesToDocument(source, {0}, File("Notice.pdf"), -1).Ok());
    EXPECT_EQ(Bytes(File("Notice.pdf")), QByteArray());
    // A document is refused as target for its own pages.
    EXPECT_FALSE(Editor().MovePagesToDocument(source, {0}, source, 1).Ok());

    // The target's page references cannot be written (a folder has their name).
    const QString targetRefs = TDocumentRefSerializer::DocRefFilename(target);
    const QByteArray savedRefs = Bytes(targetRefs);
    QFile::remove(targetRefs);
    QDir().mkdir(targetRefs);
    EXPECT_FALSE(Editor().MovePagesToDocument(source, {1}, target, -1).Ok());
    // Neither the source nor the target changed, the source's references included.
    EXPECT_EQ(Bytes(source), sourceBytes);
    EXPECT_EQ(Refs(source), sourceRefs);
    EXPECT_EQ(Bytes(target), targetBytes);
    // The folder is removed and the saved page references are written back before the fixture's
    // closing recount.
    QDir().rmdir(targetRefs);
    QFile f(targetRefs);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(savedRefs);
}

} // namespace
