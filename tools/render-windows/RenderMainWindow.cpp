// The main window with demo trays: a firm, a company with three journals, a few documents in
// the trays, and the company chooser open over it in a second picture.

#include "WindowCatalog.h"

#ifdef QYN_RENDER_MAIN_WINDOW

#include "app/acquire/DataModuleS.h"
#include "app/acquire/MainWindowServer.h"
#include "app/acquire/gui/AcquireSelectionController.h"
#include "app/shell/gui/F_Acquire.h"
#include "foundation/QynNotifier.h"
#include "workspace/Company.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A platform that answers from a few fixed rows.
class DemoServer : public IMainWindowServer
{
public:
    // Each call is answered at once from fixed data, with no network. Ping and
    // SwitchAccountingFirm always succeed, and the firm id "11" matches the firm the DMS gets in
    // MakeMainWindow.
    bool Ping() override { return true; }
    QString OnlineHelp() const override { return QStringLiteral("https://127.0.0.1/help"); }
    QString CurrentFirmId() const override { return QStringLiteral("11"); }
    bool SwitchAccountingFirm(const QString &) override { return true; }
    bool GetCompaniesPage(const QString &, const QString &, std::vector<TCompany> &o_Companies,
                          QString &io_Next, const TFuncParameterizedProcessMessage &,
                          const TFuncAppClosing &, const TFuncOnError &) override
    {
        // A single page of five companies is returned, with ids 501 to 505 and codes DOS501 to
        // DOS505. io_Next is cleared after that one page.
        const char *names[] = {"Boulangerie Martin", "Garage du Centre", "Café des Arts",
                               "Menuiserie Dubois", "Pharmacie Lefèvre"};
        for (int i = 0; i < 5; ++i)
            o_Companies.emplace_back(QString::number(501 + i), QString::fromUtf8(names[i]),
                                     QStringLiteral("DOS%1").arg(501 + i));
        io_Next.clear();
        return true;
    }
    bool GetJournals(const QString &, QList<TrayJournal> &o_Journals) override
    {
        // Journal ids "1" and "2" match the folders "1/" and "2/" that MakeMainWindow fills with
        // files, so those trays show documents.
        o_Journals = {{"1", QStringLiteral("Achats fournisseurs"), "A"},
                      {"2", QStringLiteral("Ventes"), "V"},
                      {"3", QStringLiteral("Relevés bancaires"), "BQ"}};
        return true;
    }
    int LastResponseCode() const override { return 200; }
    QString LastRESTErrorStr() const override { return {}; }
    QString GetRestErrorDetail() const override { return {}; }
    // The output flag is assigned true, and that same value is returned.
    bool GetUserAccessModule(bool &o_bHasAccess) override { return o_bHasAccess = true; }
    // Both document-management list calls report failure and leave their lists untouched.
    bool GetGEDTypeList(const QString &, TGEDDocTypeList &) override { return false; }
    bool GetGEDFolderList(const QString &, const QString &, TGEDFolderList &) override
    {
        return false;
    }
};

// One world groups the temporary directory, the DMS and the notifier; the window receives the
// address of the DMS, the notifier and the directory's path.
struct DemoWorld
{
    QTemporaryDir Dir;
    TDMS Dms;
    TQynRecordingNotifier Notices;
};

// Creates an empty file, making its parent directories first. Opening for writing creates the
// file, and the QFile closes it when it is destroyed.
void Touch(const QString &i_Path)
{
    QDir().mkpath(QFileInfo(i_Path).path());
    QFile f(i_Path);
    (void)f.open(QIODevice::WriteOnly);
}

std::unique_ptr<TFrmAcquire> MakeMainWindow(bool i_bOneCompany)
{
    // Each call appends a world that is never removed, so the raw pointers handed to
    // TAcquireServices stay valid after the window is returned.
    static std::vector<std::unique_ptr<DemoWorld>> worlds; // live as long as the tool
    worlds.push_back(std::make_unique<DemoWorld>());
    DemoWorld &w = *worlds.back();
    w.Dms.AppendCabinet(QStringLiteral("11"), QStringLiteral("Cabinet Alpha Expertise"), {});
    // The path uses firm "11" and company "501", which are the firm id of the DMS and the first
    // company DemoServer returns.
    const QString docs = w.Dir.path() + QStringLiteral("/Documents/11/501/");
    for (const char *f : {"1/Facture 0001.tif", "1/Facture 0002.tif", "1/Facture 0003.pdf",
                          "2/Document 0001.tif", "GED/Contrat.pdf", "Trash/Document 0009.tif"})
        Touch(docs + QString::fromLatin1(f));

    TAcquireServices s;
    auto server = std::make_shared<DemoServer>();
    s.Server = server;
    s.Dms = &w.Dms;
    s.WorkingDir = w.Dir.path();
    s.ArchiveDepth_days = 365;
    s.Notifier = &w.Notices;
    // Scanner setup always reports success without touching any device.
    s.SetUpScanner = [] { return true; };
    auto window = std::make_unique<TFrmAcquire>(s);
    window->ConnectedUser().SetInfo(QStringLiteral("Anne"), QStringLiteral("Durand"),
                                    QStringLiteral("anne.durand@example.test"));
    window->show();
    // The show handler opens the company chooser (five companies); pick the first one.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    // Only the one-company picture selects row 501 and clicks it. Otherwise the company chooser is
    // left open over the window.
    if (i_bOneCompany) {
        window->Selection().SelectRowById(QStringLiteral("501"));
        window->Selection().DBGridFiltreItemCellClick();
    }
    // The window is hidden before it is returned; main shows it again and lets events settle
    // before grabbing.
    window->hide();
    return window;
}

} // namespace

QYN_RENDER_WINDOW("main-window")
{
    return MakeMainWindow(true);
}

QYN_RENDER_WINDOW("main-window-company-chooser")
{
    return MakeMainWindow(false);
}

#endif
