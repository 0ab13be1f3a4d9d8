#pragma once

// Reading the program's own JSON array files (.docref, _Index.dsms): UTF-8, BOM optional.
// Writing goes through TqynJSON::ToFile.

#include "foundation/QynJSON.h"

#include <optional>

namespace JsonArrayFile {
// The array of the file; nullopt when missing. Throws std::exception (nlohmann parse or type
// error, std::runtime_error for an unreadable file or a value that is not an array).
std::optional<TJSONObject> Read(const QString &i_Filename);
// The integer of a key when it is a JSON integer that fits 32 bits, else the default.
int GetInt(const TJSONObject &i_Element, const char *i_Key, int i_Default);
// The text of a key when it is a JSON string, else the default.
QString GetString(const TJSONObject &i_Element, const char *i_Key, const QString &i_Default);
} // namespace JsonArrayFile
