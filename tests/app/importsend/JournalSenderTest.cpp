#include "FileFaults.h"
#include "SendFixture.h"

#include "app/acquire/KeepAlivePing.h"
#include "app/acquire/SendArchive.h"
#include "app/acquire/SendRecord.h"
#include "app/acquire/TrayDocumentTransfer.h"
#include "foundation/QynFileTracer.h"
#include "workspace/AccountingDoc_Data.h"
#include "workspace/MyMetadata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <functional>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

using namespace ImportSendFixtures;
using standin::TFaultKind;

namespace {

const std::string kUpload = "/api/v5/documents";

// The archived files of a day folder (not the metadata), by name.
QStringList ArchivedNames(const QString &i_StrDay)
{
    return Names(i_StrDay);
}

QStringList ArchivedMetadata(const QString &i_StrDay)
{
    return Names(i_StrDay + "/metadatas");
}

void SetComment(const QString &i_StrTrayFile, const QString &i_StrComment)
{
    TAccountingDocMetadata metadata;
    metadata.Load(i_StrTrayFile, true);
    metadata.SetComment(i_StrComment);
    ASSERT_TRUE(metadata.Save());
}

// The send record's open descriptor now writes to /dev/full: its next write fails as on a full
// disk. False when no descriptor of the process is open on the journal.
bool FillTheDiskUnderTheSendRecord(const QString &i_StrSendRecord)
{
    const QString target = QFileInfo(i_StrSendRecord).canonicalFilePath();
    for (const QFileInfo &fd : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files)) {
        if (fd.symLinkTarget() != target)
            continue;
        const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        const bool bDone = full >= 0 && ::dup2(full, fd.fileName().toInt()) >= 0;
        ::close(full);
        return bDone;
    }
    return false;
}

// The real server; the disk under the send record fills up once the chosen answer came.
class TFillingServer : public ISendServer
{
public:
    // Not at the summary: once the i_iAfterUploads-th upload was accepted.
    TFillingServer(ISendServer &zeInner, QString i_StrSendRecord, bool i_bAtSummary,
                   int i_iAfterUploads = 1)
        : m_Inner(zeInner)
        , m_StrSendRecord(std::move(i_StrSendRecord))
        , m_bAtSummary(i_bAtSummary)
        , m_iUploadsLeft(i_iAfterUploads)
    {}
    bool Ping() override { return m_Inner.Ping(); }
    TeUpload SendImage(const TUploadRequest &i_Request) override
    {
        const TeUpload result = m_Inner.SendImage(i_Request);
        if (result == TeUpload::Sent && !m_bAtSummary && --m_iUploadsLeft == 0)
            bFilled = FillTheDiskUnderTheSendRecord(m_StrSendRecord);
        return result;
    }
    TeSummary SendSummary(const TCompanyDataWrapper *i_CompanyData) override
    {
        const TeSummary result = m_Inner.SendSummary(i_CompanyData);
        if (result == TeSummary::Sent && m_bAtSummary) {
            bFilled = FillTheDiskUnderTheSendRecord(m_StrSendRecord);
            if (OnFilled)
                OnFilled();
        }
        return result;
    }
    int ShowLastError(IServerResponseView *i_Window) override
    {
        return m_Inner.ShowLastError(i_Window);
    }
    QString LastRESTErrorStr() const override { return m_Inner.LastRESTErrorStr(); }
    QString GetRestErrorDetail() const override { return m_Inner.GetRestErrorDetail(); }
    void Restart() override { m_Inner.Restart(); }

    bool bFilled = false;
    std::function<void()> OnFilled; // at the summary, once filled

private:
    ISendServer &m_Inner;
    QString m_StrSendRecord;
    bool m_bAtSummary;
    int m_iUploadsLeft;
};

// The bodies of the summaries the platform received, in order.
QStringList Summaries(const standin::TStandinServer &i_Server)
{
    QStringList bodies;
    for (const auto &request : i_Server.Requests())
        if (request.Path == "/api/v5/actions/send-documents.json")
            bodies.append(QString::fromStdString(request.Body));
    return bodies;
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
    WriteBytes(Dropped("Lettre.docx"), "docx");
    Import({"Lettre.docx"}, "GED");
    SetComment(facture, "Payée le 3 mars");
    // An old modification time must not survive into the archive.
    QFile old(facture);
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    old.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(8, 0)), QFileDevice::FileModificationTime);
    old.close();
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

    const TSendOutcome outcome = Send();
    EXPECT_TRUE(outcome.bConfirmed);
    EXPECT_EQ(outcome.iSent, 2);
    EXPECT_TRUE(outcome.bSummarySent);
    EXPECT_EQ(outcome.iGEDSent, 1);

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
    EXPECT_EQ(uploads[0].FileContent.rfind("%PDF", 0), 0u);
    EXPECT_NE(uploads[0].FileContent.find("pdfaid"), std::string::npos);
    EXPECT_EQ(FieldNames(uploads[1]), QStringList({"document[company]", "document[book]",
                                                   "document[status]", "document[file]"}));
    EXPECT_EQ(Field(uploads[1], "document[status]"), QString("0"));

    // The document-management client checks the login again before its first upload.
    EXPECT_EQ(Traffic(), QStringList({"ping", "upload", "upload", "summary", "ping", "ged"}));
    std::string summary;
    for (const auto &request : m_Server.Requests())
        if (request.Path == "/api/v5/actions/send-documents.json")
            summary = request.Body;
    EXPECT_EQ(
        summary,
        R"({"company":{"id":501},"books":[{"id":"ACH","document_count":1},{"id":"BQ1","document_count":1}]})");
    // One balloon for the whole send, though both tray kinds went.
    ASSERT_EQ(m_Notifier.Notices().size(), 1);
    EXPECT_EQ(m_Notifier.Notices()[0].Title, QString("Envoi de document(s)"));
    EXPECT_EQ(m_Notifier.Notices()[0].Message,
              QString("Boulangerie Martin : l'envoi est terminé."));

    const QStringList ach = ArchivedNames(DayFolder("ACH"));
    ASSERT_EQ(ach.size(), 1);
    EXPECT_TRUE(
        QRegularExpression("^\\d\\dh\\d\\dmin\\d\\ds_Facture\\.tif$").match(ach[0]).hasMatch())
        << ach[0].toStdString();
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
        m_Server.ClearFaults();
        AddFault("POST", "/api/v5/documents", c.kind, c.status);
        const TSendOutcome outcome = Send();
        EXPECT_EQ(outcome.iSent, c.sent ? 1 : 0) << c.status;
        EXPECT_EQ(QFileInfo::exists(tray), !c.sent) << c.status;
        EXPECT_EQ(outcome.bSummarySent, c.sent);
        m_Company.ExpectNothingLost(m_Before);
        if (!c.sent) {
            QFile::remove(tray); // next case starts from an empty tray
            ASSERT_TRUE(m_Company.DSM()->DeleteDocumentRef(tray));
            TAccountingDocMetadata metadata;
            metadata.Load(tray, false);
            ASSERT_TRUE(metadata.DeleteFile());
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
    QFile big(m_Company.Tray("VTE") + "/Gros.tif");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(90000000));
    big.close();

    TSendOutcome outcome;
    {
        const TTraceCapture trace(m_Company.Root() + "/trace.log");
        outcome = Send();
        EXPECT_TRUE(trace.Text().contains("SENDING START..."));
        EXPECT_FALSE(trace.Text().contains("SENDING END."));
    }
    EXPECT_TRUE(outcome.bRefused);
    EXPECT_TRUE(Traffic().isEmpty());
    EXPECT_EQ(m_UI.Opened, 0);
    ASSERT_EQ(m_Dialog->Requests().size(), 2);
    EXPECT_EQ(m_Dialog->Requests()[1].Message,
              QString("Impossible de procéder à l'envoi, car le(s) fichier(s) suivant(s) "
                      "dépasse(nt) la taille autorisée :\nGros.tif"));
    ASSERT_TRUE(big.resize(89999999));
    EXPECT_TRUE(TJournalSender::IsSendable(big.fileName()));
    EXPECT_FALSE(TJournalSender::IsSendable(big.fileName() + ".absent"));
    QFile::remove(big.fileName());

    // A read-only document whose stored source is too large.
    WritePdf(Dropped("Signe.pdf"), 1, "/AcroForm << /SigFlags 3 /Fields [] >>");
    const QString signedDoc = Import({"Signe.pdf"}, "ACH").value(0).StrTrayFile;
    QFile source(m_Company.DSM()->GetSourceFilenameByRenderFilename(signedDoc));
    ASSERT_TRUE(source.resize(90000000));
    m_Dialog->Clear();
    outcome = Send();
    EXPECT_TRUE(outcome.bRefused);
    EXPECT_TRUE(m_Dialog->Requests().value(1).Message.endsWith("\nSigne.tif"));
    EXPECT_TRUE(Traffic().isEmpty());
}

// 61 files: the token check pings before the 1st upload, the send before the 30th and the
// 60th; the hourly keep-alive, reading the program's one "send running" flag, skips its ticks
// while the send runs and pings again after it.
TEST_F(SendFixture, PingsEveryThirtiethUploadAndKeepAliveWaits)
{
    MakeReadOnlyDocuments("ACH", 61);
    KeepAlivePing keepAlive([this] { (void)m_Rest.REST_Ping(); },
                            [this] { return m_bEnvoiEnCours; });
    m_UI.OnProcessMessages = [&] { keepAlive.Tick(); };

    const TSendOutcome outcome = Send();
    EXPECT_EQ(outcome.iSent, 61);
    QStringList expected;
    expected << "ping";
    for (int i = 1; i <= 61; ++i) {
        if (i % 30 == 0)
            expected << "ping";
        expected << "upload";
    }
    expected << "summary";
    EXPECT_EQ(Traffic(), expected);
    EXPECT_EQ(keepAlive.PingCount(), 0);
    keepAlive.Tick();
    EXPECT_EQ(keepAlive.PingCount(), 1);
    EXPECT_EQ(Traffic().last(), QString("ping"));
    // Sent as the stored TIFF source, archived with its extension.
    EXPECT_EQ(Uploads(kUpload)[0].Fields.back().ContentType, "image/tiff");
    EXPECT_EQ(ArchivedNames(DayFolder("ACH")).size(), 61);
    EXPECT_EQ(ArchivedMetadata(DayFolder("ACH")).size(), 61);
}

// "Ignorer" on a failed upload skips the document; "Réessayer" sends it again; the others
// share one time prefix; the given-up count reaches the trace.
TEST_F(SendFixture, IgnoreAndRetryAfterAFailedUpload)
{
    MakeReadOnlyDocuments("VTE", 4);
    int turn = 0;
    // Before the 2nd document the next upload fails once, before the 3rd once again.
    m_UI.OnProcessMessages = [&] {
        ++turn;
        if (turn == 2 || turn == 3)
            AddFault("POST", "/api/v5/documents", TFaultKind::Status, 500, 1);
    };
    m_UI.ServerErrorAnswers = {QynDialogResult::Ignore, QynDialogResult::Retry};
    TSendOutcome outcome;
    QString trace;
    {
        const TTraceCapture capture(m_Company.Root() + "/trace.log");
        outcome = Send();
        trace = capture.Text();
    }
    EXPECT_EQ(trace.count("l_iNbDocsNotOk: "), 1);
    EXPECT_TRUE(trace.contains("l_iNbDocsNotOk: 1"));
    EXPECT_LT(trace.indexOf("SENDING START..."), trace.indexOf("SENDING END."));
    EXPECT_EQ(outcome.iSent, 3);
    EXPECT_EQ(outcome.iNotOk, 1);
    EXPECT_EQ(m_UI.ServerErrors.size(), 2);
    EXPECT_TRUE(m_UI.ServerErrors[0].startsWith("Erreur lors de l'envoi du fichier "));
    EXPECT_TRUE(m_UI.ServerErrors[0].endsWith("Voulez-vous essayer à nouveau ?"));
    EXPECT_TRUE(QFileInfo::exists(m_Company.Tray("VTE") + "/Doc 02.tif"));
    const QStringList archived = ArchivedNames(DayFolder("VTE"));
    ASSERT_EQ(archived.size(), 3);
    EXPECT_EQ(archived[0].left(11), archived[2].left(11));
    EXPECT_TRUE(archived[0].endsWith("_Doc 01.tif"));
    EXPECT_TRUE(archived[1].endsWith("_Doc 03.tif"));
    EXPECT_EQ(m_CompanyData.BookList().GetBookById("VTE")->DocumentCount(), 3);
    const QList<TQynRecordingNotifier::TNotice> notices = m_Notifier.Notices();
    EXPECT_EQ(notices.size(), 3);
    EXPECT_EQ(
        notices[0].Message,
        QString("Boulangerie Martin : une erreur est survenue et nécessite votre attention."));
}

// "Abandonner" on the first document: nothing archived, no summary, no document-management
// send; a failed conversion asks abort/retry/ignore.
TEST_F(SendFixture, AbortStopsEverythingAndConversionFailureAsks)
{
    WriteBytes(m_Company.Tray("ACH") + "/Casse.tif", "pas un TIFF");
    TAccountingDocMetadata casse;
    casse.Load(m_Company.Tray("ACH") + "/Casse.tif", false);
    ASSERT_TRUE(casse.Save());
    MakeReadOnlyDocuments("VTE", 1);
    WriteBytes(Dropped("Lettre.docx"), "docx");
    Import({"Lettre.docx"}, "GED");

    const TSendOutcome outcome = Send({QynDialogResult::Retry, QynDialogResult::Abort});
    EXPECT_TRUE(outcome.bAborted);
    EXPECT_EQ(outcome.iSent, 0);
    EXPECT_EQ(outcome.iGEDSent, -1);
    EXPECT_TRUE(Traffic().isEmpty());
    const auto requests = m_Dialog->Requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[1].Kind, TeQynDialogKind::Retry);
    // The box says why the conversion failed, between its first line and its question.
    EXPECT_TRUE(requests[1].Message.startsWith("Une erreur est survenue durant la conversion de "
                                               "Casse.tif.\nUne page ne peut pas être lue"))
        << requests[1].Message.toStdString();
    EXPECT_TRUE(requests[1].Message.contains("\nDétail technique : "))
        << requests[1].Message.toStdString();
    EXPECT_TRUE(requests[1].Message.endsWith("\nVoulez-vous essayer à nouveau ?"));
    EXPECT_TRUE(m_Company.ArchiveFiles().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(m_Company.Tray("GED") + "/Lettre.docx"));
    EXPECT_EQ(m_UI.Closed, 1);
}

// A read-only original goes as its bytes and is archived with its source's extension; a name
// already taken in the archive takes the next free one; a read-only document whose source is
// gone is a failed conversion and stays whole.
TEST_F(SendFixture, ReadOnlyOriginalsAndArchiveNames)
{
    WritePdf(Dropped("Facture.pdf"), 1, "/AcroForm << /SigFlags 3 /Fields [] >>");
    const QString readOnly = Import({"Facture.pdf"}, "ACH").value(0).StrTrayFile;
    ASSERT_TRUE(readOnly.endsWith("/Facture.tif"));
    // A document of the same stem whose archived metadata would be ..._Facture.mdt too.
    WriteTiff(Dropped("Facture.tiff"), 1);
    const QString tiff = m_Company.Tray("ACH") + "/Facture.tiff";
    ASSERT_TRUE(QFile::copy(Dropped("Facture.tiff"), tiff));
    TAccountingDocMetadata tiffMetadata;
    tiffMetadata.Load(tiff, false);
    ASSERT_TRUE(tiffMetadata.Save());
    WritePdf(Dropped("Perdu.pdf"), 1, "/AcroForm << /SigFlags 3 /Fields [] >>");
    const QString lost = Import({"Perdu.pdf"}, "ACH").value(0).StrTrayFile;
    const QString lostSource = m_Company.DSM()->GetSourceFilenameByRenderFilename(lost);
    const QByteArray lostBytes = ReadBytes(lostSource);
    QFile::remove(lostSource);

    const TSendOutcome outcome = Send({QynDialogResult::Ignore});
    EXPECT_EQ(outcome.iSent, 2);
    EXPECT_EQ(outcome.iNotOk, 1);
    const auto uploads = Uploads(kUpload);
    ASSERT_EQ(uploads.size(), 2u);
    // Sorted by name: Facture.tif, Facture.tiff, Perdu.tif.
    EXPECT_EQ(QByteArray::fromStdString(uploads[0].FileContent), ReadBytes(Dropped("Facture.pdf")));
    EXPECT_EQ(uploads[0].Fields.back().ContentType, "application/pdf");
    EXPECT_NE(uploads[1].FileContent.find("pdfaid"), std::string::npos);
    const QStringList archived = ArchivedNames(DayFolder("ACH"));
    ASSERT_EQ(archived.size(), 2);
    EXPECT_TRUE(archived[0].endsWith("_Facture(1).tiff")) << archived[0].toStdString();
    EXPECT_TRUE(archived[1].endsWith("_Facture.pdf")) << archived[1].toStdString();
    const QStringList metadata = ArchivedMetadata(DayFolder("ACH"));
    ASSERT_EQ(metadata.size(), 2);
    EXPECT_TRUE(metadata[0].endsWith("_Facture(1).mdt"));
    EXPECT_TRUE(metadata[1].endsWith("_Facture.mdt"));
    EXPECT_EQ(ReadBytes(DayFolder("ACH") + "/" + archived[1]), ReadBytes(Dropped("Facture.pdf")));
    // The document without its source stays with its metadata and page references.
    EXPECT_TRUE(QFileInfo::exists(lost));
    EXPECT_TRUE(QFileInfo::exists(m_Company.Tray("ACH") + "/Perdu.docref"));
    EXPECT_TRUE(m_Dialog->Requests().value(1).Message.startsWith(
        "Une erreur est survenue durant la conversion de Perdu.tif."));
    WriteBytes(lostSource, lostBytes); // the recount at the end checks the repository
}

// Archiving that fails after a successful upload keeps the document whole in its tray and
// tells the user; the summary still counts it. The next send archives both without uploading
// them again.
TEST_F(SendFixture, FailedArchiveKeepsTheDocument)
{
    WritePdf(Dropped("Signe.pdf"), 1, "/AcroForm << /SigFlags 3 /Fields [] >>");
    WriteTiff(Dropped("Scan.tif"), 1);
    const QString doc = Import({"Signe.pdf"}, "ACH").value(0).StrTrayFile;
    const QString scan = Import({"Scan.tif"}, "ACH").value(0).StrTrayFile;
    const QString source = m_Company.DSM()->GetSourceFilenameByRenderFilename(doc);
    // A file where the journal's archive folder should be: no folder can be made.
    WriteBytes(m_Company.Archive() + "/ACH", "bloque");

    const TSendOutcome outcome = Send();
    EXPECT_EQ(outcome.iSent, 2);
    EXPECT_TRUE(QFileInfo::exists(scan));
    EXPECT_TRUE(QFileInfo::exists(m_Company.Tray("ACH") + "/Scan.docref"));
    EXPECT_TRUE(QFileInfo::exists(m_Company.Tray("ACH") + "/metadatas/Scan.tif.mdt"));
    EXPECT_TRUE(QFileInfo::exists(doc));
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_TRUE(QFileInfo::exists(m_Company.Tray("ACH") + "/Signe.docref"));
    EXPECT_TRUE(QFileInfo::exists(m_Company.Tray("ACH") + "/metadatas/Signe.tif.mdt"));
    ASSERT_EQ(m_Dialog->Requests().size(), 3);
    EXPECT_TRUE(m_Dialog->Requests()[1].Message.startsWith("Le document Scan.tif a été envoyé"));
    // Told with the reason (a file where the archive's folder goes).
    EXPECT_TRUE(m_Dialog->Requests()[2].Message.startsWith(
        "Le document Signe.tif a été envoyé mais n'a pas pu être archivé : il reste dans sa "
        "bannette.\n"))
        << m_Dialog->Requests()[2].Message.toStdString();
    EXPECT_TRUE(m_Dialog->Requests()[2].Message.contains("Détail technique : archive folder"))
        << m_Dialog->Requests()[2].Message.toStdString();
    QFile::remove(m_Company.Archive() + "/ACH");

    const TSendOutcome again = Send();
    EXPECT_EQ(again.iSent, 0);
    EXPECT_TRUE(Uploads(kUpload).empty());
    EXPECT_FALSE(QFileInfo::exists(scan));
    EXPECT_FALSE(QFileInfo::exists(doc));
    EXPECT_EQ(m_Company.ArchiveFiles().size(), 4)
        << m_Company.ArchiveFiles().join(", ").toStdString();
}

// A failed token check before the first upload aborts the whole send (documents and the
// document-management tray stay) and restarts the program once the send has ended; with no
// journal document, the same holds for the first upload of the document-management tray.
TEST_F(SendFixture, LostLoginAbortsThenRestarts)
{
    WriteBytes(Dropped("Lettre.docx"), "docx");
    WriteBytes(Dropped("Note.txt"), "txt");
    Import({"Lettre.docx", "Note.txt"}, "GED");
    AddFault("GET", "/api/v1/users/ping.json", TFaultKind::Status, 401);
    const struct
    {
        int journalDocuments;
        bool aborted;
        int gedSent;
    } cases[] = {{0, false, 0}, {2, true, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.journalDocuments);
        MakeReadOnlyDocuments("ACH", c.journalDocuments);
        m_iRestarts = 0;
        const TSendOutcome outcome = Send();
        EXPECT_TRUE(outcome.bLoginLost);
        EXPECT_EQ(outcome.bAborted, c.aborted);
        EXPECT_EQ(outcome.iSent, 0);
        EXPECT_EQ(outcome.iGEDSent, c.gedSent);
        EXPECT_EQ(m_iRestarts, 1);
        // The clients' own restart hooks are back.
        m_Rest.RestartHook()();
        m_RestGED.RestartHook()();
        EXPECT_EQ(m_iRestarts, 3);
        EXPECT_EQ(Traffic(), QStringList({"ping"}));
        EXPECT_TRUE(m_UI.ServerErrors.isEmpty());
        EXPECT_TRUE(m_Notifier.Notices().isEmpty());
        EXPECT_EQ(Names(m_Company.Tray("GED")), QStringList({"Lettre.docx", "Note.txt"}));
        m_Company.ExpectNothingLost(m_Before);
    }
    EXPECT_TRUE(m_Company.ArchiveFiles().isEmpty());
}

// The summary failing twice: two questions with the error, then the information balloon.
TEST_F(SendFixture, SummaryIsAskedAgainWhileItFails)
{
    MakeReadOnlyDocuments("BQ1", 1);
    AddFault("POST", "/api/v5/actions/send-documents.json", TFaultKind::Status, 500, 2);
    const TSendOutcome outcome = Send({QynDialogResult::Yes, QynDialogResult::Yes});
    EXPECT_TRUE(outcome.bSummarySent);
    EXPECT_EQ(outcome.iGEDSent, 0);
    EXPECT_TRUE(QFileInfo(DayFolder("GED")).isDir()); // made even for an empty tray
    EXPECT_EQ(Traffic(), QStringList({"ping", "upload", "summary", "summary", "summary"}));
    const auto requests = m_Dialog->Requests();
    ASSERT_EQ(requests.size(), 3);
    for (int i : {1, 2}) {
        EXPECT_EQ(requests[i].Kind, TeQynDialogKind::Question);
        EXPECT_TRUE(requests[i].Message.startsWith(
            "Erreur lors de l'envoi du mail récapitulatif.\nVoulez-vous essayer à nouveau ?"
            "\nInformations techniques : \n"))
            << requests[i].Message.toStdString();
    }
    ASSERT_EQ(m_Notifier.Notices().size(), 1);
    EXPECT_EQ(m_Notifier.Notices()[0].Type, TeQynNotificationType::Information);
    EXPECT_EQ(m_CompanyData.BookList().GetBookById("BQ1")->DocumentCount(), 1);
}

// No journal document: asked, no upload and no summary, the document-management tray goes.
TEST_F(SendFixture, EmptyJournalsStillSendTheDocumentManagementTray)
{
    WriteBytes(Dropped("Lettre.docx"), "docx");
    Import({"Lettre.docx"}, "GED");
    TSendOutcome outcome;
    {
        const TTraceCapture trace(m_Company.Root() + "/trace.log");
        outcome = Send();
        EXPECT_LT(trace.Text().indexOf("SENDING START..."), trace.Text().indexOf("SENDING END."));
    }
    EXPECT_EQ(outcome.iSent, 0);
    EXPECT_FALSE(outcome.bSummarySent);
    EXPECT_EQ(outcome.iGEDSent, 1);
    EXPECT_EQ(Traffic(), QStringList({"ping", "ged"}));
    // The document-management document alone still ends the send with its one balloon.
    ASSERT_EQ(m_Notifier.Notices().size(), 1);
    EXPECT_EQ(m_Notifier.Notices()[0].Message,
              QString("Boulangerie Martin : l'envoi est terminé."));
}

// "Abandonner" on the second of three documents: the first stays archived and the summary
// reports it; the others stay in their tray; the document-management tray is not sent.
TEST_F(SendFixture, AbortAfterASentDocumentStillSendsTheSummary)
{
    MakeReadOnlyDocuments("VTE", 3);
    WriteBytes(Dropped("Lettre.docx"), "docx");
    Import({"Lettre.docx"}, "GED");
    int turn = 0;
    m_UI.OnProcessMessages = [&] {
        if (++turn == 2)
            AddFault("POST", "/api/v5/documents", TFaultKind::Status, 500, 1);
    };
    m_UI.ServerErrorAnswers = {QynDialogResult::Abort};

    const TSendOutcome outcome = Send();
    EXPECT_TRUE(outcome.bAborted);
    EXPECT_EQ(outcome.iSent, 1);
    EXPECT_TRUE(outcome.bSummarySent);
    EXPECT_EQ(outcome.iGEDSent, -1);
    EXPECT_EQ(Traffic(), QStringList({"ping", "upload", "upload", "summary"}));
    std::string summary;
    for (const auto &request : m_Server.Requests())
        if (request.Path == "/api/v5/actions/send-documents.json")
            summary = request.Body;
    EXPECT_EQ(summary, R"({"company":{"id":501},"books":[{"id":"VTE","document_count":1}]})");
    EXPECT_EQ(Names(m_Company.Tray("VTE")),
              QStringList({"Doc 02.docref", "Doc 02.tif", "Doc 03.docref", "Doc 03.tif"}));
    EXPECT_TRUE(QFileInfo::exists(m_Company.Tray("GED") + "/Lettre.docx"));
}

// A read-only document whose stored source or page-reference file is gone cannot be sent as
// its original: a failed conversion, and the document stays. The login is still checked
// before the first upload that does go out.
TEST_F(SendFixture, ReadOnlyWithoutSourceOrReferencesIsAFailedConversion)
{
    MakeReadOnlyDocuments("ACH", 3);
    const QString tray = m_Company.Tray("ACH");
    const QString source = m_Company.DSM()->GetSourceFilenameByRenderFilename(tray + "/Doc 01.tif");
    const struct
    {
        QString path;
        QByteArray bytes;
    } removed[] = {{source, ReadBytes(source)},
                   {tray + "/Doc 02.docref", ReadBytes(tray + "/Doc 02.docref")}};
    for (const auto &r : removed)
        ASSERT_TRUE(QFile::remove(r.path));

    const TSendOutcome outcome = Send({QynDialogResult::Ignore, QynDialogResult::Ignore});
    EXPECT_EQ(outcome.iSent, 1);
    EXPECT_EQ(outcome.iNotOk, 2);
    EXPECT_EQ(Traffic(), QStringList({"ping", "upload", "summary"}));
    const auto requests = m_Dialog->Requests();
    ASSERT_EQ(requests.size(), 3);
    for (int i : {1, 2}) {
        EXPECT_EQ(requests[i].Kind, TeQynDialogKind::Retry);
        EXPECT_TRUE(requests[i].Message.startsWith(
            QString("Une erreur est survenue durant la conversion de Doc 0%1.tif.\n").arg(i)))
            << requests[i].Message.toStdString();
        EXPECT_TRUE(requests[i].Message.contains("\nDétail technique : "))
            << requests[i].Message.toStdString();
        EXPECT_TRUE(requests[i].Message.endsWith("\nVoulez-vous essayer à nouveau ?"));
    }
    for (const char *name : {"/Doc 01.tif", "/Doc 02.tif", "/metadatas/Doc 01.tif.mdt",
                             "/metadatas/Doc 02.tif.mdt", "/Doc 01.docref"})
        EXPECT_TRUE(QFileInfo::exists(tray + name)) << name;
    // Put back for the recount of the references at the end.
    for (const auto &r : removed)
        WriteBytes(r.path, r.bytes);
}

// Dropped files whose stems take 240 bytes up to the most a file name allows (255 with the
// extension; one- to four-byte characters) are imported
// into a journal tray and the document-management tray under names that leave room for their
// metadata and page references, sent once each and archived with their metadata.
TEST_F(SendFixture, LongDroppedNamesImportSendOnceAndArchive)
{
    const struct
    {
        QString letter;
        int bytes;
        const char *extension;
        const char *tray;
    } cases[] = {
        {"x", 240, ".pdf", "ACH"},
        {"x", 248, ".tif", "ACH"},
        {"x", 251, ".pdf", "VTE"},
        {QString::fromUtf8("é"), 251, ".pdf", "BQ1"},
        {QString::fromUtf8("😀"), 251, ".tif", "VTE"},
        {"x", 250, ".docx", "GED"},
        {QString::fromUtf8("€"), 245, ".docx", "GED"},
    };
    int journal = 0, ged = 0;
    for (const auto &c : cases) {
        QString stem;
        while (stem.toUtf8().size() + c.letter.toUtf8().size() <= c.bytes)
            stem += c.letter;
        stem += QString(c.bytes - stem.toUtf8().size(), QChar('y'));
        ASSERT_EQ(stem.toUtf8().size(), c.bytes);
        const QString name = stem + c.extension;
        // Made under a short name: the fixture makers add to the name.
        const QString made = Dropped(QString("fixture") + c.extension);
        if (QString(c.extension) == ".pdf")
            WritePdf(made, 1);
        else if (QString(c.extension) == ".tif")
            WriteTiff(made, 1);
        else
            WriteBytes(made, "docx");
        ASSERT_TRUE(QFile::rename(made, Dropped(name)));
        const auto imported = Import({name}, c.tray);
        ASSERT_EQ(imported.size(), 1) << c.bytes;
        EXPECT_TRUE(QFileInfo::exists(TMyMetadata::MetadataFileOf(imported[0].StrTrayFile)));
        ++(QString(c.tray) == "GED" ? ged : journal);
    }
    EXPECT_TRUE(m_Dialog->Requests().isEmpty());

    const TSendOutcome outcome = Send();
    EXPECT_EQ(outcome.iSent, journal);
    EXPECT_EQ(outcome.iGEDSent, ged);
    EXPECT_EQ(Uploads(kUpload).size(), static_cast<size_t>(journal));
    EXPECT_EQ(Uploads("/api/v2/documents.json").size(), static_cast<size_t>(ged));
    int archived = 0, metadata = 0;
    for (const QString &file : m_Company.ArchiveFiles())
        ++(file.contains("/metadatas/") ? metadata : archived);
    EXPECT_EQ(archived, journal + ged);
    EXPECT_EQ(metadata, journal + ged);
    for (const char *tray : {"ACH", "VTE", "BQ1", "GED"})
        EXPECT_EQ(Names(m_Company.Tray(tray)), QStringList()) << tray;
    EXPECT_EQ(m_Dialog->Requests().size(), 1); // the question
}

// The issue seen by users: a sent document that could not be archived stays recorded as
// accepted; the user deletes it and drops a new file of the same name. The new document is
// another file: it is uploaded and archived, never archived as sent without an upload.
TEST_F(SendFixture, NewDocumentUnderTheNameOfAnUnarchivedSentOneIsSent)
{
    WriteTiff(Dropped("Facture.tif"), 1);
    const QString doc = Import({"Facture.tif"}, "ACH").value(0).StrTrayFile;
    WriteBytes(m_Company.Archive() + "/ACH", "bloque"); // no archive folder can be made
    TSendOutcome outcome = Send();
    EXPECT_EQ(outcome.iSent, 1);
    ASSERT_EQ(m_Dialog->Requests().size(), 2);
    EXPECT_TRUE(m_Dialog->Requests()[1].Message.startsWith(
        "Le document Facture.tif a été envoyé mais n'a pas pu être archivé"));
    ASSERT_TRUE(QFile::remove(m_Company.Archive() + "/ACH"));

    TTrayDocumentTransfer transfer(m_Company.DSM(), m_Tables);
    ASSERT_EQ(transfer
                  .MoveDocumentsToTray({doc}, TrayKind::Journal,
                                       {TrayKind::Trash, m_Company.Tray("Trash")})
                  .Moved.size(),
              1);
    ASSERT_FALSE(QFileInfo::exists(doc));
    WriteTiff(Dropped("Facture.tif"), 3);
    ASSERT_EQ(Import({"Facture.tif"}, "ACH").value(0).StrTrayFile, doc);
    const QByteArray newBytes = ReadBytes(doc);

    outcome = Send();
    EXPECT_EQ(outcome.iSent, 1);
    EXPECT_EQ(Traffic(), QStringList({"ping", "upload", "summary"}));
    EXPECT_FALSE(QFileInfo::exists(doc));
    ASSERT_EQ(Uploads(kUpload).size(), 1u);
    EXPECT_EQ(ArchivedNames(DayFolder("ACH")).size(), 1);
    EXPECT_EQ(ReadBytes(DayFolder("ACH") + "/" + ArchivedNames(DayFolder("ACH")).value(0)),
              newBytes);
    // The first document waits in the trash, untouched.
    EXPECT_EQ(Names(m_Company.Tray("Trash")).filter(".tif").size(), 1);
}

// A send record that cannot be written stops the send and the user is told in a box: before
// any upload when it cannot even be opened; right after the answer when the acceptance cannot
// be recorded (nothing more goes: no other document, no summary); after the summary when its
// counts cannot be recorded (no document-management send).
TEST_F(SendFixture, SendRecordThatCannotBeWrittenStopsTheSend)
{
    const QString journal = m_Company.Documents() + "/" + TSendRecord::FileName;
    // Not even opened: a folder stands where the journal goes.
    MakeReadOnlyDocuments("ACH", 2);
    ASSERT_TRUE(QDir().mkpath(journal));
    TSendOutcome outcome = Send();
    EXPECT_TRUE(outcome.bSendRecordFailed);
    EXPECT_EQ(outcome.iSent, 0);
    EXPECT_TRUE(Traffic().isEmpty());
    ASSERT_EQ(m_Dialog->Requests().size(), 2);
    EXPECT_EQ(m_Dialog->Requests()[1].Kind, TeQynDialogKind::Error);
    EXPECT_TRUE(m_Dialog->Requests()[1].Message.startsWith("Le registre des envois "));
    EXPECT_TRUE(m_Dialog->Requests()[1].Message.contains("aucun document n'a été envoyé"));
    EXPECT_TRUE(m_Dialog->Requests()[1].Message.contains("\nDétail technique : "));
    ASSERT_TRUE(QDir(journal).removeRecursively());

    const struct
    {
        bool atSummary;
        QStringList traffic;
        const char *message;
    } cases[] = {
        {false, {"ping", "upload"}, "Le document Doc 01.tif a été envoyé, mais le registre"},
        {true, {"ping", "upload", "summary"}, "Le récapitulatif a été envoyé, mais"},
    };
    WriteBytes(Dropped("Lettre.docx"), "docx");
    Import({"Lettre.docx"}, "GED");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.atSummary);
        m_Dialog->Clear();
        TFillingServer filling(m_SendServer, journal, c.atSummary);
        m_Server.ClearLog();
        m_Dialog->QueueAnswer(QynDialogResult::Yes);
        TJournalSender sender(m_Context, filling, &m_SendServerGED, m_Tables, m_UI, &m_Notifier,
                              m_bEnvoiEnCours);
        outcome = sender.BtnEnvoyerClick();
        EXPECT_TRUE(filling.bFilled);
        EXPECT_TRUE(outcome.bSendRecordFailed);
        EXPECT_FALSE(outcome.bSummarySent);
        EXPECT_EQ(outcome.iGEDSent, -1);
        EXPECT_EQ(Traffic(), c.traffic);
        const auto requests = m_Dialog->Requests();
        ASSERT_EQ(requests.size(), 2);
        EXPECT_EQ(requests[1].Kind, TeQynDialogKind::Error);
        EXPECT_TRUE(requests[1].Message.startsWith(c.message)) << requests[1].Message.toStdString();
        // A full disk is said in plain words, which say all there is to do.
        EXPECT_TRUE(requests[1].Message.endsWith(
            "\nLe disque est plein : libérez de la place puis recommencez."))
            << requests[1].Message.toStdString();
        EXPECT_TRUE(m_Notifier.Notices().isEmpty());
        // Out of its tray all the same: the sent document cannot go twice.
        EXPECT_FALSE(QFileInfo::exists(m_Company.Tray("ACH") + "/Doc 01.tif"));
    }
    EXPECT_EQ(Names(m_Company.Tray("GED")), QStringList({"Lettre.docx"}));
}

// Counts owed from an earlier send while the login is no longer valid: the summary refused for
// the login (401), or not sent since the token check before the first upload failed, is not
// offered again; the send ends, the program restarts and the counts stay owed.
TEST_F(SendFixture, LostLoginAtTheSummaryRestartsInsteadOfAskingAgain)
{
    {
        TSendRecord record(m_Company.Documents());
        const TSendArchive archive(m_Company.Archive(), "BQ1", QDateTime::currentDateTime(),
                                   TSendArchive::TeMetadataName::WithoutExtension);
        const QString gone = m_Company.Tray("BQ1") + "/Ancien.tif";
        ASSERT_TRUE(record.RecordAccepted(gone, {}, archive, false, "BQ1"));
        ASSERT_TRUE(record.RecordArchived(gone));
    }
    const struct
    {
        const char *method;
        const char *path;
        int documents;
        QStringList traffic;
    } cases[] = {
        {"POST", "/api/v5/actions/send-documents.json", 0, {"summary"}},
        {"GET", "/api/v1/users/ping.json", 1, {"ping"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        m_Server.ClearFaults();
        AddFault(c.method, c.path, TFaultKind::Status, 401);
        MakeReadOnlyDocuments("ACH", c.documents);
        m_iRestarts = 0;
        m_Dialog->Clear();
        // Yes to every question there might be: a loop would show them all.
        const TSendOutcome outcome =
            Send({QynDialogResult::Yes, QynDialogResult::Yes, QynDialogResult::Yes});
        EXPECT_TRUE(outcome.bLoginLost);
        EXPECT_FALSE(outcome.bSummarySent);
        EXPECT_EQ(m_iRestarts, 1);
        EXPECT_EQ(Traffic(), c.traffic);
        EXPECT_EQ(m_Dialog->Requests().size(), 1); // the send's own question only
        EXPECT_EQ(TSendRecord(m_Company.Documents()).Unsummarised().value("BQ1"), 1);
        m_Rest.SetRestartHook([this] { ++m_iRestarts; });
    }
}

// The send record refusing a write while the disk is full: an acceptance it could not take is
// still owed and goes in the next summary, a summary it could not take as done is not posted
// again; both within the same run of the program, once the disk takes writes again.
TEST_F(SendFixture, CountsTheSendRecordCouldNotTakeArePostedOnce)
{
    const QString journal = m_Company.Documents() + "/" + TSendRecord::FileName;
    const auto send = [&](ISendServer &zeServer) {
        m_Server.ClearLog();
        m_Dialog->Clear();
        m_Dialog->QueueAnswer(QynDialogResult::Yes);
        TJournalSender sender(m_Context, zeServer, &m_SendServerGED, m_Tables, m_UI, &m_Notifier,
                              m_bEnvoiEnCours);
        return sender.BtnEnvoyerClick();
    };
    {
        // The third acceptance cannot be recorded: the send stops, nothing is reported.
        MakeReadOnlyDocuments("ACH", 3);
        TFillingServer filling(m_SendServer, journal, false, 3);
        const TSendOutcome outcome = send(filling);
        ASSERT_TRUE(filling.bFilled);
        EXPECT_TRUE(outcome.bSendRecordFailed);
        EXPECT_EQ(Traffic(), QStringList({"ping", "upload", "upload", "upload"}));
    }
    // The next send owes all three.
    EXPECT_TRUE(send(m_SendServer).bSummarySent);
    EXPECT_EQ(Summaries(m_Server),
              QStringList({R"({"company":{"id":501},"books":[{"id":"ACH","document_count":3}]})"}));
    {
        // The summary is taken, but the send record cannot say so.
        MakeReadOnlyDocuments("VTE", 2);
        TFillingServer filling(m_SendServer, journal, true);
        const TSendOutcome outcome = send(filling);
        ASSERT_TRUE(filling.bFilled);
        EXPECT_TRUE(outcome.bSendRecordFailed);
        EXPECT_EQ(
            Summaries(m_Server),
            QStringList({R"({"company":{"id":501},"books":[{"id":"VTE","document_count":2}]})"}));
    }
    // One more document: its own count only, never the two again.
    MakeReadOnlyDocuments("BQ1", 1);
    EXPECT_TRUE(send(m_SendServer).bSummarySent);
    EXPECT_EQ(Summaries(m_Server),
              QStringList({R"({"company":{"id":501},"books":[{"id":"BQ1","document_count":1}]})"}));
    // Nothing owed any more, on the disk as well.
    EXPECT_TRUE(TSendRecord(m_Company.Documents()).Unsummarised().isEmpty());
    EXPECT_FALSE(send(m_SendServer).bSummarySent);
    EXPECT_TRUE(Summaries(m_Server).isEmpty());
}

// Something else than a small regular file in place of the send record (a device that never
// ends, a huge file) is not read: the send stops before any upload with a box that says why.
TEST_F(SendFixture, SendRecordThatIsNotASmallFileStopsTheSend)
{
    const QString journal = m_Company.Documents() + "/" + TSendRecord::FileName;
    MakeReadOnlyDocuments("ACH", 1);
    const struct
    {
        const char *name;
        std::function<bool()> make;
        const char *reason;
    } cases[] = {
        {"device", [&] { return QFile::link("/dev/zero", journal); },
         "ce n'est pas un fichier ordinaire"},
        {"huge",
         [&] {
             QFile file(journal);
             return file.open(QIODevice::WriteOnly) && file.resize(TSendRecord::MaxFileSize + 1);
         },
         "il dépasse 16777216 octets"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make());
        m_Dialog->Clear();
        m_Server.ClearLog();
        const TSendOutcome outcome = Send();
        EXPECT_TRUE(outcome.bSendRecordFailed);
        EXPECT_EQ(outcome.iSent, 0);
        EXPECT_TRUE(Traffic().isEmpty());
        const auto requests = m_Dialog->Requests();
        ASSERT_EQ(requests.size(), 2);
        EXPECT_EQ(requests[1].Kind, TeQynDialogKind::Error);
        EXPECT_TRUE(requests[1].Message.startsWith("Le registre des envois "));
        EXPECT_TRUE(requests[1].Message.contains(c.reason)) << requests[1].Message.toStdString();
        EXPECT_TRUE(requests[1].Message.contains("\nDétail technique : "));
        EXPECT_TRUE(QFileInfo::exists(m_Company.Tray("ACH") + "/Doc 01.tif"));
        ASSERT_TRUE(QFile::remove(journal));
    }
}

// A connection the server closes at the summary: the question says what failed and how.
TEST_F(SendFixture, SummaryCutByTheServerIsToldWithItsDetail)
{
    MakeReadOnlyDocuments("ACH", 1);
    AddFault("POST", "/api/v5/actions/send-documents.json", TFaultKind::Close, 0, 1);
    const TSendOutcome outcome = Send({QynDialogResult::Yes});
    EXPECT_TRUE(outcome.bSummarySent);
    const auto requests = m_Dialog->Requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].Message,
              "Erreur lors de l'envoi du mail récapitulatif.\nVoulez-vous essayer à nouveau ?\n"
              "Informations techniques : \nCode : -1\r\n"
              "La connexion a été fermée par le serveur avant sa réponse.");
}

// A send record that exists but cannot be opened or read, or is damaged anywhere but in a cut
// last line, is never taken for an empty one: the send stops before any upload with a box that
// says why, and the file stays as it was (here it holds one acceptance and one count owed, which
// an empty record would lose: the document sent again, its count missing from the summaries).
TEST_F(SendFixture, SendRecordThatCannotBeReadIsRefusedAndKeptAsItIs)
{
    const QString journal = m_Company.Documents() + "/" + TSendRecord::FileName;
    MakeReadOnlyDocuments("ACH", 1);
    const QString tray = m_Company.Tray("ACH") + "/Doc 01.tif";
    {
        TSendRecord record(m_Company.Documents());
        const TSendArchive archive(m_Company.Archive(), "ACH", QDateTime::currentDateTime(),
                                   TSendArchive::TeMetadataName::WithoutExtension);
        ASSERT_TRUE(record.Open()); // the acceptance then goes on a line of its own
        ASSERT_TRUE(
            record.RecordAccepted(tray, TSendRecord::IdentityOf(tray), archive, true, "ACH"));
    }
    const QByteArray recorded = ReadBytes(journal);
    const QList<QByteArray> lines = recorded.split('\n'); // state, acceptance, ""
    ASSERT_EQ(lines.size(), 3);
    QByteArray withNul = lines[1];
    withNul.insert(withNul.size() / 2, '\0');
    const struct
    {
        const char *name;
        QByteArray content;
        FileFaults::TeCall call;
        int error;
        const char *reason;
    } cases[] = {
        {"open refused", recorded, FileFaults::TeCall::Open, EACCES,
         "le programme n'a pas le droit de le lire"},
        {"read error", recorded, FileFaults::TeCall::Read, EIO, "le système n'a pas pu le lire"},
        {"NUL in a middle line",
         lines[0] + "\n" + withNul + "\n" + "{\"event\":\"x\"}\n",
         {},
         0,
         "il est endommagé à la ligne 2"},
        {"NUL in a last line that ends",
         lines[0] + "\n" + withNul + "\n",
         {},
         0,
         "il est endommagé à la ligne 2"},
        {"state line cut",
         lines[0].left(lines[0].size() / 2) + "\n" + lines[1] + "\n",
         {},
         0,
         "il est endommagé à la ligne 1"},
        {"bytes that are no record",
         QByteArray(1024 * 1024, '\x7f'),
         {},
         0,
         "il est endommagé à la ligne 1"},
        {"entry out of the company folder",
         lines[0] + "\n" + QByteArray(lines[1]).replace("ACH/Doc 01.tif", "../../Doc.tif") + "\n",
         {},
         0,
         "il est endommagé à la ligne 2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(journal, c.content);
        const FileFaults::TScope faults;
        if (c.error != 0)
            FileFaults::Fail(c.call, journal, c.error);
        m_Dialog->Clear();
        const TSendOutcome outcome = Send();
        FileFaults::Clear();
        EXPECT_TRUE(outcome.bSendRecordFailed);
        EXPECT_EQ(outcome.iSent, 0);
        EXPECT_TRUE(Traffic().isEmpty());
        const auto requests = m_Dialog->Requests();
        ASSERT_EQ(requests.size(), 2);
        EXPECT_EQ(requests[1].Kind, TeQynDialogKind::Error);
        EXPECT_TRUE(requests[1].Message.startsWith("Le registre des envois "));
        EXPECT_TRUE(requests[1].Message.contains(c.reason)) << requests[1].Message.toStdString();
        EXPECT_EQ(ReadBytes(journal), c.content);
        EXPECT_EQ(QDir(m_Company.Documents()).entryList({TSendRecord::FileName + "*"}),
                  QStringList{TSendRecord::FileName});
        EXPECT_TRUE(QFileInfo::exists(tray));
    }
    // Only a last line cut short (a change that never reached the disk whole) is left out: the
    // document it recorded stays known, and is archived without a new upload.
    WriteBytes(journal, recorded + "{\"event\":\"done\",\"fi");
    m_Dialog->Clear();
    const TSendOutcome outcome = Send();
    EXPECT_FALSE(outcome.bSendRecordFailed);
    EXPECT_EQ(outcome.iSent, 0);
    EXPECT_EQ(Traffic(), QStringList({"summary"}));
    EXPECT_FALSE(QFileInfo::exists(tray));
}

// The summary taken and its record's write refused (the disk full for a moment), then a send
// that ends as usual: what the record could not take is on the disk at the end of the send, so
// that a program that ends there does not post the summary again. When the rewrite is refused
// too, the next write of the record (here the next send) writes it. The file read here is the
// disk's, not what the program holds.
TEST_F(SendFixture, WhatTheSendRecordCouldNotTakeIsWrittenAtTheEndOfTheSend)
{
    const QString journal = m_Company.Documents() + "/" + TSendRecord::FileName;
    // Read from a copy: this process's record of the company would give what it holds.
    const auto owedOnDisk = [&] {
        const QString copy = m_Company.Root() + "/copy";
        QDir(copy).removeRecursively();
        EXPECT_TRUE(QDir().mkpath(copy));
        EXPECT_TRUE(QFile::copy(journal, copy + "/" + TSendRecord::FileName));
        return TSendRecord(copy).Unsummarised();
    };
    const auto send = [&](bool i_bRewriteRefused) {
        m_Dialog->Clear();
        m_Server.ClearLog();
        m_Dialog->QueueAnswer(QynDialogResult::Yes);
        TFillingServer filling(m_SendServer, journal, true);
        if (i_bRewriteRefused)
            filling.OnFilled = [&] {
                FileFaults::Fail(FileFaults::TeCall::Open, m_Company.Documents() + "/.~", ENOSPC);
            };
        TJournalSender sender(m_Context, filling, &m_SendServerGED, m_Tables, m_UI, &m_Notifier,
                              m_bEnvoiEnCours);
        const TSendOutcome outcome = sender.BtnEnvoyerClick();
        EXPECT_TRUE(filling.bFilled);
        EXPECT_TRUE(outcome.bSendRecordFailed);
        EXPECT_EQ(Summaries(m_Server).size(), 1);
        // Told once, at the summary; the end of the send has nothing more to say.
        EXPECT_EQ(m_Dialog->Requests().size(), 2);
    };
    MakeReadOnlyDocuments("ACH", 2);
    send(false);
    EXPECT_FALSE(QFileInfo::exists(journal));

    MakeReadOnlyDocuments("VTE", 1);
    {
        const FileFaults::TScope faults;
        send(true);
    }
    EXPECT_EQ(owedOnDisk(), (QHash<QString, int>{{"VTE", 1}}));
    MakeReadOnlyDocuments("BQ1", 1);
    m_Dialog->Clear();
    EXPECT_TRUE(Send().bSummarySent);
    EXPECT_EQ(Summaries(m_Server),
              QStringList({R"({"company":{"id":501},"books":[{"id":"BQ1","document_count":1}]})"}));
    EXPECT_FALSE(QFileInfo::exists(journal));
}
