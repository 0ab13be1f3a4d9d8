#include "foundation/QynJSON.h"

#include "foundation/qynFile.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const QDate NilDate(1899, 12, 30);

// The pair's value, or nullptr when the object is missing, the key empty or absent.
const TJSONObject *FindValue(const TJSONObject *i_oJSONObject, const QString &i_StrKey)
{
    if (!i_oJSONObject || i_StrKey.isEmpty() || !i_oJSONObject->is_object())
        return nullptr;
    const auto it = i_oJSONObject->find(i_StrKey.toStdString());
    return it == i_oJSONObject->end() ? nullptr : &*it;
}

QString NumberText(const TJSONObject &i_Value)
{
    if (i_Value.is_number_integer())
        return i_Value.is_number_unsigned() ? QString::number(i_Value.get<quint64>())
                                            : QString::number(i_Value.get<qint64>());
    QString text = QString::number(i_Value.get<double>(), 'g', 15);
    return text.replace(u'.', QLocale().decimalPoint());
}

// Parses one JSON value; in an object that repeats a key the first pair is kept (the JSON
// library would keep the last). Nullopt when the text is not exactly one valid value.
std::optional<TJSONObject> ParseFirstKeyWins(const std::string &i_Text)
{
    std::vector<std::set<std::string>> keysByDepth;
    const TJSONObject::parser_callback_t keepFirst =
        [&keysByDepth](int depth, TJSONObject::parse_event_t event, TJSONObject &parsed) {
            const auto level = static_cast<size_t>(depth);
            if (event == TJSONObject::parse_event_t::object_start) {
                // The keys of the new object are reported one level deeper.
                if (keysByDepth.size() < level + 2)
                    keysByDepth.resize(level + 2);
                keysByDepth[level + 1].clear();
            } else if (event == TJSONObject::parse_event_t::key) {
                if (keysByDepth.size() < level + 1)
                    keysByDepth.resize(level + 1);
                return keysByDepth[level].insert(parsed.get<std::string>()).second;
            }
            return true;
        };
    try {
        TqynJSON::CheckNesting(i_Text.data(), i_Text.data() + i_Text.size());
        TJSONObject value = TJSONObject::parse(i_Text, keepFirst, false);
        if (value.is_discarded())
            return std::nullopt;
        return value;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<TJSONObject> ObjectOnly(std::optional<TJSONObject> i_Value)
{
    if (i_Value && i_Value->is_object())
        return i_Value;
    return std::nullopt;
}

} // namespace

QString TqynJSON::GetValue(const TJSONObject *i_oJSONObject, const QString &i_StrKey,
                           const QString &i_DefautValue)
{
    try {
        const TJSONObject *value = FindValue(i_oJSONObject, i_StrKey);
        if (!value || value->is_null())
            return i_DefautValue;
        if (value->is_string())
            return QString::fromStdString(value->get<std::string>());
        if (value->is_number())
            return NumberText(*value);
        return QString();
    } catch (const std::exception &) {
        return i_DefautValue;
    }
}

QString TqynJSON::GetValue(const TJSONObject *i_oJSONObject, const QString &i_StrKey,
                           const char *i_DefautValue)
{
    return GetValue(i_oJSONObject, i_StrKey, QString::fromUtf8(i_DefautValue));
}

int TqynJSON::GetValue(const TJSONObject *i_oJSONObject, const QString &i_StrKey, int i_DefautValue)
{
    try {
        const TJSONObject *value = FindValue(i_oJSONObject, i_StrKey);
        if (!value || !value->is_number_integer())
            return i_DefautValue;
        if (value->is_number_unsigned()) {
            const auto number = value->get<quint64>();
            return number <= quint64(std::numeric_limits<int>::max()) ? int(number) : i_DefautValue;
        }
        const auto number = value->get<qint64>();
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
            return i_DefautValue;
        return int(number);
    } catch (const std::exception &) {
        return i_DefautValue;
    }
}

bool TqynJSON::GetValue(const TJSONObject *i_oJSONObject, const QString &i_StrKey,
                        bool i_DefautValue)
{
    const TJSONObject *value = FindValue(i_oJSONObject, i_StrKey);
    if (!value || value->is_null())
        return i_DefautValue;
    return value->is_boolean() && value->get<bool>();
}

double TqynJSON::GetValue(const TJSONObject *i_oJSONObject, const QString &i_StrKey,
                          double i_DefautValue)
{
    try {
        const TJSONObject *value = FindValue(i_oJSONObject, i_StrKey);
        return value && value->is_number() ? value->get<double>() : i_DefautValue;
    } catch (const std::exception &) {
        return i_DefautValue;
    }
}

QDateTime TqynJSON::GetDateTime(const TJSONObject *i_oJSONObject, const QString &i_StrKey,
                                const QDateTime &i_DefautValue)
{
    return StrToDateTime(GetValue(i_oJSONObject, i_StrKey, QString()), i_DefautValue);
}

const TJSONObject *TqynJSON::GetJSONObject(const TJSONObject *i_oJSONObject,
                                           const QString &i_StrKey)
{
    const TJSONObject *value = FindValue(i_oJSONObject, i_StrKey);
    return value && value->is_object() ? value : nullptr;
}

namespace {
template<class T> void AddPair(TJSONObject *i_oJSONObject, const QString &i_Key, const T &i_Value)
{
    if (!i_oJSONObject || !(i_oJSONObject->is_object() || i_oJSONObject->is_null()))
        return;
    try {
        i_oJSONObject->emplace(i_Key.toStdString(), i_Value);
    } catch (const std::exception &) {
    }
}
} // namespace

void TqynJSON::AddString(TJSONObject *i_oJSONObject, const QString &i_Key, const QString &i_Value)
{
    if (!i_Key.isEmpty())
        AddPair(i_oJSONObject, i_Key, i_Value.toStdString());
}

void TqynJSON::AddInteger(TJSONObject *i_oJSONObject, const QString &i_Key, int i_Value)
{
    if (!i_Key.isEmpty())
        AddPair(i_oJSONObject, i_Key, i_Value);
}

void TqynJSON::AddBoolean(TJSONObject *i_oJSONObject, const QString &i_Key, bool i_Value)
{
    AddPair(i_oJSONObject, i_Key, i_Value);
}

QString TqynJSON::DateTimeToStr(const QDateTime &i_Date)
{
    const QDateTime date = i_Date.isValid() ? i_Date : QDateTime(NilDate, QTime(0, 0));
    return date.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
}

QDateTime TqynJSON::StrToDateTime(const QString &i_str, const QDateTime &i_Default)
{
    static const QRegularExpression dateTime(QStringLiteral(
        R"(^\s*(\d{1,4})-(\d{1,2})-(\d{1,2})(?:\D+(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?)?\s*$)"));
    static const QRegularExpression timeOnly(
        QStringLiteral(R"(^\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?\s*$)"));
    auto timeOf = [](const QRegularExpressionMatch &m, int first) {
        const QString ms = m.captured(first + 3);
        return QTime(m.captured(first).toInt(), m.captured(first + 1).toInt(),
                     m.captured(first + 2).toInt(),
                     ms.isEmpty() ? 0 : (ms + QStringLiteral("00")).left(3).toInt());
    };
    QDate date = NilDate;
    QTime time(0, 0);
    if (const auto m = dateTime.match(i_str); m.hasMatch()) {
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (m.capturedLength(4) > 0)
            time = timeOf(m, 4);
    } else if (const auto t = timeOnly.match(i_str); t.hasMatch()) {
        time = timeOf(t, 1);
    } else {
        return i_Default;
    }
    if (!date.isValid() || !time.isValid())
        return i_Default;
    if (date == NilDate && time == QTime(0, 0))
        return DateNil();
    return QDateTime(date, time);
}

void TqynJSON::CheckNesting(const char *i_Begin, const char *i_End)
{
    int depth = 0;
    bool inString = false;
    for (const char *p = i_Begin; p < i_End; ++p) {
        const char c = *p;
        if (inString) {
            if (c == '\\')
                ++p; // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MaxNesting)
                throw std::runtime_error("JSON text nested deeper than " +
                                         std::to_string(MaxNesting) + " levels");
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
}

std::optional<TJSONObject> TqynJSON::FromFile(const QString &i_Filename)
{
    return ObjectOnly(ValueFromFile(i_Filename));
}

std::optional<TJSONObject> TqynJSON::ValueFromFile(const QString &i_Filename)
{
    QFile file(i_Filename);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Decoding first turns invalid UTF-8 into replacement characters instead of failing.
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return ParseFirstKeyWins(text.toStdString());
}

bool TqynJSON::ToFile(const QString &i_Filename, const TJSONObject &i_oJSON,
                      const QByteArray &i_LineEnd)
{
    if (i_oJSON.is_null() || i_oJSON.is_discarded())
        return false;
    const QByteArray bytes = QByteArrayLiteral("\xEF\xBB\xBF") + ToBytes(i_oJSON) + i_LineEnd;
    return TqynFile::WriteFileAtomic(i_Filename, bytes);
}

QByteArray TqynJSON::ToBytes(const TJSONObject &i_oJSON)
{
    const std::string text = i_oJSON.dump(-1, ' ', false, TJSONObject::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

std::optional<TJSONObject> TqynJSON::ParseJsonValue(const QByteArray &i_StringValue,
                                                    bool i_ForceEscapedChar)
{
    return ParseJsonValue(QString::fromUtf8(i_StringValue), i_ForceEscapedChar);
}

std::optional<TJSONObject> TqynJSON::ParseJsonValue(const QString &i_StringValue,
                                                    bool i_ForceEscapedChar)
{
    QString text = i_StringValue;
    if (i_ForceEscapedChar)
        text.replace(QStringLiteral("\\\\"), QStringLiteral("\\\\\\\\"));
    return ObjectOnly(ParseFirstKeyWins(text.toStdString()));
}
