#pragma once

// An accounting journal of the chosen company, with the documents sent to it in this send.

#include "foundation/QynJSON.h"

#include <QString>

class TBook
{
public:
    TBook(const QString &i_Id, const QString &i_Name, const QString &i_TypeJ);

    const QString &Id() const { return FId; }
    const QString &Name() const { return FName; }
    const QString &TypeJ() const { return FTypeJ; }
    int DocumentCount() const { return FDocumentCount; }
    void SetDocumentCount(int i_Value) { FDocumentCount = i_Value; }
    void IncDocumentCount() { ++FDocumentCount; }
    void ResetDocumentCount() { FDocumentCount = 0; }

    // Writes "id" (string) then "document_count" (integer).
    bool ToJSON(TJSONObject *i_oJSON, const QString &i_StrKeyNode) const;

private:
    QString FId;
    QString FName;
    QString FTypeJ;
    int FDocumentCount = 0;
};
