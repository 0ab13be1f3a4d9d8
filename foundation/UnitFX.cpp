/*
 * Reads raw server text: ExtractJSONValue pulls one value out of a flat reply by scanning its
 * characters, and UnescapeJSONString turns a JSON string body into text, throwing
 * std::runtime_error on a bad escape. GetSpecialFolderPath maps its one known folder identifier to
 * Qt's generic data location.
 */
#include "foundation/UnitFX.h"

#include <QStandardPaths>
#include <stdexcept>

namespace UnitFX {

QString GetSpecialFolderPath(int i_Csidl)
{
    if (i_Csidl != CSIDL_LOCAL_APPDATA)
        return QString();
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString ExtractJSONValue(const QString &i_StrKey, const QString &i_StrJSON)
{
    // The quoted key must be followed directly by the colon. E.g. {"id":42,"n":"Bob"} gives "42"
    // for id, since '4' and '2' are kept and the comma ends the scan. For n, the opening quote is
    // skipped and the quote before '}' ends the scan, giving "Bob".
    const QString pattern = u'"' + i_StrKey + QStringLiteral("\":");
    const qsizetype found = i_StrJSON.indexOf(pattern, 0, Qt::CaseInsensitive);
    if (found < 0)
        return QString();
    QString value;
    const qsizetype start = found + pattern.size();
    for (qsizetype i = start; i < i_StrJSON.size(); ++i) {
        const QChar c = i_StrJSON[i];
        // Only the first character is tested for an opening quote; any other first character is
        // kept as part of the value.
        if (i == start) {
            if (c != u'"')
                value += c;
            continue;
        }
        if (c == u'"' && i + 1 < i_StrJSON.size() &&
            (i_StrJSON[i + 1] == u',' || i_StrJSON[i + 1] == u'}'))
            break;
        if (c == u',' || c == u'}')
            break;
        value += c;
    }
    return value;
}

namespace {
[[noreturn]] void InvalidCode(qsizetype i_Position)
{
    throw std::runtime_error(
        QStringLiteral("Invalid code at position %1").arg(i_Position + 1).toStdString());
}
} // namespace

QString UnescapeJSONString(const QByteArray &i_Str)
{
    QString result;
    result.reserve(i_Str.size());
    const qsizetype size = i_Str.size();
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(i_Str[i]);
        // Bytes are widened one to one, so bytes above 127 are read as Latin-1.
        if (c != '\\') {
            result += QChar(c);
            continue;
        }
        if (i + 1 >= size)
            throw std::runtime_error("Unexpected end of string");
        const char next = i_Str[i + 1];
        switch (next) {
        case '\\':
        case '/':
        case '"':
            result += QChar(next);
            break;
        case 'b':
            result += u'\b';
            break;
        case 'f':
            result += u'\f';
            break;
        case 'n':
            result += u'\n';
            break;
        case 'r':
            result += u'\r';
            break;
        case 't':
            result += u'\t';
            break;
        case 'u': {
            if (i + 5 >= size)
                InvalidCode(i);
            bool ok = false;
            const uint code = i_Str.mid(i + 2, 4).toUInt(&ok, 16);
            const QByteArray hex = i_Str.mid(i + 2, 4);
            const bool allHex = std::all_of(hex.begin(), hex.end(), [](char h) {
                return std::isxdigit(static_cast<unsigned char>(h));
            });
            if (!ok || !allHex)
                InvalidCode(i);
            result += QChar(char16_t(code));
            i += 4;
            break;
        }
        default:
            // E.g. "ab\q" fails here with position 3, the backslash being at index 2.
            InvalidCode(i);
        }
        ++i;
    }
    return result;
}

} // namespace UnitFX
