#include "app/importsend/GEDTraySender.h"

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
#include "workspace/GED_Data.h"

#include <QFileInfo>
#include <QTemporaryDir>

TGEDTraySender::TGEDTraySender(const TSendContext &i_Context, TFrmREST &zeRest, TFrmREST &zeRestGED,
                               const TSupportedFileTables &i_Tables, IRoadUserInterface &zeUI,
                               TQynNotifier *zeNotifier)
    : m_Context(i_Context)
    , m_Rest(zeRest)
    , m_RestGED(zeRestGED)
    , m_Tables(i_Tables)
    , m_UI(zeUI)
    , m_Notifier(zeNotifier)
{}

int TGEDTraySender::SendGEDTray()
{
    m_dtSend = QDateTime::currentDateTime();
    const QString trayDir =
        m_Context.StrRepertoireSociete + QLatin1Char('/') + m_Context.StrGEDFolder;
    TSendArchive(m_Context.StrRepertoireArchivage, m_Context.StrGEDFolder, m_dtSend,
                 TSendArchive::TeMetadataName::WithExtension)
        .CreateFolder();

    QStringList extensions;
    m_Tables.GED().ExtensionList(&extensions);
    QStringList files;
    TqynFile::GetListFromPath(files, trayDir, &extensions, false);

    int count = 0;
    m_RestGED.SetRestartHook([this]() { m_bRestartAsked = true; });
    struct TEnd
    {
        TGEDTraySender &S;
        const int &Count;
        ~TEnd()
        {
            if (Count > 0 && S.m_Notifier)
                S.m_Notifier->Information(qynTr("Envoi de document(s)"),
                                          S.m_Context.CompanyNotice(qynTr("l'envoi est terminé.")));
            S.m_UI.ProgressClose(IRoadUserInterface::TeProgressPanel::Send);
            S.m_RestGED.SetRestartHook(S.m_Context.RestartOrDefault());
        }
    } end{*this, count};

    const int n = static_cast<int>(files.size());
    if (n == 0)
        return 0;
    TSendProgress progress(m_UI, n);
    for (int q = 0; q < n; ++q) {
        progress.Step(q);
        bool abort = false;
        if (SendOne(files.at(q), q, abort))
            ++count;
        if (abort)
            break;
    }
    return count;
}

bool TGEDTraySender::SendOne(const QString &i_StrTrayFile, int i_Index, bool &o_bAbort)
{
    // Each document gets its own metadata object: no field of another document can leak in.
    TGEDMetadata metadata;
    metadata.Load(i_StrTrayFile, true);

    // Conversions go to a private folder (see the journal send).
    const QTemporaryDir work(m_Context.StrRepertoireTemp + QStringLiteral("/.send-XXXXXX"));
    QString file;
    bool temporary = false;
    bool sendsSource = false;
    if (metadata.ReadOnly() && m_Context.CurrentDSM &&
        TSupportedFileTables::HasPageReferences(i_StrTrayFile)) {
        file = m_Context.CurrentDSM->GetSourceFilenameByRenderFilename(i_StrTrayFile);
        sendsSource = !file.isEmpty() && QFileInfo(file).isFile();
    }
    if (!sendsSource) {
        // A conversion that fails (or a read-only document without its source) sends the
        // tray file itself.
        file = metadata.ReadOnly()
                   ? QString()
                   : TSendConverter::ConvertFileOnSend(&m_Tables.GED(), i_StrTrayFile, work.path());
        if (file.isEmpty() || !QFileInfo(file).isFile())
            file = i_StrTrayFile;
        temporary = file != i_StrTrayFile;
    }

    int result = QynDialogResult::Retry;
    bool sent = false;
    do {
        m_UI.ProcessMessages();
        m_RestGED.DrainSurvivalInfos(&m_Rest);
        sent =
            m_RestGED.REST_SendImage(m_Context.StrIdCabinetEnCours, m_Context.StrCompanyId,
                                     QString(), QString(), file, nullptr, &metadata, i_Index == 0);
        if (sent)
            break;
        if (m_bRestartAsked) {
            m_bLoginLost = true;
            o_bAbort = true;
            break;
        }
        if (m_Notifier)
            m_Notifier->Error(qynTr("Envoi de document(s)"),
                              m_Context.CompanyNotice(
                                  qynTr("une erreur est survenue et nécessite votre attention.")));
        result = m_RestGED.ErrorMsgShowModal(m_UI.ServerErrorWindow());
        if (result == QynDialogResult::Abort)
            o_bAbort = true;
    } while (result == QynDialogResult::Retry);

    if (temporary && QFileInfo::exists(file))
        qynSystem::ForceDeleteFile(file);
    if (!sent)
        return false;

    const TSendArchive archive(m_Context.StrRepertoireArchivage, m_Context.StrGEDFolder, m_dtSend,
                               TSendArchive::TeMetadataName::WithExtension);
    const QString keep = sendsSource ? file : i_StrTrayFile;
    const QString extension = sendsSource ? QLatin1Char('.') + QFileInfo(file).suffix() : QString();
    archive.ArchiveAndRemove(keep, i_StrTrayFile, extension, metadata, m_Context.CurrentDSM);
    return true;
}
