#pragma once

// The ToJSON pattern of the account-data objects (book, company, send summary): with an empty key
// the pairs go into the target itself, otherwise into a new object that is then added to the
// target under that key. An exception is traced with "(silent)" and gives false; nothing is
// raised to the caller.

#include "foundation/QynJSON.h"

#include <functional>
#include <source_location>

namespace JsonNode {
// False for a null target or when i_WritePairs throws (a keyed node is then not added).
bool WriteUnderKey(TJSONObject *i_oJSON, const QString &i_StrKeyNode,
                   const std::function<void(TJSONObject &o_Target)> &i_WritePairs,
                   std::source_location i_Loc = std::source_location::current());
} // namespace JsonNode
