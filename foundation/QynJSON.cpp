/*
 * Reads, builds and writes JSON values of the nlohmann type TJSONObject, whose objects keep member
 * order. Text passes CheckNesting and is then parsed by sax_parse into a TDomBuilder, which keeps
 * a stack of open containers, appends object members in order and keeps the first value of a
 * repeated key; Parse throws on failure, while the file and text loaders turn any failure into
 * nullopt. The getters find a key through FindValue and fall back to the caller's default, and the
 * Add functions insert pairs and swallow errors. Dates travel as "yyyy-MM-ddThh:mm:ss" text.
 */
#include "foundation/QynJSON.h"

#include "foundation/qynFile.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Written in place of invalid dates and used as the date of time-only texts; StrToDateTime maps it
// at midnight to DateNil().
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
    // Integers print exactly, unsigned ones through quint64 so values above the qint64 range are
    // not wrapped; floating values get 15 significant digits and the locale's decimal point, 2.5
    // becoming "2,5" under a French locale.
    if (i_Value.is_number_integer())
        return i_Value.is_number_unsigned() ? QString::number(i_Value.get<quint64>())
                                            : QString::number(i_Value.get<qint64>());
    QString text = QString::number(i_Value.get<double>(), 'g', 15);
    return text.replace(u'.', QLocale().decimalPoint());
}

// Builds the value of a JSON text from the parser's events. Object members are appended in
// their order without searching the object (the ordered object type searches linearly on every
// insertion, which made large objects quadratic); a key the object already holds is detected
// through a hash set once the object has more than a few keys, and its value is skipped, so the
// first pair wins. No parser callback is involved (its discarded-value pass rescans the
// enclosing array after every element).
class TDomBuilder
{
public:
    explicit TDomBuilder(TJSONObject &o_Root)
        : m_Root(o_Root)
    {
        // CheckNesting rejects deeper text before parsing starts, so the stack never holds more
        // than MaxNesting levels and this reservation is never exceeded.
        m_Stack.reserve(TqynJSON::MaxNesting + 1);
    }

    bool null() { return Put(nullptr); }
    bool boolean(bool i_Value) { return Put(i_Value); }
    bool number_integer(TJSONObject::number_integer_t i_Value) { return Put(i_Value); }
    bool number_unsigned(TJSONObject::number_unsigned_t i_Value) { return Put(i_Value); }
    bool number_float(TJSONObject::number_float_t i_Value, const std::string &)
    {
        return Put(i_Value);
    }
    bool string(std::string &i_Value) { return Put(std::move(i_Value)); }
    bool binary(TJSONObject::binary_t &i_Value)
    {
        return Put(TJSONObject::binary(std::move(i_Value)));
    }
    bool start_object(std::size_t) { return Open(TJSONObject::object()); }
    bool start_array(std::size_t) { return Open(TJSONObject::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(std::string &i_Key)
    {
        if (m_SkipDepth > 0)
            return true;
        TLevel &level = m_Stack.back();
        // The object's underlying ordered member list is used directly, so emplace_back appends
        // without the map's own linear search for the key.
        auto &members = static_cast<TJSONObject::object_t::Container &>(
            level.Value->get_ref<TJSONObject::object_t &>());
        // A repeated key keeps its first value: m_SkipNext makes the next value event, scalar or
        // container, be discarded.
        if (IsKnownKey(level, members, i_Key)) {
            m_SkipNext = true;
            return true;
        }
        // The hash set is built when the 16th key arrives (15 members plus this one): it is filled
        // with the 15 existing keys, and from then on each new key is added, so IsKnownKey looks
        // there instead of scanning.
        if (!level.Keys.empty() || members.size() + 1 == kLinearKeys) {
            if (level.Keys.empty())
                for (const auto &member : members)
                    level.Keys.insert(member.first);
            level.Keys.insert(i_Key);
        }
        // The member starts as null and m_Member points at it; the next value event fills it
        // through Slot, and the pointer holds because no sibling is appended before that value
        // ends.
        members.emplace_back(std::move(i_Key), nullptr);
        m_Member = &members.back().second;
        return true;
    }

    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &i_Error)
    {
        m_Error = i_Error.what();
        return false;
    }
    const std::string &Error() const { return m_Error; }

private:
    // Objects up to this many keys are searched directly; larger ones through a hash set.
    static constexpr std::size_t kLinearKeys = 16;

    struct TLevel
    {
        TJSONObject *Value = nullptr;
        std::unordered_set<std::string> Keys; // filled once the object reaches kLinearKeys
    };

    static bool IsKnownKey(const TLevel &i_Level, const TJSONObject::object_t::Container &i_Members,
                           const std::string &i_Key)
    {
        if (!i_Level.Keys.empty())
            return i_Level.Keys.count(i_Key) > 0;
        for (const auto &member : i_Members)
            if (member.first == i_Key)
                return true;
        return false;
    }

    // Where the next value goes; nullptr when it is skipped (the value of a repeated key).
    TJSONObject *Slot()
    {
        if (m_SkipNext) {
            m_SkipNext = false;
            return nullptr;
        }
        if (m_Stack.empty())
            return &m_Root;
        TJSONObject *parent = m_Stack.back().Value;
        // An array gets a new element for each value; an object uses the member created by the
        // preceding key event.
        if (parent->is_array())
            return &parent->get_ref<TJSONObject::array_t &>().emplace_back();
        return m_Member;
    }

    template<class T> bool Put(T &&i_Value)
    {
        if (m_SkipDepth > 0)
            return true;
        if (TJSONObject *slot = Slot())
            *slot = TJSONObject(std::forward<T>(i_Value));
        return true;
    }

    bool Open(TJSONObject &&i_Empty)
    {
        // m_SkipDepth counts the containers opened inside a skipped value so that the matching
        // Close events find where building resumes: in {"a":1,"a":{"b":[2]}} the second value's
        // '{' sets depth 1, '[' makes it 2, and its closing '}' brings it back to 0.
        if (m_SkipDepth > 0) {
            ++m_SkipDepth;
            return true;
        }
        TJSONObject *slot = Slot();
        if (!slot) {
            m_SkipDepth = 1;
            return true;
        }
        *slot = std::move(i_Empty);
        // The parent does not grow while this value is open, so the pointer stays valid.
        m_Stack.push_back({slot, {}});
        return true;
    }

    bool Close()
    {
        if (m_SkipDepth > 0)
            --m_SkipDepth;
        else
            m_Stack.pop_back();
        return true;
    }

    TJSONObject &m_Root;
    std::vector<TLevel> m_Stack;
    TJSONObject *m_Member = nullptr;
    bool m_SkipNext = false;
    int m_SkipDepth = 0;
    std::string m_Error;
};

std::optional<TJSONObject> ParseFirstKeyWins(const std::string &i_Text)
{
    try {
        return TqynJSON::Parse(i_Text.data(), i_Text.data() + i_Text.size());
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
        // A missing key or null gives the default; booleans, arrays and objects give an empty
        // string instead, and numbers give their text through NumberText.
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
    // Without this overload a string literal default would convert to bool, a standard conversion
    // preferred over building a QString, and select the Boolean overload.
    return GetValue(i_oJSONObject, i_StrKey, QString::fromUtf8(i_DefautValue));
}

int TqynJSON::GetValue(const TJSONObject *i_oJSONObject, const QString &i_StrKey, int i_DefautValue)
{
    try {
        const TJSONObject *value = FindValue(i_oJSONObject, i_StrKey);
        // Only integer numbers count: 3.0 is a floating value and gives the default, as does
        // 3000000000, which no int holds.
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
    // Only JSON true is true; a present value of any other kind, such as 1 or "true", gives false
    // rather than the default.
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
    // A missing key reads as an empty string, which matches neither date pattern, so the default
    // comes back; so does a number such as 5.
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
    // A null value is accepted because emplace turns it into an object; a value of any other kind
    // is left untouched.
    if (!i_oJSONObject || !(i_oJSONObject->is_object() || i_oJSONObject->is_null()))
        return;
    try {
        // emplace does not replace: if the key is already present, the earlier value stays.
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
    // An invalid date is written as NilDate at midnight; the format carries neither milliseconds
    // nor a time zone.
    const QDateTime date = i_Date.isValid() ? i_Date : QDateTime(NilDate, QTime(0, 0));
    return date.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
}

QDateTime TqynJSON::StrToDateTime(const QString &i_str, const QDateTime &i_Default)
{
    // Year, month and day of one to four, two and two digits, then optionally any non-digit
    // separator (a 'T' or blanks) and hours:minutes with optional seconds and up to three fraction
    // digits.
    static const QRegularExpression dateTime(QStringLiteral(
        R"(^\s*(\d{1,4})-(\d{1,2})-(\d{1,2})(?:\D+(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?)?\s*$)"));
    static const QRegularExpression timeOnly(
        QStringLiteral(R"(^\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?\s*$)"));
    auto timeOf = [](const QRegularExpressionMatch &m, int first) {
        // Fraction digits are padded on the right to milliseconds: "5" reads as 500, "12" as 120,
        // "123" as 123; missing seconds read as 0.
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
    // Out-of-range parts, such as month 13 or hour 25, make the whole text fail and return the
    // default.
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
            // A backslash skips the next character, so an escaped quote does not end the string;
            // brackets inside strings are not counted.
            if (c == '\\')
                ++p; // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Rejected before parsing, so neither the parser nor TDomBuilder ever works past
            // MaxNesting levels.
            if (++depth > MaxNesting)
                throw std::runtime_error("JSON text nested deeper than " +
                                         std::to_string(MaxNesting) + " levels");
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
}

TJSONObject TqynJSON::Parse(const char *i_Begin, const char *i_End)
{
    CheckNesting(i_Begin, i_End);
    TJSONObject root;
    TDomBuilder builder(root);
    if (!TJSONObject::sax_parse(i_Begin, i_End, &builder))
        throw std::runtime_error(builder.Error().empty() ? std::string("invalid JSON text")
                                                         : builder.Error());
    return root;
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
    // QString::fromUtf8 keeps a byte order mark as the character U+FEFF, so it is removed here and
    // never reaches the parser; the text is then re-encoded as UTF-8.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return ParseFirstKeyWins(text.toStdString());
}

TOutcome TqynJSON::ToFile(const QString &i_Filename, const TJSONObject &i_oJSON,
                          const QByteArray &i_LineEnd)
{
    if (i_oJSON.is_null() || i_oJSON.is_discarded())
        return TOutcome::Failed(QStringLiteral("no JSON value to write to ") + i_Filename);
    // The file gets a byte order mark, the compact text and the caller's line end, and
    // WriteFileAtomic writes it to disk.
    const QByteArray bytes = QByteArrayLiteral("\xEF\xBB\xBF") + ToBytes(i_oJSON) + i_LineEnd;
    return TqynFile::WriteFileAtomic(i_Filename, bytes);
}

QByteArray TqynJSON::ToBytes(const TJSONObject &i_oJSON)
{
    // Compact output (indent -1) with non-ASCII characters left as UTF-8; invalid UTF-8 in strings
    // is replaced with U+FFFD instead of throwing.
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
    // Each pair of backslash characters in the text becomes two pairs, so a JSON string written
    // with two backslashes parses to two backslashes instead of one.
    if (i_ForceEscapedChar)
        text.replace(QStringLiteral("\\\\"), QStringLiteral("\\\\\\\\"));
    return ObjectOnly(ParseFirstKeyWins(text.toStdString()));
}
