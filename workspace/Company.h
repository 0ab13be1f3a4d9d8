#pragma once

// A client company (the server's id as decimal text, name, file number).

#include "foundation/QynJSON.h"

#include <QString>

class TCompany
{
public:
    TCompany(const QString &i_Id, const QString &i_Name, const QString &i_FileNumber);

    const QString &Id() const { return FId; }
    const QString &Name() const { return FName; }
    const QString &FileNumber() const { return FFileNumber; }

    // Writes "id" as a JSON integer into i_oJSON (empty key) or into a new object under
    // i_StrKeyNode. False (traced, nothing written) when the id is no whole number.
    bool ToJSON(TJSONObject *i_oJSON, const QString &i_StrKeyNode) const;

private:
    QString FId;
    QString FName;
    QString FFileNumber;
};
