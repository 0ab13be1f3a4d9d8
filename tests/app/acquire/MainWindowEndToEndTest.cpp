// The main window end to end, after the login: the real REST clients against the stand-in
// platform, the login's own steps from a captured token (ping, profile, firms), then the
// window on a real display (Xvfb), driven as a user would.

#include "StandinServer.h"

#include "app/acquire/AcquireModel.h"
#include "app/acquire/gui/AcquireMetadataController.h"
#include "app/acquire/gui/AcquireSelectionController.h"
#include "app/acquire/gui/AcquireTrayController.h"
#include "app/acquire/gui/F_Acquire.h"
#include "app/shell/DataModuleS.h"
#include "app/shell/LoginController.h"
#include "app/shell/RestClientAdapters.h"
#include "foundation/Globals.h"
#include "foundation/QynDialog.h"
#include "foundation/QynNotifier.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynCyFlatGriddedButton.h"
#include "foundation/gui/QynCyPanel.h"
#include "server/EnvironmentManager.h"
#include "server/f_REST.h"
#include "workspace/WorkspaceManager.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Two users: one sees one firm with one company; the other may switch between two firms,
// the second of which has 130 companies.
std::string DemoData()
{
    json companies = json::array();
    companies.push_back({{"id", 2101},
                         {"corporate_name", "Boulangerie Solo"},
                         {"file_number", "BS001"},
                         {"firm", 21}});
    for (int i = 1; i <= 130; ++i) {
        const std::string name =
            i == 77 ? "Garage des Tilleuls" : "Entreprise " + std::to_string(1000 + i);
        companies.push_back({{"id", 2200 + i},
                             {"corporate_name", name},
                             {"file_number", "E" + std::to_string(i)},
                             {"firm", 22}});
    }
    json journals = {
        {"2101",
         json::array({{{"id", "31"}, {"type", "A"}, {"label", "Achats"}, {"client_label", ""}},
                      {{"id", "32"},
                       {"type", "V"},
                       {"label", "Ventes"},
                       {"client_label", "Ventes clients"}}})},
        {"2277",
         json::array({{{"id", "41"}, {"type", "A"}, {"label", "Achats"}, {"client_label", ""}}})}};
    json data = {
        {"users",
         json::array({{{"id", 3001},
                       {"email", "solo@example.test"},
                       {"password", "demo"},
                       {"otp", "123456"},
                       {"firstname", "Sophie"},
                       {"lastname", "Solo"},
                       {"profile", 21},
                       {"roles", json::array({"ROLE_USER"})},
                       {"required", json::array()},
                       {"accounting_firm", {{"id", 21}, {"label", "Cabinet Solo"}}},
                       {"firms", json::array({21})},
                       {"ged_access", false}},
                      {{"id", 3002},
                       {"email", "multi@example.test"},
                       {"password", "demo"},
                       {"otp", "654321"},
                       {"firstname", "Marc"},
                       {"lastname", "Multi"},
                       {"profile", 2},
                       {"roles", json::array({"ROLE_USER", "ROLE_SWITCH_ACCOUNTING_FIRM"})},
                       {"required", json::array()},
                       {"accounting_firm", {{"id", 21}, {"label", "Cabinet Solo"}}},
                       {"firms", json::array({21, 22})},
                       {"ged_access", false}},
                      {{"id", 3003},
                       {"email", "ged@example.test"},
                       {"password", "demo"},
                       {"otp", "111111"},
                       {"firstname", "Gaelle"},
                       {"lastname", "Ged"},
                       {"profile", 2},
                       {"roles", json::array({"ROLE_USER"})},
                       {"required", json::array()},
                       {"accounting_firm", {{"id", 21}, {"label", "Cabinet Solo"}}},
                       {"firms", json::array({21})},
                       {"ged_access", true}}})},
        {"firms", json::array({{{"id", 21}, {"corporate_name", "Cabinet Solo"}},
                               {{"id", 22}, {"corporate_name", "Cabinet Multi"}}})},
        {"companies", companies},
        {"journals", journals},
        {"ged_types",
         json::array(
             {{{"id", 1}, {"translatedName", "Exercice"}, {"type", "fy"}},
              {{"id", 2},
               {"parentId", 1},
               {"translatedName", "Factures"},
               {"pathName", "Exercice/Factures"},
               {"type", "file"}},
              {{"id", 3}, {"parentId", 1}, {"translatedName", "Avoirs"}, {"type", "file"}}})},
        {"ged_folders", json::array({{{"id", 7}, {"parent", 0}, {"name", "Contrats"}},
                                     {{"id", 8}, {"parent", 7}, {"name", "Baux"}}})},
        {"update", {{"version", "0.0.1"}}}};
    return data.dump();
}

// What the login asks of the program around it, here: nothing interactive.
class QuietLoginHost : public ILoginHost
{
public:
    int EditProxySettings() override { return 2; }
    void OpenInDefaultBrowser(const QString &) override {}
    void Terminate() override {}
    void ProcessMessages() override { QCoreApplication::processEvents(); }
    bool IsAppClosing() const override { return false; }
    QString FirmRowText(const QString &i_StrName) const override
    {
        return FrmAcquire ? FrmAcquire->SetToRTFText(i_StrName) : i_StrName;
    }
};

class MainWindowEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.isValid());
        gWorkingDir = m_Dir.path();
        standin::TStandinOptions o;
        o.DataJson = DemoData();
        o.WorkDir = (m_Dir.path() + "/standin").toStdString();
        m_Standin = std::make_unique<standin::TStandinServer>(o);
        std::string error;
        ASSERT_TRUE(m_Standin->Start(&error)) << error;
        const QString env = m_Dir.path() + "/env.rest";
        ASSERT_TRUE(m_Standin->WriteEnvFile(env.toStdString()));
        ASSERT_TRUE(m_Env.LoadFromFile(env));
        m_Rest = std::make_unique<TFrmREST>();
        m_RestGED = std::make_unique<TFrmREST>();
        m_Rest->SetURL(m_Env.URLScan());
        m_RestGED->SetURL(m_Env.URLGED());
        for (TFrmREST *r : {m_Rest.get(), m_RestGED.get()}) {
            r->SetExtraCAFile(m_Env.Current().CAFile());
            r->SetRestartHook([this] { ++m_Restarts; });
        }
        m_Server = std::make_shared<TRestClientAdapter>(m_Rest.get(), m_RestGED.get(), nullptr);
        m_Dms = std::make_unique<TDMS>();

        TAcquireServices s;
        s.Server = m_Server;
        s.Dms = m_Dms.get();
        s.WorkingDir = m_Dir.path();
        s.ArchiveDepth_days = 30;
        s.Notifier = &m_Notices;
        m_Frm = std::make_unique<TFrmAcquire>(s);
        FrmAcquire = m_Frm.get();
        m_Server->SetConnectedUser(&m_Frm->ConnectedUser());
    }

    void TearDown() override
    {
        m_Frm.reset();
        m_Rest.reset();
        m_RestGED.reset();
        gWorkingDir.clear();
    }

    // The login's steps from the success page on, then the main window shown.
    void LogInAndShow(const std::string &i_Email)
    {
        const QString base = QString::fromStdString(m_Standin->BaseUrl());
        TLoginController login;
        ASSERT_TRUE(login.Configure(base + "/", base + "/login/success", "FOLIANTA_TOKEN"));
        login.Cookies().Add({QString::fromStdString(m_Standin->TokenCookieName()),
                             QString::fromStdString(m_Standin->IssueToken(i_Email)),
                             QStringLiteral("127.0.0.1"), QStringLiteral("/"), false, true});
        ASSERT_TRUE(login.CaptureToken(QUrl(base + "/login/success")));
        QuietLoginHost host;
        ASSERT_EQ(login.CompleteLogin(*m_Server, host, *m_Dms), TeLoginOutcome::Success);

        QSignalSpy shown(m_Frm.get(), &TFrmAcquire::Shown);
        m_Frm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Frm.get()));
        EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(shown.count() > 0 || shown.wait(20000));
    }

    int RequestCount(const std::string &i_Method, const std::string &i_PathPart) const
    {
        int n = 0;
        for (const auto &r : m_Standin->Requests())
            if (r.Method == i_Method && r.Target.find(i_PathPart) != std::string::npos)
                ++n;
        return n;
    }

    QString Documents(const QString &firm, const QString &company) const
    {
        return m_Dir.path() + "/Documents/" + firm + "/" + company;
    }

    QTemporaryDir m_Dir;
    std::unique_ptr<standin::TStandinServer> m_Standin;
    TEnvironmentManager m_Env;
    std::unique_ptr<TFrmREST> m_Rest;
    std::unique_ptr<TFrmREST> m_RestGED;
    std::shared_ptr<TRestClientAdapter> m_Server;
    std::unique_ptr<TDMS> m_Dms;
    TQynRecordingNotifier m_Notices;
    std::shared_ptr<TQynRecordingDialog> m_Dialogs = std::make_shared<TQynRecordingDialog>();
    TQynDialogScope m_DialogScope{m_Dialogs};
    std::unique_ptr<TFrmAcquire> m_Frm;
    int m_Restarts = 0;
};

// One firm, one company: the company's trays at once, without a firm switch.
TEST_F(MainWindowEndToEnd, OneFirmOneCompany)
{
    LogInAndShow("solo@example.test");
    TAcquireUi &ui = m_Frm->Ui();
    EXPECT_EQ(RequestCount("PATCH", "switch_accounting_firm"), 0);
    EXPECT_FALSE(ui.PanSelectItem->isVisible());
    EXPECT_TRUE(ui.BtConnectedUser->isVisible());
    EXPECT_EQ(ui.BtConnectedUser->text(), QStringLiteral("Sophie"));
    EXPECT_TRUE(ui.BtSelectDossier->text().contains("Boulangerie Solo"));
    const QString docs = Documents("21", "2101");
    for (const QString &d :
         {docs + "/Documents à classer", docs + "/31", docs + "/32", docs + "/Trash",
          m_Dir.path() + "/Archivage/21/2101", m_Dir.path() + "/Temp/21/2101"})
        EXPECT_TRUE(QFileInfo(d).isDir()) << d.toStdString();
    ASSERT_EQ(m_Frm->Trays().Bannettes().Count(), 2);
    EXPECT_EQ(m_Frm->Trays().Bannettes().Item(1)->Nom, QStringLiteral("Ventes clients"));
    EXPECT_EQ(m_Frm->Trays().ButtonOf(m_Frm->Model().Session.CurrentTray()), ui.BtBanATraiter);
    EXPECT_EQ(m_Restarts, 0);
}

// Several firms: the firm chooser, the switch request, paging past 100 companies, a search,
// then the company's folders and trays; closing with a document in the trash asks, and "no"
// keeps the window.
TEST_F(MainWindowEndToEnd, SeveralFirmsPagingSearchAndClose)
{
    LogInAndShow("multi@example.test");
    TAcquireUi &ui = m_Frm->Ui();
    TAcquireSelectionController &sel = m_Frm->Selection();
    ASSERT_TRUE(ui.PanSelectItem->isVisible());
    EXPECT_TRUE(ui.BtSelectCabinet->isVisible());
    ASSERT_EQ(sel.RowCount(), 2);

    // Pick "Cabinet Multi" with the keyboard: search, then Enter in the list.
    QTest::keyClicks(ui.EFiltre, "multi");
    QTRY_COMPARE_WITH_TIMEOUT(sel.RowCount(), 1, 5000);
    ui.DBGridFiltreItem->setFocus();
    ui.DBGridFiltreItem->setCurrentIndex(ui.DBGridFiltreItem->model()->index(0, 1));
    QTest::keyClick(ui.DBGridFiltreItem, Qt::Key_Return);
    EXPECT_EQ(RequestCount("PATCH", "switch_accounting_firm/22.json"), 1);
    EXPECT_EQ(m_Frm->State().Selection.m_StrIdCabinetEnCours, QStringLiteral("22"));
    ASSERT_TRUE(ui.PanSelectItem->isVisible());
    EXPECT_EQ(sel.RowCount(), 100);

    // Scrolling the list to its end loads the second page.
    ui.DBGridFiltreItem->scrollToBottom();
    QTRY_COMPARE_WITH_TIMEOUT(sel.RowCount(), 130, 5000);
    EXPECT_EQ(m_Dms->CdsSocietes->RecordCount(), 130);

    // A search goes to the server with its text.
    QTest::keyClicks(ui.EFiltre, "tilleuls");
    QTRY_COMPARE_WITH_TIMEOUT(sel.RowCount(), 1, 5000);
    EXPECT_EQ(RequestCount("GET", "q=tilleuls"), 1);
    ui.DBGridFiltreItem->setCurrentIndex(ui.DBGridFiltreItem->model()->index(0, 1));
    sel.DBGridFiltreItemCellClick();
    EXPECT_FALSE(ui.PanSelectItem->isVisible());
    const QString docs = Documents("22", "2277");
    for (const QString &d : {docs + "/Documents à classer", docs + "/41", docs + "/Trash",
                             m_Dir.path() + "/Archivage/22/2277", m_Dir.path() + "/Temp/22/2277"})
        EXPECT_TRUE(QFileInfo(d).isDir()) << d.toStdString();

    // A document in the trash: closing asks, and "no" keeps the window.
    QFile doc(docs + "/Trash/Document 0001.tif");
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.close();
    m_Frm->Trays().CountTrayFiles(ui.BtTrash);
    m_Dialogs->QueueAnswer(QynDialogResult::No);
    EXPECT_FALSE(m_Frm->close());
    EXPECT_TRUE(m_Frm->isVisible());
    ASSERT_EQ(m_Dialogs->Requests().size(), 1);
    EXPECT_EQ(m_Dialogs->Requests()[0].Message,
              QStringLiteral("Souhaitez-vous vraiment vider la corbeille ?\nLes éléments seront "
                             "supprimés définitivement."));
    EXPECT_TRUE(QFileInfo::exists(docs + "/Trash/Document 0001.tif"));
    EXPECT_EQ(m_Restarts, 0);
}

// Document management: the type and folder lists read from the server once for the company,
// merged under the box's node and the types; the chooser filters them as the user types and
// takes a type of kind "file".
TEST_F(MainWindowEndToEnd, DocumentManagementChooserOverTheServersLists)
{
    LogInAndShow("ged@example.test");
    TAcquireUi &ui = m_Frm->Ui();
    EXPECT_EQ(RequestCount("GET", "/types.json"), 1);
    EXPECT_EQ(RequestCount("GET", "/folders.json"), 1);
    EXPECT_EQ(ui.labGEDType->text(), QStringLiteral("Type de pièce"));

    TAcquireMetadataController &panel = m_Frm->Metadata();
    ui.PanMetadataGED->show();
    panel.ShowGEDChooser(true);
    QAbstractItemModel *shown = ui.TVSelectArboGED->model();
    ASSERT_EQ(shown->rowCount(), 2) << "the box with its folders, then the types";
    EXPECT_EQ(shown->index(1, 0).data().toString(), QStringLiteral("Exercice"));
    EXPECT_EQ(shown->rowCount(shown->index(0, 0)), 1);

    QTest::keyClicks(ui.EFiltreTypeGED, "fact");
    QTRY_COMPARE_WITH_TIMEOUT(shown->rowCount(), 1, 5000);
    const QModelIndex factures = shown->index(0, 0, shown->index(0, 0));
    ASSERT_EQ(factures.data().toString(), QStringLiteral("Factures"));
    QTest::mouseClick(ui.TVSelectArboGED->viewport(), Qt::LeftButton, {},
                      ui.TVSelectArboGED->visualRect(factures).center());
    EXPECT_FALSE(ui.PanSelectArboDoc->isVisible());
    EXPECT_EQ(ui.PanGED_Type->Caption(), QStringLiteral(" Factures"));
    EXPECT_EQ(ui.PanGED_Type->toolTip(), QStringLiteral("Factures"));
    EXPECT_EQ(RequestCount("GET", "/types.json"), 1) << "filtering asks nothing of the server";
}

} // namespace
