#include "app/importsend/JournalSender.h"

#include "app/importsend/GEDTraySender.h"
#include "app/importsend/RoadFormat.h"
#include "app/importsend/RoadUserInterface.h"
#include "app/importsend/SendArchive.h"
#include "app/importsend/SendProgress.h"
#include "app/importsend/SupportedFileTables.h"
#include "foundation/QynDialog.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynNotifier.h"
#include "foundation/QynTranslate.h"
#include "foundation/qynFile.h"
#include "scanning/SendConverter.h"
#include "server/f_REST.h"
#include "workspace/AccountingDoc_Data.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QString ShortName(const QString &i_StrFile)
{
    return QFileInfo(i_StrFile).fileName();
}

// A metadata reader that shows no box: the size check only peeks at the read-only flag.
bool PeekReadOnly(const QString &i_StrTrayFile)
{
    TMyMetadata metadata(std::make_shared<TRecordingWorkspaceReporter>());
    try {
        metadata.Load(i_StrTrayFile, true);
    } catch (const std::exception &) {
        return false;
    }
    return metadata.ReadOnly();
}

} // namespace

TJournalSender::TJournalSender(TSendContext i_Context, TFrmREST &zeRest, TFrmREST *zeRestGED,
                               const TSupportedFileTables &i_Tables, IRoadUserInterface &zeUI,
                               TQynNotifier *zeNotifier)
    : m_Context(std::move(i_Context))
    , m_Rest(zeRest)
    , m_RestGED(zeRestGED)
    , m_Tables(i_Tables)
    , m_UI(zeUI)
    , m_Notifier(zeNotifier)
{}

bool TJournalSender::IsSendable(const QString &i_StrFile)
{
    QFile file(i_StrFile);
    if (i_StrFile.isEmpty() || !QFileInfo(i_StrFile).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    return file.size() < MaxFileSize;
}

void TJournalSender::ListFilesToSend(QList<TSMyInfoFile> *i_List) const
{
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
            ok = source.isEmpty() || !QFileInfo::exists(source) || IsSendable(source);
        }
        if (!ok)
            refused.append(ShortName(info.StrFullFileName));
    }
    return refused;
}

TSendOutcome TJournalSender::BtnEnvoyerClick()
{
    TSendOutcome outcome;
    if (TqynDialog::Question(qynTr("Voulez-vous envoyer tous les documents classés ?"), mbYes) !=
        QynDialogResult::Yes)
        return outcome;
    outcome.bConfirmed = true;

    QynTrace(QStringLiteral("SENDING START..."));
    m_dtSend = QDateTime::currentDateTime();
    QList<TSMyInfoFile> list;
    ListFilesToSend(&list);

    const QStringList refused = RefusedBySize(list);
    if (!refused.isEmpty()) {
        TqynDialog::Warning(qynTr("Impossible de procéder à l'envoi, car le(s) fichier(s) "
                                  "suivant(s) dépasse(nt) la taille autorisée :") +
                            QLatin1Char('\n') + refused.join(QLatin1Char('\n')));
        outcome.bRefused = true;
        return outcome;
    }

    m_bEnvoiEnCours = true;
    m_bRestartAsked = false;
    m_bUploadTried = false;
    if (m_Context.CompanyDataW)
        m_Context.CompanyDataW->BookList().ResultAllDocumentCount();
    m_UI.BeginBusy();
    // A failed token check only records the wish to restart; the send ends first.
    m_Rest.SetRestartHook([this]() { m_bRestartAsked = true; });

    // Whatever happens from here, the send ends cleanly (and then restarts when asked).
    struct TEnd
    {
        TJournalSender &S;
        ~TEnd()
        {
            QynTrace(QStringLiteral("SENDING END."));
            S.m_UI.ProgressClose(IRoadUserInterface::TeProgressPanel::Send);
            S.m_Rest.SetRestartHook(S.m_Context.RestartOrDefault());
            S.m_bEnvoiEnCours = false;
            S.m_UI.EndBusy();
        }
    };
    {
        TEnd end{*this};
        SendList(list, outcome);
        // Documents sent before an abort are archived already: the summary reports them too.
        if (outcome.iSent > 0)
            SendSummary(outcome);
        if (!outcome.bAborted && m_Context.bSendGEDTray && m_RestGED != nullptr) {
            TGEDTraySender ged(m_Context, m_Rest, *m_RestGED, m_Tables, m_UI, m_Notifier);
            outcome.iGEDSent = ged.SendGEDTray();
            outcome.bLoginLost = outcome.bLoginLost || ged.LoginLost();
        }
    }
    if (outcome.bLoginLost)
        m_Context.RestartOrDefault()();
    return outcome;
}

void TJournalSender::SendList(const QList<TSMyInfoFile> &i_List, TSendOutcome &io_Outcome)
{
    const int n = static_cast<int>(i_List.size());
    TSendProgress progress(m_UI, n);
    for (int i = 0; i < n; ++i) {
        progress.Step(i);
        m_UI.ProcessMessages();
        if ((i + 1) % PingEvery == 0)
            m_Rest.REST_Ping();
        if (SendOne(i_List.at(i), i, io_Outcome) == QynDialogResult::Abort ||
            io_Outcome.bLoginLost) {
            io_Outcome.bAborted = true;
            break;
        }
    }
}

int TJournalSender::SendOne(const TSMyInfoFile &i_Info, int i_Index, TSendOutcome &io_Outcome)
{
    const QString &tray = i_Info.StrFullFileName;
    TBook *book = m_Context.CompanyDataW
                      ? m_Context.CompanyDataW->BookList().GetBookById(i_Info.StrIdAffiliation)
                      : nullptr;
    const QString journalType = book ? book->TypeJ() : QString();
    TAccountingDocMetadata metadata;
    metadata.Load(tray, true);
    const bool bReadOnly = metadata.ReadOnly();

    // Conversions go to a private folder: a converted file can never replace another file of
    // the temporary folder (the repository's sources live there).
    const QTemporaryDir work(m_Context.StrRepertoireTemp + QStringLiteral("/.send-XXXXXX"));
    int result = QynDialogResult::Retry;
    bool sent = false;
    QString sentFile;
    do {
        QString file;
        bool temporary = false;
        if (bReadOnly) {
            // A read-only document travels as its stored source; without one it cannot go.
            if (m_Context.CurrentDSM && TSupportedFileTables::HasPageReferences(tray))
                file = m_Context.CurrentDSM->GetSourceFilenameByRenderFilename(tray);
        } else {
            file = TSendConverter::ConvertFileOnSend(&m_Tables.Classic(), tray, work.path());
            temporary = !file.isEmpty() && file != tray;
        }
        const bool present = IsSendable(file);
        if (present) {
            sent = m_Rest.REST_SendImage(m_Context.StrIdCabinetEnCours, m_Context.StrCompanyId,
                                         i_Info.StrIdAffiliation, journalType, file, &metadata,
                                         nullptr, i_Index == 0 || !m_bUploadTried);
            m_bUploadTried = true;
            if (!sent && m_bRestartAsked) {
                io_Outcome.bLoginLost = true;
                result = QynDialogResult::Abort;
            }
        }
        if (!sent && !io_Outcome.bLoginLost) {
            if (m_Notifier)
                m_Notifier->Error(qynTr("Envoi de document(s)"),
                                  m_Context.CompanyNotice(qynTr(
                                      "une erreur est survenue et nécessite votre attention.")));
            if (present)
                result = m_Rest.ErrorMsgShowModal(m_UI.ServerErrorWindow());
            else
                result = TqynDialog::Retry(
                    TRoadFormat::Format(
                        qynTr("Une erreur est survenue durant la conversion de %s."),
                        {ShortName(tray)}) +
                        QLatin1Char('\n') + qynTr("Voulez-vous essayer à nouveau ?"),
                    mbRetry);
            if (result != QynDialogResult::Retry) {
                ++io_Outcome.iNotOk;
                QynTrace(QStringLiteral("l_iNbDocsNotOk: %1").arg(io_Outcome.iNotOk));
            }
        }
        if (sent)
            sentFile = file;
        if (temporary && QFileInfo::exists(file))
            qynSystem::ForceDeleteFile(file);
    } while (!sent && result == QynDialogResult::Retry);

    if (!sent)
        return result;

    const TSendArchive archive(m_Context.StrRepertoireArchivage, i_Info.StrIdAffiliation, m_dtSend,
                               TSendArchive::TeMetadataName::WithoutExtension);
    const QString keep = bReadOnly ? sentFile : tray;
    const QString extension =
        bReadOnly ? QLatin1Char('.') + QFileInfo(sentFile).suffix() : QString();
    archive.ArchiveAndRemove(keep, tray, extension, metadata, m_Context.CurrentDSM);
    ++io_Outcome.iSent;
    if (book)
        book->IncDocumentCount();
    return result;
}

void TJournalSender::SendSummary(TSendOutcome &io_Outcome)
{
    for (;;) {
        if (m_Rest.REST_SendMail(m_Context.CompanyDataW)) {
            io_Outcome.bSummarySent = true;
            if (m_Notifier)
                m_Notifier->Information(qynTr("Envoi de document(s)"),
                                        m_Context.CompanyNotice(qynTr("l'envoi est terminé.")));
            return;
        }
        QString message =
            m_Rest.LastRESTErrorStr + QLatin1Char('\n') + qynTr("Voulez-vous essayer à nouveau ?");
        const QString detail = m_Rest.GetRestErrorDetail();
        if (!detail.isEmpty())
            message += QLatin1Char('\n') + qynTr("Informations techniques : ") + QLatin1Char('\n') +
                       detail;
        if (TqynDialog::Question(message, mbYes) != QynDialogResult::Yes)
            return;
    }
}
