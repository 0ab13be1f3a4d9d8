#pragma once
// The program's REST client. Two instances live for the whole run: one on the accounting
// platform's endpoint set (user, firms, companies, journals, upload, summary, ping, logout),
// one on the document-management set (module access, types, folders, upload).
//
// Every request is synchronous and returns a Boolean. Before it, the last error is reset;
// after it, the status is kept (GetLastResponseCode) and, on failure, LastRESTErrorStr holds
// the user-facing text, GetRestErrorDetail the technical detail and LastError().Body the reply
// (shown as a JSON tree by the server-error window). While a transfer runs, the transfer
// callbacks keep the window alive and stop the transfer when the application closes.
//
// Transport: HTTP/1.1 over libcurl (or any IHttpTransport given to the constructor, e.g. a
// fake in tests); each instance keeps its own cookies; TLS peers are always verified.

#include "foundation/QynCallbacks.h"
#include "platform/http/HttpTransport.h"
#include "server/ConfigProxy.h"
#include "server/ServerResponseModel.h"
#include "server/URL.h"
#include "workspace/AccountingFirm.h"
#include "workspace/Company.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TUserInfo;
class TGEDDocTypeList;
class TGEDFolderList;
class TAccountingDocMetadata;
class TGEDMetadata;
class TCompanyDataWrapper;

struct RecJournal
{
    QString id;
    QString Nom;
    QString TypeJ;
};
using TTableauJournaux = QList<RecJournal>;

struct TRecPaginationInfo
{
    QString LinkSelf;
    QString LinkNext;
    QString LinkLast;
    void Reset() { *this = TRecPaginationInfo(); }
};

class TFrmREST
{
public:
    using TFuncRestart = std::function<void()>;

    // Without a transport, a libcurl one is made.
    explicit TFrmREST(std::shared_ptr<IHttpTransport> i_Transport = {});
    // Logs out when a user is known (errors ignored).
    ~TFrmREST();
    TFrmREST(const TFrmREST &) = delete;
    TFrmREST &operator=(const TFrmREST &) = delete;

    // --- set-up ---
    void SetURL(const TConfigURL &i_oConfig) { m_oConfigURL = i_oConfig.Clone(); }
    const TConfigURL &oConfigURL() const { return m_oConfigURL; }
    // Keeps a copy; nullptr: no proxy.
    void SetProxy(const TConfigProxy *i_Proxy);
    void SetToken(const QString &i_TokenKey, const QString &i_TokenValue);
    void SetCookies(const QStringList &i_Cookies) { m_Cookies = i_Cookies; }
    // Copies user id, user name, password and token from another client (not the firm id).
    void DrainSurvivalInfos(const TFrmREST *i_oSource);
    // A PEM file of certificate authorities trusted besides the system's (empty: none).
    void SetExtraCAFile(const QString &i_File) { m_StrExtraCAFile = i_File; }
    // Called during transfers: i_KeepAlive(nullptr) pumps the user interface; i_Closing
    // returning true aborts the transfer (the request then fails).
    void SetTransferCallbacks(TFuncParameterizedProcessMessage i_KeepAlive,
                              TFuncAppClosing i_Closing);
    // What a failed connection check does; by default DefaultRestart.
    void SetRestartHook(TFuncRestart i_Restart) { m_Restart = std::move(i_Restart); }
    const TFuncRestart &RestartHook() const { return m_Restart; }
    // After a failed connection check the run ends: from then on this client, and every client
    // that shares its connection state, sends nothing but its logout (other requests fail at
    // once, "La connexion avec le serveur a été perdue." for a connection check).
    void ShareConnectionState(const TFrmREST &i_Other)
    {
        m_ConnectionLost = i_Other.m_ConnectionLost;
    }
    bool IsConnectionLost() const { return *m_ConnectionLost; }
    // Tells the user that the connection was lost and the program restarts, then quits the
    // application; the program's entry point calls StartAgainIfRequested once the application
    // (and with it the web engine and its helper processes) has shut down.
    static void DefaultRestart();
    // Starts the program again when DefaultRestart asked for it; whether it was started.
    static bool StartAgainIfRequested();

    // --- reads ---
    [[nodiscard]] bool REST_GetUserInfo(TUserInfo &oUserInfo);
    // Paged (50 per page); a 403 on a page gives the user's own firm alone. i_FuncOnError is
    // accepted and never called.
    [[nodiscard]] bool
    REST_GetAccountingFirms(std::vector<TAccountingFirm> &zeAccountingFirmList,
                            const TFuncParameterizedProcessMessage &i_FuncProcessMessage,
                            const TFuncAppClosing &i_FuncAppClosing,
                            const TFuncOnError &i_FuncOnError);
    [[nodiscard]] bool REST_SwitchAccountingFirm(const QString &i_AccountingFirmId);
    // One page of at most 100 companies. o_NextRequest empty asks for the first page (with the
    // search text), otherwise it is the page to fetch; on success it becomes the next page's
    // address, or empty after the last page.
    [[nodiscard]] bool
    Lazy_GetCompanies(const QString &i_IdCabinet, const QString &i_CompanyName,
                      std::vector<TCompany> &zeCompanyList,
                      const TFuncParameterizedProcessMessage &i_FuncProcessMessage,
                      const TFuncAppClosing &i_FuncCancellation, const TFuncOnError &i_FuncOnError,
                      QString &o_NextRequest);
    // True at once, Journaux untouched, when the environment has no journal endpoint.
    [[nodiscard]] bool REST_GetJournaux(const QString &aIdSociete, TTableauJournaux &Journaux);
    [[nodiscard]] bool REST_GetUserAccessModule(bool &o_bHasAccess);
    [[nodiscard]] bool REST_GEDGetTypeList(const QString &i_CompanyId,
                                           TGEDDocTypeList &zeListTypes);
    [[nodiscard]] bool REST_GEDGetFolderList(const QString &i_AccountingFirmId,
                                             const QString &i_CompanyFileNumber,
                                             TGEDFolderList &zeFolderList);

    // --- sends ---
    // Accounting upload (i_oGEDMetadata null) or document-management upload; True on 201/200.
    [[nodiscard]] bool REST_SendImage(const QString &i_StrIdCabinet, const QString &i_StrIdSociete,
                                      const QString &i_StrIdJournal,
                                      const QString &i_StrTypeJournal, const QString &i_StrFichier,
                                      const TAccountingDocMetadata *i_AccountingDocMetadata,
                                      const TGEDMetadata *i_oGEDMetadata, bool i_bCheckTokenBefore);
    // The send summary; True on 204.
    [[nodiscard]] bool REST_SendMail(const TCompanyDataWrapper *i_CompanyData);
    [[nodiscard]] bool REST_Ping();
    // i_bKeepUiAlive: the transfer pumps the user interface (never cancelled by the closing
    // check); otherwise it runs with its time-outs only, as at program end.
    [[nodiscard]] bool REST_Logout(bool i_bKeepUiAlive = false);
    // Forgets the user, the password and the token (no request).
    void ForgetLogin();
    // "<help>/?token=<token, percent-encoded>", or empty without a help address.
    QString OnlineHelp() const;

    // --- last error ---
    int GetLastResponseCode() const { return m_LastResponseCode; }
    // No answer at all (-1), 407 or 502; never a refused certificate, which no proxy setting
    // mends (the platform's identity could not be verified).
    bool IsErrorDueToPossibleProxy() const;
    QString GetRestErrorDetail() const { return m_StrRestErrorDetail; }
    // Why the last exchange failed when it got no usable answer (time-out, refusal, reply too
    // large...), in French; empty when the server answered.
    QString LastTransportFailure() const { return m_StrLastTransportFailure; }
    const QByteArray &JSONErrorDetail() const { return m_JSONErrorDetail; }
    TServerErrorInfo LastError() const;
    // Fills and shows the server-error window; its modal result, 0 without a window.
    int ErrorMsgShowModal(IServerResponseView *zeForm) const;

    QString CurrentUserId() const { return Connection_userId; }
    QString CurrentUserName() const { return m_StrUserName; }
    QString TokenValue() const { return m_TokenValue; }

    // Exists and is below 90,000,000 bytes (a size that cannot be read passes).
    static bool IsDocumentValid(const QString &i_StrFullFile);
    // "0" for the journal types A and BS (any case), else "1".
    static QString GetDocumentStatus(const QString &i_StrTypeJournal);

    QString LastRESTErrorStr;
    QString Connection_userId;
    QString Connection_accountingfirmId;

private:
    enum class TeClient
    {
        Main,
        Ping
    };
    // Outcome of one wrapped request. Raised mirrors a failure the request must handle as an
    // error (refused status 4xx/5xx: Protocol; transport failure: not Protocol). A connection
    // closed before any status line is not raised: the caller judges by Status (-1).
    struct TWrapResult
    {
        bool Raised = false;
        bool Protocol = false;
        int Status = -1;
        QByteArray StatusLine;
        QByteArray Body;
        QString Message;
        bool Cancelled = false; // stopped by the closing callback: no failure of the server
    };

    THttpRequest PrepareConnection(TeClient i_Client, const QString &i_Url) const;
    // i_bLogout: the one request still sent once the connection was lost.
    TWrapResult WrapMethod(THttpRequest &io_Request, bool i_bLogout = false);
    TWrapResult WrapMethod_Get(TeClient i_Client, const QString &i_Url,
                               qint64 i_MaxReplyBytes = kDefaultMaxReplyBytes);
    // A POST follows no redirect: a 307 or 308 would send the body (a document, a summary) on
    // to whatever address the answer names.
    TWrapResult WrapMethod_Post(THttpRequest &io_Request)
    {
        io_Request.FollowRedirects = false;
        return WrapMethod(io_Request);
    }
    TWrapResult WrapMethod_Patch(const QString &i_Url);
    void Store(const TWrapResult &i_Result) { m_LastResponseCode = i_Result.Status; }
    // GET on the main client, status stored; a refused status or a failed transfer is
    // recorded with i_StrText and gives false.
    [[nodiscard]] bool GetOrRecord(const QString &i_Url, const QString &i_StrText,
                                   TWrapResult &o_Result,
                                   qint64 i_MaxReplyBytes = kDefaultMaxReplyBytes);

    void ResetLastError();
    bool HasLastError() const;
    void SetRestError(const QString &i_StrText, const TWrapResult *i_Error,
                      const QByteArray *i_Reply);
    void SetInlineError(const QString &i_StrText, const TWrapResult &i_Error);
    [[nodiscard]] bool CheckConnection();

    // The reply as a JSON object; nullopt, with the reason as the detail, when it is not one.
    std::optional<TJSONObject> ParseReply(const QByteArray &i_Reply);
    // Throws when a member is of the wrong kind (an object where text belongs...).
    [[nodiscard]] bool ParseUserInfo(const QByteArray &i_Reply, TUserInfo &o_User);
    int ParseAccountingFirms(const QByteArray &i_Reply, std::vector<TAccountingFirm> &zeList,
                             QString &o_Next);
    int ParseCompanies(const QByteArray &i_Reply, std::vector<TCompany> &zeList, QString &o_Next);
    // One page of a paged list: each object of "items" to i_AddItem, the first "next" link of
    // "links" to o_Next; the number of items, 0 when none or one cannot be read.
    int ParsePage(const QByteArray &i_Reply,
                  const std::function<void(const TJSONObject &)> &i_AddItem, QString &o_Next);
    int ParseJournaux(const QByteArray &i_Reply, TTableauJournaux &o_Journaux);
    int ParsePaginationInfo(const QByteArray &i_Reply, TRecPaginationInfo &o_Info);
    // The address of the page a "next" link names: the link itself on the scheme, host and
    // port of i_Configured (the list's configured address), else the link's path and query on
    // them (traced); a relative link is read against i_Configured. Empty for no link.
    static QString NextPageAddress(const QString &i_Link, const QString &i_Configured);

    std::shared_ptr<IHttpTransport> m_Transport;
    TConfigURL m_oConfigURL;
    std::unique_ptr<TConfigProxy> m_oConfigProxy;
    int m_LastResponseCode = -1;
    QString m_StrRestErrorDetail;
    QString m_StrLastTransportFailure;
    bool m_bLastCertificateRefused = false;
    bool m_bLastPingCancelled = false; // the last ping was stopped by the closing callback
    QByteArray m_JSONErrorDetail;
    QByteArray m_LastStatusLine;
    QString m_StrUserName;
    QString m_StrUserPassword;
    QString m_TokenKey;
    QString m_TokenValue;
    QStringList m_Cookies;
    QSet<QString> m_CompanyPagesRead; // pages of the current company listing, against loops
    QString m_StrExtraCAFile;
    TFuncParameterizedProcessMessage m_KeepAlive;
    TFuncAppClosing m_Closing;
    TFuncRestart m_Restart;
    std::shared_ptr<bool> m_ConnectionLost = std::make_shared<bool>(false);
};
