/*
 * Carries one document of a send through preparation, upload, recording and archive. Send prepares
 * the file once (a read-only document's stored source, or the send conversion of the tray file in
 * a private temporary folder) and uploads it. On acceptance it records the document in the send
 * record before archiving it out of its tray. On failure it shows a balloon, then a question whose
 * answer retries, ignores or aborts. The object counts documents and notes whether any upload was
 * tried, and these decide the token check, so one object must serve a tray kind's documents in
 * order.
 */
#include "app/importsend/SendAttempt.h"

#include "app/acquire/SendRecord.h"
#include "app/acquire/SupportedFileTables.h"
#include "app/importsend/ImportSendUI.h"
#include "foundation/MessageFormat.h"
#include "foundation/QynDialog.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynNotifier.h"
#include "foundation/QynTranslate.h"
#include "foundation/qynFile.h"
#include "scanning/SendConverter.h"
#include "workspace/MyMetadata.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

TSendAttempt::TSendAttempt(TParams i_Params)
    : m_Params(std::move(i_Params))
{}

// Fills only what comes from the context and the three services; Table, UnpreparedFile,
// MaxFileSize and SendRecord keep their defaults (no table, Ask, no limit, no record) until the
// caller sets them.
TSendAttempt::TParams TSendAttempt::CommonParams(const TSendContext &i_Context,
                                                 ISendServer &zeServer, IImportSendUI &zeUI,
                                                 TQynNotifier *zeNotifier)
{
    TParams params;
    params.Server = &zeServer;
    params.UI = &zeUI;
    params.Notifier = zeNotifier;
    params.StrTempDir = i_Context.StrRepertoireTemp;
    params.DSM = i_Context.CurrentDSM;
    params.StrCompanyName = i_Context.StrCompanyName;
    return params;
}

// The limit is strict, and 0 or less means none: with 90,000,000 a file of 89,999,999 bytes passes
// and one of exactly 90,000,000 does not. An empty name, a folder or a file that cannot be opened
// for reading fails.
bool TSendAttempt::IsSendable(const QString &i_StrFile, qint64 i_MaxFileSize)
{
    QFile file(i_StrFile);
    if (i_StrFile.isEmpty() || !QFileInfo(i_StrFile).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    return i_MaxFileSize <= 0 || file.size() < i_MaxFileSize;
}

TSendAttempt::TFileToSend TSendAttempt::Prepare(const QString &i_StrTrayFile, bool i_bReadOnly,
                                                const QString &i_StrWorkDir) const
{
    TFileToSend file;
    if (i_bReadOnly) {
        // A read-only document travels as its stored source; only documents with page
        // references have one.
        if (m_Params.DSM && TSupportedFileTables::HasPageReferences(i_StrTrayFile))
            file.StrFile = m_Params.DSM->GetSourceFilenameByRenderFilename(i_StrTrayFile);
        // Set even when no source is found; the check below resets the whole result whenever
        // StrFile is empty, so an empty file never keeps bSource.
        file.bSource = true;
        if (file.StrFile.isEmpty())
            file.Why = TFailure::Of(TeFailureKind::MissingFile,
                                    QStringLiteral("%1: no stored original").arg(i_StrTrayFile));
    } else if (const TOutcome converted = TSendConverter::ConvertFileOnSend(
                   m_Params.Table, i_StrTrayFile, i_StrWorkDir, &file.StrFile);
               !converted) {
        file.Why = *converted.Failed();
    }
    // Every made file passes the size check; one that fails is dropped with a reading failure,
    // while an empty StrFile keeps the failure set above (missing source or failed conversion).
    if (!IsSendable(file.StrFile, m_Params.MaxFileSize)) {
        const TFailure why =
            file.StrFile.isEmpty()
                ? file.Why
                : TFailure::Reading(file.StrFile,
                                    QStringLiteral("%1: not readable, or past %2 bytes")
                                        .arg(file.StrFile)
                                        .arg(m_Params.MaxFileSize));
        file = {};
        file.Why = why;
    }
    // Only the document-management rule replaces an unprepared file by the tray file itself, with
    // bSource false and an empty failure; with Ask the empty result makes Send ask the conversion
    // question.
    if (file.StrFile.isEmpty() && m_Params.UnpreparedFile == TeUnpreparedFile::SendTrayFile)
        file = {i_StrTrayFile, false, {}};
    return file;
}

bool TSendAttempt::IsEnding() const
{
    return m_Params.UI != nullptr && m_Params.UI->IsAppClosing();
}

void TSendAttempt::NotifyError() const
{
    if (m_Params.Notifier)
        m_Params.Notifier->Error(
            qynTr("Envoi de document(s)"),
            TMessageFormat::Fill(QStringLiteral("%s : %s"),
                                 {m_Params.StrCompanyName,
                                  qynTr("une erreur est survenue et nécessite votre attention.")}));
}

TSendAttempt::TeResult TSendAttempt::Send(const QString &i_StrTrayFile, TMyMetadata &io_Metadata,
                                          TUploadRequest i_Upload, const TSendArchive &i_Archive)
{
    if (IsEnding())
        return TeResult::Stopped;
    // Counted once per document, not per retry, so m_iDocuments == 1 below holds for every retry
    // of the first document.
    ++m_iDocuments;
    // Conversions go to a private folder: a converted file can never replace another file of
    // the temporary folder (the repository's sources live there), and it goes with the folder.
    const QTemporaryDir work(m_Params.StrTempDir + QStringLiteral("/.send-XXXXXX"));
    // The work folder goes with its contents when Send returns, whatever the result. file keeps
    // the prepared file across turns, so a failed upload retries the same conversion while a
    // failed preparation is tried again.
    TFileToSend file;
    for (;;) {
        // Lets the UI handle pending events between attempts, so a close request is seen by the
        // check that follows.
        if (m_Params.UI)
            m_Params.UI->ProcessMessages();
        if (IsEnding())
            return TeResult::Stopped;
        if (file.StrFile.isEmpty())
            file = Prepare(i_StrTrayFile, io_Metadata.ReadOnly(), work.path());
        // A conversion or an upload cut by the end is no failure: nothing is told or asked.
        if (IsEnding())
            return TeResult::Stopped;
        int answer = QynDialogResult::Ignore;
        if (!file.StrFile.isEmpty()) {
            i_Upload.StrFile = file.StrFile;
            // Example: every retry of document 1 checks the token; document 2 checks it only if no
            // upload has been tried yet, as when document 1 failed its preparation.
            i_Upload.bCheckTokenBefore = m_iDocuments == 1 || !m_bUploadTried;
            m_bUploadTried = true;
            // Taken now: the record after the answer is then one write and one sync.
            const TSendRecord::TIdentity identity = m_Params.SendRecord
                                                        ? TSendRecord::IdentityOf(i_StrTrayFile)
                                                        : TSendRecord::TIdentity();
            const ISendServer::TeUpload upload = m_Params.Server->SendImage(i_Upload);
            if (upload == ISendServer::TeUpload::Sent) {
                // Before anything else: a run cut short from here on must neither send it
                // again nor lose its count.
                const TOutcome recorded =
                    m_Params.SendRecord
                        ? m_Params.SendRecord->RecordAccepted(i_StrTrayFile, identity, i_Archive,
                                                              file.bSource, i_Upload.StrIdJournal)
                        : TOutcome();
                // Out of its tray it cannot go twice, recorded or not.
                const bool bArchived = Archive(i_StrTrayFile, file, io_Metadata, i_Archive);
                // The archive was attempted before this check, so the document may already be out
                // of its tray; the send stops so that no other request goes out.
                if (!recorded) {
                    TellSendRecordFailed(i_StrTrayFile, recorded);
                    return TeResult::SendRecordFailed;
                }
                // The record keeps what it could not write (TSendRecord): the next send finds the
                // document archived and only forgets it, with no new upload.
                if (TOutcome done = bArchived && m_Params.SendRecord
                                        ? m_Params.SendRecord->RecordArchived(i_StrTrayFile)
                                        : TOutcome();
                    !done)
                    QynTrace(QStringLiteral("!!! %1 archived, not yet in the send record: %2")
                                 .arg(i_StrTrayFile, done.TraceText()));
                return TeResult::Sent;
            }
            // A lost login ends the document with no balloon or question.
            if (upload == ISendServer::TeUpload::LoginLost)
                return TeResult::LoginLost;
            if (IsEnding())
                return TeResult::Stopped;
            NotifyError();
            // The server-error window's answer takes the place of the question; without a UI the
            // window is given null.
            answer = m_Params.Server->ShowLastError(m_Params.UI ? m_Params.UI->ServerErrorWindow()
                                                                : nullptr);
        } else {
            NotifyError();
            // Only a failed preparation under Ask reaches here; the text adds the failure's user
            // text, such as a read-only document's missing stored original.
            answer = TqynDialog::Retry(
                TMessageFormat::Fill(qynTr("Une erreur est survenue durant la conversion de %s."),
                                     {QFileInfo(i_StrTrayFile).fileName()}) +
                    QLatin1Char('\n') + file.Why.UserText() + QLatin1Char('\n') +
                    qynTr("Voulez-vous essayer à nouveau ?"),
                mbRetry);
        }
        if (answer == QynDialogResult::Abort)
            return TeResult::Aborted;
        // Retry loops to the top; Ignore, and any answer other than Abort or Retry, leaves the
        // document in its tray.
        if (answer != QynDialogResult::Retry)
            return TeResult::Ignored;
    }
}

void TSendAttempt::TellSendRecordFailed(const QString &i_StrTrayFile,
                                        const TOutcome &i_Failure) const
{
    TqynDialog::Error(i_Failure.Told(TMessageFormat::Fill(
        qynTr("Le document %s a été envoyé, mais le registre des envois n'a pas pu "
              "l'enregistrer : l'envoi est arrêté. Vérifiez l'espace libre du disque et vos "
              "droits sur le dossier de la société avant de relancer l'envoi."),
        {QFileInfo(i_StrTrayFile).fileName()})));
}

bool TSendAttempt::Archive(const QString &i_StrTrayFile, const TFileToSend &i_File,
                           TMyMetadata &io_Metadata, const TSendArchive &i_Archive) const
{
    // A read-only document keeps its source (with the source's extension); any other keeps its
    // tray file, not the conversion.
    const QString keep = i_File.bSource ? i_File.StrFile : i_StrTrayFile;
    // Example: a source "a.pdf" gives ".pdf"; a tray file gives an empty extension.
    const QString extension =
        i_File.bSource ? QLatin1Char('.') + QFileInfo(i_File.StrFile).suffix() : QString();
    return i_Archive.ArchiveAndRemove(keep, i_StrTrayFile, extension, io_Metadata, m_Params.DSM);
}
