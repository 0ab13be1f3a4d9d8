/*
 * Runs a caller's pair writer either straight into a JSON target or into a fresh object stored
 * under a key, and turns any exception into a traced false.
 */
#include "workspace/JsonNode.h"

#include "foundation/QynFileTracer.h"

#include <exception>

namespace JsonNode {

bool WriteUnderKey(TJSONObject *i_oJSON, const QString &i_StrKeyNode,
                   const std::function<void(TJSONObject &o_Target)> &i_WritePairs,
                   std::source_location i_Loc)
{
    if (!i_oJSON)
        return false;
    try {
        if (i_StrKeyNode.isEmpty()) {
            i_WritePairs(*i_oJSON);
            return true;
        }
        // The node is built apart first, so a throw midway leaves the target without a half-filled
        // keyed node.
        TJSONObject node = TJSONObject::object();
        i_WritePairs(node);
        (*i_oJSON)[i_StrKeyNode.toStdString()] = std::move(node);
        return true;
    } catch (const std::exception &e) {
        // Answered false: the caller does not write what it could not build.
        QynTraceExc(QStringLiteral("!!! JSON node not built"), e, i_Loc);
        return false;
    }
}

} // namespace JsonNode
