#pragma once

// What the main window asks of the two REST clients (accounting platform and document
// management). The program hands the window an adapter over the real clients; window tests
// hand it a fake. Every request is synchronous and answers true on success; the last error
// text and detail explain a failure.

#include "app/acquire/TraySet.h"
#include "foundation/QynCallbacks.h"
#include "workspace/Company.h"

#include <QString>
#include <vector>

class TGEDDocTypeList;
class TGEDFolderList;

class IMainWindowServer
{
public:
    virtual ~IMainWindowServer() = default;

    // Accounting client.
    [[nodiscard]] virtual bool Ping() = 0;
    virtual QString OnlineHelp() const = 0;
    // The firm the server currently works for.
    virtual QString CurrentFirmId() const = 0;
    [[nodiscard]] virtual bool SwitchAccountingFirm(const QString &i_FirmId) = 0;
    // One page of companies: io_NextRequest empty asks for the first page (with the search
    // text, when there is one), else it is the page to read; it comes back holding the link
    // of the following page, or empty after the last one.
    [[nodiscard]] virtual bool GetCompaniesPage(const QString &i_FirmId, const QString &i_Search,
                                                std::vector<TCompany> &o_Companies,
                                                QString &io_NextRequest,
                                                const TFuncParameterizedProcessMessage &i_Progress,
                                                const TFuncAppClosing &i_Cancelled,
                                                const TFuncOnError &i_OnError) = 0;
    // The company's open journals in the server's order.
    [[nodiscard]] virtual bool GetJournals(const QString &i_CompanyId,
                                           QList<TrayJournal> &o_Journals) = 0;
    virtual int LastResponseCode() const = 0;
    virtual QString LastRESTErrorStr() const = 0;
    virtual QString GetRestErrorDetail() const = 0;

    // Document-management client: copies the login into it, then asks for the module access.
    [[nodiscard]] virtual bool GetUserAccessModule(bool &o_bHasAccess) = 0;
    [[nodiscard]] virtual bool GetGEDTypeList(const QString &i_CompanyId,
                                              TGEDDocTypeList &o_Types) = 0;
    [[nodiscard]] virtual bool GetGEDFolderList(const QString &i_FirmId,
                                                const QString &i_CompanyFileNumber,
                                                TGEDFolderList &o_Folders) = 0;
};
