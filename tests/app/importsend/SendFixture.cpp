#include "SendFixture.h"

#include "PdfAChecker.h"

#include "server/EnvironmentManager.h"
#include "workspace/AccountingDoc_Data.h"
#include "workspace/User.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

using namespace ImportSendFixtures;

SendFixture::SendFixture()
    : m_Server([this] {
        standin::TStandinOptions o;
        o.WorkDir = (m_Company.Root() + "/standin").toStdString();
        return o;
    }())
    , m_Converter(TSendIdentity{"anne.durand@example.test", "Folianta", "1.0.0"}, {}, {})
    , m_Importer(&m_UI, &m_Notifier)
{
    std::string error;
    EXPECT_TRUE(m_Server.Start(&error)) << error;
    // The server writes its environment file and both clients take their scan and GED URLs from
    // it. One issued token is set as the same cookie on both clients, and REST_GetUserInfo
    // confirms that the token is accepted.
    const QString env = m_Company.Root() + "/env.rest";
    m_Server.WriteEnvFile(env.toStdString());
    TEnvironmentManager environment;
    EXPECT_TRUE(environment.LoadFromFile(env));
    m_Rest.SetURL(environment.URLScan());
    m_RestGED.SetURL(environment.URLGED());
    const QString token = QString::fromStdString(m_Server.IssueToken("anne.durand@example.test"));
    m_Rest.SetToken(QString::fromStdString(m_Server.TokenCookieName()), token);
    m_RestGED.SetToken(QString::fromStdString(m_Server.TokenCookieName()), token);
    TUserInfo user;
    EXPECT_TRUE(m_Rest.REST_GetUserInfo(user));

    // The repository is asked for on each import through this lambda rather than fixed once.
    m_Importer.SetRepository([this] { return IDSMPtr(m_Company.DSM()); });
    TSupportedFileHandlers handlers;
    m_Importer.AddImportHandlers(handlers);
    // Import handlers are added first; only the two send conversions are then set to the real
    // converter's handlers.
    handlers.ConvertOnSend_BlackAndWhite = m_Converter.BlackAndWhiteHandler();
    handlers.ConvertOnSend_Color = m_Converter.ColorHandler();
    m_Tables.RegisterSupportedFiles(handlers);

    m_CompanyData.BookList().Add("ACH", "Achats", "A");
    m_CompanyData.BookList().Add("VTE", "Ventes", "V");
    m_CompanyData.BookList().Add("BQ1", "Banque", "BS");
    m_Context.StrRepertoireSociete = m_Company.Documents();
    m_Context.StrRepertoireTemp = m_Company.Temp();
    m_Context.StrRepertoireArchivage = m_Company.Archive();
    m_Context.StrIdCabinetEnCours = "11";
    m_Context.StrCompanyId = "501";
    m_Context.StrCompanyName = "Boulangerie Martin";
    m_Context.JournalIds = {"ACH", "VTE", "BQ1"};
    m_Context.CompanyDataW = &m_CompanyData;
    m_Context.CurrentDSM = m_Company.DSM();
    m_Context.bSendGEDTray = true;
    // Restarts from either client add to one shared counter.
    m_Rest.SetRestartHook([this] { ++m_iRestarts; });
    m_RestGED.SetRestartHook([this] { ++m_iRestarts; });
    // Tray is called for each name with its result discarded, so the four trays are set up before
    // any test runs.
    for (const char *tray : {"ACH", "VTE", "BQ1", "GED"})
        m_Company.Tray(tray);
}

SendFixture::~SendFixture()
{
    // The nothing-lost check only applies when Send took a snapshot.
    if (m_bSnapshotTaken)
        m_Company.ExpectNothingLost(m_Before);
    m_Company.ExpectCountsMatchRecount();
    // Every PDF/A this program made and sent passes the structural PDF/A-1b checks (the
    // read-only files the tests drop are sent as they are and are not the program's).
    for (const auto &upload : m_Server.Uploads())
        if (upload.FileContent.find("pdfaid") != std::string::npos &&
            upload.FileContent.find("<xmp:CreatorTool>Folianta") != std::string::npos) {
            EXPECT_EQ(scanningtest::pdfA1bReportOfBytes(upload.FileContent), "")
                << upload.Fields.back().FileName;
        }
    // No conversion leaves a file behind in the temporary folder (the repository's own files
    // and index aside).
    for (const QFileInfo &file :
         QDir(m_Company.Temp())
             .entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        EXPECT_TRUE(file.fileName() == "_Index.dsms" || file.completeBaseName().size() == 36)
            << file.fileName().toStdString();
}

QList<TImportedDocument> SendFixture::Import(const QStringList &i_Names, const QString &i_StrTray)
{
    QStringList paths;
    for (const QString &name : i_Names)
        paths << Dropped(name);
    // The tray name "GED" alone selects the GED tables and import mode.
    const bool ged = i_StrTray == "GED";
    return m_Importer
        .ImportDroppedFiles(paths, m_Company.Tray(i_StrTray), m_Tables.OfTray(ged), ged)
        .Imported;
}

TSendOutcome SendFixture::Send(std::initializer_list<int> i_Answers)
{
    // Clearing the server log here limits Uploads and Traffic to this send, and the snapshot is
    // what the destructor compares against.
    m_Before = m_Company.Snapshot();
    m_bSnapshotTaken = true;
    m_Server.ClearLog();
    m_UI.Captions.clear();
    m_UI.Opened = m_UI.Closed = 0;
    // Yes is queued ahead of the test's answers, so it answers the first question the sender asks.
    m_Dialog->QueueAnswer(QynDialogResult::Yes);
    for (const int answer : i_Answers)
        m_Dialog->QueueAnswer(answer);
    TJournalSender sender(m_Context, m_SendServer, &m_SendServerGED, m_Tables, m_UI, &m_Notifier,
                          m_bEnvoiEnCours);
    const TSendOutcome outcome = sender.BtnEnvoyerClick();
    // After the click the in-progress flag must be cleared and every busy state closed.
    EXPECT_FALSE(m_bEnvoiEnCours);
    EXPECT_EQ(m_UI.BusyDepth, 0);
    return outcome;
}

std::vector<standin::TUpload> SendFixture::Uploads(const std::string &i_Endpoint) const
{
    std::vector<standin::TUpload> result;
    for (const auto &upload : m_Server.Uploads())
        if (upload.Endpoint == i_Endpoint)
            result.push_back(upload);
    return result;
}

QStringList SendFixture::Traffic() const
{
    QStringList traffic;
    for (const auto &request : m_Server.Requests()) {
        // Known endpoints are mapped to short labels in request order; any other request is left
        // out.
        if (request.Path == "/api/v1/users/ping.json")
            traffic << "ping";
        else if (request.Path == "/api/v5/documents")
            traffic << "upload";
        else if (request.Path == "/api/v2/documents.json")
            traffic << "ged";
        else if (request.Path == "/api/v5/actions/send-documents.json")
            traffic << "summary";
    }
    return traffic;
}

QString SendFixture::Field(const standin::TUpload &i_Upload, const std::string &i_Name)
{
    // Returns the value of the first field with that name, or an empty string if there is none.
    for (const auto &field : i_Upload.Fields)
        if (field.Name == i_Name)
            return QString::fromStdString(field.Value);
    return {};
}

QStringList SendFixture::FieldNames(const standin::TUpload &i_Upload)
{
    QStringList names;
    for (const auto &field : i_Upload.Fields)
        names << QString::fromStdString(field.Name);
    return names;
}

QString SendFixture::DayFolder(const QString &i_StrTray) const
{
    // Gives the archive folder for the tray followed by today's date in yyyy-MM-dd form.
    return m_Company.Archive() + "/" + i_StrTray + "/" +
           QDate::currentDate().toString("yyyy-MM-dd");
}

void SendFixture::AddFault(const char *i_Method, const char *i_Path, standin::TFaultKind i_Kind,
                           int i_Status, int i_Times)
{
    standin::TFault fault;
    fault.Method = i_Method;
    fault.PathPattern = i_Path;
    fault.Kind = i_Kind;
    fault.Status = i_Status;
    fault.Times = i_Times;
    m_Server.AddFault(fault);
}

// Each document is a copy of one single-page TIFF named with a two-digit index, "Doc 01.tif" for
// 1. It is registered in the repository from the source and saved with the read-only flag.
void SendFixture::MakeReadOnlyDocuments(const QString &i_StrTray, int i_iCount)
{
    const QString source = m_Company.Root() + "/drop/Source.tif";
    WriteTiff(source, 1);
    for (int i = 1; i <= i_iCount; ++i) {
        const QString tray =
            m_Company.Tray(i_StrTray) + QString("/Doc %1.tif").arg(i, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(QFile::copy(source, tray));
        ASSERT_TRUE(m_Company.DSM()->AddAFile(source, 1, 170, tray) != nullptr);
        TAccountingDocMetadata metadata;
        metadata.Load(tray, false);
        metadata.SetReadOnly(true);
        ASSERT_TRUE(metadata.Save());
    }
}
