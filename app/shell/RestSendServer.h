#pragma once

// One of the program's REST clients seen by the sends (ISendServer). The document-management
// client gets the login of the accounting client before each upload. A lost login found by the
// token check before an upload is reported as such instead of restarting at once: the send
// ends first, then asks for the restart (the client's own restart hook).

#include "app/importsend/SendServer.h"

class TFrmREST;

class TRestSendServer : public ISendServer
{
public:
    // i_LoginSource: the client whose login this one copies before each upload (null: none).
    // The clients must outlive the adapter; without a client every request fails.
    explicit TRestSendServer(TFrmREST *i_Client = nullptr, const TFrmREST *i_LoginSource = nullptr);

    // The program block creates the clients after the windows that use this adapter.
    void SetClients(TFrmREST *i_Client, const TFrmREST *i_LoginSource)
    {
        m_Client = i_Client;
        m_LoginSource = i_LoginSource;
    }
    bool HasClient() const { return m_Client != nullptr; }

    bool Ping() override;
    TeUpload SendImage(const TUploadRequest &i_Request) override;
    TeSummary SendSummary(const TCompanyDataWrapper *i_CompanyData) override;
    int ShowLastError(IServerResponseView *i_Window) override;
    QString LastRESTErrorStr() const override;
    QString GetRestErrorDetail() const override;
    void Restart() override;

private:
    TFrmREST *m_Client;
    const TFrmREST *m_LoginSource;
};
