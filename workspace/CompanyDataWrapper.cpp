#include "workspace/CompanyDataWrapper.h"

#include "foundation/QynFileTracer.h"

#include <exception>

TCompanyDataWrapper::TCompanyDataWrapper(const QString &i_CompanyId, const QString &i_CompanyName,
                                         const QString &i_CompanyFileNumber)
    : FCompany(i_CompanyId, i_CompanyName, i_CompanyFileNumber)
{}

bool TCompanyDataWrapper::ToJSON(TJSONObject *i_oJSON, const QString &i_StrKeyNode,
                                 bool i_DeleteEmptyBooks) const
{
    if (!i_oJSON)
        return false;
    try {
        TJSONObject node = TJSONObject::object();
        TJSONObject *target = i_StrKeyNode.isEmpty() ? i_oJSON : &node;
        // A part that fails is simply missing.
        FCompany.ToJSON(target, QStringLiteral("company"));
        FBookList.ToJSON(target, QStringLiteral("books"), i_DeleteEmptyBooks);
        if (!i_StrKeyNode.isEmpty())
            (*i_oJSON)[i_StrKeyNode.toStdString()] = std::move(node);
        return true;
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("(silent)"), e);
        return false;
    }
}

QString TCompanyDataWrapper::ToJSONString() const
{
    TJSONObject json = TJSONObject::object();
    if (!ToJSON(&json, QString(), true))
        return QString();
    return QString::fromUtf8(TqynJSON::ToBytes(json));
}
