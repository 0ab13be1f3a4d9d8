/*
 * Pairs the chosen company with its journal list and writes both into one JSON object.
 * ToJSONString builds that object at the top level and returns it as UTF-8 text.
 */
#include "workspace/CompanyDataWrapper.h"

#include "workspace/JsonNode.h"

TCompanyDataWrapper::TCompanyDataWrapper(const QString &i_CompanyId, const QString &i_CompanyName,
                                         const QString &i_CompanyFileNumber)
    : FCompany(i_CompanyId, i_CompanyName, i_CompanyFileNumber)
{}

bool TCompanyDataWrapper::ToJSON(TJSONObject *i_oJSON, const QString &i_StrKeyNode,
                                 bool i_DeleteEmptyBooks) const
{
    // Captured by reference, which is valid because the lambda runs inside WriteUnderKey before
    // ToJSON returns.
    return JsonNode::WriteUnderKey(i_oJSON, i_StrKeyNode, [&](TJSONObject &o_Target) {
        // A part that fails is simply missing.
        FCompany.ToJSON(&o_Target, QStringLiteral("company"));
        FBookList.ToJSON(&o_Target, QStringLiteral("books"), i_DeleteEmptyBooks);
    });
}

QString TCompanyDataWrapper::ToJSONString() const
{
    TJSONObject json = TJSONObject::object();
    // The empty key writes "company" and "books" into json itself. A failure yields an empty
    // QString, the value callers can test for.
    if (!ToJSON(&json, QString(), true))
        return QString();
    return QString::fromUtf8(TqynJSON::ToBytes(json));
}
