// The window in which a kill loses track of what the platform accepted: from the moment the
// client has read the platform's answer to an upload (the transport returns it) to the end of
// the data sync that puts its entry in the send record; the same for the summary's answer.
// Sends N read-only documents (default 50, sent as their stored sources, no conversion) of one
// journal tray to the stand-in platform (a child process) through the real send, and prints
// the median, 90th percentile and extremes, with what was synced first after each answer.
//
//   bench_send_record_window [documents] [working folder (default: a temporary folder)] [pump ms]
//
// [pump ms]: what each pump of the user interface during a transfer costs (a repaint of the
// real window; default 0), to show that none falls in the window.

#include "BenchSendContext.h"
#include "StandinProcess.h"
#include "app/acquire/SendRecord.h"
#include "app/acquire/SupportedFileTables.h"
#include "app/importsend/ImportSendUI.h"
#include "app/importsend/JournalSender.h"
#include "app/shell/RestSendServer.h"
#include "foundation/QynDialog.h"
#include "foundation/QynNotifier.h"
#include "platform/http/CurlHttpTransport.h"
#include "server/EnvironmentManager.h"
#include "server/f_REST.h"
#include "workspace/AccountingDoc_Data.h"
#include "workspace/CompanyDataWrapper.h"
#include "workspace/DocumentSourceManager.h"
#include "workspace/User.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

// Set when an answer was read; the first sync after it closes the window.
std::atomic<bool> gAnswerPending{false};
TClock::time_point gAnswerAt;
bool gSummaryAnswer = false;
int gFromLastByte = 0; // answers timed from their last byte (not from the transport's return)
TClock::time_point gSyncStart;
struct TWindow
{
    double ms;
    double msBeforeSync; // of which before the sync started: the program's own part
    bool bRecord;        // the first sync was the send record's
};
std::vector<TWindow> gUploads;
std::vector<TWindow> gSummaries;

bool IsSendRecord(int i_Fd)
{
    char link[4096];
    const ssize_t n = ::readlink(
        QByteArray("/proc/self/fd/" + QByteArray::number(i_Fd)).constData(), link, sizeof link - 1);
    return n > 0 && QByteArray(link, int(n)).endsWith(TSendRecord::FileName.toUtf8());
}

double MsSince(TClock::time_point i_Start, TClock::time_point i_End = TClock::now())
{
    return std::chrono::duration<double, std::milli>(i_End - i_Start).count();
}

void SyncDone(int i_Fd)
{
    if (!gAnswerPending.exchange(false))
        return;
    (gSummaryAnswer ? gSummaries : gUploads)
        .push_back({MsSince(gAnswerAt), MsSince(gAnswerAt, gSyncStart), IsSendRecord(i_Fd)});
}

class TTimingTransport : public IHttpTransport
{
public:
    bool Perform(const THttpRequest &i_Request, THttpResponse &o_Response) override
    {
        // The answer is read when its last byte is in (the progress says so), else when the
        // transport returns.
        THttpRequest request = i_Request;
        TClock::time_point complete{};
        request.Progress = [&complete, inner = i_Request.Progress](qint64 i_Now, qint64 i_Total) {
            if (i_Total > 0 && i_Now >= i_Total && complete == TClock::time_point{})
                complete = TClock::now();
            return !inner || inner(i_Now, i_Total);
        };
        const bool bDone = m_Inner.Perform(request, o_Response);
        if (bDone && o_Response.StatusCode / 100 == 2 &&
            (!i_Request.Form.empty() || i_Request.Url.contains("send-documents"))) {
            gSummaryAnswer = i_Request.Form.empty();
            gAnswerAt = complete == TClock::time_point{} ? TClock::now() : complete;
            gFromLastByte += complete != TClock::time_point{};
            gAnswerPending = true;
        }
        return bDone;
    }
    void ClearCookies() override { m_Inner.ClearCookies(); }

private:
    TCurlHttpTransport m_Inner;
};

class TQuietUI : public IImportSendUI
{
public:
    IServerResponseView *ServerErrorWindow() override { return nullptr; }
    void ProgressOpen(TeProgressPanel, const QString &, int) override {}
    void ProgressStep(TeProgressPanel, const QString &) override {}
    void ProgressCaption(TeProgressPanel, const QString &) override {}
    void ProgressClose(TeProgressPanel) override {}
    void BeginBusy() override {}
    void EndBusy() override {}
    void ProcessMessages() override {}
    bool IsAppClosing() override { return false; }
};

void Print(const char *i_Name, std::vector<TWindow> i_Windows)
{
    if (i_Windows.empty()) {
        std::printf("%-18s: none measured\n", i_Name);
        return;
    }
    const auto recorded = std::count_if(i_Windows.cbegin(), i_Windows.cend(),
                                        [](const TWindow &i_W) { return i_W.bRecord; });
    std::vector<double> before;
    for (const TWindow &window : i_Windows)
        before.push_back(window.msBeforeSync);
    std::sort(before.begin(), before.end());
    std::sort(i_Windows.begin(), i_Windows.end(),
              [](const TWindow &i_A, const TWindow &i_B) { return i_A.ms < i_B.ms; });
    const auto at = [&](double i_Share) {
        return i_Windows[std::min(i_Windows.size() - 1, size_t(i_Share * i_Windows.size()))].ms;
    };
    std::printf("%-18s: %zu answers, median %.3f ms, 90%% %.3f ms, min %.3f ms, max %.3f ms; "
                "first sync after the answer was the send record's %ld times\n",
                i_Name, i_Windows.size(), at(0.5), at(0.9), i_Windows.front().ms,
                i_Windows.back().ms, long(recorded));
    std::printf("%-18s  of which before the data sync started: median %.3f ms, max %.3f ms\n", "",
                before[before.size() / 2], before.back());
}

} // namespace

// Every sync of the process passes here: the first one after an answer ends its window.
extern "C" int fsync(int i_Fd)
{
    gSyncStart = TClock::now();
    const int result = static_cast<int>(::syscall(SYS_fsync, i_Fd));
    SyncDone(i_Fd);
    return result;
}

extern "C" int fdatasync(int i_Fd)
{
    gSyncStart = TClock::now();
    const int result = static_cast<int>(::syscall(SYS_fdatasync, i_Fd));
    SyncDone(i_Fd);
    return result;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int documents = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
    QTemporaryDir temporary(argc > 2 && argv[2][0]
                                ? QString::fromLocal8Bit(argv[2]) + "/send-record-window-XXXXXX"
                                : QDir::tempPath() + "/send-record-window-XXXXXX");
    const QString root = temporary.path();
    const QString docs = root + "/Documents/11/501";
    const QString temp = root + "/Temp/11/501";
    const QString archive = root + "/Archivage/11/501";
    for (const QString &dir : {docs + "/ACH", temp, archive, root + "/drop"})
        QDir().mkpath(dir);

    standin::TStandinProcess standin;
    if (!standin.Start({"--work-dir", root + "/standin", "--env-out", root + "/env.rest"})) {
        std::fprintf(stderr, "stand-in: %s\n", qPrintable(standin.ErrorText()));
        return 1;
    }
    TEnvironmentManager environment;
    environment.LoadFromFile(standin.EnvFile());
    TFrmREST rest(std::make_shared<TTimingTransport>());
    const int pumpMs = argc > 3 ? atoi(argv[3]) : 0;
    rest.SetTransferCallbacks(
        [pumpMs](const TQynProcessMessage *) {
            if (pumpMs > 0)
                ::usleep(useconds_t(pumpMs) * 1000);
        },
        {});
    rest.SetURL(environment.URLScan());
    rest.SetToken("FOLIANTA_TOKEN_session", standin.IssueToken("anne.durand@example.test"));
    TUserInfo user;
    if (!rest.REST_GetUserInfo(user)) {
        // Without the user the sends below would measure refusals.
        std::fprintf(stderr, "the stand-in gave no user\n");
        std::exit(1);
    }

    auto dsm = TDocumentSourceManager::Load(temp, true, docs);
    for (int i = 1; i <= documents; ++i) {
        const QString source = root + QString("/drop/Facture %1.pdf").arg(i);
        QFile file(source);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray("%PDF-1.4\n% ") + QByteArray::number(i) + QByteArray(20000, 'x'));
        file.close();
        const QString tray = docs + QString("/ACH/Facture %1.tif").arg(i, 3, 10, QChar('0'));
        QFile::copy(source, tray);
        dsm->AddAFile(source, 1, 170, tray);
        TAccountingDocMetadata metadata;
        metadata.Load(tray, false);
        metadata.SetReadOnly(true);
        if (!metadata.Save())
            return 1;
    }

    TQuietUI ui;
    TQynRecordingNotifier notifier;
    auto dialog = std::make_shared<TQynRecordingDialog>();
    TQynDialogScope scope(dialog);
    TSupportedFileTables tables;
    TSupportedFileHandlers handlers;
    tables.RegisterSupportedFiles(handlers);
    TCompanyDataWrapper company("501", "Boulangerie Martin", "BM001");
    const TSendContext context = BenchSendContext(docs, temp, archive, company, dsm);
    rest.SetRestartHook([] {});
    TRestSendServer server(&rest);
    bool bSending = false;

    dialog->QueueAnswer(QynDialogResult::Yes);
    const TSendOutcome outcome =
        TJournalSender(context, server, nullptr, tables, ui, &notifier, bSending).BtnEnvoyerClick();
    std::printf("documents sent    : %d of %d, summary %s, folder %s\n", outcome.iSent, documents,
                outcome.bSummarySent ? "sent" : "NOT sent", qPrintable(root));
    Print("upload answer", gUploads);
    Print("summary answer", gSummaries);
    std::printf("timed from the answer's last byte: %d of %zu answers (the others from the "
                "transport's return)\n",
                gFromLastByte, gUploads.size() + gSummaries.size());
    standin.Stop();
    return outcome.iSent == documents && outcome.bSummarySent ? 0 : 1;
}
