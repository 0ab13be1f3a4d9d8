#include "MainWindowEndToEndFixture.h"

#include "app/acquire/AcquireModel.h"
#include "app/acquire/SupportedFileTables.h"
#include "app/acquire/gui/AcquireEditController.h"
#include "app/importsend/FileImporter.h"
#include "app/shell/LoginController.h"
#include "foundation/Globals.h"
#include "foundation/gui/SkinFactory.h"
#include "tests/support/Eventually.h"
#include "tests/support/XInput.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Users: one sees one firm with one company; one may switch between two firms, the second of
// which has 130 companies; one has the document-management tray; one has numbers for names.
std::string DemoData()
{
    // Company 2101 belongs to firm 21; the loop adds 130 companies of firm 22, ids 2201 to 2330,
    // so the firm switch has more than one page to load (cases expect 100 rows, then 130).
    json companies = json::array();
    companies.push_back({{"id", 2101},
                         {"corporate_name", "Boulangerie Solo"},
                         {"file_number", "BS001"},
                         {"firm", 21}});
    for (int i = 1; i <= 130; ++i) {
        // i == 77 gives id 2277 the only name containing "Tilleuls": the single hit of the
        // "tilleuls" search, whose folders Documents("22", "2277") names.
        const std::string name =
            i == 77 ? "Garage des Tilleuls" : "Entreprise " + std::to_string(1000 + i);
        companies.push_back({{"id", 2200 + i},
                             {"corporate_name", name},
                             {"file_number", "E" + std::to_string(i)},
                             {"firm", 22}});
    }
    // Journals keyed by the company id as text: 2101 gets Achats (31) and Ventes (32, with a
    // client label the tray shows), 2277 only Achats (41); the journal ids become tray folder
    // names.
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
                       {"ged_access", true}},
                      // The platform may send numbers where texts are expected.
                      {{"id", 3004},
                       {"email", 70707},
                       {"password", "demo"},
                       {"otp", "222222"},
                       {"firstname", 1984},
                       {"lastname", 2001},
                       {"profile", 2},
                       {"roles", json::array({"ROLE_USER"})},
                       {"required", json::array()},
                       {"accounting_firm", {{"id", 21}, {"label", 2024}}},
                       {"firms", json::array({21})},
                       {"ged_access", false}}})},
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
        // FrmAcquire is the global set by CreateWindow; without a window the name is returned
        // unchanged.
        return FrmAcquire ? FrmAcquire->SetToRTFText(i_StrName) : i_StrName;
    }
};

} // namespace

void MainWindowEndToEnd::SetUp()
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
    // The program's skin, read from the program folder as the program block does.
    m_Skin = std::make_unique<TFrmSkin>();
    // The global skin factory refers to m_Skin; TearDown resets the factory before the skin.
    gSkinFactory = std::make_shared<TSkinFactory>(m_Skin.get());
    CreateWindow();
}

void MainWindowEndToEnd::CreateWindow()
{
    // The earlier window is destroyed before the new one is built; FrmAcquire is set again below.
    m_Frm.reset();
    TAcquireServices s;
    s.Server = m_Server;
    s.Dms = m_Dms.get();
    s.WorkingDir = m_Dir.path();
    s.ArchiveDepth_days = 30;
    // With m_bWindowNotices set, no notifier is given and the window shows its own notices;
    // otherwise m_Notices records them.
    s.Notifier = m_bWindowNotices ? nullptr : &m_Notices;
    // SANE's test device (SANE_CONFIG_DIR of this program): its feeder gives 10 pages.
    m_ScanEngine = std::make_unique<TScanEngine>(TeMode_TWAIN);
    m_ScanConfig.StrScannerDefaut = QStringLiteral("Noname frontend-tester (test:0)");
    m_ScanConfig.eEmplacementDocument = Chargeur;
    // Two pages per document: the test device's feeder of 10 pages yields 5 documents.
    m_ScanConfig.iNbPageDoc = 2;
    m_ScanConfig.bRectoVerso = false;
    s.ScanEngine = m_ScanEngine.get();
    s.ScanConfig = &m_ScanConfig;
    // Runs for each scan request and reads the members then, so a case can change m_TestPicture,
    // m_ReadReturn or m_ExtraOptions after the window exists.
    s.AdjustScanRequest = [this](scanner::ScanRequest &io_Request) {
        io_Request.dpi = 50; // small pages keep the test fast
        io_Request.backendOptions.append({QStringLiteral("test-picture"), m_TestPicture});
        // The test driver keeps its options for the whole process: every case states the
        // ones another case may have changed.
        io_Request.backendOptions.append(
            {{QStringLiteral("read-limit"), QStringLiteral("no")},
             {QStringLiteral("read-delay"), QStringLiteral("no")},
             {QStringLiteral("read-return-value"),
              m_ReadReturn.isEmpty() ? QStringLiteral("Default") : m_ReadReturn}});
        // A case's own options go after the defaults above.
        io_Request.backendOptions.append(m_ExtraOptions);
    };
    // The test device has no paper sensor: a case may lend it one.
    s.ShowScanConfiguration = [this](QWidget *i_Owner) {
        // Without a hook installed, 2 is returned and no window opens.
        return m_ShowConfiguration ? m_ShowConfiguration(i_Owner) : 2;
    };
    s.SenseFeederPaper = [this] {
        // A case's sensor value, when set, wins over what the test device reports.
        return m_FeederSensor ? *m_FeederSensor : m_ScanEngine->FeederPaper();
    };
    m_Frm = std::make_unique<TFrmAcquire>(s);
    FrmAcquire = m_Frm.get();
    // The adapter is given the user of this window, so this runs after every CreateWindow.
    m_Server->SetConnectedUser(&m_Frm->ConnectedUser());
}

void MainWindowEndToEnd::TearDown()
{
    // The window goes first, while the skin and clients it may use still exist.
    m_Frm.reset();
    gSkinFactory.reset();
    m_Skin.reset();
    m_Rest.reset();
    m_RestGED.reset();
    gWorkingDir.clear();
}

void MainWindowEndToEnd::LogInAndShow(const std::string &i_Email)
{
    // The cookie is planted as the browser would leave it after a login, so CaptureToken finds the
    // token at the success address without a browser.
    const QString base = QString::fromStdString(m_Standin->BaseUrl());
    TLoginController login;
    ASSERT_TRUE(login.Configure(base + "/", base + "/login/success", "FOLIANTA_TOKEN"));
    login.Cookies().Add({QString::fromStdString(m_Standin->TokenCookieName()),
                         QString::fromStdString(m_Standin->IssueToken(i_Email)),
                         QStringLiteral("127.0.0.1"), QStringLiteral("/"), false, true});
    ASSERT_EQ(login.CaptureToken(QUrl(base + "/login/success")),
              TLoginController::TeTokenCapture::Captured);
    QuietLoginHost host;
    // CompleteLogin runs the remaining steps (ping, profile, firms) through m_Server;
    // QuietLoginHost keeps them from opening anything.
    ASSERT_EQ(login.CompleteLogin(*m_Server, host, *m_Dms), TeLoginOutcome::Success);

    // The spy exists before show(), so a Shown emitted while showing is counted, hence the count
    // check before waiting.
    QSignalSpy shown(m_Frm.get(), &TFrmAcquire::Shown);
    m_Frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Frm.get()));
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(shown.count() > 0 || shown.wait(20000));
}

int MainWindowEndToEnd::RequestCount(const std::string &i_Method,
                                     const std::string &i_PathPart) const
{
    int n = 0;
    for (const auto &r : m_Standin->Requests())
        if (r.Method == i_Method && r.Target.find(i_PathPart) != std::string::npos)
            ++n;
    return n;
}

void MainWindowEndToEnd::SlowDown(const char *i_Method, const char *i_Pattern, int i_Delay_ms)
{
    standin::TFault slow;
    slow.Method = i_Method;
    slow.PathPattern = i_Pattern;
    slow.Kind = standin::TFaultKind::Delay;
    slow.DelayMs = i_Delay_ms;
    // A delay fault: matching requests are answered i_Delay_ms late.
    m_Standin->AddFault(slow);
}

QString MainWindowEndToEnd::Documents(const QString &firm, const QString &company) const
{
    // Documents("21", "2101") gives <temp>/Documents/21/2101.
    return m_Dir.path() + "/Documents/" + firm + "/" + company;
}

void WriteGreyPdf(const QString &i_StrFile, int i_iPages)
{
    // The PostScript loop repeats i_iPages times: a 0.7 grey rectangle, a black square, showpage;
    // any non-zero exit of gs fails the assertion.
    ASSERT_EQ(QProcess::execute("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite",
                                       "-sPAPERSIZE=a4", "-sOutputFile=" + i_StrFile, "-c",
                                       QStringLiteral("1 1 %1 { pop 0.7 setgray 100 300 300 300 "
                                                      "rectfill 0 setgray 100 100 100 100 "
                                                      "rectfill showpage } for")
                                           .arg(i_iPages)}),
              0);
}

void ImportIntoTray(TAcquireModel &i_Model, TQynNotifier *i_Notices, const QString &i_StrFile,
                    const QString &i_StrTray)
{
    TFileImporter importer(nullptr, i_Notices);
    // The repository is fetched when the importer needs it, so it is the session's current one.
    importer.SetRepository([&i_Model] { return i_Model.Session.Repository(); });
    TSupportedFileTables tables;
    importer.AddImportHandlers(tables.Handlers());
    // Handlers are added before Build; exactly one imported document is expected.
    tables.Build();
    ASSERT_EQ(importer.ImportDroppedFiles({i_StrFile}, i_StrTray, tables.Classic(), false)
                  .Imported.size(),
              1);
}

// Presses at i_From on i_Source (the tree's or a thumbnail view's viewport) and moves a little,
// then past the drag distance, as a user would. A drag that starts runs its own loop; from inside
// it the drop goes to i_Target at i_At as drag events (QTest cannot move a real X drag within the
// process), then the drag is ended. True when a drag of i_Tree's selection started and i_Target
// took it.
bool DragTreeSelection(const QTreeWidget *i_Tree, QWidget *i_Source, QPoint i_From,
                       QWidget *i_Target, QPoint i_At)
{
    // These flags are captured by reference; the function waits until the timer has run before
    // returning.
    bool started = false;
    bool taken = false;
    bool ran = false;
    // If the press and moves start a drag, QDrag::exec runs a nested loop and this timer fires
    // inside it; otherwise it fires during the Eventually below.
    QTimer::singleShot(100, [&] {
        ran = true;
        QMimeData mime;
        mime.setData(TAcquireEditController::TreeDragMimeType, {});
        QDragEnterEvent enter(i_At, Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(i_Target, &enter);
        // source() names the drag running in this process; with no drag it is not i_Tree and
        // nothing is dropped.
        started = enter.source() == i_Tree;
        if (!started)
            return;
        QDragMoveEvent over(i_At, Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(i_Target, &over);
        QDropEvent dropped(QPointF(i_At), Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(i_Target, &dropped);
        // Taken only when both the move and the drop were accepted.
        taken = over.isAccepted() && dropped.isAccepted();
        // Ends the nested drag loop so the mouse moves below return.
        QDrag::cancel();
    });
    const auto mouse = [i_Source](QEvent::Type i_Type, QPoint i_At, Qt::MouseButtons i_Buttons) {
        QMouseEvent e(i_Type, QPointF(i_At), QPointF(i_Source->mapToGlobal(i_At)), Qt::LeftButton,
                      i_Buttons, {});
        QApplication::sendEvent(i_Source, &e);
    };
    mouse(QEvent::MouseButtonPress, i_From, Qt::LeftButton);
    // A hand first moves less than the drag distance.
    mouse(QEvent::MouseMove, i_From + QPoint(1, 0), Qt::LeftButton);
    const QPoint step(QApplication::startDragDistance(), QApplication::startDragDistance());
    mouse(QEvent::MouseMove, i_From + step, Qt::LeftButton);
    // Without a drag, the release keeps the button from staying pressed for the next case.
    if (!started)
        mouse(QEvent::MouseButtonRelease, i_From + step, Qt::NoButton);
    // Without a drag the timer runs later: its flags live here. The work the drop posted runs.
    if (!Eventually([&] { return ran; }, true))
        return false;
    // Work the drop posted has run before the result is given.
    QCoreApplication::sendPostedEvents();
    return started && taken;
}

QTreeWidgetItem *NodeNamed(const QTreeWidget *i_Tree, const QString &i_Name)
{
    // Only top-level nodes, the documents, are searched; the first match wins.
    for (int i = 0; i < i_Tree->topLevelItemCount(); ++i)
        if (i_Tree->topLevelItem(i)->text(0) == i_Name)
            return i_Tree->topLevelItem(i);
    return nullptr;
}

void XClickNode(QTreeWidget *i_Tree, QTreeWidgetItem *i_Node, const QStringList &i_Keys)
{
    ASSERT_TRUE(i_Node);
    // Scrolled first so the node's rectangle is on screen for the real pointer's click.
    i_Tree->scrollToItem(i_Node);
    ASSERT_NO_FATAL_FAILURE(
        XClick(i_Tree->viewport(), i_Tree->visualItemRect(i_Node).center(), i_Keys));
}
