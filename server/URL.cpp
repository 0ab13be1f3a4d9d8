/*
 * Formats an endpoint set as a readable list for diagnostics.
 */
#include "server/URL.h"

#include <QStringList>

QString TConfigURL::ToString() const
{
    const QStringList lines = {
        "Login=" + StrLogin,
        "Logout=" + StrLogout,
        "GetCabinets=" + StrGetCabinets,
        "SwitchCabinet=" + StrSwitchCabinet,
        "GetCompanies=" + StrGetCompanies,
        "GetInfoCompany=" + StrGetInfosCompany,
        "SendDocument=" + StrSendDocument,
        "SendAccuse=" + StrSendAccuse,
        "Ping=" + StrPing,
        "GetUserInfo=" + StrGetUserInfo,
        "GetAccessModule=" + StrGetAccessModule,
        "InitialLoginPage=" + StrInitialLoginPage,
        "SuccessLoginPage=" + StrSuccessLoginPage,
        "TokenRoot=" + StrTokenRoot,
    };
    return QStringLiteral("URL in use :\r\n") + lines.join("\r\n");
}
