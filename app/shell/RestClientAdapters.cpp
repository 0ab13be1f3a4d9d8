/*
 * Adapts the accounting REST client, the optional document-management client m_RestGED and the
 * connected user to the login and workspace calls. Each request sets m_LastClient to the client it
 * goes to, so the error queries, which read LastClient(), report on the client that just answered.
 * When the accounting client is missing, the accounting calls answer false, empty or -1, and the
 * proxy question answers true. The GED calls test only m_RestGED.
 */
#include "app/shell/RestClientAdapters.h"

#include "foundation/QynFileTracer.h"
#include "server/f_REST.h"
#include "workspace/User.h"

TRestClientAdapter::TRestClientAdapter(TFrmREST *i_Rest, TFrmREST *i_RestGED,
                                       TUserInfo *i_ConnectedUser)
    : m_Rest(i_Rest)
    , m_RestGED(i_RestGED)
    , m_ConnectedUser(i_ConnectedUser)
{}

void TRestClientAdapter::SetToken(const QString &i_StrKey, const QString &i_StrValue)
{
    // Without the accounting client the token is given to neither client, not even the GED one.
    if (!m_Rest)
        return;
    m_Rest->SetToken(i_StrKey, i_StrValue);
    if (m_RestGED)
        m_RestGED->SetToken(i_StrKey, i_StrValue);
}

bool TRestClientAdapter::Ping()
{
    if (!m_Rest)
        return false;
    m_LastClient = m_Rest;
    return m_Rest->REST_Ping();
}

bool TRestClientAdapter::IsErrorDueToPossibleProxy() const
{
    // With no client at all, a failure is treated as possibly due to a proxy.
    if (!m_Rest)
        return true;
    return LastClient()->IsErrorDueToPossibleProxy();
}

bool TRestClientAdapter::GetUserInfo(TLoginUserFacts &o_User)
{
    if (!m_Rest)
        return false;
    m_LastClient = m_Rest;
    TUserInfo local;
    // With a connected user the profile is read into it so the main window sees it; otherwise it
    // goes into a local copy that is dropped after the facts are taken.
    TUserInfo &user = m_ConnectedUser ? *m_ConnectedUser : local;
    // On failure o_User is left untouched.
    if (!m_Rest->REST_GetUserInfo(user))
        return false;
    o_User.Mail = user.Mail();
    o_User.IsSalesTermsRequired = user.IsSalesTermsRequired();
    o_User.IsServiceTermsRequired = user.IsServiceTermsRequired();
    o_User.IsMandateRequired = user.IsMandateRequired();
    o_User.CanListAccountingFirms = user.CanListAccountingFirms();
    o_User.OwnFirmId = user.AccountingFirm().Id();
    o_User.OwnFirmName = user.AccountingFirm().Name();
    return true;
}

QString TRestClientAdapter::LastFailureReason() const
{
    if (!m_Rest)
        return {};
    return LastClient()->LastTransportFailure();
}

void TRestClientAdapter::DropToken()
{
    if (!m_Rest)
        return;
    // The accounting platform issued the token: its logout ends it for both clients.
    if (!m_Rest->TokenValue().isEmpty() && !m_Rest->REST_Logout(true))
        QynTrace(QStringLiteral("The logout of a token the login does not use failed"));
    m_Rest->ForgetLogin();
    if (m_RestGED)
        m_RestGED->ForgetLogin();
}

QString TRestClientAdapter::CurrentUserName() const
{
    if (!m_Rest)
        return {};
    return m_Rest->CurrentUserName();
}

bool TRestClientAdapter::GetAccountingFirms(QList<TLoginFirm> &o_Firms,
                                            const TFuncParameterizedProcessMessage &i_Progress,
                                            const TFuncAppClosing &i_AppClosing,
                                            const TFuncOnError &i_OnError)
{
    if (!m_Rest)
        return false;
    m_LastClient = m_Rest;
    std::vector<TAccountingFirm> firms;
    const bool bOk = m_Rest->REST_GetAccountingFirms(firms, i_Progress, i_AppClosing, i_OnError);
    // o_Firms is replaced with whatever the client put in the vector, even when bOk is false.
    o_Firms.clear();
    for (const TAccountingFirm &firm : firms)
        o_Firms.append({firm.Id(), firm.CorporateName()});
    return bOk;
}

QString TRestClientAdapter::LastRESTErrorStr() const
{
    if (!m_Rest)
        return {};
    return LastClient()->LastRESTErrorStr;
}

QString TRestClientAdapter::GetRestErrorDetail() const
{
    if (!m_Rest)
        return {};
    return LastClient()->GetRestErrorDetail();
}

QString TRestClientAdapter::OnlineHelp() const
{
    if (!m_Rest)
        return {};
    return m_Rest->OnlineHelp();
}

QString TRestClientAdapter::CurrentFirmId() const
{
    if (!m_Rest)
        return {};
    return m_Rest->Connection_accountingfirmId;
}

bool TRestClientAdapter::SwitchAccountingFirm(const QString &i_FirmId)
{
    if (!m_Rest)
        return false;
    m_LastClient = m_Rest;
    return m_Rest->REST_SwitchAccountingFirm(i_FirmId);
}

bool TRestClientAdapter::GetCompaniesPage(const QString &i_FirmId, const QString &i_Search,
                                          std::vector<TCompany> &o_Companies,
                                          QString &io_NextRequest,
                                          const TFuncParameterizedProcessMessage &i_Progress,
                                          const TFuncAppClosing &i_Cancelled,
                                          const TFuncOnError &i_OnError)
{
    if (!m_Rest)
        return false;
    m_LastClient = m_Rest;
    // io_NextRequest goes in and comes back out, so the caller passes on what the previous page
    // left in it.
    return m_Rest->Lazy_GetCompanies(i_FirmId, i_Search, o_Companies, i_Progress, i_Cancelled,
                                     i_OnError, io_NextRequest);
}

bool TRestClientAdapter::GetJournals(const QString &i_CompanyId, QList<TrayJournal> &o_Journals)
{
    if (!m_Rest)
        return false;
    m_LastClient = m_Rest;
    TTableauJournaux journals;
    if (!m_Rest->REST_GetJournaux(i_CompanyId, journals))
        return false;
    // The list is cleared only after a successful read, so a failed read leaves the caller's
    // journals as they were.
    o_Journals.clear();
    for (const RecJournal &journal : journals)
        o_Journals.append({journal.id, journal.Nom, journal.TypeJ});
    return true;
}

int TRestClientAdapter::LastResponseCode() const
{
    if (!m_Rest)
        return -1;
    // -1 stands for "no client" rather than an HTTP code.
    return LastClient()->GetLastResponseCode();
}

bool TRestClientAdapter::GetUserAccessModule(bool &o_bHasAccess)
{
    o_bHasAccess = false;
    // Reset first so that every early return reports no access.
    if (!m_Rest)
        return false;
    if (!m_RestGED)
        return true; // the feature is off: no access, and nothing failed
    m_LastClient = m_RestGED;
    m_RestGED->DrainSurvivalInfos(m_Rest);
    return m_RestGED->REST_GetUserAccessModule(o_bHasAccess);
}

bool TRestClientAdapter::GetGEDTypeList(const QString &i_CompanyId, TGEDDocTypeList &o_Types)
{
    // These GED calls check only the GED client and do not depend on m_Rest.
    if (!m_RestGED)
        return false;
    m_LastClient = m_RestGED;
    return m_RestGED->REST_GEDGetTypeList(i_CompanyId, o_Types);
}

bool TRestClientAdapter::GetGEDFolderList(const QString &i_FirmId,
                                          const QString &i_CompanyFileNumber,
                                          TGEDFolderList &o_Folders)
{
    if (!m_RestGED)
        return false;
    m_LastClient = m_RestGED;
    return m_RestGED->REST_GEDGetFolderList(i_FirmId, i_CompanyFileNumber, o_Folders);
}
