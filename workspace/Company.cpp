/*
 * Serializes a client company for the send summary. Only the id is written, converted from decimal
 * text to a JSON integer; the name and file number stay out of the JSON.
 */
#include "workspace/Company.h"

#include "workspace/JsonNode.h"

#include <stdexcept>

TCompany::TCompany(const QString &i_Id, const QString &i_Name, const QString &i_FileNumber)
    : FId(i_Id)
    , FName(i_Name)
    , FFileNumber(i_FileNumber)
{}

bool TCompany::ToJSON(TJSONObject *i_oJSON, const QString &i_StrKeyNode) const
{
    return JsonNode::WriteUnderKey(i_oJSON, i_StrKeyNode, [this](TJSONObject &o_Target) {
        bool ok = false;
        // Example: "42" gives 42. Text that is not a whole number, "" or "4a" for instance, throws
        // here, and that aborts the write under the key.
        const qint64 id = FId.toLongLong(&ok);
        if (!ok)
            throw std::invalid_argument("'" + FId.toStdString() + "' is not a valid integer value");
        o_Target["id"] = id;
    });
}
