/*
 * Sends every document in the current company's document-management tray folder to the server, one
 * at a time, each through a TSendAttempt that archives it. Files are listed by the table's
 * extensions, and those the send record already accepted are skipped. The loop stops at the
 * program's end, a lost login, an abort, a stop or a failed send record. The count is returned and
 * kept in m_iSent, and the closing notice and panel run on every return.
 */
#include "app/importsend/GEDTraySender.h"

#include "app/acquire/SendArchive.h"
#include "app/acquire/SendRecord.h"
#include "app/acquire/SupportedFileTables.h"
#include "app/importsend/ImportSendUI.h"
#include "app/importsend/SendAttempt.h"
#include "app/importsend/SendProgress.h"
#include "app/importsend/SendServer.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynNotifier.h"
#include "foundation/QynTranslate.h"
#include "foundation/qynFile.h"
#include "workspace/GED_Data.h"

TGEDTraySender::TGEDTraySender(const TSendContext &i_Context, ISendServer &zeServerGED,
                               const TSupportedFileTables &i_Tables, IImportSendUI &zeUI,
                               TQynNotifier *zeNotifier, TSendRecord *zeSendRecord)
    : m_Context(i_Context)
    , m_ServerGED(zeServerGED)
    , m_Tables(i_Tables)
    , m_UI(zeUI)
    , m_Notifier(zeNotifier)
    , m_SendRecord(zeSendRecord)
{}

int TGEDTraySender::SendGEDTray()
{
    const TSendArchive archive(m_Context.StrRepertoireArchivage, m_Context.StrGEDFolder,
                               QDateTime::currentDateTime(),
                               TSendArchive::TeMetadataName::WithExtension);
    // Each document's archive makes the folder again and tells the user when it cannot.
    if (TOutcome made = archive.CreateFolder(); !made)
        QynTrace(QStringLiteral("!!! %1").arg(made.TraceText()));

    QStringList extensions;
    m_Tables.GED().ExtensionList(&extensions);
    QStringList files;
    TqynFile::GetListFromPath(
        files, m_Context.StrRepertoireSociete + QLatin1Char('/') + m_Context.StrGEDFolder,
        &extensions, false);
    if (m_SendRecord)
        files.removeIf(
            [this](const QString &i_StrFile) { return m_SendRecord->IsAccepted(i_StrFile); });

    // count is a reference to m_iSent, so the member holds the running count even after an early
    // break, and TEnd reads it when it is destroyed.
    int &count = m_iSent;
    count = 0;
    struct TEnd
    {
        TGEDTraySender &S;
        const int &Count;
        // Runs on every return, including an empty folder: the panel always closes, while the
        // notice needs at least one sent document, m_bEndNotice and a notifier.
        ~TEnd()
        {
            if (Count > 0 && S.m_bEndNotice && S.m_Notifier)
                S.m_Notifier->Information(qynTr("Envoi de document(s)"),
                                          S.m_Context.CompanyNotice(qynTr("l'envoi est terminé.")));
            S.m_UI.ProgressClose(IImportSendUI::TeProgressPanel::Send);
        }
    } end{*this, count};

    const int n = static_cast<int>(files.size());
    if (n == 0)
        return 0;

    TSendAttempt::TParams params =
        TSendAttempt::CommonParams(m_Context, m_ServerGED, m_UI, m_Notifier);
    params.Table = &m_Tables.GED();
    params.UnpreparedFile = TSendAttempt::TeUnpreparedFile::SendTrayFile;
    params.SendRecord = m_SendRecord;
    TSendAttempt attempt(params);

    TSendProgress progress(m_UI, n);
    for (int q = 0; q < n; ++q) {
        if (m_UI.IsAppClosing()) {
            QynTrace(QStringLiteral("document-management send stopped by the end"));
            break;
        }
        progress.Step(q);
        // Each document gets its own metadata object: no field of another document can leak in.
        TGEDMetadata metadata;
        metadata.Load(files.at(q), true);
        TUploadRequest upload;
        upload.StrIdCabinet = m_Context.StrIdCabinetEnCours;
        upload.StrIdSociete = m_Context.StrCompanyId;
        upload.GEDMetadata = &metadata;
        const TSendAttempt::TeResult result = attempt.Send(files.at(q), metadata, upload, archive);
        if (result == TSendAttempt::TeResult::Sent)
            ++count;
        else if (result == TSendAttempt::TeResult::SendRecordFailed) {
            ++count;
            break;
        } else if (result == TSendAttempt::TeResult::LoginLost) {
            m_bLoginLost = true;
            break;
        } else if (result == TSendAttempt::TeResult::Aborted ||
                   result == TSendAttempt::TeResult::Stopped)
            break;
    }
    return count;
}
