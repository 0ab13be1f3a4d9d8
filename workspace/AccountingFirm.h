#pragma once

// An accounting firm of the firm list (id and corporate name).

#include <QString>

class TAccountingFirm
{
public:
    TAccountingFirm(const QString &i_Id, const QString &i_CorporateName)
        : FId(i_Id)
        , FCorporateName(i_CorporateName)
    {}
    const QString &Id() const { return FId; }
    const QString &CorporateName() const { return FCorporateName; }

private:
    QString FId;
    QString FCorporateName;
};
