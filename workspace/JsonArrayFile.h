#pragma once

// The program's own JSON array files (.docref, _Index.dsms): read as UTF-8 with the BOM optional,
// written as BOM + compact text + CR LF, atomically.

#include "foundation/QynJSON.h"

#include <optional>

namespace JsonArrayFile {
// The array of the file; nullopt when missing. Throws std::exception (nlohmann parse or type
// error, std::runtime_error for an unreadable file or a value that is not an array).
std::optional<TJSONObject> Read(const QString &i_Filename);
// The text of a key when it is a JSON string, else the default.
QString GetString(const TJSONObject &i_Element, const char *i_Key, const QString &i_Default);
// Writes the array (atomically); on failure the previous file is left as it was.
TOutcome Write(const QString &i_Filename, const TJSONObject &i_Array);
} // namespace JsonArrayFile
