#pragma once

// The connected user as the server describes it (filled by the user reply after login).

#include <QString>
#include <QStringList>

enum class TeProfileType : quint8
{
    Unknown,
    Cabinet, // profile ids 1..5
    Client,  // 21..23
    Qynora   // 31..33
};

namespace User {
// The user's own accounting firm (the firm list item is ::TAccountingFirm).
class TAccountingFirm
{
public:
    const QString &Id() const { return FId; }
    void SetId(const QString &i_Id) { FId = i_Id; }
    const QString &Name() const { return FName; }
    void SetName(const QString &i_Name) { FName = i_Name; }

private:
    QString FId;
    QString FName;
};
} // namespace User

class TUserInfo
{
public:
    // Names and mail "?", no requirement, no role, profile Unknown.
    TUserInfo();

    // The profile type of a profile id of the user reply (Unknown for any other id).
    static TeProfileType ProfileTypeFromId(int i_iProfileId);

    void SetInfo(const QString &i_StrFirstName, const QString &i_StrName, const QString &i_StrMail);
    void SetProfiletype(TeProfileType i_eProfileType) { FeProfileType = i_eProfileType; }
    // The first name alone.
    QString ToString() const { return FFirstName; }
    // "<first name> <LAST NAME>\r\n<mail>".
    QString GetHint() const;
    // Holds ROLE_SUPPORT_LEVEL_3 or ROLE_SWITCH_ACCOUNTING_FIRM (case ignored).
    bool CanListAccountingFirms() const;

    const QString &FirstName() const { return FFirstName; }
    const QString &Name() const { return FName; }
    const QString &Mail() const { return FMail; }
    TeProfileType eProfileType() const { return FeProfileType; }
    bool HasRequirements() const { return FHasRequirements; }
    void SetHasRequirements(bool i_Value) { FHasRequirements = i_Value; }
    bool IsSalesTermsRequired() const { return FIsSalesTermsRequired; }
    void SetIsSalesTermsRequired(bool i_Value) { FIsSalesTermsRequired = i_Value; }
    bool IsServiceTermsRequired() const { return FIsServiceTermsRequired; }
    void SetIsServiceTermsRequired(bool i_Value) { FIsServiceTermsRequired = i_Value; }
    bool IsMandateRequired() const { return FIsMandateRequired; }
    void SetIsMandateRequired(bool i_Value) { FIsMandateRequired = i_Value; }
    QStringList &Roles() { return FRoles; }
    const QStringList &Roles() const { return FRoles; }
    User::TAccountingFirm &AccountingFirm() { return FAccountingFirm; }
    const User::TAccountingFirm &AccountingFirm() const { return FAccountingFirm; }

private:
    QString FFirstName;
    QString FName;
    QString FMail;
    TeProfileType FeProfileType = TeProfileType::Unknown;
    bool FHasRequirements = false;
    bool FIsSalesTermsRequired = false;
    bool FIsServiceTermsRequired = false;
    bool FIsMandateRequired = false;
    QStringList FRoles;
    User::TAccountingFirm FAccountingFirm;
};
