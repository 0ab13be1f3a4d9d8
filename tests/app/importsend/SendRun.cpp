// One "Envoyer" of the test company in a process of its own, against a running stand-in, so that
// a test can kill a send where a crash or a power cut would stop it:
//
//   folianta_send_run <env.rest> <token cookie> <token> <company root> <stop>
//
// The company is <root>/Documents/11/501 (trays ACH, VTE, BQ1, GED), Temp/11/501 and
// Archivage/11/501, as the main-road tests lay it out. <stop>:
//   none            the send runs to its end (exit 0);
//   answer:K        SIGKILL at the end of the first data sync that follows the platform's answer
//                   accepting the K-th journal upload: the first thing the program makes durable
//                   after an answer must be its record in the send record;
//   ged-answer:K    the same for the K-th accepted upload of the document-management tray;
//   summary         SIGKILL when the summary request is about to go (every document archived);
//   summary-answer  SIGKILL at the end of the first data sync after the summary's 2xx answer;
//   docref:K        SIGKILL right after the K-th .docref file is unlinked (an archived document
//                   leaving its tray, before the repository's index says so).

#include "ImportSendTestSupport.h"

#include "app/acquire/SupportedFileTables.h"
#include "app/importsend/FileImporter.h"
#include "app/importsend/JournalSender.h"
#include "app/shell/RestSendServer.h"
#include "foundation/QynDialog.h"
#include "foundation/QynNotifier.h"
#include "platform/http/CurlHttpTransport.h"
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
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<bool> gKillOnSync{false};
std::atomic<int> gKillAtDocRef{0};

// The real transport; arms the kill once the chosen answer was read.
class TWatchingTransport : public IHttpTransport
{
public:
    TWatchingTransport(int i_iKillAfterUpload, bool i_bKillAfterSummary)
        : m_iKillAfterUpload(i_iKillAfterUpload)
        , m_bKillAfterSummary(i_bKillAfterSummary)
    {}
    bool Perform(const THttpRequest &i_Request, THttpResponse &o_Response) override
    {
        const bool bDone = m_Inner.Perform(i_Request, o_Response);
        const bool bAccepted = bDone && o_Response.StatusCode / 100 == 2;
        if (bAccepted && i_Request.Url.contains("send-documents")) {
            if (m_bKillAfterSummary)
                gKillOnSync = true;
        } else if (bAccepted && !i_Request.Form.empty() && ++m_iAccepted == m_iKillAfterUpload)
            gKillOnSync = true;
        return bDone;
    }
    void ClearCookies() override { m_Inner.ClearCookies(); }

private:
    TCurlHttpTransport m_Inner;
    int m_iKillAfterUpload;
    bool m_bKillAfterSummary;
    int m_iAccepted = 0;
};

// Stops the process when the summary is about to go.
class TStoppingServer : public ISendServer
{
public:
    TStoppingServer(ISendServer &zeInner, bool i_bKillAtSummary)
        : m_Inner(zeInner)
        , m_bKillAtSummary(i_bKillAtSummary)
    {}
    bool Ping() override { return m_Inner.Ping(); }
    TeUpload SendImage(const TUploadRequest &i_Request) override
    {
        return m_Inner.SendImage(i_Request);
    }
    TeSummary SendSummary(const TCompanyDataWrapper *i_CompanyData) override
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
    bool m_bKillAtSummary;
};

void KillIfArmed()
{
    if (gKillOnSync)
        ::kill(::getpid(), SIGKILL);
}

} // namespace

// Once armed, the process dies right after the first sync of any file or folder.
extern "C" int fsync(int i_Fd)
{
    const int result = static_cast<int>(::syscall(SYS_fsync, i_Fd));
    KillIfArmed();
    return result;
}

extern "C" int fdatasync(int i_Fd)
{
    const int result = static_cast<int>(::syscall(SYS_fdatasync, i_Fd));
    KillIfArmed();
    return result;
}

extern "C" int unlink(const char *i_Path)
{
    const int result = static_cast<int>(::syscall(SYS_unlinkat, AT_FDCWD, i_Path, 0));
    const std::string_view path(i_Path);
    if (result == 0 && path.size() > 7 && path.substr(path.size() - 7) == ".docref" &&
        gKillAtDocRef > 0 && --gKillAtDocRef == 0)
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
    const int killAfter = stop.startsWith("answer:") ? stop.mid(7).toInt() : 0;
    const int killAfterGED = stop.startsWith("ged-answer:") ? stop.mid(11).toInt() : 0;
    gKillAtDocRef = stop.startsWith("docref:") ? stop.mid(7).toInt() : 0;
    TFrmREST rest(std::make_shared<TWatchingTransport>(killAfter, stop == "summary-answer"));
    TFrmREST restGED(std::make_shared<TWatchingTransport>(killAfterGED, false));
    rest.SetURL(environment.URLScan());
    restGED.SetURL(environment.URLGED());
    rest.SetToken(args[2], args[3]);
    restGED.SetToken(args[2], args[3]);
    TUserInfo user;
    if (!rest.REST_GetUserInfo(user))
        return 4;
    TRestSendServer server(&rest);
    TRestSendServer serverGED(&restGED, &rest);
    TStoppingServer stopping(server, stop == "summary");
    TStoppingServer stoppingGED(serverGED, false);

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
