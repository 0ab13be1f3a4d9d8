#pragma once

#include <QByteArray>
#include <QString>

// Small helpers for raw server replies and system folders.
namespace UnitFX {

constexpr int CSIDL_LOCAL_APPDATA = 28;

// The folder's current path without trailing '/'; only CSIDL_LOCAL_APPDATA is known (the
// generic data location); "" for any other identifier.
QString GetSpecialFolderPath(int i_Csidl);

// Light scanner of flat compact replies: the raw characters of the key's value (key matched
// without regard to case), without the quotes of a string; "" when the key is absent.
QString ExtractJSONValue(const QString &i_StrKey, const QString &i_StrJSON);

// Decodes the backslash escapes of an 8-bit JSON string body (each other byte is the character
// of the same number): \\ \/ \" \b \f \n \r \t and \uXXXX (one UTF-16 unit). Throws
// std::runtime_error "Unexpected end of string" or "Invalid code at position %d" (1-based
// position of the backslash).
QString UnescapeJSONString(const QByteArray &i_Str);

} // namespace UnitFX
