#pragma once

// Tolerant accessors over the program's JSON objects and the exact text form of its JSON files.
// A missing key, a null, a value of the wrong kind or a failed conversion yields the caller's
// default; nothing here throws. Keys keep their insertion order; when a parsed text holds the
// same key twice, the first pair wins.

#include "foundation/Outcome.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

using TJSONObject = nlohmann::ordered_json;

class TqynJSON
{
public:
    // Text of a value: a string's characters, a number's text (fraction with the locale's
    // decimal point); true/false/objects/arrays give ""; default when absent or null.
    static QString GetValue(const TJSONObject *i_oJSONObject, const QString &i_StrKey,
                            const QString &i_DefautValue);
    static QString GetValue(const TJSONObject *i_oJSONObject, const QString &i_StrKey,
                            const char *i_DefautValue);
    // A number whose text is an integer that fits 32 bits, else the default.
    static int GetValue(const TJSONObject *i_oJSONObject, const QString &i_StrKey,
                        int i_DefautValue);
    // True only for the literal true; False for any other non-null value.
    static bool GetValue(const TJSONObject *i_oJSONObject, const QString &i_StrKey,
                         bool i_DefautValue);
    static double GetValue(const TJSONObject *i_oJSONObject, const QString &i_StrKey,
                           double i_DefautValue);
    static QDateTime GetDateTime(const TJSONObject *i_oJSONObject, const QString &i_StrKey,
                                 const QDateTime &i_DefautValue);
    // The nested object (owned by its parent); nullptr when absent, null or not an object.
    static const TJSONObject *GetJSONObject(const TJSONObject *i_oJSONObject,
                                            const QString &i_StrKey);

    // Append a pair; nothing when the object is null or the key empty. A key already present
    // keeps its first value, as a reader of the written file would see it.
    static void AddString(TJSONObject *i_oJSONObject, const QString &i_Key, const QString &i_Value);
    static void AddInteger(TJSONObject *i_oJSONObject, const QString &i_Key, int i_Value);
    static void AddBoolean(TJSONObject *i_oJSONObject, const QString &i_Key, bool i_Value);

    // "yyyy-MM-ddThh:mm:ss"; DateNil gives "1899-12-30T00:00:00", which reads back as DateNil.
    static QString DateTimeToStr(const QDateTime &i_Date);
    // Accepts "yyyy-M-d", followed by non-digits and "h:m[:s]", or a time alone.
    static QDateTime StrToDateTime(const QString &i_str, const QDateTime &i_Default);
    static QDateTime DateNil() { return QDateTime(); }
    static bool IsDateNil(const QDateTime &i_Value) { return !i_Value.isValid(); }

    // The file's JSON object (UTF-8, BOM optional); nullopt when missing, unreadable, not JSON
    // or not an object.
    static std::optional<TJSONObject> FromFile(const QString &i_Filename);
    // Any JSON value of a file (objects and arrays such as page-reference lists), same rules.
    static std::optional<TJSONObject> ValueFromFile(const QString &i_Filename);
    // BOM + compact text + i_LineEnd, written atomically; false for a null value or when
    // writing failed (the previous file is then left as it was).
    static TOutcome ToFile(const QString &i_Filename, const TJSONObject &i_oJSON,
                           const QByteArray &i_LineEnd = QByteArrayLiteral("\r\n"));
    // Compact UTF-8 text: non-ASCII raw, '"', '\' and control characters escaped.
    static QByteArray ToBytes(const TJSONObject &i_oJSON);
    // The text parsed as an object; nullopt when it is not valid JSON or not an object. With
    // i_ForceEscapedChar every pair of backslashes is first doubled.
    static std::optional<TJSONObject> ParseJsonValue(const QByteArray &i_StringValue,
                                                     bool i_ForceEscapedChar = false);
    static std::optional<TJSONObject> ParseJsonValue(const QString &i_StringValue,
                                                     bool i_ForceEscapedChar = false);

    // The deepest nesting of arrays and objects accepted in any JSON text the program reads:
    // walking a value (copying, serialising, freeing) recurses once per level, so a deeper
    // text could exhaust the stack. Every reader checks it before parsing.
    static constexpr int MaxNesting = 64;
    // Throws std::runtime_error when the text nests deeper than MaxNesting (brackets inside
    // strings do not count). Linear, no allocation.
    static void CheckNesting(const char *i_Begin, const char *i_End);
    static void CheckNesting(const QByteArray &i_Text)
    {
        CheckNesting(i_Text.constData(), i_Text.constData() + i_Text.size());
    }

    // Parses one JSON value (UTF-8 without byte-order mark) in time near linear in its
    // length, whatever its shape: members keep their order, and when an object holds a key
    // twice the first pair wins. Checks the nesting first. Throws std::runtime_error with the
    // reason when the text nests too deep or is not exactly one valid value. Every reader of
    // the program's files and of server replies parses through it.
    static TJSONObject Parse(const char *i_Begin, const char *i_End);
    static TJSONObject Parse(const QByteArray &i_Text)
    {
        return Parse(i_Text.constData(), i_Text.constData() + i_Text.size());
    }

    // Conversions between the program's strings and the JSON library's.
    static std::string ToStd(const QString &i_Str) { return i_Str.toStdString(); }
    static QString FromStd(const std::string &i_Str) { return QString::fromStdString(i_Str); }
};
