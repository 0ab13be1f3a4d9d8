#pragma once
// One endpoint set of a REST client: seventeen addresses (some with the placeholders
// "{accountingfirmId}", "{userId}", "{companyId}" replaced at request time).

#include <QString>

class TConfigURL
{
public:
    void Reset() { *this = TConfigURL(); }
    // A copy owned by the caller.
    TConfigURL Clone() const { return *this; }
    // Diagnostic listing: "URL in use :" and fourteen "Name=value" lines joined by CR LF.
    QString ToString() const;

    QString StrLogin;
    QString StrLogout;
    QString StrGetCabinets;
    QString StrSwitchCabinet;
    QString StrGetCompanies;
    QString StrGetInfosCompany;
    QString StrSendDocument;
    QString StrSendAccuse;
    QString StrPing;
    QString StrGetUserInfo;
    QString StrGetAccessModule;
    QString StrGetCompanyFolders;
    QString StrOnlineHelp;
    QString StrOnlineStore;
    QString StrInitialLoginPage;
    QString StrSuccessLoginPage;
    QString StrTokenRoot;
};
