#include "SendFixture.h"

#include "app/importsend/GEDTraySender.h"
#include "workspace/GED_Data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace ImportSendFixtures;
using standin::TFaultKind;

namespace {

const std::string kGED = "/api/v2/documents.json";

} // namespace

// Fields and their order, files sent as they are, TIFF renderings as PDF/A, each file with its
// own metadata (a file without one carries no field of the previous file), archive names that
// keep the extension.
TEST_F(SendFixture, GEDSendFieldsArchiveAndOwnMetadata)
{
    WritePdf(Dropped("Facture.pdf"), 2);
    WriteBytes(Dropped("Lettre.docx"), "PK docx bytes");
    WriteBytes(Dropped("Note.txt"), "texte");
    const auto docs = Import({"Facture.pdf", "Lettre.docx", "Note.txt"}, "GED");
    ASSERT_EQ(docs.size(), 3);
    {
        TGEDMetadata metadata;
        metadata.Load(docs[0].StrTrayFile, true);
        metadata.SetStrName("Facture de mars");
        metadata.SetStrTypeID("3");
        ASSERT_TRUE(metadata.Save());
    }
    QFile::remove(m_Company.Tray("GED") + "/metadatas/Note.txt.mdt");

    const TSendOutcome outcome = Send();
    EXPECT_EQ(outcome.iGEDSent, 3);
    const auto uploads = Uploads(kGED);
    ASSERT_EQ(uploads.size(), 3u);
    const QStringList base = {"document[companyId]", "document[accountingFirm]", "document[source]",
                              "document[author]"};
    for (const auto &upload : uploads) {
        EXPECT_EQ(FieldNames(upload).mid(0, 4), base);
        EXPECT_EQ(Field(upload, "document[companyId]"), QString("501"));
        EXPECT_EQ(Field(upload, "document[accountingFirm]"), QString("11"));
        EXPECT_EQ(Field(upload, "document[source]"), QString("scan"));
        EXPECT_EQ(Field(upload, "document[author]"), QString("anne.durand@example.test"));
        EXPECT_EQ(FieldNames(upload).last(), QString("document[file]"));
        EXPECT_FALSE(FieldNames(upload).contains("document[book]"));
    }
    EXPECT_EQ(FieldNames(uploads[0]).mid(4),
              QStringList({"document[createdAt]", "document[scanDate]", "document[name]",
                           "document[type]", "document[isVisible]", "document[file]"}));
    EXPECT_EQ(Field(uploads[0], "document[name]"), QString("Facture de mars"));
    EXPECT_EQ(uploads[0].Fields.back().FileName, "Facture.pdf");
    EXPECT_NE(uploads[0].FileContent.find("pdfaid"), std::string::npos);
    EXPECT_EQ(Field(uploads[1], "document[name]"), QString("Lettre"));
    EXPECT_EQ(uploads[1].FileContent, "PK docx bytes");
    EXPECT_EQ(uploads[1].Fields.back().FileName, "Lettre.docx");
    // No metadata file: nothing but the fixed fields and the file.
    EXPECT_EQ(FieldNames(uploads[2]), base + QStringList({"document[file]"}));
    EXPECT_EQ(uploads[2].FileContent, "texte");

    const QString day = DayFolder("GED");
    const QStringList archived = Names(day);
    ASSERT_EQ(archived.size(), 3);
    const QString prefix = archived[0].left(12);
    EXPECT_EQ(archived,
              QStringList({prefix + "Facture.tif", prefix + "Lettre.docx", prefix + "Note.txt"}));
    EXPECT_EQ(Names(day + "/metadatas"),
              QStringList({prefix + "Facture.tif.mdt", prefix + "Lettre.docx.mdt",
                           prefix + "Note.txt.mdt"}));
    EXPECT_EQ(ReadBytes(day + "/" + prefix + "Lettre.docx"), QByteArray("PK docx bytes"));
    EXPECT_TRUE(Names(m_Company.Tray("GED")).isEmpty());
    EXPECT_EQ(m_Company.DSM()->GetFileCount(), 0);
    ASSERT_EQ(m_Notifier.Notices().size(), 1);
    EXPECT_EQ(m_Notifier.Notices().last().Message,
              QString("Boulangerie Martin : l'envoi est terminé."));
}

// A TIFF whose conversion fails is sent as it is, without a dialog; a read-only PDF goes as
// its source and is archived with its extension.
TEST_F(SendFixture, GEDFailedConversionSendsTheRenderingAndReadOnlyTheSource)
{
    WriteBytes(Dropped("Casse.tif"), "II*\0 pas une image");
    WriteBytes(m_Company.Tray("GED") + "/Casse.tif", "II*\0 pas une image");
    TGEDMetadata casse;
    casse.Load(m_Company.Tray("GED") + "/Casse.tif", false);
    ASSERT_TRUE(casse.Save());
    WritePdf(Dropped("Signe.pdf"), 1, "/AcroForm << /SigFlags 3 /Fields [] >>");
    ASSERT_EQ(Import({"Signe.pdf"}, "GED").size(), 1);

    const TSendOutcome outcome = Send();
    EXPECT_EQ(outcome.iGEDSent, 2);
    const auto uploads = Uploads(kGED);
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].Fields.back().FileName, "Casse.tif");
    EXPECT_EQ(QByteArray::fromStdString(uploads[1].FileContent), ReadBytes(Dropped("Signe.pdf")));
    EXPECT_EQ(m_Dialog->Requests().size(), 1); // the question alone
    const QStringList archived = Names(DayFolder("GED"));
    ASSERT_EQ(archived.size(), 2);
    EXPECT_TRUE(archived[1].endsWith("_Signe.pdf"));
    EXPECT_TRUE(Names(DayFolder("GED") + "/metadatas").contains(archived[1] + ".mdt"));
}

// "Abandonner" on the second of three files: one sent, one balloon, the others stay; a
// document sharing its stem with a sent one keeps its page references and source.
TEST_F(SendFixture, GEDAbortInTheMiddleAndSharedStem)
{
    WriteTiff(Dropped("Facture.tif"), 1);
    WriteBytes(Dropped("Zeta.docx"), "z");
    Import({"Facture.tif", "Zeta.docx"}, "GED");
    // Left by an older version: a document of the same stem as Facture.tif.
    WriteBytes(m_Company.Tray("GED") + "/Facture.docx", "ancien");
    TGEDMetadata old;
    old.Load(m_Company.Tray("GED") + "/Facture.docx", false);
    ASSERT_TRUE(old.Save());
    // Sorted: Facture.docx (sent), Facture.tif (fails, abort), Zeta.docx (not tried).
    int turn = 0;
    m_UI.OnProcessMessages = [&] {
        if (++turn == 2)
            AddFault("POST", "/api/v2/documents.json", TFaultKind::Status, 500, 1);
    };
    m_UI.ServerErrorAnswers = {QynDialogResult::Abort};

    const TSendOutcome outcome = Send();
    EXPECT_EQ(outcome.iGEDSent, 1);
    EXPECT_EQ(Uploads(kGED).size(), 1u);
    EXPECT_EQ(Names(m_Company.Tray("GED")),
              QStringList({"Facture.docref", "Facture.tif", "Zeta.docx"}));
    ASSERT_EQ(m_Notifier.Notices().size(), 2);
    EXPECT_EQ(m_Notifier.Notices()[0].Type, TeQynNotificationType::Error);
    EXPECT_EQ(m_Notifier.Notices()[1].Message,
              QString("Boulangerie Martin : l'envoi est terminé."));
}
