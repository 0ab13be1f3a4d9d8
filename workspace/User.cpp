/*
 * Holds the connected user's names, mail, profile type, requirement flags, roles and accounting
 * firm. It also maps profile ids to profile types and builds display texts.
 */
#include "workspace/User.h"

TUserInfo::TUserInfo()
{
    SetInfo(QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?"));
}

TeProfileType TUserInfo::ProfileTypeFromId(int i_iProfileId)
{
    // Example: 3 gives Cabinet, 22 gives Client, 10 gives Unknown.
    if (i_iProfileId >= 1 && i_iProfileId <= 5)
        return TeProfileType::Cabinet;
    if (i_iProfileId >= 21 && i_iProfileId <= 23)
        return TeProfileType::Client;
    if (i_iProfileId >= 31 && i_iProfileId <= 33)
        return TeProfileType::Qynora;
    return TeProfileType::Unknown;
}

void TUserInfo::SetInfo(const QString &i_StrFirstName, const QString &i_StrName,
                        const QString &i_StrMail)
{
    FFirstName = i_StrFirstName;
    FName = i_StrName;
    FMail = i_StrMail;
}

QString TUserInfo::GetHint() const
{
    // Only the last name is uppercased, and a CRLF separates the name line from the mail.
    return FFirstName + QLatin1Char(' ') + FName.toUpper() + QStringLiteral("\r\n") + FMail;
}

bool TUserInfo::CanListAccountingFirms() const
{
    // QStringList::contains matches whole entries, so a role that only contains one of these names
    // as a substring does not count.
    return FRoles.contains(QStringLiteral("ROLE_SUPPORT_LEVEL_3"), Qt::CaseInsensitive) ||
           FRoles.contains(QStringLiteral("ROLE_SWITCH_ACCOUNTING_FIRM"), Qt::CaseInsensitive);
}
