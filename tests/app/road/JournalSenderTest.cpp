/*
 * Runs journal sends through SendFixture against a recording server and checks what leaves and
 * what stays: the fields and bytes of each upload, the ping, upload and summary order, the notice
 * and dialog texts, the archive day folders and the repository's file count. Documents are
 * imported into tray folders first, then Send() is called. The helpers below read an archive day
 * folder, with renderings at its top level and metadata in its "metadatas" subfolder. In
 * UploadStatusMapping one fixture serves every case, so each case that is not sent empties its
 * tray before the next import.
 */
#include "SendFixture.h"

#include "app/KeepAlivePing.h"
#include "workspace/AccountingDoc_Data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace RoadFixtures;
using standin::TFaultKind;

namespace {

// Path of the document upload; Uploads() picks the recorded requests by it.
const std::string kUpload = "/api/v5/documents";

// The archived files of a day folder (not the metadata), by name.
QStringList ArchivedNames(const QString &i_StrDay)
{
    // QDir::Files leaves out the "metadatas" subfolder, and QDir::Name sorts, so callers can
    // compare against a fixed list.
    return QDir(i_StrDay).entryList(QDir::Files, QDir::Name);
}

QStringList ArchivedMetadata(const QString &i_StrDay)
{
    return QDir(i_StrDay + "/metadatas").entryList(QDir::Files, QDir::Name);
}

// Only a .mdt written by a real save is read by the send; a failed ASSERT_TRUE returns from this
// helper alone, not from the calling test.
void SetComment(const QString &i_StrTrayFile, const QString &i_StrComment)
{
    TAccountingDocMetadata metadata;
    metadata.Load(i_StrTrayFile, true);
    metadata.SetComment(i_StrComment);
    ASSERT_TRUE(metadata.Save());
}

} // namespace

// Two journals: exact fields in order, PDF/A on the wire, summary body, archive layout with
// the send's time, trays emptied and sources released.
TEST_F(SendFixture, JournalSendUploadsArchivesAndSummarises)
{
    WritePdf(Dropped("Facture.pdf"), 2);
    WriteTiff(Dropped("Releve.tif"), 1);
    const QString facture = Import({"Facture.pdf"}, "ACH").value(0).StrTrayFile;
    Import({"Releve.tif"}, "BQ1");
    // Only Facture gets a comment, so only the first upload carries document[comment]; the
    // second's field list at 549 has none.
    SetComment(facture, "Payée le 3 mars");
    // An old modification time must not survive into the archive.
    QFile old(facture);
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    // A 2020 time lies far before `before`, so the check at 571 passes only if archiving gives the
    // file a fresh time.
    old.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(8, 0)), QFileDevice::FileModificationTime);
    old.close();
    // One second of slack lets a time truncated to whole seconds still compare as not earlier.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

    const TSendOutcome outcome = Send();
    EXPECT_TRUE(outcome.bConfirmed);
    EXPECT_EQ(outcome.iSent, 2);
    EXPECT_TRUE(outcome.bSummarySent);
    EXPECT_EQ(outcome.iGEDSent, 0);

    const auto uploads = Uploads(kUpload);
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(FieldNames(uploads[0]),
              QStringList({"document[company]", "document[book]", "document[status]",
                           "document[comment]", "document[file]"}));
    EXPECT_EQ(Field(uploads[0], "document[company]"), QString("501"));
    EXPECT_EQ(Field(uploads[0], "document[book]"), QString("ACH"));
    EXPECT_EQ(Field(uploads[0], "document[status]"), QString("0"));
    EXPECT_EQ(Field(uploads[0], "document[comment]"), QString("Payée le 3 mars"));
    EXPECT_EQ(uploads[0].Fields.back().FileName, "Facture.pdf");
    EXPECT_EQ(uploads[0].Fields.back().ContentType, "application/pdf");
    // rfind at position 0 returns 0 only when the content starts with "%PDF"; "pdfaid" is the
    // PDF/A identification marker.
    EXPECT_EQ(uploads[0].FileContent.rfind("%PDF", 0), 0u);
    EXPECT_NE(uploads[0].FileContent.find("pdfaid"), std::string::npos);
    EXPECT_EQ(FieldNames(uploads[1]), QStringList({"document[company]", "document[book]",
                                                   "document[status]", "document[file]"}));
    EXPECT_EQ(Field(uploads[1], "document[status]"), QString("0"));

    // One ping opens the send, one upload per document follows, and the summary comes last.
    EXPECT_EQ(Traffic(), QStringList({"ping", "upload", "upload", "summary"}));
    std::string summary;
    for (const auto &request : m_Server.Requests())
        if (request.Path == "/api/v5/actions/send-documents.json")
            summary = request.Body;
    // The summary holds one entry per book with its count of sent documents: ACH 1 and BQ1 1.
    EXPECT_EQ(
        summary,
        R"({"company":{"id":501},"books":[{"id":"ACH","document_count":1},{"id":"BQ1","document_count":1}]})");
    ASSERT_EQ(m_Notifier.Notices().size(), 1);
    EXPECT_EQ(m_Notifier.Notices()[0].Message,
              QString("Boulangerie Martin : l'envoi est terminé."));

    const QStringList ach = ArchivedNames(DayFolder("ACH"));
    ASSERT_EQ(ach.size(), 1);
    EXPECT_TRUE(
        QRegularExpression("^\\d\\dh\\d\\dmin\\d\\ds_Facture\\.tif$").match(ach[0]).hasMatch())
        << ach[0].toStdString();
    // chopped(4) drops ".tif", so the metadata keeps the archived stem with its time prefix, e.g.
    // "08h15min03s_Facture.mdt".
    EXPECT_EQ(ArchivedMetadata(DayFolder("ACH")), QStringList({ach[0].chopped(4) + ".mdt"}));
    EXPECT_GE(QFileInfo(DayFolder("ACH") + "/" + ach[0]).lastModified(), before);
    EXPECT_GE(
        QFileInfo(DayFolder("ACH") + "/metadatas/" + ach[0].chopped(4) + ".mdt").lastModified(),
        before);
    EXPECT_TRUE(ReadBytes(DayFolder("ACH") + "/metadatas/" + ach[0].chopped(4) + ".mdt")
                    .contains("Payée le 3 mars"));
    EXPECT_EQ(ArchivedNames(DayFolder("BQ1")).size(), 1);
    EXPECT_TRUE(QDir(m_Company.Tray("ACH")).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(m_Company.Tray("BQ1")).entryList(QDir::Files).isEmpty());
    // Zero stored files: both documents released their sources once they were sent.
    EXPECT_EQ(m_Company.DSM()->GetFileCount(), 0);
    EXPECT_EQ(m_UI.Captions.first(), QString("Veuillez patienter pendant l'envoi..."));
    EXPECT_TRUE(m_UI.Captions.contains("Veuillez patienter pendant l'envoi (2 sur 2)..."));
}

// 200 and 201 count as sent; 202, 500 and a connection closed before the status line do not.
TEST_F(SendFixture, UploadStatusMapping)
{
    const struct
    {
        TFaultKind kind;
        int status;
        bool sent;
    } cases[] = {{TFaultKind::Status, 201, true},
                 {TFaultKind::Status, 200, true},
                 {TFaultKind::Status, 202, false},
                 {TFaultKind::Status, 500, false},
                 {TFaultKind::Close, 0, false}};
    WriteTiff(Dropped("Page.tif"), 1);
    for (const auto &c : cases) {
        const QString tray = Import({"Page.tif"}, "VTE").value(0).StrTrayFile;
        // Faults from the previous case are cleared so that only this case's fault answers the
        // upload.
        m_Server.ClearFaults();
        AddFault("POST", "/api/v5/documents", c.kind, c.status);
        const TSendOutcome outcome = Send();
        EXPECT_EQ(outcome.iSent, c.sent ? 1 : 0) << c.status;
        // A sent document leaves the tray; one not sent stays in it.
        EXPECT_EQ(QFileInfo::exists(tray), !c.sent) << c.status;
        EXPECT_EQ(outcome.bSummarySent, c.sent);
        if (!c.sent) {
            // The rendering, its references and its .mdt all go, so the next import of Page.tif
            // finds the tray and the counts empty.
            QFile::remove(tray); // next case starts from an empty tray
            m_Company.DSM()->DeleteDocumentRef(tray);
            TAccountingDocMetadata metadata;
            metadata.Load(tray, false);
            metadata.DeleteFile();
        }
    }
    m_bSnapshotTaken = false;
}

// The 90,000,000-byte limit (a sparse file) refuses the whole send before any request; so
// does a read-only document whose source is too large.
TEST_F(SendFixture, SizeLimitRefusesTheWholeSend)
{
    WriteTiff(Dropped("Petit.tif"), 1);
    Import({"Petit.tif"}, "ACH");
    // Written straight into the tray without an import; resize gives a sparse file of exactly
    // 90,000,000 bytes.
    QFile big(m_Company.Tray("VTE") + "/Gros.tif");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(90000000));
    big.close();

    TSendOutcome outcome = Send();
    EXPECT_TRUE(outcome.bRefused);
    EXPECT_TRUE(Traffic().isEmpty());
    // The refusal is the second dialog request and names only the file too large.
    ASSERT_EQ(m_Dialog->Requests().size(), 2);
    EXPECT_EQ(m_Dialog->Requests()[1].Message,
              QString("Impossible de procéder à l'envoi, car le(s) fichier(s) suivant(s) "
                      "dépasse(nt) la taille autorisée :\nGros.tif"));
    // One byte less is sendable, so the limit itself, 90,000,000 bytes, is already refused.
    ASSERT_TRUE(big.resize(89999999));
    EXPECT_TRUE(TJournalSender::IsSendable(big.fileName()));
    // A file that does not exist is not sendable.
    EXPECT_FALSE(TJournalSender::IsSendable(big.fileName() + ".absent"));
    QFile::remove(big.fileName());

    // A read-only document whose stored source is too large.
    WritePdf(Dropped("Signe.pdf"), 1, "/AcroForm << /SigFlags 3 /Fields [] >>");
    const QString signedDoc = Import({"Signe.pdf"}, "ACH").value(0).StrTrayFile;
    // The repository source behind the rendering is the file enlarged; the refusal still names the
    // tray file Signe.tif.
    QFile source(m_Company.DSM()->GetSourceFilenameByRenderFilename(signedDoc));
    ASSERT_TRUE(source.resize(90000000));
    // Clearing the dialog makes index 1 refer to this send's requests.
    m_Dialog->Clear();
    outcome = Send();
    EXPECT_TRUE(outcome.bRefused);
    EXPECT_TRUE(m_Dialog->Requests().value(1).Message.endsWith("\nSigne.tif"));
    EXPECT_TRUE(Traffic().isEmpty());
}
