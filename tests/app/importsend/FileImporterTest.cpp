#include "FileFaults.h"
#include "HostileFiles.h"
#include "ImportSendTestSupport.h"
#include "ScanningTestSupport.h"
#include "tests/support/PeakMemory.h"

#include "app/acquire/FreeFileName.h"
#include "app/acquire/SupportedFileTables.h"
#include "app/importsend/FileImporter.h"
#include "foundation/FailureReason.h"
#include "foundation/QynDialog.h"
#include "foundation/QynNotifier.h"
#include "scanning/QynGS.h"
#include "workspace/DocumentRef.h"
#include "workspace/MyMetadata.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tiffio.h>

using namespace ImportSendFixtures;

namespace {

using scanningtest::RawTiffPage;

// The largest page the TIFF reader accepts.
constexpr quint32 kFullWidth = 14032;
constexpr quint32 kFullHeight = 19843;

// libtiff's values.
constexpr quint16 kOldJpeg = 6;
constexpr quint16 kDeflate = 8;
constexpr quint16 kJbig = 34661; // no bound known for its expansion
constexpr quint16 kLzma = 34925;
constexpr quint16 kZstd = 50000;
constexpr quint16 kMinIsBlack = 1;
constexpr quint16 kRgb = 2;
constexpr quint16 kPalette = 3;
constexpr quint16 kCmyk = 5;

// A full-size page of a few bytes.
RawTiffPage TinyPage(quint16 i_Bits, quint16 i_Samples, quint16 i_Photometric,
                     quint16 i_Compression)
{
    return {kFullWidth,    kFullHeight,           i_Bits, i_Samples, i_Photometric,
            i_Compression, QByteArray(16, '\x5a')};
}

class FileImporterTest : public ::testing::Test
{
protected:
    FileImporterTest()
        : m_Importer(&m_UI, &m_Notifier)
    {
        m_Importer.SetRepository([this] { return IDSMPtr(m_Company.DSM()); });
        TSupportedFileHandlers handlers;
        m_Importer.AddImportHandlers(handlers);
        m_Tables.RegisterSupportedFiles(handlers);
    }

    ~FileImporterTest() override { m_Company.ExpectCountsMatchRecount(); }

    QString Dropped(const QString &i_StrName) const
    {
        return m_Company.Root() + "/drop/" + i_StrName;
    }

    TImportResult Drop(const QStringList &i_Names, const QString &i_StrTray, bool i_bGED)
    {
        QStringList paths;
        for (const QString &name : i_Names)
            paths << Dropped(name);
        return m_Importer.ImportDroppedFiles(paths, m_Company.Tray(i_StrTray),
                                             m_Tables.OfTray(i_bGED), i_bGED);
    }

    // No file and no folder (the import's private ones included) in the tray.
    bool TrayHoldsNothing(const char *i_StrTray) const
    {
        return QDir(m_Company.Tray(i_StrTray))
            .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)
            .isEmpty();
    }

    static QString MetadataOf(const QString &i_StrTrayFile)
    {
        return QString::fromUtf8(ReadBytes(TMyMetadata::MetadataFileOf(i_StrTrayFile)));
    }

    TCompanyWorkspace m_Company;
    TRecordingImportSendUI m_UI;
    TQynRecordingNotifier m_Notifier;
    std::shared_ptr<TQynRecordingDialog> m_Dialog = std::make_shared<TQynRecordingDialog>();
    TQynDialogScope m_DialogScope{m_Dialog};
    TFileImporter m_Importer;
    TSupportedFileTables m_Tables;
};

} // namespace

// A PDF and a TIFF become black-and-white renderings at threshold 170 with their page
// references, metadata and repository entry; dropping the PDF again takes the next free name.
TEST_F(FileImporterTest, TiffAndPdfBecomeRenderingsWithReferences)
{
    WritePdf(Dropped("Facture.pdf"), 2);
    WriteTiff(Dropped("Scan.tif"), 3);
    const TImportResult first = Drop({"Facture.pdf", "Scan.tif", "Facture.pdf"}, "ACH", false);
    const QString tray = m_Company.Tray("ACH");
    ASSERT_EQ(first.Imported.size(), 3);
    EXPECT_EQ(first.Imported[0].StrTrayFile, tray + "/Facture.tif");
    EXPECT_EQ(first.Imported[1].StrTrayFile, tray + "/Scan.tif");
    EXPECT_EQ(first.Imported[2].StrTrayFile, tray + "/Facture(1).tif");
    EXPECT_TRUE(first.Refused.isEmpty());

    const struct
    {
        QString file;
        int pages;
    } expected[] = {
        {tray + "/Facture.tif", 2}, {tray + "/Scan.tif", 3}, {tray + "/Facture(1).tif", 2}};
    QStringList guids;
    for (const auto &e : expected) {
        EXPECT_EQ(TiffPageCount(e.file), e.pages) << e.file.toStdString();
        EXPECT_EQ(TiffFirstPageCompression(e.file), COMPRESSION_CCITTFAX4);
        const auto ref = TDocumentRef::Load(e.file, m_Company.DSM(), false);
        ASSERT_TRUE(ref != nullptr);
        ASSERT_EQ(ref->GetPageCount(), e.pages);
        for (int p = 0; p < e.pages; ++p) {
            const auto page = ref->GetPageRefList().MyGetItem(p);
            EXPECT_EQ(page->GetSourceIndex(), p);
            EXPECT_EQ(page->GetThreshold(), 170);
        }
        guids << ref->GetPageRefList().MyGetItem(0)->GetSourceGUID();
        EXPECT_EQ(MetadataOf(e.file),
                  QString::fromUtf8("\xEF\xBB\xBF{\"document[readOnly]\":\"0\"}"));
    }
    // The dropped file is kept unchanged, once per drop.
    EXPECT_EQ(ReadBytes(m_Company.DSM()->GetSourceFilename(guids[0])),
              ReadBytes(Dropped("Facture.pdf")));
    EXPECT_NE(guids[0], guids[2]);
    EXPECT_EQ(m_Company.DSM()->GetFileCount(), 3);
    EXPECT_EQ(m_UI.Captions.value(0), QString("Veuillez patienter..."));
    EXPECT_TRUE(m_UI.Captions.contains("Import de documents (2 sur 3)..."));
    EXPECT_EQ(m_UI.GaugeMax, 4);
    EXPECT_EQ(m_UI.Closed, 1);
    EXPECT_EQ(m_UI.BusyDepth, 0);
}

// A PDF or TIFF whose tray name fits is imported, however long its name: the temporary names
// on the way are short, not the document's name with more added.
TEST_F(FileImporterTest, LongNamesThatFitInTheTrayAreImported)
{
    const QString stem = "Relevé " + QString(222, QChar('x')); // 230 bytes in UTF-8
    ASSERT_EQ(stem.toUtf8().size(), 230);
    WritePdf(Dropped(stem + ".pdf"), 2);
    WriteTiff(Dropped(stem + "2.tif"), 1);
    const TImportResult result = Drop({stem + ".pdf", stem + "2.tif"}, "ACH", false);
    ASSERT_EQ(result.Imported.size(), 2);
    EXPECT_EQ(result.Imported[0].StrTrayFile, m_Company.Tray("ACH") + "/" + stem + ".tif");
    EXPECT_EQ(TiffPageCount(result.Imported[0].StrTrayFile), 2);
    EXPECT_EQ(TiffPageCount(result.Imported[1].StrTrayFile), 1);
    EXPECT_TRUE(m_Dialog->Requests().isEmpty());
}

// PDF/A, signed and Factur-X PDFs are read-only documents; their tray file is still a
// black-and-white rendering. A plain attachment of another name does not count.
TEST_F(FileImporterTest, PdfAOrSignedOrFacturXIsReadOnly)
{
    WritePdf(Dropped("PdfA.pdf"), 1, {}, true);
    WritePdf(Dropped("Signe.pdf"), 1, "/AcroForm << /SigFlags 3 /Fields [] >>");
    WritePdfWithAttachment(Dropped("FacturX.pdf"), "factur-x.xml");
    WritePdfWithAttachment(Dropped("Autre.pdf"), "Factur-X.xml");
    const TImportResult result =
        Drop({"PdfA.pdf", "Signe.pdf", "FacturX.pdf", "Autre.pdf"}, "GED", true);
    ASSERT_EQ(result.Imported.size(), 4);
    const bool readOnly[] = {true, true, true, false};
    for (int i = 0; i < 4; ++i) {
        const TImportedDocument &doc = result.Imported[i];
        EXPECT_EQ(doc.bReadOnly, readOnly[i]) << doc.StrTrayFile.toStdString();
        EXPECT_TRUE(MetadataOf(doc.StrTrayFile)
                        .contains(readOnly[i] ? "\"document[readOnly]\":\"1\""
                                              : "\"document[readOnly]\":\"0\""));
        EXPECT_EQ(TiffFirstPageCompression(doc.StrTrayFile), COMPRESSION_CCITTFAX4);
    }
}

// Office, image and mail files go to the document-management tray unchanged, without page
// references or repository entry; a name whose .docref stem is taken gets the next free name.
TEST_F(FileImporterTest, OtherFilesAreCopiedToTheDocumentManagementTray)
{
    const QString ged = m_Company.Tray("GED");
    WriteTiff(Dropped("Facture.tif"), 1);
    ASSERT_EQ(Drop({"Facture.tif"}, "GED", true).Imported.size(), 1);
    ASSERT_TRUE(QFileInfo::exists(ged + "/Facture.docref"));

    m_Importer.SetMetadataDefaults({"anne.durand@example.test", TGEDMetadata::eAccess_ClientAdmin});
    for (const char *name : {"Facture.docx", "Photo.jpg", "Courrier.msg"})
        WriteBytes(Dropped(name), QByteArray("contenu de ") + name);
    const TImportResult result = Drop({"Facture.docx", "Photo.jpg", "Courrier.msg"}, "GED", true);
    ASSERT_EQ(result.Imported.size(), 3);
    EXPECT_EQ(result.Imported[0].StrTrayFile, ged + "/Facture(1).docx");
    EXPECT_EQ(result.Imported[1].StrTrayFile, ged + "/Photo.jpg");
    EXPECT_EQ(result.Imported[2].StrTrayFile, ged + "/Courrier.msg");
    for (const TImportedDocument &doc : result.Imported) {
        EXPECT_EQ(ReadBytes(doc.StrTrayFile),
                  ReadBytes(Dropped(QFileInfo(doc.StrTrayFile).fileName().replace("(1)", ""))));
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(doc.StrTrayFile).path() + "/" +
                                       QFileInfo(doc.StrTrayFile).completeBaseName() + ".docref"));
        EXPECT_TRUE(MetadataOf(doc.StrTrayFile).contains("\"document[readOnly]\":\"0\""));
        EXPECT_TRUE(
            MetadataOf(doc.StrTrayFile).contains("\"document[isVisible]\":\"clientadmin\""));
    }
    // The TIFF document keeps its own page references.
    EXPECT_EQ(TDocumentRef::Load(ged + "/Facture.tif", m_Company.DSM(), false)->GetPageCount(), 1);
    EXPECT_EQ(m_Company.DSM()->GetFileCount(), 1);
    EXPECT_TRUE(m_Dialog->Requests().isEmpty());
}

// A file kept as it is takes its tray name only once its metadata is whole: a kill at that
// rename leaves either nothing in the tray or the document with its name, dates and
// visibility (before, it went without them and its metadata lay aside as a temporary file).
TEST_F(FileImporterTest, CopiedDocumentTakesItsTrayNameAfterItsMetadata)
{
    const QString ged = m_Company.Tray("GED");
    m_Importer.SetMetadataDefaults({"anne.durand@example.test", TGEDMetadata::eAccess_ClientAdmin});
    WriteBytes(Dropped("Lettre.docx"), "contenu de Lettre.docx");
    QStringList seen; // the metadata as it was at the document's rename
    const FileFaults::TScope faults;
    FileFaults::OnRename(ged + "/", [&](const QString &, const QString &i_To) {
        if (i_To == ged + "/Lettre.docx")
            seen.append(MetadataOf(i_To));
    });
    const TImportResult result = Drop({"Lettre.docx"}, "GED", true);
    FileFaults::Clear();
    ASSERT_EQ(result.Imported.size(), 1);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].contains("\"document[isVisible]\":\"clientadmin\""))
        << seen[0].toStdString();
    EXPECT_TRUE(QDir(ged + "/metadatas").entryList({".~*"}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(ReadBytes(ged + "/Lettre.docx"), QByteArray("contenu de Lettre.docx"));
}

// A large office file is copied on a thread of its own while the window keeps turning: the
// import's "Annuler" stops the copy at once, with nothing left and no box (it used to hold the
// window for the whole copy); a copy that runs to its end keeps the source's holes (a sparse
// 2 GiB file used to be written out in full).
TEST_F(FileImporterTest, LargeFilesAreCopiedAsideStopAtAnnulerAndKeepTheirHoles)
{
    WriteBytes(Dropped("Lourd.docx"), QByteArray(256 << 20, 'x'));
    int turns = 0;
    m_UI.OnProcessMessages = [&] {
        ++turns;
        m_UI.Cancelled = true;
    };
    EXPECT_TRUE(Drop({"Lourd.docx"}, "GED", true).Imported.isEmpty());
    EXPECT_GT(turns, 0) << "the window did not turn during the copy";
    EXPECT_TRUE(m_Dialog->Requests().isEmpty());
    EXPECT_TRUE(TrayHoldsNothing("GED"));

    m_UI.OnProcessMessages = nullptr;
    m_UI.Cancelled = false;
    constexpr qint64 kSize = qint64(2) << 30;
    {
        QFile sparse(Dropped("Image.docx"));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        sparse.write("début");
        ASSERT_TRUE(sparse.seek(kSize / 2));
        sparse.write("milieu");
        ASSERT_TRUE(sparse.resize(kSize));
    }
    const TImportResult result = Drop({"Image.docx"}, "GED", true);
    ASSERT_EQ(result.Imported.size(), 1);
    const QString copied = result.Imported[0].StrTrayFile;
    EXPECT_EQ(QFileInfo(copied).size(), kSize);
    struct stat status = {};
    ASSERT_EQ(::stat(QFile::encodeName(copied).constData(), &status), 0);
    EXPECT_LT(static_cast<qint64>(status.st_blocks) * 512, qint64(16) << 20);
    QFile back(copied);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.read(6), QByteArray("début"));
    ASSERT_TRUE(back.seek(kSize / 2));
    EXPECT_EQ(back.read(6), QByteArray("milieu"));
}

// Catches a copy that is neither the file dropped nor the file as it is now: a large file
// truncated (or grown, or rewritten in place) by another program while it was copied was
// imported holding the first part of its old content. The other program acts at each turn of
// the window during the copy: the file is refused with its reason, or, when the change came
// only once everything was read, imported as it was dropped.
TEST_F(FileImporterTest, AFileChangedWhileItIsCopiedIsRefusedWithTheReason)
{
    constexpr qint64 kSize = 256 << 20;
    const struct
    {
        const char *name;
        std::function<void(QFile &)> change;
    } cases[] = {
        {"truncated", [](QFile &io_File) { io_File.resize(100 << 20); }},
        {"grown",
         [](QFile &io_File) {
             io_File.seek(io_File.size());
             io_File.write("more");
         }},
        {"rewritten in place",
         [](QFile &io_File) {
             io_File.seek(0);
             io_File.write("other");
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_Dialog->Clear();
        WriteBytes(Dropped("Lourd.docx"), QByteArray(kSize, 'x'));
        int changes = 0;
        m_UI.OnProcessMessages = [&] {
            QFile other(Dropped("Lourd.docx"));
            ASSERT_TRUE(other.open(QIODevice::ReadWrite));
            c.change(other);
            ++changes;
        };
        const TImportResult result = Drop({"Lourd.docx"}, "GED", true);
        m_UI.OnProcessMessages = nullptr;
        ASSERT_GT(changes, 0) << "the window did not turn during the copy";
        if (!result.Imported.isEmpty()) {
            // Every byte was read before the first change: the copy is the file as dropped.
            QFile copy(result.Imported[0].StrTrayFile);
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
            EXPECT_EQ(copy.size(), kSize);
            EXPECT_EQ(copy.read(5), QByteArray("xxxxx"));
            EXPECT_TRUE(m_Dialog->Requests().isEmpty());
            QFile::remove(TMyMetadata::MetadataFileOf(result.Imported[0].StrTrayFile));
            QFile::remove(result.Imported[0].StrTrayFile);
            continue;
        }
        ASSERT_EQ(m_Dialog->Requests().size(), 1);
        EXPECT_EQ(m_Dialog->Requests()[0].Message,
                  "Une erreur est survenue durant la copie de Lourd.docx.\nLe fichier a été "
                  "modifié pendant sa copie : recommencez quand il ne change plus.");
        EXPECT_TRUE(TrayHoldsNothing("GED"));
    }
}

// Unsupported files are refused with one balloon; a broken PDF gets the error box and leaves
// nothing behind.
TEST_F(FileImporterTest, RefusalsAndFailures)
{
    WriteBytes(Dropped("Lettre.docx"), "docx");
    WriteBytes(Dropped("a.exe"), "x");
    WriteBytes(Dropped("b"), "x");
    WriteBytes(Dropped("Casse.pdf"), "%PDF-1.4\nceci n'est pas un PDF\n");

    (void)Drop({"Lettre.docx"}, "ACH", false); // the trays are checked below
    ASSERT_EQ(m_Notifier.Notices().size(), 1);
    EXPECT_EQ(m_Notifier.Notices()[0].Title, QString("Import de document(s)"));
    EXPECT_EQ(m_Notifier.Notices()[0].Message,
              QString("Le fichier Lettre.docx ne peut pas être importé."));

    const TImportResult result = Drop({"a.exe", "Casse.pdf", "b", "Lettre.docx"}, "ACH", false);
    EXPECT_EQ(result.Refused, QStringList({"a.exe", "b", "Lettre.docx"}));
    EXPECT_TRUE(result.Imported.isEmpty());
    ASSERT_EQ(m_Notifier.Notices().size(), 2);
    EXPECT_EQ(
        m_Notifier.Notices()[1].Message,
        QString("Les fichiers suivants ne peuvent pas être importés :\na.exe, b, Lettre.docx."));
    // One box for the one file that failed.
    ASSERT_EQ(m_Dialog->Requests().size(), 1);
    EXPECT_TRUE(m_Dialog->Requests()[0].Message.startsWith(
        "Une erreur est survenue durant l'import de Casse.pdf."));
    EXPECT_TRUE(QDir(m_Company.Tray("ACH")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(m_Company.DSM()->GetFileCount(), 0);
}

// Each file that fails gets one box (its reason below the import's sentence, or the copy's own
// sentence), and leaves no tray file, no page references and no stored source behind.
TEST_F(FileImporterTest, EachFailedFileGetsOneBoxAndLeavesNothing)
{
    WriteBytes(Dropped("Vide.tif"), "");
    WriteBytes(Dropped("Vide.pdf"), "");
    WriteBytes(Dropped("Casse.pdf"), "%PDF-1.4\nceci n'est pas un PDF\n");
    WriteBytes(Dropped("Casse.tif"), "II*\0pas une image");
    QFile::link(Dropped("absent.docx"), Dropped("Perdu.docx"));
    const struct
    {
        QString name;
        bool bGED;
        QString box;
    } cases[] = {
        {"Vide.tif", false, "Une erreur est survenue durant l'import de Vide.tif."},
        {"Vide.pdf", false, "Une erreur est survenue durant l'import de Vide.pdf."},
        {"Casse.pdf", false, "Une erreur est survenue durant l'import de Casse.pdf."},
        {"Casse.tif", true, "Une erreur est survenue durant l'import de Casse.tif."},
        {"Perdu.docx", true, "Une erreur est survenue durant l'import de Perdu.docx."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        m_Dialog->Clear();
        const TImportResult result = Drop({c.name}, c.bGED ? "GED" : "ACH", c.bGED);
        EXPECT_TRUE(result.Imported.isEmpty());
        ASSERT_EQ(m_Dialog->Requests().size(), 1);
        EXPECT_TRUE(m_Dialog->Requests()[0].Message.startsWith(c.box))
            << m_Dialog->Requests()[0].Message.toStdString();
        for (const char *tray : {"ACH", "GED"})
            EXPECT_TRUE(TrayHoldsNothing(tray)) << tray;
        EXPECT_EQ(m_Company.DSM()->GetFileCount(), 0);
        EXPECT_TRUE(QDir(m_Company.Temp()).entryList({"*-*-*-*-*"}, QDir::Files).isEmpty());
    }
}

// An empty file is refused with its reason whatever its type; a 0-byte .docx on the
// document-management tray was copied and later uploaded as an empty document.
TEST_F(FileImporterTest, EmptyFilesAreRefusedWithTheirReason)
{
    const struct
    {
        QString name;
        bool bGED;
    } cases[] = {{"Vide.docx", true}, {"Vide.txt", true},  {"Vide.jpg", true},
                 {"Vide.pdf", true},  {"Vide.pdf", false}, {"Vide.tif", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        WriteBytes(Dropped(c.name), "");
        m_Dialog->Clear();
        EXPECT_TRUE(Drop({c.name}, c.bGED ? "GED" : "ACH", c.bGED).Imported.isEmpty());
        ASSERT_EQ(m_Dialog->Requests().size(), 1);
        EXPECT_EQ(m_Dialog->Requests()[0].Message, "Une erreur est survenue durant l'import de " +
                                                       c.name + ".\nLe fichier est vide.");
        for (const char *tray : {"ACH", "GED"})
            EXPECT_TRUE(TrayHoldsNothing(tray)) << tray;
    }
    EXPECT_EQ(m_Company.DSM()->GetFileCount(), 0);
}

// A kill during an import left a tray TIFF without page references (2 of 23 kills): its
// rendering was placed under its tray name before the repository wrote its .docref. The
// rendering now takes its name last, after the references and the metadata.
TEST_F(FileImporterTest, RenderingTakesItsTrayNameAfterItsReferences)
{
    WriteTiff(Dropped("Scan.tif"), 2);
    WritePdf(Dropped("Facture.pdf"), 1);
    const QString tray = m_Company.Tray("ACH");
    QString expected; // the tray file of the file being imported
    QStringList placedBeforeReferences;
    m_Importer.SetRepository([&] {
        // Asked right before the references are written.
        if (QFileInfo::exists(expected))
            placedBeforeReferences << expected;
        return IDSMPtr(m_Company.DSM());
    });
    QList<TImportedDocument> imported;
    for (const QString name : {"Scan.tif", "Facture.pdf"}) {
        expected = tray + "/" + QFileInfo(name).completeBaseName() + ".tif";
        imported += Drop({name}, "ACH", false).Imported;
    }
    ASSERT_EQ(imported.size(), 2);
    EXPECT_TRUE(placedBeforeReferences.isEmpty()) << placedBeforeReferences.join(' ').toStdString();
    for (const TImportedDocument &doc : imported) {
        EXPECT_TRUE(QFileInfo::exists(doc.StrTrayFile));
        EXPECT_TRUE(QFileInfo::exists(TFreeFileName::DocRefNameOf(doc.StrTrayFile)));
        EXPECT_TRUE(QFileInfo::exists(TMyMetadata::MetadataFileOf(doc.StrTrayFile)));
    }
    EXPECT_EQ(QDir(tray).entryList({".import-*"}, QDir::Dirs | QDir::Hidden), QStringList());
}

// What is not a regular file once links are resolved is refused with its reason: a FIFO held
// the import for ever (blocked in its opening), a link to /dev/zero named .docx was copied
// until the disk was full.
TEST_F(FileImporterTest, FilesThatAreNotRegularAreRefusedWithTheirReason)
{
    ASSERT_TRUE(QDir().mkpath(Dropped("")));
    const QString fifo = Dropped("Tube.pdf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(fifo, Dropped("VersTube.txt")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Dropped("Tube.tif")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", Dropped("Zero.docx")));
    const struct
    {
        QString name;
        bool bGED;
    } cases[] = {{"Tube.pdf", false},
                 {"Tube.tif", false},
                 {"VersTube.txt", true},
                 {"Zero.docx", true},
                 {"Tube.pdf", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        m_Dialog->Clear();
        EXPECT_TRUE(Drop({c.name}, c.bGED ? "GED" : "ACH", c.bGED).Imported.isEmpty());
        ASSERT_EQ(m_Dialog->Requests().size(), 1);
        EXPECT_EQ(m_Dialog->Requests()[0].Message,
                  "Une erreur est survenue durant l'import de " + c.name +
                      ".\nLe fichier n'est pas un fichier ordinaire (tube, périphérique ou lien "
                      "vers l'un d'eux).");
        for (const char *tray : {"ACH", "GED"})
            EXPECT_TRUE(TrayHoldsNothing(tray)) << tray;
    }
    EXPECT_EQ(m_Company.DSM()->GetFileCount(), 0);
}

// Catches a link that leads nowhere refused without its reason: a link whose target is gone
// and two links that lead to each other were refused with only "an error occurred".
TEST_F(FileImporterTest, LinksToNothingAreRefusedWithTheirReason)
{
    ASSERT_TRUE(QDir().mkpath(Dropped("")));
    ASSERT_TRUE(QFile::link(Dropped("Parti.pdf"), Dropped("VersParti.pdf")));
    ASSERT_TRUE(QFile::link(Dropped("Boucle2.docx"), Dropped("Boucle1.docx")));
    ASSERT_TRUE(QFile::link(Dropped("Boucle1.docx"), Dropped("Boucle2.docx")));
    const struct
    {
        QString name;
        bool bGED;
    } cases[] = {{"VersParti.pdf", false}, {"VersParti.pdf", true}, {"Boucle1.docx", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        m_Dialog->Clear();
        EXPECT_TRUE(Drop({c.name}, c.bGED ? "GED" : "ACH", c.bGED).Imported.isEmpty());
        ASSERT_EQ(m_Dialog->Requests().size(), 1);
        EXPECT_EQ(m_Dialog->Requests()[0].Message,
                  "Une erreur est survenue durant l'import de " + c.name +
                      ".\nLe fichier est un lien vers un fichier qui n'existe plus, ou une boucle "
                      "de liens.");
        for (const char *tray : {"ACH", "GED"})
            EXPECT_TRUE(TrayHoldsNothing(tray)) << tray;
    }
}

// A PDF nothing is known of (its inspection passed its bounds: the catalog in an object stream
// that inflates to 2 GiB) is refused with its reason before any conversion; it was imported as
// a blank page. A two-million-page file, whose page tree passes the bounds, likewise.
TEST_F(FileImporterTest, UnexaminedPdfIsRefusedBeforeAnyConversion)
{
    WriteBytes(Dropped("Bombe.pdf"), scanningtest::objectStreamBombPdf(qint64(2) << 30));
    WriteBytes(Dropped("Pages.pdf"), scanningtest::manyPagePdf(2000000));
    for (const QString name : {"Bombe.pdf", "Pages.pdf"}) {
        SCOPED_TRACE(name.toStdString());
        m_Dialog->Clear();
        EXPECT_TRUE(Drop({name}, "ACH", false).Imported.isEmpty());
        ASSERT_EQ(m_Dialog->Requests().size(), 1);
        EXPECT_EQ(m_Dialog->Requests()[0].Message,
                  "Une erreur est survenue durant l'import de " + name +
                      ".\nLe fichier n'a pas pu être examiné dans les limites de temps et de "
                      "mémoire.");
        EXPECT_TRUE(TrayHoldsNothing("ACH"));
        EXPECT_EQ(m_Company.DSM()->GetFileCount(), 0);
    }
}

// A long import stops at the user's "Annuler": Ghostscript, busy with 1 GiB of drawing
// operators (minutes of work), is ended at once; the file leaves nothing behind and no box,
// and the files after it are not imported. Before, only quitting the program stopped it.
TEST_F(FileImporterTest, CancelEndsGhostscriptAndKeepsNothing)
{
    WriteBytes(Dropped("Lourd.pdf"), scanningtest::contentStreamBombPdf(qint64(1) << 30));
    WritePdf(Dropped("Suivant.pdf"), 1);
    bool sawGhostscript = false;
    m_UI.OnProcessMessages = [&] {
        if (!m_UI.Cancelled && scanningtest::runningChildren("gs") > 0) {
            sawGhostscript = true;
            m_UI.Cancelled = true;
        }
    };
    const TImportResult result = Drop({"Lourd.pdf", "Suivant.pdf"}, "ACH", false);
    EXPECT_TRUE(sawGhostscript);
    EXPECT_TRUE(result.Imported.isEmpty());
    EXPECT_EQ(scanningtest::runningChildren("gs"), 0);
    EXPECT_TRUE(m_Dialog->Requests().isEmpty());
    EXPECT_TRUE(TrayHoldsNothing("ACH"));
    EXPECT_EQ(m_Company.DSM()->GetFileCount(), 0);
    EXPECT_EQ(m_UI.Closed, 1);
    EXPECT_EQ(m_UI.BusyDepth, 0);
}

// Every Ghostscript run of an import is bounded: the 1 GiB content-stream bomb (its bound
// lowered here to 1 s of processor time) is refused as too costly to read (the box said only
// that the import failed), with nothing left; the 16 MiB one is honest work within the real
// bound and is imported.
TEST_F(FileImporterTest, GhostscriptPastItsBoundIsTooCostly)
{
    WriteBytes(Dropped("Lourd.pdf"), scanningtest::contentStreamBombPdf(qint64(1) << 30));
    WriteBytes(Dropped("Dense.pdf"), scanningtest::contentStreamBombPdf(qint64(16) << 20));
    TQynGS::SetRasterProcessorTime(1);
    EXPECT_TRUE(Drop({"Lourd.pdf"}, "ACH", false).Imported.isEmpty());
    TQynGS::SetRasterProcessorTime(0);
    ASSERT_EQ(m_Dialog->Requests().size(), 1);
    EXPECT_EQ(m_Dialog->Requests()[0].Message,
              QString("Une erreur est survenue durant l'import de Lourd.pdf.\nLe fichier n'a pas "
                      "pu être converti dans les limites de temps et de mémoire."));
    EXPECT_TRUE(TrayHoldsNothing("ACH"));
    EXPECT_EQ(scanningtest::runningChildren("gs"), 0);
    const TImportResult dense = Drop({"Dense.pdf"}, "ACH", false);
    ASSERT_EQ(dense.Imported.size(), 1);
    EXPECT_EQ(TiffPageCount(dense.Imported[0].StrTrayFile), 1);
}

// Catches an import that allocates a page's raster before its data is known to be there (a
// 100-byte file cost gigabytes: old-style JPEG, ZSTD and LZMA had no expansion bound, and
// palette, 16-bit and CMYK pages go through a raster of 4 bytes a pixel), and one that decodes
// a genuine page needing more than the decode budget the page views keep to.
TEST_F(FileImporterTest, HostileTiffPagesAreRefusedWithinBoundedMemory)
{
    const QString drop = m_Company.Root() + "/drop";
    QDir().mkpath(drop);
    const struct
    {
        const char *name;
        QList<RawTiffPage> pages;
    } cases[] = {
        {"ojpeg.tif", {TinyPage(8, 3, kRgb, kOldJpeg)}},
        {"zstd.tif", {TinyPage(16, 1, kMinIsBlack, kZstd)}},
        {"lzma.tif", {TinyPage(8, 4, kCmyk, kLzma)}},
        {"mixed.tif",
         {TinyPage(8, 1, kPalette, kJbig), TinyPage(16, 1, kMinIsBlack, kJbig),
          TinyPage(8, 4, kCmyk, kJbig)}},
        // Valid, about 540 KB of Deflate, but 2 GB to decode through the raster.
        {"grey16.tif",
         {{kFullWidth, kFullHeight, 16, 1, kMinIsBlack, kDeflate,
           scanningtest::deflatedBlanks(qint64(kFullWidth) * kFullHeight * 2)}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = scanningtest::rawTiff(c.pages);
        const QString path = scanningtest::writeFixture(drop, c.name, bytes);
        const auto run = peakmemory::Measure(
            [&] {
                const TImportResult result = m_Importer.ImportDroppedFiles(
                    {path}, m_Company.Tray("ACH"), m_Tables.OfTray(false), false);
                const QString box = "Une erreur est survenue durant l'import de " +
                                    QString::fromLatin1(c.name) + ".";
                if (!result.Imported.isEmpty() || m_Dialog->Requests().size() != 1 ||
                    !m_Dialog->Requests()[0].Message.startsWith(box))
                    return 1;
                const QStringList left =
                    QDir(m_Company.Tray("ACH"))
                        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
                return left.isEmpty() ? 0 : 2;
            },
            qint64(4) << 30);
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_LT(run.growthBytes, qint64(64) << 20);
    }
}

// A document whose metadata file cannot be written would lose its read-only state: the import
// is undone (no tray file, no page references, no stored source) and reported.
TEST_F(FileImporterTest, MetadataThatCannotBeWrittenUndoesTheImport)
{
    const QString tray = m_Company.Tray("ACH");
    WriteBytes(tray + "/metadatas", "pas un dossier");
    WritePdf(Dropped("Signe.pdf"), 1, "/AcroForm << /SigFlags 3 /Fields [] >>");

    const TImportResult result = Drop({"Signe.pdf"}, "ACH", false);
    EXPECT_TRUE(result.Imported.isEmpty());
    ASSERT_EQ(m_Dialog->Requests().size(), 1);
    // Told with the reason: what stands in place of the metadata folder.
    EXPECT_EQ(m_Dialog->Requests()[0].Message,
              "Une erreur est survenue durant l'import de Signe.pdf.\n" +
                  TFailure::Of(TeFailureKind::Other, {}).Reason() + "\nDétail technique : " + tray +
                  "/metadatas: " + QString::fromLocal8Bit(std::strerror(ENOTDIR)));
    EXPECT_EQ(QDir(tray).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"metadatas"}));
    EXPECT_EQ(m_Company.DSM()->GetFileCount(), 0);
    EXPECT_TRUE(QDir(m_Company.Temp()).entryList({"*-*-*-*-*"}, QDir::Files).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(Dropped("Signe.pdf")));
}

// A file dropped from a path longer than 255 characters is imported whole; what the drop itself
// refused (a folder, a remote address) joins the one balloon; each import registers its source
// in the repository current at that moment, not in one taken earlier.
TEST_F(FileImporterTest, LongPathsDropRefusalsAndTheCurrentRepository)
{
    QString deep = m_Company.Root() + "/drop";
    while (deep.size() < 300)
        deep += "/un dossier au nom assez long";
    const QString longPdf = deep + "/Facture de mars.pdf";
    WritePdf(longPdf, 1);
    ASSERT_GT(longPdf.size(), 255);

    TCompanyWorkspace other;
    IDSMPtr current = m_Company.DSM();
    m_Importer.SetRepository([&current] { return current; });
    TImportResult result =
        m_Importer.ImportDroppedFiles({longPdf}, m_Company.Tray("ACH"), m_Tables.OfTray(false),
                                      false, {}, {"Factures 2024", "Devis.pdf"});
    ASSERT_EQ(result.Imported.size(), 1);
    EXPECT_EQ(m_Company.DSM()->GetFileCount(), 1);
    EXPECT_EQ(result.Refused, QStringList({"Factures 2024", "Devis.pdf"}));
    ASSERT_EQ(m_Notifier.Notices().size(), 1);
    EXPECT_EQ(m_Notifier.Notices()[0].Message,
              QString("Les fichiers suivants ne peuvent pas être importés :\n"
                      "Factures 2024, Devis.pdf."));

    current = other.DSM();
    result =
        m_Importer.ImportDroppedFiles({longPdf}, other.Tray("ACH"), m_Tables.OfTray(false), false);
    ASSERT_EQ(result.Imported.size(), 1);
    EXPECT_EQ(other.DSM()->GetFileCount(), 1);
    EXPECT_EQ(m_Company.DSM()->GetFileCount(), 1);
    other.ExpectCountsMatchRecount();
}
