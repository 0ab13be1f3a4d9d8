/*
 * Adapts one REST client to the send interface, and every call fails or returns an empty value
 * when no client is set. An upload first hands the login source to the client. It then runs with a
 * temporary restart hook, so a lost login becomes a LoginLost result instead of an immediate
 * restart. Restart later calls whatever hook the client holds by then, or the default restart when
 * there is none.
 */
#include "app/shell/RestSendServer.h"

#include "server/f_REST.h"

TRestSendServer::TRestSendServer(TFrmREST *i_Client, const TFrmREST *i_LoginSource)
    : m_Client(i_Client)
    , m_LoginSource(i_LoginSource)
{}

bool TRestSendServer::Ping()
{
    return m_Client != nullptr && m_Client->REST_Ping();
}

ISendServer::TeUpload TRestSendServer::SendImage(const TUploadRequest &i_Request)
{
    if (m_Client == nullptr)
        return TeUpload::Failed;
    if (m_LoginSource != nullptr)
        m_Client->DrainSurvivalInfos(m_LoginSource);
    // The client's restart hook is swapped for the time of the upload: a failed token check
    // only records the loss; the hook comes back also when the request throws.
    bool bLoginLost = false;
    // Copies the current hook when built and puts it back in its destructor, so the original hook
    // returns on each exit from SendImage, a thrown exception included.
    struct THookSwap
    {
        TFrmREST &Client;
        TFrmREST::TFuncRestart Saved;
        ~THookSwap() { Client.SetRestartHook(std::move(Saved)); }
    } swap{*m_Client, m_Client->RestartHook()};
    // bLoginLost is declared before swap, so it is still alive whenever the replacement hook can
    // run.
    m_Client->SetRestartHook([&bLoginLost] { bLoginLost = true; });
    const bool bSent = m_Client->REST_SendImage(i_Request.StrIdCabinet, i_Request.StrIdSociete,
                                                i_Request.StrIdJournal, i_Request.StrTypeJournal,
                                                i_Request.StrFile, i_Request.AccountingDocMetadata,
                                                i_Request.GEDMetadata, i_Request.bCheckTokenBefore);
    if (bSent)
        return TeUpload::Sent;
    return bLoginLost ? TeUpload::LoginLost : TeUpload::Failed;
}

ISendServer::TeSummary TRestSendServer::SendSummary(const TCompanyDataWrapper *i_CompanyData)
{
    if (m_Client == nullptr)
        return TeSummary::Failed;
    if (m_Client->REST_SendMail(i_CompanyData))
        return TeSummary::Sent;
    // A 401 answer or a lost connection counts as a lost login; any other failure stays Failed.
    return m_Client->GetLastResponseCode() == 401 || m_Client->IsConnectionLost()
               ? TeSummary::LoginLost
               : TeSummary::Failed;
}

int TRestSendServer::ShowLastError(IServerResponseView *i_Window)
{
    return m_Client != nullptr ? m_Client->ErrorMsgShowModal(i_Window) : 0;
}

QString TRestSendServer::LastRESTErrorStr() const
{
    return m_Client != nullptr ? m_Client->LastRESTErrorStr : QString();
}

QString TRestSendServer::GetRestErrorDetail() const
{
    return m_Client != nullptr ? m_Client->GetRestErrorDetail() : QString();
}

void TRestSendServer::Restart()
{
    const TFrmREST::TFuncRestart hook =
        m_Client != nullptr ? m_Client->RestartHook() : TFrmREST::TFuncRestart();
    if (hook)
        hook();
    else
        TFrmREST::DefaultRestart();
}
