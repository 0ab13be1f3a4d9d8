/*
 * The journal send: once the user confirms, the files of every journal folder are listed,
 * size-checked (read-only documents by their source too), filtered against the send record left by
 * earlier runs, and uploaded one by one through TSendAttempt; then the journal counts are
 * summarised and, unless the send aborted, the document-management tray is sent. TEnd's destructor
 * runs on every exit of the main block: it gives the single end-of-send notice, closes the send
 * panel, clears the send-running flag and ends the busy state. The send record is opened by
 * TakeOverEarlierRun, shared with the uploads, the summary and the tray sender, written back by
 * WriteHeldRecord and released before a lost login restarts the server.
 */
#include "app/importsend/JournalSender.h"

#include "app/acquire/SendArchive.h"
#include "app/acquire/SendRecord.h"
#include "app/acquire/SupportedFileTables.h"
#include "app/importsend/GEDTraySender.h"
#include "app/importsend/ImportSendUI.h"
#include "app/importsend/SendAttempt.h"
#include "app/importsend/SendProgress.h"
#include "app/importsend/SendServer.h"
#include "foundation/MessageFormat.h"
#include "foundation/QynDialog.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynNotifier.h"
#include "foundation/QynTranslate.h"
#include "foundation/qynFile.h"
#include "workspace/AccountingDoc_Data.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

// A metadata reader that shows no box: the size check only peeks at the read-only flag.
bool PeekReadOnly(const QString &i_StrTrayFile)
{
    TMyMetadata metadata(std::make_shared<TRecordingWorkspaceReporter>());
    // The reporter records instead of showing boxes; a load that throws counts as not read-only,
    // so such a file is judged by its own size alone.
    try {
        metadata.Load(i_StrTrayFile, true);
    } catch (const std::exception &) {
        return false;
    }
    return metadata.ReadOnly();
}

} // namespace

// The context is moved in; everything else is kept as a reference or pointer and must outlive the
// sender, and io_bEnvoiEnCours is set for the span of the send.
TJournalSender::TJournalSender(TSendContext i_Context, ISendServer &zeServer,
                               ISendServer *zeServerGED, const TSupportedFileTables &i_Tables,
                               IImportSendUI &zeUI, TQynNotifier *zeNotifier,
                               bool &io_bEnvoiEnCours)
    : m_Context(std::move(i_Context))
    , m_Server(zeServer)
    , m_ServerGED(zeServerGED)
    , m_Tables(i_Tables)
    , m_UI(zeUI)
    , m_Notifier(zeNotifier)
    , m_bEnvoiEnCours(io_bEnvoiEnCours)
{}

TJournalSender::~TJournalSender() = default;

bool TJournalSender::IsSendable(const QString &i_StrFile)
{
    // The limit is this sender's MaxFileSize, the same one handed to the uploads in SendList.
    return TSendAttempt::IsSendable(i_StrFile, MaxFileSize);
}

void TJournalSender::ListFilesToSend(QList<TSMyInfoFile> *i_List) const
{
    // A null list gets nothing; each listed file carries its journal id, which later selects the
    // book, the upload's journal and the archive folder.
    if (i_List == nullptr)
        return;
    QStringList extensions;
    m_Tables.Classic().ExtensionList(&extensions);
    for (const QString &journal : m_Context.JournalIds) {
        QStringList files;
        TqynFile::GetListFromPath(
            files, m_Context.StrRepertoireSociete + QLatin1Char('/') + journal, &extensions, false);
        for (const QString &file : files)
            i_List->append(TSMyInfoFile(file, journal));
    }
}

// Returns the short names of refused files; an empty result lets the send go on.
QStringList TJournalSender::RefusedBySize(const QList<TSMyInfoFile> &i_List) const
{
    QStringList refused;
    for (const TSMyInfoFile &info : i_List) {
        bool ok = IsSendable(info.StrFullFileName);
        // A read-only document goes as its source: that file must pass too (a missing source
        // is reported at its turn as a failed conversion).
        if (ok && PeekReadOnly(info.StrFullFileName) && m_Context.CurrentDSM) {
            const QString source =
                m_Context.CurrentDSM->GetSourceFilenameByRenderFilename(info.StrFullFileName);
            // An empty or missing source passes here: only an existing source that fails
            // IsSendable refuses the document.
            ok = source.isEmpty() || !QFileInfo::exists(source) || IsSendable(source);
        }
        if (!ok)
            refused.append(TqynMisc::ShortName(info.StrFullFileName));
    }
    return refused;
}

TSendOutcome TJournalSender::BtnEnvoyerClick()
{
    // Declining the question returns with bConfirmed false, so the flow's after-send recount does
    // not run.
    TSendOutcome outcome;
    if (TqynDialog::Question(qynTr("Voulez-vous envoyer tous les documents classés ?"), mbYes) !=
        QynDialogResult::Yes)
        return outcome;
    outcome.bConfirmed = true;

    QynTrace(QStringLiteral("SENDING START..."));
    // One timestamp for the whole run: every archive built in SendList uses it.
    m_dtSend = QDateTime::currentDateTime();
    QList<TSMyInfoFile> list;
    ListFilesToSend(&list);

    const QStringList refused = RefusedBySize(list);
    if (!refused.isEmpty()) {
        TqynDialog::Warning(qynTr("Impossible de procéder à l'envoi, car le(s) fichier(s) "
                                  "suivant(s) dépasse(nt) la taille autorisée :") +
                            QLatin1Char('\n') + refused.join(QLatin1Char('\n')));
        // Nothing was uploaded or started: bRefused also keeps the flow from recounting the trays.
        outcome.bRefused = true;
        return outcome;
    }

    // Runs only once the send really starts, after confirmation and the size check, before the
    // running flag is set.
    if (m_OnSendStart)
        m_OnSendStart();
    m_bEnvoiEnCours = true;
    if (m_Context.CompanyDataW)
        m_Context.CompanyDataW->BookList().ResultAllDocumentCount();
    m_UI.BeginBusy();

    // Whatever happens from here, the send ends cleanly (and then restarts when asked), with one
    // end-of-send notice when anything went: the summary, or a document-management document.
    std::optional<TGEDTraySender> ged;
    struct TEnd
    {
        TJournalSender &S;
        const TSendOutcome &Outcome;
        const std::optional<TGEDTraySender> &Ged;
        ~TEnd()
        {
            // The notice needs a summary sent or at least one document-management document; a null
            // notifier gives none.
            if ((Outcome.bSummarySent || (Ged && Ged->Sent() > 0)) && S.m_Notifier)
                S.m_Notifier->Information(qynTr("Envoi de document(s)"),
                                          S.m_Context.CompanyNotice(qynTr("l'envoi est terminé.")));
            QynTrace(QStringLiteral("SENDING END."));
            S.m_UI.ProgressClose(IImportSendUI::TeProgressPanel::Send);
            S.m_bEnvoiEnCours = false;
            S.m_UI.EndBusy();
        }
    };
    {
        TEnd end{*this, outcome, ged};
        // Returning here skips WriteHeldRecord and the restart; the record is released only when
        // the sender is destroyed.
        if (!TakeOverEarlierRun(list)) {
            outcome.bAborted = outcome.bSendRecordFailed = true;
            return outcome;
        }
        SendList(list, outcome);
        // Documents sent before an abort are archived already: the summary reports them too,
        // with what earlier runs accepted and never reported. Once the send record failed, nothing
        // more goes: a count it cannot record could be posted twice.
        // At the end of the program the counts stay owed: the next send reports them.
        if (!outcome.bSendRecordFailed && !outcome.bLoginLost && !m_UI.IsAppClosing() &&
            (outcome.iSent > 0 || HasCountsToReport()))
            SendSummary(outcome);
        // Only when nothing aborted, the context asks for the tray and a document-management
        // server was given; its own notice is off so TEnd gives one for the whole send.
        if (!outcome.bAborted && m_Context.bSendGEDTray && m_ServerGED != nullptr) {
            ged.emplace(m_Context, *m_ServerGED, m_Tables, m_UI, m_Notifier, m_SendRecord.get());
            ged->SetEndNotice(false);
            outcome.iGEDSent = ged->SendGEDTray();
            // A lost login from either part leads to the single restart below.
            outcome.bLoginLost = outcome.bLoginLost || ged->LoginLost();
        }
    }
    // Runs after TEnd's destructor, so an error box appears once the panel is closed and the
    // window is no longer busy.
    WriteHeldRecord(outcome);
    m_SendRecord.reset(); // open for the whole send, and only for it
    if (outcome.bLoginLost)
        m_Server.Restart();
    return outcome;
}

bool TJournalSender::TakeOverEarlierRun(QList<TSMyInfoFile> &io_List)
{
    // A non-empty ReadRefusal means the record file cannot be read; nothing is sent then, and an
    // Open failure stops likewise.
    m_SendRecord = std::make_unique<TSendRecord>(m_Context.StrRepertoireSociete);
    if (!m_SendRecord->ReadRefusal().isEmpty()) {
        TqynDialog::Error(
            TMessageFormat::Fill(
                qynTr("Le registre des envois %s ne peut pas être lu : %s. L'envoi est arrêté et "
                      "aucun document n'a été envoyé. Faites vérifier ce fichier par la personne "
                      "qui gère votre poste avant de relancer l'envoi."),
                {QDir::toNativeSeparators(m_SendRecord->FilePath()), m_SendRecord->ReadRefusal()}) +
            QLatin1Char('\n') + qynTr("Détail technique : ") + m_SendRecord->LastError());
        return false;
    }
    if (TOutcome opened = m_SendRecord->Open(); !opened) {
        TqynDialog::Error(opened.Told(TMessageFormat::Fill(
            qynTr("Le registre des envois %s ne peut pas être écrit : l'envoi est arrêté et "
                  "aucun document n'a été envoyé. Vérifiez l'espace libre du disque et vos "
                  "droits sur ce dossier, puis relancez l'envoi."),
            {QDir::toNativeSeparators(m_SendRecord->FilePath())})));
        return false;
    }
    // Documents accepted by earlier runs are archived now; the filter drops both those and any
    // still recorded as accepted.
    const QStringList archived = m_SendRecord->ArchiveAccepted(m_Context);
    // A document the platform has is never uploaded again, archived or not.
    io_List.removeIf([&](const TSMyInfoFile &i_Info) {
        return archived.contains(i_Info.StrFullFileName) ||
               m_SendRecord->IsAccepted(i_Info.StrFullFileName);
    });
    if (m_Context.CompanyDataW == nullptr)
        return true;
    // Counts accepted earlier but never summarised are added to their books so the next summary
    // posts them with this run's.
    const QHash<QString, int> &owed = m_SendRecord->Unsummarised();
    for (auto it = owed.cbegin(); it != owed.cend(); ++it) {
        // An unknown journal id loses nothing from the record here; its count is only traced.
        if (TBook *book = m_Context.CompanyDataW->BookList().GetBookById(it.key()))
            book->SetDocumentCount(book->DocumentCount() + it.value());
        else
            QynTrace(
                QStringLiteral("%1 document(s) of the journal %2 not reported: no such journal")
                    .arg(it.value())
                    .arg(it.key()));
    }
    return true;
}

// Any book with a count above zero makes a summary due, even when this run uploaded nothing.
bool TJournalSender::HasCountsToReport() const
{
    if (m_Context.CompanyDataW == nullptr)
        return false;
    const TBookList &books = m_Context.CompanyDataW->BookList();
    for (int i = 0; i < books.Count(); ++i)
        if (books.Item(i)->DocumentCount() > 0)
            return true;
    return false;
}

void TJournalSender::SendList(const QList<TSMyInfoFile> &i_List, TSendOutcome &io_Outcome)
{
    TSendAttempt::TParams params =
        TSendAttempt::CommonParams(m_Context, m_Server, m_UI, m_Notifier);
    params.Table = &m_Tables.Classic();
    params.UnpreparedFile = TSendAttempt::TeUnpreparedFile::Ask;
    params.MaxFileSize = MaxFileSize;
    params.SendRecord = m_SendRecord.get();
    TSendAttempt attempt(params);

    const int n = static_cast<int>(i_List.size());
    TSendProgress progress(m_UI, n);
    for (int i = 0; i < n; ++i) {
        const TSMyInfoFile &info = i_List.at(i);
        // An end stops the send here: the documents not reached stay in their trays, and no
        // failure is counted for them.
        if (m_UI.IsAppClosing()) {
            QynTrace(
                QStringLiteral("send stopped by the end: %1 document(s) not reached").arg(n - i));
            io_Outcome.bAborted = true;
            return;
        }
        progress.Step(i);
        // Counting documents from 1, the server is pinged before document number PingEvery, twice
        // PingEvery and so on: with i = PingEvery - 1, (i + 1) % PingEvery is 0.
        if ((i + 1) % PingEvery == 0)
            m_Server.Ping();

        // No company data or an unknown journal gives a null book: the upload's journal type is
        // empty and no count is kept.
        TBook *book = m_Context.CompanyDataW
                          ? m_Context.CompanyDataW->BookList().GetBookById(info.StrIdAffiliation)
                          : nullptr;
        TAccountingDocMetadata metadata;
        metadata.Load(info.StrFullFileName, true);
        TUploadRequest upload;
        upload.StrIdCabinet = m_Context.StrIdCabinetEnCours;
        upload.StrIdSociete = m_Context.StrCompanyId;
        upload.StrIdJournal = info.StrIdAffiliation;
        upload.StrTypeJournal = book ? book->TypeJ() : QString();
        upload.AccountingDocMetadata = &metadata;
        const TSendArchive archive(m_Context.StrRepertoireArchivage, info.StrIdAffiliation,
                                   m_dtSend, TSendArchive::TeMetadataName::WithoutExtension);

        const TSendAttempt::TeResult result =
            attempt.Send(info.StrFullFileName, metadata, upload, archive);
        // SendRecordFailed means the upload went but was not recorded: it is still counted as
        // sent, then the whole send stops.
        if (result == TSendAttempt::TeResult::Sent ||
            result == TSendAttempt::TeResult::SendRecordFailed) {
            ++io_Outcome.iSent;
            if (book)
                book->IncDocumentCount();
            if (result == TSendAttempt::TeResult::Sent)
                continue;
            io_Outcome.bSendRecordFailed = io_Outcome.bAborted = true;
            return;
        }
        if (result == TSendAttempt::TeResult::LoginLost) {
            io_Outcome.bLoginLost = true;
            io_Outcome.bAborted = true;
            return;
        }
        if (result == TSendAttempt::TeResult::Stopped) {
            QynTrace(QStringLiteral("send stopped by the end: %1 document(s) not sent").arg(n - i));
            io_Outcome.bAborted = true;
            return;
        }
        // Every other result counts as a failure; only Aborted stops the loop, the rest go on to
        // the next document.
        ++io_Outcome.iNotOk;
        QynTrace(QStringLiteral("l_iNbDocsNotOk: %1").arg(io_Outcome.iNotOk));
        if (result == TSendAttempt::TeResult::Aborted) {
            io_Outcome.bAborted = true;
            return;
        }
    }
}

void TJournalSender::SendSummary(TSendOutcome &io_Outcome)
{
    // Loops until the summary goes, the login is lost, or the user declines another try.
    for (;;) {
        const ISendServer::TeSummary result = m_Server.SendSummary(m_Context.CompanyDataW);
        if (result == ISendServer::TeSummary::Sent) {
            // No longer owed, before anything else.
            if (m_SendRecord && m_Context.CompanyDataW && !RecordSummarised()) {
                io_Outcome.bSendRecordFailed = io_Outcome.bAborted = true;
                return;
            }
            io_Outcome.bSummarySent = true; // the end of the send tells the user
            return;
        }
        if (result == ISendServer::TeSummary::LoginLost) {
            // Asking again cannot help: the counts stay owed and the program restarts once the
            // send has ended.
            io_Outcome.bLoginLost = io_Outcome.bAborted = true;
            return;
        }
        QString message = m_Server.LastRESTErrorStr() + QLatin1Char('\n') +
                          qynTr("Voulez-vous essayer à nouveau ?");
        const QString detail = m_Server.GetRestErrorDetail();
        if (!detail.isEmpty())
            message += QLatin1Char('\n') + qynTr("Informations techniques : ") + QLatin1Char('\n') +
                       detail;
        // Declining leaves bSummarySent false and the counts unsummarised in the record, so a
        // later send reports them.
        if (TqynDialog::Question(message, mbYes) != QynDialogResult::Yes)
            return;
    }
}

void TJournalSender::WriteHeldRecord(const TSendOutcome &i_Outcome)
{
    if (!m_SendRecord)
        return;
    // Without a record, as after a failed take-over, nothing is written.
    const TOutcome written = m_SendRecord->WriteHeld();
    // A send stopped by the record told the user already, and the program keeps what happened.
    if (written || i_Outcome.bSendRecordFailed)
        return;
    TqynDialog::Error(written.Told(TMessageFormat::Fill(
        qynTr("Le registre des envois %s n'a pas pu être mis à jour à la fin de l'envoi. Le "
              "programme garde ce qui a été envoyé et réessaiera en quittant la société ; "
              "libérez de la place sur le disque ou vérifiez vos droits sur ce dossier avant "
              "de fermer le programme."),
        {QDir::toNativeSeparators(m_SendRecord->FilePath())})));
}

bool TJournalSender::RecordSummarised()
{
    // Each book id maps to its current count, which holds both the counts owed from earlier runs
    // added at take-over and this run's uploads.
    QHash<QString, int> posted;
    const TBookList &books = m_Context.CompanyDataW->BookList();
    for (int i = 0; i < books.Count(); ++i)
        posted.insert(books.Item(i)->Id(), books.Item(i)->DocumentCount());
    const TOutcome recorded = m_SendRecord->RecordSummarised(posted);
    if (recorded)
        return true;
    TqynDialog::Error(
        recorded.Told(qynTr("Le récapitulatif a été envoyé, mais le registre des envois n'a pas "
                            "pu l'enregistrer : l'envoi est arrêté. Vérifiez l'espace libre du "
                            "disque et vos droits sur le dossier de la société avant de "
                            "relancer l'envoi.")));
    return false;
}
