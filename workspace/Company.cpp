#include "workspace/Company.h"

#include "foundation/QynFileTracer.h"

#include <exception>
#include <stdexcept>

TCompany::TCompany(const QString &i_Id, const QString &i_Name, const QString &i_FileNumber)
    : FId(i_Id)
    , FName(i_Name)
    , FFileNumber(i_FileNumber)
{}

bool TCompany::ToJSON(TJSONObject *i_oJSON, const QString &i_StrKeyNode) const
{
    if (!i_oJSON)
        return false;
    try {
        bool ok = false;
        const qint64 id = FId.toLongLong(&ok);
        if (!ok)
            throw std::invalid_argument("'" + FId.toStdString() + "' is not a valid integer value");
        if (i_StrKeyNode.isEmpty()) {
            (*i_oJSON)["id"] = id;
        } else {
            TJSONObject node = TJSONObject::object();
            node["id"] = id;
            (*i_oJSON)[i_StrKeyNode.toStdString()] = std::move(node);
        }
        return true;
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("(silent)"), e);
        return false;
    }
}
