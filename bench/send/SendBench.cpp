// Sends N two-page documents (default 50) of a journal tray to the stand-in platform through
// the real send: TIFF rendering -> PDF -> PDF/A (Ghostscript), upload, archive, summary.
// Prints the time per document and the peak resident memory; then sends one large read-only
// document and prints how much the peak grew (an upload read into memory would grow it by the
// file's size).

#include "BenchSendContext.h"
#include "StandinProcess.h"
#include "app/acquire/SupportedFileTables.h"
#include "app/importsend/FileImporter.h"
#include "app/importsend/ImportSendUI.h"
#include "app/importsend/JournalSender.h"
#include "app/shell/RestSendServer.h"
#include "foundation/QynDialog.h"
#include "foundation/QynNotifier.h"
#include "scanning/SendConverter.h"
#include "server/EnvironmentManager.h"
#include "server/f_REST.h"
#include "workspace/AccountingDoc_Data.h"
#include "workspace/DocumentSourceManager.h"
#include "workspace/User.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

// Every progress, busy and message hook does nothing and no server error window is offered, so the
// send runs with no interface; it also reports that the application is never closing.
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

// Returns the highest resident set size of the process so far, which getrusage on Linux gives in
// kilobytes. Being a peak, it never falls, so a later difference shows only growth beyond the
// earlier maximum.
long PeakRss_kB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Writes a two-page PostScript program next to the target and has Ghostscript render it as a 200
// dpi A4 Group 4 TIFF, then deletes the program. Returns false if the program cannot be written or
// gs exits with a nonzero code.
bool MakeTwoPageTiff(const QString &i_StrPath)
{
    const QString ps = i_StrPath + ".ps";
    QFile program(ps);
    if (!program.open(QIODevice::WriteOnly))
        return false;
    program.write("/Helvetica findfont 24 scalefont setfont\n"
                  "72 720 moveto (Facture 1/2) show 72 100 400 500 rectstroke showpage\n"
                  "72 720 moveto (Facture 2/2) show 100 200 300 300 rectfill showpage\n");
    program.close();
    // execute blocks until gs ends and returns -2 if gs cannot start or -1 if it crashes, so both
    // count as failure.
    const int rc =
        QProcess::execute("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=tiffg4",
                                 "-r200", "-sPAPERSIZE=a4", "-sOutputFile=" + i_StrPath, ps});
    QFile::remove(ps);
    return rc == 0;
}

// Copies the source into the tray and registers it with the source manager, then loads the
// metadata of the tray file, sets its read-only flag and saves it. Because of the short-circuit,
// registration runs only after the copy succeeds. QFile::copy fails when the target already
// exists.
bool AddDocument(const IDSMPtr &i_DSM, const QString &i_StrSource, const QString &i_StrTrayFile,
                 int i_iPages, bool i_bReadOnly)
{
    if (!QFile::copy(i_StrSource, i_StrTrayFile) ||
        !i_DSM->AddAFile(i_StrSource, i_iPages, 170, i_StrTrayFile))
        return false;
    TAccountingDocMetadata metadata;
    metadata.Load(i_StrTrayFile, false);
    metadata.SetReadOnly(i_bReadOnly);
    return metadata.Save().Ok();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for non-numeric text, and max raises that to 1.
    const int documents = argc > 1 ? std::max(1, atoi(argv[1])) : 50;

    // Every folder below lives in a temporary directory that is removed when root goes out of
    // scope.
    QTemporaryDir root;
    const QString docs = root.path() + "/Documents/11/501";
    const QString temp = root.path() + "/Temp/11/501";
    const QString archive = root.path() + "/Archivage/11/501";
    // Creates the ACH tray under the documents folder, plus the temp, archive and drop folders;
    // the drop folder holds source files outside any tray.
    for (const QString &dir : {docs + "/ACH", temp, archive, root.path() + "/drop"})
        QDir().mkpath(dir);

    standin::TStandinProcess standin;
    if (!standin.Start(
            {"--work-dir", root.path() + "/standin", "--env-out", root.path() + "/env.rest"})) {
        fprintf(stderr, "stand-in: %s\n", qPrintable(standin.ErrorText()));
        return 1;
    }
    // The scan URL comes from the environment file written by the process started above, and the
    // REST client gets a session token issued to the bench user.
    TEnvironmentManager environment;
    environment.LoadFromFile(standin.EnvFile());
    TFrmREST rest;
    rest.SetURL(environment.URLScan());
    rest.SetToken("FOLIANTA_TOKEN_session", standin.IssueToken("anne.durand@example.test"));
    TUserInfo user;
    if (!rest.REST_GetUserInfo(user)) {
        // Without the user the sends below would measure refusals.
        std::fprintf(stderr, "the stand-in gave no user\n");
        std::exit(1);
    }

    auto dsm = TDocumentSourceManager::Load(temp, true, docs);
    const QString tiff = root.path() + "/drop/Facture.tif";
    if (!MakeTwoPageTiff(tiff))
        return 1;
    // Names run Facture 001.tif, Facture 002.tif and so on: arg pads i to width 3 with zeros in
    // base 10, so 7 gives 007, and names sort numerically up to 999.
    for (int i = 1; i <= documents; ++i)
        if (!AddDocument(dsm, tiff, docs + QString("/ACH/Facture %1.tif").arg(i, 3, 10, QChar('0')),
                         2, false))
            return 1;

    TQuietUI ui;
    TQynRecordingNotifier notifier;
    auto dialog = std::make_shared<TQynRecordingDialog>();
    TQynDialogScope scope(dialog);
    // Registering the converter's black-and-white and colour handlers in the tables is what makes
    // the send render the TIFFs.
    TSendConverter converter(TSendIdentity{"anne.durand@example.test", "Folianta", "1.0.0"}, {},
                             {});
    TSupportedFileTables tables;
    TSupportedFileHandlers handlers;
    handlers.ConvertOnSend_BlackAndWhite = converter.BlackAndWhiteHandler();
    handlers.ConvertOnSend_Color = converter.ColorHandler();
    tables.RegisterSupportedFiles(handlers);
    TCompanyDataWrapper company("501", "Boulangerie Martin", "BM001");
    const TSendContext context = BenchSendContext(docs, temp, archive, company, dsm);
    rest.SetRestartHook([] {});
    TRestSendServer server(&rest);
    // Both sends below get this flag by reference, so they share it.
    bool bSending = false;

    // Taken before the send so the two printed peaks show how far the send raised it.
    const long rssBefore = PeakRss_kB();
    // Queues one Yes answer for the dialog; a new answer is queued before each send.
    dialog->QueueAnswer(QynDialogResult::Yes);
    QElapsedTimer timer;
    timer.start();
    const TSendOutcome outcome =
        TJournalSender(context, server, nullptr, tables, ui, &notifier, bSending).BtnEnvoyerClick();
    // Dividing nanoseconds by 1e6 keeps fractional milliseconds.
    const double elapsed_ms = double(timer.nsecsElapsed()) / 1e6;
    const long rssAfterSend = PeakRss_kB();
    printf("documents sent         : %d of %d (2 pages each)\n", outcome.iSent, documents);
    printf("total                  : %.0f ms\n", elapsed_ms);
    // max with 1 avoids dividing by zero when nothing was sent; in that case the total is printed
    // again.
    printf("per document           : %.1f ms\n", elapsed_ms / std::max(1, outcome.iSent));
    printf("peak RSS before send   : %ld kB\n", rssBefore);
    printf("peak RSS after send    : %ld kB\n", rssAfterSend);

    // One read-only document of 80 MB, sent as it is.
    const QString big = root.path() + "/drop/Gros.tif";
    {
        QFile file(big);
        file.open(QIODevice::WriteOnly);
        // 80 blocks of 1 << 20 = 1,048,576 bytes give 83,886,080 bytes, the 81920 kB printed
        // below. The inner scope closes the file before AddDocument copies it.
        const QByteArray block(1 << 20, 'x');
        for (int i = 0; i < 80; ++i)
            file.write(block);
    }
    if (!AddDocument(dsm, big, docs + "/ACH/Gros.tif", 1, true))
        return 1;
    dialog->QueueAnswer(QynDialogResult::Yes);
    timer.restart();
    const TSendOutcome large =
        TJournalSender(context, server, nullptr, tables, ui, &notifier, bSending).BtnEnvoyerClick();
    printf("80 MB read-only upload : %s in %.0f ms\n", large.iSent == 1 ? "sent" : "NOT sent",
           double(timer.nsecsElapsed()) / 1e6);
    // Growth is measured against the peak after the first send, so a streamed upload that stays
    // under that peak shows 0, while reading the whole file into memory adds about its size.
    printf("peak RSS after it      : %ld kB (growth %ld kB for an 81920 kB file)\n", PeakRss_kB(),
           PeakRss_kB() - rssAfterSend);
    standin.Stop();
    // Returns 0 only when every small document and the large one were sent.
    return outcome.iSent == documents && large.iSent == 1 ? 0 : 1;
}
