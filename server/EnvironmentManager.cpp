/*
 * Reads the server environment from a JSON file and turns a relative certificate path into an
 * absolute one, taken from the file's folder. It then builds the scan and document-management URL
 * sets from the base addresses. SaveToFile writes the environment back and creates the folder
 * first. InsecureAddresses lists every set address that is neither https nor http to a loopback
 * host. The URL sets change only through BuildURLs, which a successful load calls.
 */
#include "server/EnvironmentManager.h"

#include "foundation/QynJSON.h"
#include "server/EnvironmentSerializer.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

TEnvironmentManager *gEnvironmentManager = nullptr;

bool TEnvironmentManager::LoadFromFile(const QString &i_Filename)
{
    // An empty or missing name answers false before any parsing, so the URL sets keep their
    // earlier values.
    if (i_Filename.isEmpty() || !QFileInfo::exists(i_Filename))
        return false;
    const std::optional<TJSONObject> json = TqynJSON::FromFile(i_Filename);
    if (!json)
        return false;
    // When the read fails, BuildURLs is skipped and the URL sets are not rebuilt.
    if (!EnvironmentSerializer::ReadEnvironment(FEnvironment, &*json, "env"))
        return false;
    // A relative certificate file lies next to env.rest (the program folder), wherever the
    // program was started from.
    const QString caFile = FEnvironment.CAFile();
    // Example: "certs/ca.pem" with the file /opt/app/env.rest becomes /opt/app/certs/ca.pem,
    // whatever the working folder is.
    if (!caFile.isEmpty() && QDir::isRelativePath(caFile))
        FEnvironment.SetCAFile(
            QDir::cleanPath(QFileInfo(i_Filename).absoluteDir().absoluteFilePath(caFile)));
    BuildURLs();
    return true;
}

TOutcome TEnvironmentManager::SaveToFile(const QString &i_Filename) const
{
    if (i_Filename.isEmpty())
        return TOutcome::Failed(QStringLiteral("no file named for the environment"));
    const QString folder = QFileInfo(i_Filename).absolutePath();
    if (!QDir().mkpath(folder))
        return TFailure::Writing(folder, folder + QStringLiteral(": cannot create the folder"));
    TJSONObject json = TJSONObject::object();
    // A half-made environment written over a sound one would lose the platform's addresses.
    if (!EnvironmentSerializer::WriteEnvironment(FEnvironment, &json, "env"))
        return TOutcome::Failed(QStringLiteral("the environment could not be put in JSON"));
    return TqynJSON::ToFile(i_Filename, json);
}

void TEnvironmentManager::BuildURLs()
{
    const TEnvironment &e = FEnvironment;
    // Both sets are reset before being refilled, because the Interop URLs below are assigned only
    // when their base address is set.
    FURLScan.Reset();
    FURLGED.Reset();

    TConfigURL &s = FURLScan;
    s.StrLogin = e.Auth() + "/api/user/login";
    s.StrLogout = e.Auth() + "/api/v1/users/logout";
    s.StrGetCabinets = e.Buro() + "/api/v1/accounting_firms.json?expand=corporate_name";
    s.StrSwitchCabinet = e.Buro() + "/api/v1/users/switch_accounting_firm/{accountingfirmId}.json";
    s.StrGetCompanies =
        e.Cred() + "/api/v1/access/users/{userId}/companies.json?expand=corporate_name,file_number";
    // An empty base gives no URL, rather than a bare path such as "/api/v5/documents".
    if (!e.Interop().isEmpty()) {
        s.StrGetInfosCompany = e.Interop() + "/api/v5/book/list/{companyId}?statuses=open";
        s.StrSendAccuse = e.Interop() + "/api/v5/actions/send-documents.json";
    }
    if (!e.InteropUpload().isEmpty())
        s.StrSendDocument = e.InteropUpload() + "/api/v5/documents";
    s.StrPing = e.Auth() + "/api/v1/users/ping.json";
    s.StrGetUserInfo = e.Auth() + "/api/me.json";
    s.StrOnlineHelp = e.Help();
    s.StrOnlineStore = e.OnlineStore();
    s.StrInitialLoginPage = e.Auth();
    s.StrSuccessLoginPage = e.SuccessLoginPage();
    s.StrTokenRoot = e.TokenRoot();

    TConfigURL &g = FURLGED;
    // Login and ping are shared with the scan set, since both go to the authentication server.
    g.StrLogin = s.StrLogin;
    g.StrGetInfosCompany = e.GED() + "/api/v2/company/{companyId}/types.json";
    g.StrSendDocument = e.GED() + "/api/v2/documents.json";
    g.StrPing = s.StrPing;
    // Example: module 12 gives ".../module_accesses/12/check_access.json"; the default 0 is
    // written as 0.
    g.StrGetAccessModule =
        e.Marketplace() +
        QStringLiteral("/api/v1/module_accesses/%1/check_access.json").arg(e.GEDModuleId());
    g.StrGetCompanyFolders = e.GED() + "/api/v2/folders.json";
}

QStringList TEnvironmentManager::InsecureAddresses() const
{
    const TEnvironment &e = FEnvironment;
    QStringList insecure;
    for (const QString &address :
         {e.Auth(), e.Cred(), e.Buro(), e.Marketplace(), e.Interop(), e.InteropUpload(), e.GED(),
          e.Help(), e.ManifestFile(), e.OnlineStore(), e.SuccessLoginPage()}) {
        // Blank addresses are skipped, and the URL is parsed from the trimmed text.
        if (address.trimmed().isEmpty())
            continue;
        const QUrl url(address.trimmed());
        if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
            continue;
        const QString host = url.host().toLower();
        static const QRegularExpression kLoopbackV4(
            QStringLiteral("^127\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
        // Loopback means localhost, ::1, or 127.a.b.c where each part has one to three digits.
        const bool bLoopback = host == QLatin1String("localhost") || host == QLatin1String("::1") ||
                               kLoopbackV4.match(host).hasMatch();
        if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 && bLoopback)
            continue;
        // Each address is listed once, compared by its untrimmed text.
        if (!insecure.contains(address))
            insecure << address;
    }
    return insecure;
}
