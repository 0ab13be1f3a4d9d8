#include "workspace/Book.h"

#include "foundation/QynFileTracer.h"

#include <exception>

TBook::TBook(const QString &i_Id, const QString &i_Name, const QString &i_TypeJ)
    : FId(i_Id)
    , FName(i_Name)
    , FTypeJ(i_TypeJ)
{
    ResetDocumentCount();
}

bool TBook::ToJSON(TJSONObject *i_oJSON, const QString &i_StrKeyNode) const
{
    if (!i_oJSON)
        return false;
    try {
        TJSONObject node = TJSONObject::object();
        TJSONObject *target = i_StrKeyNode.isEmpty() ? i_oJSON : &node;
        TqynJSON::AddString(target, QStringLiteral("id"), FId);
        TqynJSON::AddInteger(target, QStringLiteral("document_count"), FDocumentCount);
        if (!i_StrKeyNode.isEmpty())
            (*i_oJSON)[i_StrKeyNode.toStdString()] = std::move(node);
        return true;
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("(silent)"), e);
        return false;
    }
}
