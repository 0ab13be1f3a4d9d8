// One "Envoyer" of the test company in a process of its own, against a running stand-in, so that
// a test can kill a send where a crash or a power cut would stop it:
//
//   folianta_send_run <env.rest> <token cookie> <token> <company root> <stop>
//
// The company is <root>/Documents/11/501 (trays ACH, VTE, BQ1, GED), Temp/11/501 and
// Archivage/11/501, as the main-road tests lay it out. <stop>:
//   none        the send runs to its end (exit 0);
//   recorded:K  SIGKILL right after the K-th accepted journal upload reached the disk in the send
//               journal (its last step syncs the company folder), before its archive;
//   ged-recorded:K  the same for the K-th accepted upload of the document-management tray;
//   summary     SIGKILL when the summary request is about to go (every document archived).

#include "ImportSendTestSupport.h"

#include "app/importsend/FileImporter.h"
#include "app/importsend/JournalSender.h"
#include "app/importsend/SupportedFileTables.h"
#include "app/shell/RestSendServer.h"
#include "foundation/QynDialog.h"
#include "foundation/QynNotifier.h"
#include "scanning/SendConverter.h"
#include "server/EnvironmentManager.h"
#include "server/f_REST.h"
#include "workspace/CompanyDataWrapper.h"
#include "workspace/DocumentSourceManager.h"
#include "workspace/User.h"

#include <QCoreApplication>
#include <QDir>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<bool> gKillOnFolderSync{false};

// Counts accepted uploads; stops the process where the test asked.
class TStoppingServer : public ISendServer
{
public:
    TStoppingServer(ISendServer &zeInner, int i_iKillAfter, bool i_bKillAtSummary)
        : m_Inner(zeInner)
        , m_iKillAfter(i_iKillAfter)
        , m_bKillAtSummary(i_bKillAtSummary)
    {}
    bool Ping() override { return m_Inner.Ping(); }
    TeUpload SendImage(const TUploadRequest &i_Request) override
    {
        const TeUpload result = m_Inner.SendImage(i_Request);
        if (result == TeUpload::Sent && ++m_iAccepted == m_iKillAfter)
            gKillOnFolderSync = true;
        return result;
    }
    bool SendSummary(const TCompanyDataWrapper *i_CompanyData) override
    {
        if (m_bKillAtSummary)
            ::kill(::getpid(), SIGKILL);
        return m_Inner.SendSummary(i_CompanyData);
    }
    int ShowLastError(IServerResponseView *i_Window) override
    {
        return m_Inner.ShowLastError(i_Window);
    }
    QString LastRESTErrorStr() const override { return m_Inner.LastRESTErrorStr(); }
    QString GetRestErrorDetail() const override { return m_Inner.GetRestErrorDetail(); }
    void Restart() override { m_Inner.Restart(); }

private:
    ISendServer &m_Inner;
    int m_iKillAfter;
    bool m_bKillAtSummary;
    int m_iAccepted = 0;
};

} // namespace

// The send journal's last step for a record is the sync of the company folder: once armed, the
// first folder sync of the process is that record, and the process dies right after it.
extern "C" int fsync(int i_Fd)
{
    const int result = static_cast<int>(::syscall(SYS_fsync, i_Fd));
    struct stat st
    {};
    if (gKillOnFolderSync && ::fstat(i_Fd, &st) == 0 && S_ISDIR(st.st_mode))
        ::kill(::getpid(), SIGKILL);
    return result;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: folianta_send_run <env> <cookie> <token> <root> <stop>\n");
        return 2;
    }
    const QString root = args[4];
    const QString stop = args[5];
    const QString documents = root + "/Documents/11/501";
    const QString temp = root + "/Temp/11/501";
    const QString archive = root + "/Archivage/11/501";

    TEnvironmentManager environment;
    if (!environment.LoadFromFile(args[1]))
        return 3;
    TFrmREST rest;
    TFrmREST restGED;
    rest.SetURL(environment.URLScan());
    restGED.SetURL(environment.URLGED());
    rest.SetToken(args[2], args[3]);
    restGED.SetToken(args[2], args[3]);
    TUserInfo user;
    if (!rest.REST_GetUserInfo(user))
        return 4;
    TRestSendServer server(&rest);
    TRestSendServer serverGED(&restGED, &rest);
    const int killAfter = stop.startsWith("recorded:") ? stop.mid(9).toInt() : 0;
    const int killAfterGED = stop.startsWith("ged-recorded:") ? stop.mid(13).toInt() : 0;
    TStoppingServer stopping(server, killAfter, stop == "summary");
    TStoppingServer stoppingGED(serverGED, killAfterGED, false);

    TRecordingImportSendUI ui;
    TQynRecordingNotifier notifier;
    auto dialog = std::make_shared<TQynRecordingDialog>();
    dialog->QueueAnswer(QynDialogResult::Yes);
    TQynDialogScope dialogScope(dialog);

    const TDocumentSourceManagerPtr dsm = TDocumentSourceManager::Load(temp, true, documents);
    TFileImporter importer(&ui, &notifier);
    importer.SetRepository([dsm] { return IDSMPtr(dsm); });
    TSendConverter converter(TSendIdentity{"anne.durand@example.test", "Folianta", "1.0.0"}, {},
                             {});
    TSupportedFileHandlers handlers;
    importer.AddImportHandlers(handlers);
    handlers.ConvertOnSend_BlackAndWhite = converter.BlackAndWhiteHandler();
    handlers.ConvertOnSend_Color = converter.ColorHandler();
    TSupportedFileTables tables;
    tables.RegisterSupportedFiles(handlers);

    TCompanyDataWrapper companyData{"501", "Boulangerie Martin", "BM001"};
    companyData.BookList().Add("ACH", "Achats", "A");
    companyData.BookList().Add("VTE", "Ventes", "V");
    companyData.BookList().Add("BQ1", "Banque", "BS");
    TSendContext context;
    context.StrRepertoireSociete = documents;
    context.StrRepertoireTemp = temp;
    context.StrRepertoireArchivage = archive;
    context.StrIdCabinetEnCours = "11";
    context.StrCompanyId = "501";
    context.StrCompanyName = "Boulangerie Martin";
    context.JournalIds = {"ACH", "VTE", "BQ1"};
    context.CompanyDataW = &companyData;
    context.CurrentDSM = dsm;
    context.bSendGEDTray = true;

    bool bEnvoiEnCours = false;
    TJournalSender sender(context, stopping, &stoppingGED, tables, ui, &notifier, bEnvoiEnCours);
    const TSendOutcome outcome = sender.BtnEnvoyerClick();
    std::printf("sent=%d ged=%d summary=%d\n", outcome.iSent, outcome.iGEDSent,
                outcome.bSummarySent ? 1 : 0);
    return outcome.bConfirmed ? 0 : 5;
}
