#pragma once

// The program's two REST clients seen through the interfaces of the login (ILoginServer) and
// of the main window (IMainWindowServer). The accounting client answers everything; the
// document-management client (optional: the feature may be off) receives the token and the
// login data it needs before each of its requests.

#include "app/acquire/MainWindowServer.h"
#include "app/shell/LoginController.h"

class TFrmREST;
class TUserInfo;

class TRestClientAdapter : public ILoginServer, public IMainWindowServer
{
public:
    // The clients must outlive the adapter; i_RestGED may be null (feature off). The profile
    // read at login goes into i_ConnectedUser (the main window's connected user), or nowhere.
    TRestClientAdapter(TFrmREST *i_Rest, TFrmREST *i_RestGED, TUserInfo *i_ConnectedUser);

    // The program block creates the clients after the windows that use this adapter and
    // destroys them before; without clients every request fails (nothing is dereferenced).
    void SetClients(TFrmREST *i_Rest, TFrmREST *i_RestGED)
    {
        m_Rest = i_Rest;
        m_RestGED = i_RestGED;
        m_LastClient = nullptr;
    }
    void SetConnectedUser(TUserInfo *i_ConnectedUser) { m_ConnectedUser = i_ConnectedUser; }

    // ILoginServer
    void SetToken(const QString &i_StrKey, const QString &i_StrValue) override;
    [[nodiscard]] bool Ping() override;
    bool IsErrorDueToPossibleProxy() const override;
    [[nodiscard]] bool GetUserInfo(TLoginUserFacts &o_User) override;
    QString CurrentUserName() const override;
    [[nodiscard]] bool GetAccountingFirms(QList<TLoginFirm> &o_Firms,
                                          const TFuncParameterizedProcessMessage &i_Progress,
                                          const TFuncAppClosing &i_AppClosing,
                                          const TFuncOnError &i_OnError) override;
    QString LastRESTErrorStr() const override;
    QString GetRestErrorDetail() const override;
    QString LastFailureReason() const override;
    void DropToken() override;

    // IMainWindowServer
    QString OnlineHelp() const override;
    QString CurrentFirmId() const override;
    [[nodiscard]] bool SwitchAccountingFirm(const QString &i_FirmId) override;
    [[nodiscard]] bool GetCompaniesPage(const QString &i_FirmId, const QString &i_Search,
                                        std::vector<TCompany> &o_Companies, QString &io_NextRequest,
                                        const TFuncParameterizedProcessMessage &i_Progress,
                                        const TFuncAppClosing &i_Cancelled,
                                        const TFuncOnError &i_OnError) override;
    [[nodiscard]] bool GetJournals(const QString &i_CompanyId,
                                   QList<TrayJournal> &o_Journals) override;
    int LastResponseCode() const override;
    [[nodiscard]] bool GetUserAccessModule(bool &o_bHasAccess) override;
    [[nodiscard]] bool GetGEDTypeList(const QString &i_CompanyId,
                                      TGEDDocTypeList &o_Types) override;
    [[nodiscard]] bool GetGEDFolderList(const QString &i_FirmId, const QString &i_CompanyFileNumber,
                                        TGEDFolderList &o_Folders) override;

private:
    // The client whose last request gave the error to show.
    const TFrmREST *LastClient() const { return m_LastClient ? m_LastClient : m_Rest; }
    TFrmREST *m_Rest;
    TFrmREST *m_RestGED;
    TUserInfo *m_ConnectedUser;
    const TFrmREST *m_LastClient = nullptr;
};
