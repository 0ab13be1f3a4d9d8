// A send killed where a crash would stop it, then a new send: nothing is uploaded twice, every
// document is archived, and the summaries over both runs report every accepted journal upload.
// The sends run in a child process (folianta_send_run) against the stand-in of this process.

#include "FileFaults.h"
#include "ImportSendTestSupport.h"

#include "StandinServer.h"
#include "app/acquire/CompanySession.h"
#include "app/acquire/FreeFileName.h"
#include "app/acquire/SendArchive.h"
#include "app/acquire/SendRecord.h"
#include "app/acquire/SupportedFileTables.h"
#include "foundation/QynDialog.h"
#include "workspace/AccountingDoc_Data.h"
#include "workspace/DocumentSourceManager.h"
#include "workspace/GED_Data.h"
#include "workspace/WorkspaceManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QUuid>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

#include <cerrno>

using namespace ImportSendFixtures;

namespace {

const std::string kUpload = "/api/v5/documents";
const std::string kGEDUpload = "/api/v2/documents.json";
const std::string kSummary = "/api/v5/actions/send-documents.json";

class SendRecordTest : public ::testing::Test
{
protected:
    SendRecordTest()
        : m_Server([this] {
            standin::TStandinOptions o;
            o.WorkDir = (m_Company.Root() + "/standin").toStdString();
            return o;
        }())
    {
        std::string error;
        EXPECT_TRUE(m_Server.Start(&error)) << error;
        m_StrEnv = m_Company.Root() + "/env.rest";
        m_Server.WriteEnvFile(m_StrEnv.toStdString());
        m_StrToken = QString::fromStdString(m_Server.IssueToken("anne.durand@example.test"));
    }

    // What a send gives the send record to finish its recorded documents: the company's archive
    // and repository.
    TSendContext ArchiveContext()
    {
        TSendContext context;
        context.StrRepertoireArchivage = m_Company.Archive();
        context.CurrentDSM = m_Company.DSM();
        return context;
    }

    // Read-only documents sent as their stored source (no conversion), one TIFF converted on
    // send, two document-management files: 4 journal uploads and 3 document-management ones.
    void MakeDocuments()
    {
        int i = 0;
        for (const char *tray : {"ACH", "ACH", "VTE"}) {
            ++i;
            const QString source = m_Company.Root() + QString("/drop/Source%1.tif").arg(i);
            WriteTiff(source, i); // distinct sources
            const QString file = m_Company.Tray(tray) + QString("/Doc %1.tif").arg(i);
            ASSERT_TRUE(QFile::copy(source, file));
            ASSERT_TRUE(m_Company.DSM()->AddAFile(source, i, 170, file) != nullptr);
            TAccountingDocMetadata metadata;
            metadata.Load(file, false);
            metadata.SetReadOnly(true);
            ASSERT_TRUE(metadata.Save());
        }
        const QString releve = m_Company.Tray("BQ1") + "/Releve.tif";
        WriteTiff(releve, 1);
        TAccountingDocMetadata metadata;
        metadata.Load(releve, false);
        ASSERT_TRUE(metadata.Save());
        for (const char *name : {"Lettre.docx", "Contrat.docx", "Devis.docx"}) {
            const QString file = m_Company.Tray("GED") + "/" + name;
            WriteBytes(file, QByteArray("contenu de ") + name);
            TGEDMetadata ged;
            ged.Load(file, false);
            ASSERT_TRUE(ged.Save());
        }
        ASSERT_TRUE(m_Company.DSM()->Save());
        m_iDocuments = 7;
    }

    // One send in a child process; true when it ended as i_bKilled says.
    bool Run(const QString &i_StrStop, bool i_bKilled)
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(FOLIANTA_SEND_RUN_EXE,
                    {m_StrEnv, QString::fromStdString(m_Server.TokenCookieName()), m_StrToken,
                     m_Company.Root(), i_StrStop});
        if (!child.waitForFinished(120000)) {
            child.kill();
            child.waitForFinished();
            ADD_FAILURE() << "send did not end: " << i_StrStop.toStdString();
            return false;
        }
        const bool bKilled = child.exitStatus() == QProcess::CrashExit;
        EXPECT_EQ(bKilled, i_bKilled) << i_StrStop.toStdString() << " exit " << child.exitCode()
                                      << " " << child.readAllStandardOutput().toStdString();
        return bKilled == i_bKilled;
    }

    // Uploaded file names of an endpoint, with how many times each went.
    QMap<std::string, int> UploadedNames(const std::string &i_Endpoint) const
    {
        QMap<std::string, int> names;
        for (const auto &upload : m_Server.Uploads())
            if (upload.Endpoint == i_Endpoint)
                ++names[upload.Fields.back().FileName];
        return names;
    }

    // Per book: journal uploads the platform accepted, and documents the summaries reported.
    QMap<QString, int> AcceptedPerBook() const
    {
        QMap<QString, int> books;
        for (const auto &upload : m_Server.Uploads())
            if (upload.Endpoint == kUpload)
                for (const auto &field : upload.Fields)
                    if (field.Name == "document[book]")
                        ++books[QString::fromStdString(field.Value)];
        return books;
    }
    QMap<QString, int> SummarisedPerBook() const
    {
        QMap<QString, int> books;
        for (const auto &request : m_Server.Requests()) {
            if (request.Path != kSummary || request.Status / 100 != 2)
                continue;
            const QJsonArray list = QJsonDocument::fromJson(QByteArray::fromStdString(request.Body))
                                        .object()
                                        .value("books")
                                        .toArray();
            for (const QJsonValue &book : list)
                books[book.toObject().value("id").toString()] +=
                    book.toObject().value("document_count").toInt();
        }
        return books;
    }

    void ExpectAllSentOnceAndArchived() const
    {
        const auto journal = UploadedNames(kUpload);
        const auto ged = UploadedNames(kGEDUpload);
        EXPECT_EQ(journal.size() + ged.size(), m_iDocuments);
        for (const auto &uploads : {journal, ged})
            for (auto it = uploads.cbegin(); it != uploads.cend(); ++it)
                EXPECT_EQ(it.value(), 1) << it.key() << " uploaded " << it.value() << " times";
        EXPECT_EQ(AcceptedPerBook(), SummarisedPerBook());

        int archived = 0, metadata = 0;
        for (const QString &file : m_Company.ArchiveFiles()) {
            if (file.contains("/metadatas/"))
                ++metadata;
            else
                ++archived;
        }
        EXPECT_EQ(archived, m_iDocuments) << m_Company.ArchiveFiles().join(", ").toStdString();
        EXPECT_EQ(metadata, m_iDocuments);
        for (const char *tray : {"ACH", "VTE", "BQ1", "GED"})
            EXPECT_EQ(Names(m_Company.Tray(tray)), QStringList()) << tray;
        EXPECT_FALSE(QFileInfo::exists(m_Company.Documents() + "/" + TSendRecord::FileName));
        // The parent's repository object is stale: the children changed the index.
        ExpectCountsMatchRecount(
            TDocumentSourceManager::Load(m_Company.Temp(), false, m_Company.Documents()),
            m_Company.Temp(), m_Company.Documents());
    }

    TCompanyWorkspace m_Company;
    standin::TStandinServer m_Server;
    QString m_StrEnv;
    QString m_StrToken;
    int m_iDocuments = 0;
};

class SendRecordKillTest : public SendRecordTest, public ::testing::WithParamInterface<const char *>
{};

} // namespace

// Killed at the first sync that follows the platform's answer accepting the k-th upload (the
// record must be that sync, complete on its own), with everything archived just before the
// summary, or at the first sync after the summary's answer: the next send uploads the rest
// once, archives all, and the summaries add up to every accepted upload. A record that needs
// more than one step to reach the disk sends the k-th document twice and loses its count; a
// summary not recorded at once posts its counts twice.
TEST_P(SendRecordKillTest, KilledSendThenNewSendUploadsEachDocumentOnce)
{
    MakeDocuments();
    ASSERT_TRUE(Run(GetParam(), true));
    // Something the platform accepted is in the send record, not yet done with.
    EXPECT_TRUE(QFileInfo::exists(m_Company.Documents() + "/" + TSendRecord::FileName));
    ASSERT_TRUE(Run("none", false));
    ExpectAllSentOnceAndArchived();
}

INSTANTIATE_TEST_SUITE_P(StopPoints, SendRecordKillTest,
                         ::testing::Values("answer:1", "answer:3", "answer:4", "summary",
                                           "summary-answer", "ged-answer:1", "ged-answer:3"),
                         [](const auto &i_Info) {
                             std::string name = i_Info.param;
                             std::replace(name.begin(), name.end(), ':', '_');
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// An archive cut short at each of its steps is finished without a second copy: one archived
// file with its metadata, the tray left, the references released, the entry forgotten.
TEST_F(SendRecordTest, ArchiveCutShortIsFinishedOnce)
{
    enum class TeCut
    {
        BeforeCopy,
        CopyOnly,
        CopyAndMetadata,
        ReferencesLeft
    };
    for (const TeCut cut :
         {TeCut::BeforeCopy, TeCut::CopyOnly, TeCut::CopyAndMetadata, TeCut::ReferencesLeft}) {
        SCOPED_TRACE(static_cast<int>(cut));
        const QString source = m_Company.Root() + "/drop/Source.tif";
        WriteTiff(source, 2);
        const QString tray = m_Company.Tray("ACH") + "/Facture.tif";
        ASSERT_TRUE(QFile::copy(source, tray));
        ASSERT_TRUE(m_Company.DSM()->AddAFile(source, 2, 170, tray) != nullptr);
        TAccountingDocMetadata metadata;
        metadata.Load(tray, false);
        metadata.SetReadOnly(true);
        metadata.SetComment("payée");
        ASSERT_TRUE(metadata.Save());
        const QString stored = m_Company.DSM()->GetSourceFilenameByRenderFilename(tray);

        const QDateTime sent = QDateTime::currentDateTime().addDays(-1);
        const TSendArchive archive(m_Company.Archive(), "ACH", sent,
                                   TSendArchive::TeMetadataName::WithoutExtension);
        {
            TSendRecord record(m_Company.Documents());
            ASSERT_TRUE(
                record.RecordAccepted(tray, TSendRecord::IdentityOf(tray), archive, true, "ACH"));
        }
        if (cut == TeCut::CopyOnly) {
            ASSERT_TRUE(archive.CreateFolder());
            ASSERT_TRUE(QFile::copy(stored, archive.WantedPath(tray, ".tif")));
        } else if (cut != TeCut::BeforeCopy) {
            QString archived;
            const TOutcome done = archive.Archive(stored, tray, ".tif", metadata, &archived);
            ASSERT_TRUE(done) << done.TraceText().toStdString();
            if (cut == TeCut::ReferencesLeft) {
                ASSERT_TRUE(QFile::remove(tray));
            }
        }

        const TSendContext context = ArchiveContext();
        std::optional<TSendRecord> record(std::in_place, m_Company.Documents());
        const QStringList done = record->ArchiveAccepted(context);
        EXPECT_EQ(done, cut == TeCut::ReferencesLeft ? QStringList() : QStringList{tray});
        EXPECT_TRUE(record->Accepted().isEmpty());
        EXPECT_EQ(record->Unsummarised().value("ACH"), 1); // owed until a summary takes it
        EXPECT_EQ(Names(m_Company.Tray("ACH")), QStringList());
        EXPECT_EQ(Names(m_Company.Tray("ACH") + "/metadatas"), QStringList());
        const QStringList archived = Names(archive.Folder());
        ASSERT_EQ(archived.size(), 1) << archived.join(", ").toStdString();
        EXPECT_EQ(ReadBytes(archive.Folder() + "/" + archived[0]), ReadBytes(source));
        TAccountingDocMetadata kept;
        EXPECT_TRUE(kept.Load(archive.Folder() + "/" +
                                  archive.MetadataShortName(archive.Folder() + "/" + archived[0]),
                              true));
        EXPECT_EQ(kept.Comment(), QString("payée"));
        EXPECT_EQ(Names(archive.Folder() + "/metadatas").size(), 1);
        ExpectCountsMatchRecount(m_Company.DSM(), m_Company.Temp(), m_Company.Documents());
        EXPECT_FALSE(QFileInfo::exists(stored)); // its only document left: the source goes

        ASSERT_TRUE(record->RecordSummarised({{"ACH", 1}}));
        // Nothing left to remember: the record goes with the object that wrote it.
        record.reset();
        EXPECT_FALSE(QFileInfo::exists(m_Company.Documents() + "/" + TSendRecord::FileName));
        QDir(m_Company.Archive()).removeRecursively();
    }
}

// A send record that cannot be read is never written over, moved or taken for an empty one: it
// stays where it is for a person to read, and nothing can be recorded until then.
TEST_F(SendRecordTest, UnreadableSendRecordIsLeftAsItIs)
{
    const QString file = m_Company.Documents() + "/" + TSendRecord::FileName;
    WriteBytes(file, "{\"accepted\": [");
    {
        TSendRecord record(m_Company.Documents());
        EXPECT_TRUE(record.Accepted().isEmpty());
        EXPECT_FALSE(record.ReadRefusal().isEmpty());
        EXPECT_FALSE(record.Open());
        const TSendArchive archive(m_Company.Archive(), "ACH", QDateTime::currentDateTime(),
                                   TSendArchive::TeMetadataName::WithoutExtension);
        EXPECT_FALSE(
            record.RecordAccepted(m_Company.Tray("ACH") + "/A.tif", {}, archive, false, "ACH"));
    }
    EXPECT_TRUE(TSendRecord::HeldFolders().isEmpty()); // nothing held to write over it later
    EXPECT_EQ(QDir(m_Company.Documents()).entryList({TSendRecord::FileName + "*"}),
              QStringList{TSendRecord::FileName});
    EXPECT_EQ(ReadBytes(file), QByteArray("{\"accepted\": ["));
}

// A record written by a later version: the fields and changes this one does not know are
// written back with the rest, whatever this version changes (an entry done with, a count
// taken), and the record is not removed while they are in it.
TEST_F(SendRecordTest, FieldsAndChangesOfALaterVersionAreKept)
{
    const QString file = m_Company.Documents() + "/" + TSendRecord::FileName;
    const QByteArray entry =
        R"({"file":"ACH/A.tif","archive":"ACH","time":"2026-01-02T03:04:05.006",)"
        R"("source":false,"metadataWithExtension":false,"size":3,"sha256":"ab",)"
        R"("channel":"portail"})";
    WriteBytes(file, R"({"accepted":[)" + entry +
                         R"(],"unsummarised":{"ACH":2},"version":3})"
                         "\n"
                         R"({"event":"signed","file":"ACH/A.tif","by":"cabinet"})"
                         "\n"
                         R"({"event":"accepted","file":"ACH/B.tif","archive":"ACH",)"
                         R"("time":"2026-01-02T03:04:06.000","size":4,"sha256":"cd","book":"ACH",)"
                         R"("priority":"haute"})"
                         "\n");
    {
        TSendRecord record(m_Company.Documents());
        ASSERT_TRUE(record.ReadRefusal().isEmpty()) << record.LastError().toStdString();
        ASSERT_EQ(record.Accepted().size(), 2);
        EXPECT_EQ(record.Unsummarised().value("ACH"), 3);
        ASSERT_TRUE(record.Open()); // the state rewritten whole
        ASSERT_TRUE(record.RecordArchived(m_Company.Documents() + "/ACH/A.tif"));
        ASSERT_TRUE(record.RecordSummarised({{"ACH", 3}}));
        ASSERT_TRUE(record.WriteHeld());
    }
    ASSERT_TRUE(QFileInfo::exists(file)) << "a record holding a later version's data removed";
    // Rewritten once more from what was read back.
    {
        TSendRecord record(m_Company.Documents());
        ASSERT_TRUE(record.ReadRefusal().isEmpty()) << record.LastError().toStdString();
        ASSERT_EQ(record.Accepted().size(), 1);
        EXPECT_EQ(record.Accepted()[0].StrTrayFile, "ACH/B.tif");
        EXPECT_TRUE(record.Unsummarised().isEmpty());
        ASSERT_TRUE(record.Open());
    }
    const QList<QByteArray> lines = ReadBytes(file).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << ReadBytes(file).toStdString();
    const QJsonObject state = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ(state.value("version").toInt(), 3);
    const QJsonArray accepted = state.value("accepted").toArray();
    ASSERT_EQ(accepted.size(), 1);
    EXPECT_EQ(accepted[0].toObject().value("priority").toString(), "haute");
    const QJsonObject signedChange = QJsonDocument::fromJson(lines[1]).object();
    EXPECT_EQ(signedChange.value("event").toString(), "signed");
    EXPECT_EQ(signedChange.value("by").toString(), "cabinet");
}

// A change the record could not write (the disk refused it) is written when the company is
// left; when the disk still refuses it then, the user is told, and it stays held for the end of
// the run, which writes it.
TEST_F(SendRecordTest, WhatTheRecordCouldNotWriteIsWrittenWhenTheCompanyIsLeft)
{
    TWorkspaceManager workspaces;
    TSupportedFileTables tables;
    auto dialog = std::make_shared<TQynRecordingDialog>();
    TQynDialogScope scope(dialog);
    const QString file = m_Company.Documents() + "/" + TSendRecord::FileName;
    const QString copy = m_Company.Root() + "/copy";
    ASSERT_TRUE(QDir().mkpath(copy));
    // What the disk holds, read apart from what this process holds.
    const auto owedOnDisk = [&] {
        QFile::remove(copy + "/" + TSendRecord::FileName);
        if (!QFile::copy(file, copy + "/" + TSendRecord::FileName))
            return QHash<QString, int>();
        return TSendRecord(copy).Unsummarised();
    };
    const TSendArchive archive(m_Company.Archive(), "BQ1", QDateTime::currentDateTime(),
                               TSendArchive::TeMetadataName::WithoutExtension);
    for (const bool bStillRefused : {false, true}) {
        SCOPED_TRACE(bStillRefused);
        dialog->Clear();
        TCompanySession session(workspaces, tables);
        CompanyChoice choice;
        choice.WorkingDir = m_Company.Root();
        choice.FirmId = "11";
        choice.CompanyId = "501";
        choice.CompanyName = "Boulangerie Martin";
        ASSERT_TRUE(session.Open(choice));
        const FileFaults::TScope faults;
        FileFaults::Fail(FileFaults::TeCall::Open, m_Company.Documents() + "/.~", ENOSPC);
        {
            TSendRecord record(m_Company.Documents());
            EXPECT_FALSE(record.RecordAccepted(m_Company.Tray("BQ1") + "/Parti.tif", {}, archive,
                                               false, "BQ1"));
        }
        if (!bStillRefused)
            FileFaults::Clear();
        EXPECT_TRUE(session.Close());
        FileFaults::Clear();
        if (!bStillRefused) {
            EXPECT_EQ(owedOnDisk().value("BQ1"), 1);
            EXPECT_TRUE(dialog->Requests().isEmpty());
            continue;
        }
        EXPECT_EQ(owedOnDisk().value("BQ1"), 1); // the first one only
        ASSERT_EQ(dialog->Requests().size(), 1);
        EXPECT_EQ(dialog->Requests()[0].Kind, TeQynDialogKind::Error);
        EXPECT_TRUE(dialog->Requests()[0].Message.startsWith(
            "Le registre des envois de la société Boulangerie Martin n'a pas pu être mis à jour."))
            << dialog->Requests()[0].Message.toStdString();
        EXPECT_TRUE(dialog->Requests()[0].Message.endsWith(
            "Le disque est plein : libérez de la place puis recommencez."));
        // Held still: the end of the run (the session's end) writes it, with no box once it can.
        EXPECT_EQ(TSendRecord::HeldFolders(), QStringList{m_Company.Documents()});
        TCompanySession::WriteHeldRecords();
        EXPECT_EQ(owedOnDisk().value("BQ1"), 2);
        EXPECT_EQ(dialog->Requests().size(), 1);
        EXPECT_TRUE(TSendRecord::HeldFolders().isEmpty());
    }
}

// Killed right after an archived document's .docref was deleted and before the index was
// written: its source stays counted. The next opening of the company recounts the references
// from the documents and frees the source that no document uses; the next send finishes the
// rest once.
TEST_F(SendRecordTest, OpeningRepairsCountsLeftByAKillAfterTheDocRef)
{
    MakeDocuments();
    const QString tray = m_Company.Tray("ACH") + "/Doc 1.tif";
    const QString source = m_Company.DSM()->GetSourceFilenameByRenderFilename(tray);
    ASSERT_TRUE(QFileInfo::exists(source));
    ASSERT_TRUE(Run("docref:1", true));
    EXPECT_FALSE(QFileInfo::exists(TFreeFileName::DocRefNameOf(tray)));
    EXPECT_TRUE(QFileInfo::exists(source)); // counted still: the index was not written

    TWorkspaceManager workspaces;
    TSupportedFileTables tables;
    TCompanySession session(workspaces, tables);
    CompanyChoice choice;
    choice.WorkingDir = m_Company.Root();
    choice.FirmId = "11";
    choice.CompanyId = "501";
    choice.CompanyName = "Boulangerie Martin";
    ASSERT_TRUE(session.Open(choice));
    EXPECT_FALSE(QFileInfo::exists(source));
    ExpectCountsMatchRecount(session.Repository(), m_Company.Temp(), m_Company.Documents());
    // Read back from the disk: the repair is in the index, not only in memory.
    ExpectCountsMatchRecount(
        TDocumentSourceManager::Load(m_Company.Temp(), false, m_Company.Documents()),
        m_Company.Temp(), m_Company.Documents());
    session.Close();

    ASSERT_TRUE(Run("none", false));
    ExpectAllSentOnceAndArchived();
}

// Counts wrong both ways and copies the index does not list: the repair sets each count to
// the pages that use its source and deletes the sources and copies that no document uses.
TEST_F(SendRecordTest, RepairSetsCountsBothWaysAndFreesUnusedSources)
{
    MakeDocuments();
    const auto dsm = m_Company.DSM();
    const QString unused =
        dsm->GetSourceFilenameByRenderFilename(m_Company.Tray("ACH") + "/Doc 1.tif");
    const QString low =
        dsm->GetSourceFilenameByRenderFilename(m_Company.Tray("VTE") + "/Doc 3.tif");
    const QString guidUnused = QFileInfo(unused).completeBaseName();
    const QString guidLow = QFileInfo(low).completeBaseName();
    // Doc 1 loses its .docref behind the index's back (count too high); Doc 3 uses its source
    // on 3 pages and the index says 2 (too low); two copies that no index lists.
    ASSERT_TRUE(QFile::remove(m_Company.Tray("ACH") + "/Doc 1.docref"));
    dsm->DeleteRef(guidLow);
    const auto newCopy = [&](const char *i_Ext) {
        return m_Company.Temp() + "/" + QUuid::createUuid().toString(QUuid::WithoutBraces) + i_Ext;
    };
    const QString orphanTif = newCopy(".tif");
    const QString orphanPdf = newCopy(".pdf");
    ASSERT_TRUE(QFile::copy(unused, orphanTif));
    WriteBytes(orphanPdf, "%PDF-1.4");
    ASSERT_TRUE(dsm->Save());

    auto repaired = TDocumentSourceManager::Load(m_Company.Temp(), false, m_Company.Documents());
    ASSERT_TRUE(repaired);
    ASSERT_EQ(repaired->Dictionary().at(guidLow)->GetRefCount(), 2);
    TTraceCapture trace(m_Company.Root() + "/trace.log");
    EXPECT_EQ(repaired->RepairCounts(), 4) << trace.Text().toStdString();
    for (const QString &file : {unused, orphanTif, orphanPdf})
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_TRUE(QFileInfo::exists(low));
    EXPECT_EQ(repaired->Dictionary().count(guidUnused), 0u);
    EXPECT_EQ(repaired->Dictionary().at(guidLow)->GetRefCount(), 3);
    EXPECT_EQ(repaired->RepairCounts(), 0); // nothing left to repair
    ExpectCountsMatchRecount(
        TDocumentSourceManager::Load(m_Company.Temp(), false, m_Company.Documents()),
        m_Company.Temp(), m_Company.Documents());
}

// A recorded acceptance is finished only for the tray file that was sent: another file under
// the same name (the sent document deleted, a new one dropped) is a new document; the record
// is forgotten, its count stays owed, and the new document stays in its tray to be sent.
TEST_F(SendRecordTest, AnotherFileUnderTheSentNameIsANewDocument)
{
    const QString tray = m_Company.Tray("BQ1") + "/Releve.tif";
    WriteTiff(tray, 1);
    const TSendArchive archive(m_Company.Archive(), "BQ1", QDateTime::currentDateTime(),
                               TSendArchive::TeMetadataName::WithoutExtension);
    {
        TSendRecord record(m_Company.Documents());
        ASSERT_TRUE(
            record.RecordAccepted(tray, TSendRecord::IdentityOf(tray), archive, false, "BQ1"));
        EXPECT_TRUE(record.IsAccepted(tray));
    }
    WriteTiff(tray, 2); // same name, other document
    const TSendContext context = ArchiveContext();
    TSendRecord record(m_Company.Documents());
    ASSERT_EQ(record.Accepted().size(), 1);
    EXPECT_FALSE(record.IsAccepted(tray));
    EXPECT_EQ(record.ArchiveAccepted(context), QStringList());
    EXPECT_TRUE(record.Accepted().isEmpty());
    EXPECT_EQ(record.Unsummarised().value("BQ1"), 1);
    EXPECT_TRUE(QFileInfo::exists(tray));
    EXPECT_TRUE(m_Company.ArchiveFiles().isEmpty());
}

// What a recorded document that cannot be finished leaves is told to the user, with its name
// and what to do, and the record stays: a read-only document whose stored source is gone.
TEST_F(SendRecordTest, LeftoverThatCannotBeArchivedIsTold)
{
    auto dialog = std::make_shared<TQynRecordingDialog>();
    TQynDialogScope scope(dialog);
    const QString source = m_Company.Root() + "/drop/Source.tif";
    WriteTiff(source, 1);
    const QString tray = m_Company.Tray("ACH") + "/Facture.tif";
    ASSERT_TRUE(QFile::copy(source, tray));
    ASSERT_TRUE(m_Company.DSM()->AddAFile(source, 1, 170, tray) != nullptr);
    const QString stored = m_Company.DSM()->GetSourceFilenameByRenderFilename(tray);
    const TSendArchive archive(m_Company.Archive(), "ACH", QDateTime::currentDateTime(),
                               TSendArchive::TeMetadataName::WithoutExtension);
    {
        TSendRecord record(m_Company.Documents());
        ASSERT_TRUE(
            record.RecordAccepted(tray, TSendRecord::IdentityOf(tray), archive, true, "ACH"));
    }
    ASSERT_TRUE(QFile::remove(stored));

    const TSendContext context = ArchiveContext();
    TSendRecord record(m_Company.Documents());
    EXPECT_EQ(record.ArchiveAccepted(context), QStringList());
    ASSERT_EQ(dialog->Requests().size(), 1);
    EXPECT_EQ(dialog->Requests()[0].Kind, TeQynDialogKind::Error);
    EXPECT_EQ(dialog->Requests()[0].Message,
              QString("Le document Facture.tif a déjà été reçu par la plateforme, mais son "
                      "fichier d'origine est introuvable : il ne peut pas être archivé. Il reste "
                      "dans sa bannette et ne sera plus envoyé. Vérifiez qu'il figure sur la "
                      "plateforme, puis supprimez-le de la bannette."));
    EXPECT_EQ(record.Accepted().size(), 1);
    EXPECT_TRUE(record.IsAccepted(tray)); // skipped by the sends until the user deletes it
    EXPECT_TRUE(QFileInfo::exists(tray));
    // Once the user deleted it from its tray, the record is done with.
    ASSERT_TRUE(QFile::remove(tray));
    EXPECT_EQ(record.ArchiveAccepted(context), QStringList());
    EXPECT_TRUE(record.Accepted().isEmpty());
    EXPECT_EQ(dialog->Requests().size(), 1);
}

// A recorded document whose copy and metadata are archived but whose tray file cannot be
// deleted (held by another program; here made immutable) is told to the user, named, with what
// to do; it stays recorded and leaves its tray at the next attempt, without an upload.
TEST_F(SendRecordTest, TrayFileThatCannotBeDeletedIsTold)
{
    auto dialog = std::make_shared<TQynRecordingDialog>();
    TQynDialogScope scope(dialog);
    const QString tray = m_Company.Tray("BQ1") + "/Releve.tif";
    WriteTiff(tray, 1);
    TAccountingDocMetadata metadata;
    metadata.Load(tray, false);
    ASSERT_TRUE(metadata.Save());
    const TSendArchive archive(m_Company.Archive(), "BQ1", QDateTime::currentDateTime(),
                               TSendArchive::TeMetadataName::WithoutExtension);
    {
        TSendRecord record(m_Company.Documents());
        ASSERT_TRUE(
            record.RecordAccepted(tray, TSendRecord::IdentityOf(tray), archive, false, "BQ1"));
    }
    QString archived;
    const TOutcome done = archive.Archive(tray, tray, {}, metadata, &archived);
    ASSERT_TRUE(done) << done.TraceText().toStdString();
    if (QProcess::execute("chattr", {"+i", tray}) != 0)
        GTEST_SKIP() << "no immutable files on this file system";
    struct TMutable
    {
        QString File;
        ~TMutable()
        {
            if (QFileInfo::exists(File))
                QProcess::execute("chattr", {"-i", File});
        }
    } undo{tray};

    const TSendContext context = ArchiveContext();
    TSendRecord record(m_Company.Documents());
    EXPECT_EQ(record.ArchiveAccepted(context), QStringList());
    ASSERT_EQ(dialog->Requests().size(), 1);
    EXPECT_EQ(dialog->Requests()[0].Kind, TeQynDialogKind::Error);
    EXPECT_EQ(dialog->Requests()[0].Message,
              QString("Le document Releve.tif a été envoyé et archivé, mais n'a pas pu être "
                      "retiré de sa bannette : il est peut-être ouvert dans un autre programme. "
                      "Fermez ce programme ; le document sera retiré au prochain envoi, sans "
                      "être envoyé à nouveau.\n"
                      "Le programme n'a pas le droit de lire ou d'écrire ce fichier ou son "
                      "dossier.\n"
                      "Détail technique : Operation not permitted"));
    EXPECT_TRUE(record.IsAccepted(tray));

    QProcess::execute("chattr", {"-i", tray});
    EXPECT_EQ(record.ArchiveAccepted(context), QStringList{tray});
    EXPECT_FALSE(QFileInfo::exists(tray));
    EXPECT_TRUE(record.Accepted().isEmpty());
    EXPECT_EQ(Names(archive.Folder()).size(), 1);
    EXPECT_EQ(dialog->Requests().size(), 1);
}
