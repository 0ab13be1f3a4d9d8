/*
 * Tests how TSendAttempt converts, uploads, retries, archives and cleans up one tray document at a
 * time. It runs against a fake server that answers from a script and a fake conversion that fails
 * while told to. Each test fills the queues first: m_FailConversions for conversions, m_Dialog
 * answers for questions, and the server's Uploads and ErrorAnswers for uploads and its error
 * window. Then it calls Send once per document on a single TSendAttempt, so any state carried from
 * one document to the next, such as the token check, is exercised. Checks then read the recorded
 * calls, dialog requests, notices and folders.
 */
#include "ImportSendTestSupport.h"

#include "app/acquire/SupportedFileTables.h"
#include "app/importsend/SendAttempt.h"
#include "foundation/QynDialog.h"
#include "foundation/QynNotifier.h"
#include "workspace/AccountingDoc_Data.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace ImportSendFixtures;

namespace {

// Answers uploads from a script (Sent once empty) and records each upload as the server saw it.
class TFakeSendServer : public ISendServer
{
public:
    // One recorded upload: the path sent, whether that path was a regular file when the server
    // received it, and whether a token check was asked for beforehand.
    struct TCall
    {
        QString StrFile;
        bool bExisted = false;
        bool bCheckToken = false;
    };

    bool Ping() override { return true; }
    // Records the call before answering, so even failed uploads appear in Calls; each call
    // consumes one scripted result, and once the script is empty every later upload is Sent.
    TeUpload SendImage(const TUploadRequest &i_Request) override
    {
        Calls.append({i_Request.StrFile, QFileInfo(i_Request.StrFile).isFile(),
                      i_Request.bCheckTokenBefore});
        return Uploads.isEmpty() ? TeUpload::Sent : Uploads.takeFirst();
    }
    TeSummary SendSummary(const TCompanyDataWrapper *) override { return TeSummary::Sent; }
    // Counts every time the error window is shown and returns the next scripted answer, or Ignore
    // once the script is empty.
    int ShowLastError(IServerResponseView *) override
    {
        ++ErrorsShown;
        return ErrorAnswers.isEmpty() ? QynDialogResult::Ignore : ErrorAnswers.takeFirst();
    }
    QString LastRESTErrorStr() const override { return "refusé"; }
    QString GetRestErrorDetail() const override { return {}; }
    void Restart() override {}

    QList<TeUpload> Uploads;
    QList<int> ErrorAnswers;
    QList<TCall> Calls;
    int ErrorsShown = 0;
};

class SendAttemptTest : public ::testing::Test
{
protected:
    SendAttemptTest()
    {
        // A send conversion that fails while the script says so, else writes "<stem>.pdf".
        TSupportedFileHandlers handlers;
        // Each call counts as a conversion, failed or not, and consumes one flag from
        // m_FailConversions. For example {true} makes the first conversion fail and every later
        // one succeed.
        const TFuncConvert convert = [this](const QString &i_StrSource, const QString &i_StrDir,
                                            QString *o_StrPdf) {
            ++m_iConversions;
            if (!m_FailConversions.isEmpty() && m_FailConversions.takeFirst())
                return TOutcome::Failed("Ghostscript said no");
            *o_StrPdf = i_StrDir + "/" + QFileInfo(i_StrSource).completeBaseName() + ".pdf";
            WriteBytes(*o_StrPdf, "%PDF converted");
            return TOutcome();
        };
        // One converter serves both colour modes, so a test's counts do not depend on which mode
        // the table picks.
        handlers.ConvertOnSend_BlackAndWhite = convert;
        handlers.ConvertOnSend_Color = convert;
        m_Tables.RegisterSupportedFiles(handlers);
    }

    // Builds the parameters shared by every test: the fake server, recorders, Classic table and
    // workspace folders. Tests that need something else change Table or MaxFileSize afterwards.
    TSendAttempt::TParams Params(TSendAttempt::TeUnpreparedFile i_eUnprepared)
    {
        TSendAttempt::TParams params;
        params.Server = &m_Server;
        params.UI = &m_UI;
        params.Notifier = &m_Notifier;
        params.Table = &m_Tables.Classic();
        params.StrTempDir = m_Company.Temp();
        params.DSM = m_Company.DSM();
        params.StrCompanyName = "Boulangerie Martin";
        params.UnpreparedFile = i_eUnprepared;
        params.MaxFileSize = 90000000;
        return params;
    }

    // Creates a document in the ACH tray with small distinct content and returns its full path.
    QString TrayFile(const QString &i_StrName)
    {
        const QString path = m_Company.Tray("ACH") + "/" + i_StrName;
        WriteBytes(path, "rendering of " + i_StrName.toUtf8());
        return path;
    }

    // Metadata is loaded fresh from the tray file and a default TUploadRequest is passed on each
    // call, while the one archive is shared by all sends in a test.
    TSendAttempt::TeResult Send(TSendAttempt &io_Attempt, const QString &i_StrTrayFile)
    {
        TAccountingDocMetadata metadata;
        metadata.Load(i_StrTrayFile, true);
        return io_Attempt.Send(i_StrTrayFile, metadata, TUploadRequest(), m_Archive);
    }

    TCompanyWorkspace m_Company;
    TFakeSendServer m_Server;
    TRecordingImportSendUI m_UI;
    TQynRecordingNotifier m_Notifier;
    // m_Dialog is declared before m_DialogScope so that it exists when the scope is constructed
    // with it.
    std::shared_ptr<TQynRecordingDialog> m_Dialog = std::make_shared<TQynRecordingDialog>();
    TQynDialogScope m_DialogScope{m_Dialog};
    TSupportedFileTables m_Tables;
    TSendArchive m_Archive{m_Company.Archive(), "ACH", QDateTime::currentDateTime(),
                           TSendArchive::TeMetadataName::WithoutExtension};
    QList<bool> m_FailConversions;
    int m_iConversions = 0;
};

} // namespace

// Journal trays: a failed conversion asks and is made again on "Réessayer"; a failed upload
// shows the server-error window and "Réessayer" sends the same converted file again; the token
// is checked before every upload of the first document only; the conversion leaves nothing.
TEST_F(SendAttemptTest, RetriesConvertAgainOnlyAfterAFailedConversion)
{
    TSendAttempt attempt(Params(TSendAttempt::TeUnpreparedFile::Ask));
    const QString first = TrayFile("Facture.tif");
    const QString second = TrayFile("Releve.tif");
    // The script, traced: conversion 1 fails and Retry is answered, conversion 2 succeeds; upload
    // 1 fails and Retry is answered, upload 2 gets Sent from the now empty script. That gives two
    // conversions and two uploads of the same file.
    m_FailConversions = {true};
    m_Dialog->QueueAnswer(QynDialogResult::Retry);
    m_Server.Uploads = {ISendServer::TeUpload::Failed};
    m_Server.ErrorAnswers = {QynDialogResult::Retry};

    EXPECT_EQ(Send(attempt, first), TSendAttempt::TeResult::Sent);
    EXPECT_EQ(m_iConversions, 2);
    ASSERT_EQ(m_Server.Calls.size(), 2);
    EXPECT_EQ(m_Server.Calls[1].StrFile, m_Server.Calls[0].StrFile);
    EXPECT_TRUE(m_Server.Calls[0].bExisted && m_Server.Calls[1].bExisted);
    EXPECT_TRUE(m_Server.Calls[0].bCheckToken && m_Server.Calls[1].bCheckToken);
    ASSERT_EQ(m_Dialog->Requests().size(), 1);
    EXPECT_EQ(m_Dialog->Requests()[0].Message,
              QString("Une erreur est survenue durant la conversion de Facture.tif.\n"
                      "Le fichier n'a pas pu être lu ou écrit.\n"
                      "Détail technique : Ghostscript said no\n"
                      "Voulez-vous essayer à nouveau ?"));
    // The conversion failure and the upload failure each raise one notice.
    EXPECT_EQ(m_Notifier.Notices().size(), 2); // one balloon per failed attempt
    EXPECT_EQ(
        m_Notifier.Notices()[0].Message,
        QString("Boulangerie Martin : une erreur est survenue et nécessite votre attention."));

    // Nothing more is scripted, so the second document converts and uploads at the first try.
    EXPECT_EQ(Send(attempt, second), TSendAttempt::TeResult::Sent);
    ASSERT_EQ(m_Server.Calls.size(), 3);
    EXPECT_FALSE(m_Server.Calls[2].bCheckToken);
    // The converted PDF is gone after the upload, so nothing is left behind in the temporary
    // folder.
    EXPECT_FALSE(QFileInfo::exists(m_Server.Calls[2].StrFile));
    EXPECT_TRUE(Names(m_Company.Tray("ACH")).isEmpty());
    EXPECT_EQ(Names(m_Archive.Folder()).size(), 2);
    EXPECT_EQ(QDir(m_Company.Temp()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

// "Ignorer" and "Abandonner" leave the document untouched in its tray; a lost login stops at
// once without a balloon or window; a first document never uploaded leaves the token check to
// the next one.
TEST_F(SendAttemptTest, IgnoreAbortAndLostLoginKeepTheDocument)
{
    TSendAttempt attempt(Params(TSendAttempt::TeUnpreparedFile::Ask));
    const QString ignored = TrayFile("A.tif");
    const QString aborted = TrayFile("B.tif");
    const QString lost = TrayFile("C.tif");
    // The first conversion fails and Ignore is answered, so no upload is attempted and A.tif
    // stays.
    m_FailConversions = {true};
    m_Dialog->QueueAnswer(QynDialogResult::Ignore);
    EXPECT_EQ(Send(attempt, ignored), TSendAttempt::TeResult::Ignored);
    EXPECT_TRUE(m_Server.Calls.isEmpty());

    // The conversion now succeeds. Upload 1 fails and Abort is answered; LoginLost stays queued
    // for the next document.
    m_Server.Uploads = {ISendServer::TeUpload::Failed, ISendServer::TeUpload::LoginLost};
    m_Server.ErrorAnswers = {QynDialogResult::Abort};
    EXPECT_EQ(Send(attempt, aborted), TSendAttempt::TeResult::Aborted);
    ASSERT_EQ(m_Server.Calls.size(), 1);
    // The token is still checked because no earlier document was uploaded.
    EXPECT_TRUE(m_Server.Calls[0].bCheckToken);

    // The notice count is taken here so that the lost-login send is shown to add none.
    const int notices = static_cast<int>(m_Notifier.Notices().size());
    EXPECT_EQ(Send(attempt, lost), TSendAttempt::TeResult::LoginLost);
    // Still one, from the abort above: the lost login opens no error window.
    EXPECT_EQ(m_Server.ErrorsShown, 1);
    EXPECT_EQ(m_Notifier.Notices().size(), notices);
    EXPECT_EQ(Names(m_Company.Tray("ACH")), QStringList({"A.tif", "B.tif", "C.tif"}));
    EXPECT_FALSE(QDir(m_Archive.Folder()).exists());
}

// Document-management tray: a failed conversion, or a read-only document without its source,
// sends the tray file itself without a question.
TEST_F(SendAttemptTest, DocumentManagementSendsTheTrayFileWhenNothingElseCanGo)
{
    // The GED table with MaxFileSize 0 and SendTrayFile replaces asking with sending the tray file
    // as it is.
    TSendAttempt::TParams params = Params(TSendAttempt::TeUnpreparedFile::SendTrayFile);
    params.Table = &m_Tables.GED();
    params.MaxFileSize = 0;
    TSendAttempt attempt(params);
    const QString converted = TrayFile("Facture.tif");
    const QString readOnly = TrayFile("Signe.tif");
    // The read-only flag is saved to the document's metadata before the send, which reloads it
    // from disk.
    TAccountingDocMetadata metadata;
    metadata.Load(readOnly, false);
    metadata.SetReadOnly(true);
    ASSERT_TRUE(metadata.Save());
    m_FailConversions = {true};

    EXPECT_EQ(Send(attempt, converted), TSendAttempt::TeResult::Sent);
    EXPECT_EQ(Send(attempt, readOnly), TSendAttempt::TeResult::Sent);
    ASSERT_EQ(m_Server.Calls.size(), 2);
    // After the failed conversion the tray file itself is uploaded, not a PDF.
    EXPECT_EQ(m_Server.Calls[0].StrFile, converted);
    EXPECT_EQ(m_Server.Calls[1].StrFile, readOnly);
    EXPECT_TRUE(m_Dialog->Requests().isEmpty());
    // Only the first document was converted; the read-only one went without conversion.
    EXPECT_EQ(m_iConversions, 1);
}
