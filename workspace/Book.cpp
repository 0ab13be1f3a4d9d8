/*
 * Holds one journal with a document count that starts at 0 and is only changed by callers. Its
 * JSON carries just the id and that count; the name and TypeJ are not written.
 */
#include "workspace/Book.h"

#include "workspace/JsonNode.h"

TBook::TBook(const QString &i_Id, const QString &i_Name, const QString &i_TypeJ)
    : FId(i_Id)
    , FName(i_Name)
    , FTypeJ(i_TypeJ)
{
    ResetDocumentCount();
}

bool TBook::ToJSON(TJSONObject *i_oJSON, const QString &i_StrKeyNode) const
{
    return JsonNode::WriteUnderKey(i_oJSON, i_StrKeyNode, [this](TJSONObject &o_Target) {
        TqynJSON::AddString(&o_Target, QStringLiteral("id"), FId);
        TqynJSON::AddInteger(&o_Target, QStringLiteral("document_count"), FDocumentCount);
    });
}
