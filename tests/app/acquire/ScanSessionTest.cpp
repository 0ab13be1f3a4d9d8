// A scan session fed with made-up pages, over a real tray folder and repository.

#include "app/acquire/ScanSession.h"
#include "app/acquire/NewDocumentName.h"
#include "platform/imaging/TiffReader.h"
#include "workspace/DocumentSourceManager.h"
#include "workspace/MyMetadata.h"
#include "workspace/PageRef.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A page with some writing (a black bar in the middle), or a blank one, or an all-black one.
enum class Kind
{
    Text,
    Blank,
    Black,
};

QImage makePage(Kind i_Kind, int i_Tag = 0)
{
    QImage page(200, 280, QImage::Format_Mono);
    page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    page.fill(i_Kind == Kind::Black ? 1 : 0);
    if (i_Kind == Kind::Text) {
        // The bar's height tells pages apart when they are read back.
        for (int y = 100; y < 110 + i_Tag; ++y)
            for (int x = 40; x < 160; ++x)
                page.setPixel(x, y, 1);
    }
    page.setDotsPerMeterX(11811); // 300 dpi
    page.setDotsPerMeterY(11811);
    return page;
}

// The height of the bar of a page read back, -1 for a page without one.
int tagOf(const QImage &i_Page)
{
    int rows = 0;
    const QImage rgb = i_Page.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        rows += qGray(rgb.pixel(100, y)) < 128 ? 1 : 0;
    return rows == 0 ? -1 : rows - 10;
}

struct Recorder : IScanSessionObserver
{
    QStringList events;
    QStringList errors;
    void DocumentStarted(const QString &i_StrFile, const QImage &) override
    {
        events << "start " + QFileInfo(i_StrFile).completeBaseName();
    }
    void PageAdded(const QString &i_StrFile, int i_Index, const QImage &) override
    {
        events << QStringLiteral("page %1 %2")
                      .arg(QFileInfo(i_StrFile).completeBaseName())
                      .arg(i_Index);
    }
    void DocumentSaved(const QString &i_StrFile, bool i_bOk) override
    {
        events << QStringLiteral("saved %1 %2")
                      .arg(QFileInfo(i_StrFile).completeBaseName())
                      .arg(i_bOk ? "ok" : "failed");
    }
    void ShowError(const QString &i_Text) override { errors << i_Text; }
};

struct Fixture
{
    QTemporaryDir dir;
    QString tray;
    TDocumentSourceManagerPtr dsm;

    Fixture()
    {
        tray = dir.filePath("Documents/1/2/Documents à classer");
        QDir().mkpath(tray);
        dsm = TDocumentSourceManager::Load(dir.filePath("Temp/1/2"), true);
    }

    TScanTray scanTray(bool i_bGED = false) const { return {tray, i_bGED, dsm, "a@b.fr"}; }

    // The documents of the tray with their page count, in name order.
    QStringList documents() const
    {
        QStringList result;
        for (const QString &name : QDir(tray).entryList({"*.tif"}, QDir::Files, QDir::Name)) {
            QString error;
            const auto reader = imaging::TiffReader::open(tray + "/" + name, &error);
            result << QStringLiteral("%1:%2").arg(name).arg(reader ? reader->pageCount() : -1);
        }
        return result;
    }

    // The .docref of a document as written.
    QByteArray docref(const QString &i_Name) const
    {
        QFile file(tray + "/" + QFileInfo(i_Name).completeBaseName() + ".docref");
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }
};

const QByteArray kEmptyRef = R"({"guid":"","index":-1,"rotation":0,"threshold":-1})";

QByteArray emptyRefs(int i_Count)
{
    QList<QByteArray> refs(i_Count, kEmptyRef);
    return "\xEF\xBB\xBF[" + refs.join(',') + "]";
}

TScanSessionSettings multi(int i_iPages)
{
    TScanSessionSettings settings;
    settings.Mode =
        i_iPages > 0 ? TModeDigitalisation::mdMultiDocuments : TModeDigitalisation::mdMonoDocument;
    settings.iPagesPerDocument = i_iPages;
    settings.PageParams = {imaging::TiffCompression::G4, 1, 1, 300, 90};
    return settings;
}

TScanOutcome run(TScanSession &io_Session, const QList<Kind> &i_Pages,
                 scanner::ScanStatus i_End = scanner::ScanStatus::Ok)
{
    int tag = 0;
    for (const Kind kind : i_Pages)
        io_Session.OnPage(makePage(kind, tag++));
    return io_Session.Finish({i_End, static_cast<int>(i_Pages.size()), {}});
}

} // namespace

// Catches a split counted on kept pages only, a document per page, and a lost last document.
TEST(ScanSessionTest, SplitsTheBatchIntoDocuments)
{
    using K = Kind;
    struct Case
    {
        const char *what;
        int pagesPerDocument; // both sides counted
        QList<Kind> pages;
        QStringList documents;
    };
    const QList<Case> cases = {
        {"1 per document, duplex, blank backs",
         2,
         {K::Text, K::Blank, K::Text, K::Blank, K::Text, K::Blank},
         {"Document 0001.tif:1", "Document 0002.tif:1", "Document 0003.tif:1"}},
        {"2 per document over 5 pages",
         2,
         {K::Text, K::Text, K::Text, K::Text, K::Text},
         {"Document 0001.tif:2", "Document 0002.tif:2", "Document 0003.tif:1"}},
        {"one document for the batch",
         0,
         {K::Text, K::Blank, K::Text, K::Black, K::Text},
         {"Document 0001.tif:3"}},
        {"only blank pages", 1, {K::Blank, K::Blank}, {}},
        {"a blank front starts no document",
         2,
         {K::Blank, K::Text, K::Text, K::Text},
         {"Document 0001.tif:1", "Document 0002.tif:2"}},
    };
    for (const Case &c : cases) {
        Fixture fx;
        Recorder recorder;
        TScanSession session(fx.scanTray(), multi(c.pagesPerDocument), &recorder);
        const TScanOutcome outcome = run(session, c.pages);
        EXPECT_TRUE(outcome.IsSuccess()) << c.what;
        EXPECT_TRUE(outcome.Message().isEmpty()) << c.what;
        EXPECT_EQ(c.documents, fx.documents()) << c.what;
        EXPECT_EQ(c.documents.size(), outcome.Documents.size()) << c.what;
        EXPECT_EQ(c.pages.size(), outcome.iPagesReceived) << c.what;
        EXPECT_EQ(outcome.iPagesReceived, outcome.iPagesKept + outcome.iPagesDropped) << c.what;
        for (const QString &doc : c.documents) {
            const QString name = doc.section(':', 0, 0);
            const int pages = doc.section(':', 1).toInt();
            EXPECT_EQ(emptyRefs(pages), fx.docref(name)) << c.what << " " << name.toStdString();
            EXPECT_TRUE(QFileInfo::exists(TMyMetadata::GetMetadataFilename(fx.tray, name)))
                << c.what << " " << name.toStdString();
        }
        EXPECT_TRUE(recorder.errors.isEmpty()) << c.what;
    }
}

// Catches pages out of order, documents announced after their pages, and a save reported
// before its document was complete.
TEST(ScanSessionTest, TellsTheWindowAsPagesArrive)
{
    Fixture fx;
    Recorder recorder;
    TScanSession session(fx.scanTray(), multi(2), &recorder);
    EXPECT_TRUE(run(session, {Kind::Text, Kind::Text, Kind::Text}).IsSuccess());
    EXPECT_EQ(QStringList({"start Document 0001", "page Document 0001 0", "page Document 0001 1",
                           "start Document 0002", "page Document 0002 0",
                           // the first document is written while the second one is scanned
                           "saved Document 0001 ok", "saved Document 0002 ok"}),
              recorder.events.filter(QRegularExpression("^(start|page)")) +
                  recorder.events.filter(QRegularExpression("^saved")));
    EXPECT_LT(recorder.events.indexOf("start Document 0002"),
              recorder.events.indexOf("saved Document 0002 ok"));

    // Pages stay 1-bit G4, in scan order.
    QList<imaging::TiffPage> pages;
    QString error;
    ASSERT_TRUE(imaging::TiffReader::readAll(fx.tray + "/Document 0001.tif", pages, &error))
        << error.toStdString();
    ASSERT_EQ(2, pages.size());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(1, pages[i].info.bitsPerSample);
        EXPECT_EQ(4, pages[i].info.compression);
        EXPECT_EQ(300, qRound(pages[i].info.dpiX));
        EXPECT_EQ(i, tagOf(pages[i].image));
    }
}

// Catches a name handed twice in one batch: the first document is not on disk yet when the
// second one is named.
TEST(ScanSessionTest, NamesNewDocumentsAfterTheHighestNumber)
{
    Fixture fx;
    for (const char *name : {"Document 0012.docref", "Document 0007.tif", "Document 12.tif",
                             "Document 0009", "Facture.tif"}) {
        QFile f(fx.tray + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(12, TNewDocumentName::HighestNumber(fx.tray));

    Recorder recorder;
    TScanSession session(fx.scanTray(), multi(1), &recorder);
    const TScanOutcome outcome = run(session, {Kind::Text, Kind::Text});
    EXPECT_EQ(QStringList({fx.tray + "/Document 0013.tif", fx.tray + "/Document 0014.tif"}),
              outcome.Documents);
}

// Catches the pages of a failed or cancelled scan thrown away, and a failure reported as a
// success.
TEST(ScanSessionTest, KeepsWhatArrivedBeforeAFailure)
{
    struct Case
    {
        scanner::ScanStatus status;
        QList<Kind> pages;
        QStringList documents;
        QString message;
    };
    const QList<Case> cases = {
        {scanner::ScanStatus::Cancelled,
         {Kind::Text, Kind::Text, Kind::Text},
         {"Document 0001.tif:2", "Document 0002.tif:1"},
         "La numérisation a été annulée.\nLes pages déjà numérisées ont été enregistrées (3)."},
        {scanner::ScanStatus::Jammed,
         {Kind::Text},
         {"Document 0001.tif:1"},
         "Le papier est coincé dans le scanner.\n"
         "Les pages déjà numérisées ont été enregistrées (1)."},
        {scanner::ScanStatus::NoPaper, {}, {}, "Aucun document n'a été détecté dans le bac."},
    };
    for (const Case &c : cases) {
        Fixture fx;
        Recorder recorder;
        TScanSession session(fx.scanTray(), multi(2), &recorder);
        const TScanOutcome outcome = run(session, c.pages, c.status);
        EXPECT_FALSE(outcome.IsSuccess());
        EXPECT_EQ(c.message, outcome.Message());
        EXPECT_EQ(c.documents, fx.documents());
        for (const QString &doc : c.documents)
            EXPECT_EQ(emptyRefs(doc.section(':', 1).toInt()), fx.docref(doc.section(':', 0, 0)));
    }
}

// Catches the palette check dropping or losing the page, and the blank rule applied to a
// flatbed page.
TEST(ScanSessionTest, PaletteErrorAndFlatbedKeepThePage)
{
    Fixture fx;
    Recorder recorder;
    TScanSessionSettings settings = multi(0);
    settings.Blank.ePaletteCouleur = 5;
    {
        TScanSession session(fx.scanTray(), settings, &recorder);
        (void)run(session, {Kind::Blank}); // what it tells is checked below
    }
    EXPECT_EQ(QStringList({"La palette de couleurs est imprévue (5)."}), recorder.errors);
    settings.Blank.ePaletteCouleur = 0;
    settings.bBlankRule = false;
    {
        TScanSession session(fx.scanTray(), settings, &recorder);
        EXPECT_TRUE(run(session, {Kind::Blank}).IsSuccess());
    }
    EXPECT_EQ(QStringList({"Document 0001.tif:1", "Document 0002.tif:1"}), fx.documents());
}

// Catches document-management documents saved without their kind of metadata.
TEST(ScanSessionTest, DocumentManagementTrayGetsItsMetadata)
{
    Fixture fx;
    Recorder recorder;
    TScanSession session(fx.scanTray(true), multi(1), &recorder);
    EXPECT_TRUE(run(session, {Kind::Text}).IsSuccess());
    TGEDMetadata metadata;
    ASSERT_TRUE(metadata.Load(fx.tray + "/Document 0001.tif", true));
    EXPECT_EQ(TGEDMetadata::eAccess_NotVisible, metadata.Access());
    EXPECT_FALSE(metadata.ReadOnly());
}

namespace {

// A 3-page document whose pages come from one stored source (tags 20, 21, 22).
struct SourcedDocument : Fixture
{
    QString file;
    QString guid;

    explicit SourcedDocument(int i_Pages = 3)
    {
        const QString source = dir.filePath("scan.tif");
        QList<QImage> pages;
        for (int i = 0; i < i_Pages; ++i)
            pages << makePage(Kind::Text, 20 + i);
        QString error;
        imaging::TiffWriter::writeAll(source, pages, {imaging::TiffCompression::G4, 1, 1, 300, 90},
                                      &error);
        file = tray + "/Facture.tif";
        QFile::copy(source, file);
        const IDocumentRefPtr doc = dsm->AddAFile(source, i_Pages, -1, file);
        guid = doc->GetPageRefList().MyGetItem(0)->GetSourceGUID();
    }

    QList<int> tags() const
    {
        QList<imaging::TiffPage> pages;
        QString error;
        imaging::TiffReader::readAll(file, pages, &error);
        QList<int> result;
        for (const auto &page : pages)
            result << tagOf(page.image);
        return result;
    }
    int refCount() const
    {
        const IDocumentSourcePtr source =
            dsm->GetDocument(std::make_shared<TPageRef>(guid, 0, 0, -1));
        return source ? source->GetRefCount() : 0;
    }
    QByteArray ref(int i_Index) const
    {
        return QStringLiteral(R"({"guid":"%1","index":%2,"rotation":0,"threshold":-1})")
            .arg(guid)
            .arg(i_Index)
            .toUtf8();
    }
};

} // namespace

// Catches added pages put anywhere but last, and references lost or counted twice.
TEST(ScanSessionTest, AppendKeepsTheOrderAndTheReferences)
{
    SourcedDocument fx;
    Recorder recorder;
    TScanSession session(fx.scanTray(), multi(0), &recorder, TeScanPurpose::Append, fx.file);
    const TScanOutcome outcome = run(session, {Kind::Text, Kind::Blank, Kind::Text});
    EXPECT_TRUE(outcome.IsSuccess());
    EXPECT_EQ(QList<int>({20, 21, 22, 0, 2}), fx.tags());
    EXPECT_EQ("\xEF\xBB\xBF[" + fx.ref(0) + "," + fx.ref(1) + "," + fx.ref(2) + "," + kEmptyRef +
                  "," + kEmptyRef + "]",
              fx.docref("Facture.tif"));
    EXPECT_EQ(3, fx.refCount());
    EXPECT_EQ(QStringList({"page Facture 3", "page Facture 4", "saved Facture ok"}),
              recorder.events);
}

// Catches the replacing page left last, its reference missing, and the replaced page's
// reference kept.
TEST(ScanSessionTest, ReplaceInsertsAtThePositionAndReleasesTheOldPage)
{
    for (const int index : {0, 1, 2}) {
        SourcedDocument fx;
        Recorder recorder;
        TScanSession session(fx.scanTray(), multi(0), &recorder, TeScanPurpose::Replace, fx.file,
                             index);
        // Only the first kept page is used.
        const TScanOutcome outcome = run(session, {Kind::Blank, Kind::Text, Kind::Text});
        EXPECT_TRUE(outcome.IsSuccess());
        QList<int> tags{20, 21, 22};
        tags[index] = 1;
        EXPECT_EQ(tags, fx.tags()) << index;
        QList<QByteArray> refs{fx.ref(0), fx.ref(1), fx.ref(2)};
        refs[index] = kEmptyRef;
        EXPECT_EQ("\xEF\xBB\xBF[" + refs.join(',') + "]", fx.docref("Facture.tif")) << index;
        EXPECT_EQ(2, fx.refCount()) << index;
        EXPECT_EQ(QStringList({QStringLiteral("page Facture %1").arg(index), "saved Facture ok"}),
                  recorder.events);
    }

    // The last page of a source replaced: the stored source goes.
    SourcedDocument one(1);
    const QString stored = one.dsm->GetSourceFilename(one.guid);
    ASSERT_TRUE(QFileInfo::exists(stored));
    Recorder recorder;
    TScanSession session(one.scanTray(), multi(0), &recorder, TeScanPurpose::Replace, one.file, 0);
    EXPECT_TRUE(run(session, {Kind::Text}).IsSuccess());
    EXPECT_EQ(emptyRefs(1), one.docref("Facture.tif"));
    EXPECT_FALSE(QFileInfo::exists(stored));
}

// Catches a replacement or an addition that changes the document although no page came.
TEST(ScanSessionTest, NothingChangesWithoutAPage)
{
    for (const TeScanPurpose purpose : {TeScanPurpose::Append, TeScanPurpose::Replace}) {
        SourcedDocument fx;
        const QByteArray before = fx.docref("Facture.tif");
        Recorder recorder;
        TScanSession session(fx.scanTray(), multi(0), &recorder, purpose, fx.file, 1);
        const TScanOutcome outcome = run(session, {Kind::Blank}, scanner::ScanStatus::Ok);
        EXPECT_TRUE(outcome.Documents.isEmpty());
        EXPECT_EQ(QList<int>({20, 21, 22}), fx.tags());
        EXPECT_EQ(before, fx.docref("Facture.tif"));
        EXPECT_EQ(3, fx.refCount());
    }
}

// Catches a document that could not be saved whole left in the tray: its rendering, its
// references or the writer's temporary file would show up as a document or as clutter.
TEST(ScanSessionTest, AFailedSaveLeavesNothingBehind)
{
    struct Case
    {
        const char *what;
        QString blocker; // put in the tray once the document is named
        bool folder;
    };
    const QList<Case> cases = {
        {"metadata folder taken by a file", "metadatas", false},
        {"document name taken by a folder", "Document 0001.tif", true},
        {"references name taken by a folder", "Document 0001.docref", true},
    };
    for (const Case &c : cases) {
        Fixture fx;
        Recorder recorder;
        TScanSession session(fx.scanTray(), multi(0), &recorder);
        session.OnPage(makePage(Kind::Text));
        const QString blocker = fx.tray + "/" + c.blocker;
        if (c.folder) {
            ASSERT_TRUE(QDir().mkpath(blocker)) << c.what;
        } else {
            QFile file(blocker);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.what;
        }
        const TScanOutcome outcome = session.Finish({scanner::ScanStatus::Ok, 1, {}});
        EXPECT_FALSE(outcome.IsSuccess()) << c.what;
        EXPECT_TRUE(outcome.Documents.isEmpty()) << c.what;
        EXPECT_EQ(QStringList({fx.tray + "/Document 0001.tif"}), outcome.FailedDocuments) << c.what;
        // Told with its own reason, which names what stood in the way.
        ASSERT_EQ(recorder.errors.size(), 1) << c.what;
        EXPECT_TRUE(recorder.errors[0].startsWith(
            "Une erreur est survenue durant l'enregistrement de Document 0001.tif.\n"))
            << c.what;
        EXPECT_TRUE(recorder.errors[0].contains(blocker))
            << c.what << ": " << recorder.errors[0].toStdString();
        EXPECT_TRUE(recorder.events.contains("saved Document 0001 failed")) << c.what;
        const auto all = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
        QStringList left = QDir(fx.tray).entryList(all);
        if (QFileInfo(fx.tray + "/metadatas").isDir()) {
            // The tray's metadata folder may stay, empty.
            left.removeAll("metadatas");
            for (const QString &name : QDir(fx.tray + "/metadatas").entryList(all))
                left << "metadatas/" + name;
        }
        EXPECT_EQ(c.blocker.toStdString(), left.join(" | ").toStdString()) << c.what;
    }
}
