#include "foundation/QynJSON.h"
#include "foundation/qynDateTime.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString &i_Path)
{
    QFile file(i_Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString &i_Path, const QByteArray &i_Bytes)
{
    QFile file(i_Path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(i_Bytes);
}

TJSONObject Sample()
{
    return TJSONObject::parse(R"({"s":"text","i":12,"neg":-3,"f":12.5,"big":3000000000,
        "t":true,"fa":false,"n":null,"o":{"k":"v"},"a":[1],"si":"12","st":"true"})");
}

} // namespace

// Each typed accessor answers its default for missing, null or wrong-kind values.
TEST(QynJSON, GetValueByKind)
{
    const TJSONObject o = Sample();
    const QString d = QStringLiteral("def");
    EXPECT_EQ(TqynJSON::GetValue(&o, "s", d), QStringLiteral("text"));
    EXPECT_EQ(TqynJSON::GetValue(&o, "i", d), QStringLiteral("12"));
    EXPECT_EQ(TqynJSON::GetValue(&o, "f", d),
              QStringLiteral("12") + QLocale().decimalPoint() + u'5');
    EXPECT_EQ(TqynJSON::GetValue(&o, "t", d), QString()); // true gives "", not the default
    EXPECT_EQ(TqynJSON::GetValue(&o, "o", d), QString());
    EXPECT_EQ(TqynJSON::GetValue(&o, "n", d), d);
    EXPECT_EQ(TqynJSON::GetValue(&o, "missing", d), d);
    EXPECT_EQ(TqynJSON::GetValue(&o, "", d), d);
    EXPECT_EQ(TqynJSON::GetValue(nullptr, "s", d), d);
    EXPECT_EQ(TqynJSON::GetValue(&o, "s", ""), QStringLiteral("text")); // literal default

    EXPECT_EQ(TqynJSON::GetValue(&o, "i", 7), 12);
    EXPECT_EQ(TqynJSON::GetValue(&o, "neg", 7), -3);
    EXPECT_EQ(TqynJSON::GetValue(&o, "si", 7), 7);  // a string holding 12
    EXPECT_EQ(TqynJSON::GetValue(&o, "f", 7), 7);   // 12.5
    EXPECT_EQ(TqynJSON::GetValue(&o, "big", 7), 7); // does not fit 32 bits
    EXPECT_EQ(TqynJSON::GetValue(&o, "n", 7), 7);

    EXPECT_TRUE(TqynJSON::GetValue(&o, "t", false));
    EXPECT_FALSE(TqynJSON::GetValue(&o, "st", true)); // the word true in a string
    EXPECT_FALSE(TqynJSON::GetValue(&o, "i", true));
    EXPECT_TRUE(TqynJSON::GetValue(&o, "n", true));
    EXPECT_TRUE(TqynJSON::GetValue(&o, "missing", true));

    EXPECT_DOUBLE_EQ(TqynJSON::GetValue(&o, "f", 1.0), 12.5);
    EXPECT_DOUBLE_EQ(TqynJSON::GetValue(&o, "i", 1.0), 12.0);
    EXPECT_DOUBLE_EQ(TqynJSON::GetValue(&o, "s", 1.0), 1.0);

    ASSERT_NE(TqynJSON::GetJSONObject(&o, "o"), nullptr);
    EXPECT_EQ(TqynJSON::GetValue(TqynJSON::GetJSONObject(&o, "o"), "k", d), QStringLiteral("v"));
    EXPECT_EQ(TqynJSON::GetJSONObject(&o, "a"), nullptr);
    EXPECT_EQ(TqynJSON::GetJSONObject(&o, "n"), nullptr);
    EXPECT_EQ(TqynJSON::GetJSONObject(nullptr, "o"), nullptr);
}

// The file form: BOM, compact, insertion order, backslash/quote/control characters escaped as
// standard JSON, non-ASCII raw, CR LF (or the caller's line end).
TEST(QynJSON, ToFileExactBytes)
{
    QTemporaryDir dir;
    TJSONObject o;
    TqynJSON::AddString(&o, "zeta", QStringLiteral("C:\\dir"));
    TqynJSON::AddInteger(&o, "alpha", 42);
    TqynJSON::AddBoolean(&o, "mid", true);
    TqynJSON::AddString(&o, "txt", QStringLiteral("é \"q\"\nline\ttab\x01"));
    TqynJSON::AddString(&o, "alpha", QStringLiteral("ignored")); // first pair kept
    TqynJSON::AddString(&o, "", QStringLiteral("no key"));
    TqynJSON::AddString(nullptr, "k", QStringLiteral("no object"));
    const QString path = dir.filePath(QStringLiteral("a.mdt"));
    ASSERT_TRUE(TqynJSON::ToFile(path, o));
    const QByteArray expected = QByteArrayLiteral("\xEF\xBB\xBF") +
                                R"({"zeta":"C:\\dir","alpha":42,"mid":true,"txt":")" +
                                QByteArray("\xC3\xA9") + R"( \"q\"\nline\ttab\u0001"})" + "\r\n";
    EXPECT_EQ(ReadAll(path), expected);

    const auto back = TqynJSON::FromFile(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(TqynJSON::GetValue(&*back, "zeta", ""), QStringLiteral("C:\\dir"));
    EXPECT_EQ(TqynJSON::GetValue(&*back, "txt", ""), QStringLiteral("é \"q\"\nline\ttab\x01"));
    EXPECT_EQ(*back, o);

    ASSERT_TRUE(TqynJSON::ToFile(path, o, "\n"));
    EXPECT_TRUE(ReadAll(path).endsWith("\"}\n"));
    EXPECT_EQ(TqynJSON::ToBytes(TJSONObject::array({1, "x"})), QByteArray(R"([1,"x"])"));
}

// Failed writes report false and leave no file behind or keep the old one.
TEST(QynJSON, ToFileFailures)
{
    QTemporaryDir dir;
    EXPECT_FALSE(TqynJSON::ToFile(dir.filePath(QStringLiteral("no/such/dir/a.json")),
                                  TJSONObject::object()));
    const QString path = dir.filePath(QStringLiteral("null.json"));
    EXPECT_FALSE(TqynJSON::ToFile(path, TJSONObject()));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

// Reading: BOM optional, object only, duplicate keys keep the first pair at every depth.
TEST(QynJSON, FromFileRules)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.json"));
    const struct
    {
        QByteArray bytes;
        bool ok;
    } cases[] = {
        {"\xEF\xBB\xBF{\"a\":1}\r\n", true},
        {" {\"a\":1} ", true},
        {"[1,2]", false},
        {"{\"a\":1} trailing", false},
        {"{\"a\":", false},
        {"", false},
        {"\"text\"", false},
    };
    for (const auto &c : cases) {
        WriteAll(path, c.bytes);
        EXPECT_EQ(TqynJSON::FromFile(path).has_value(), c.ok) << c.bytes.constData();
    }
    EXPECT_FALSE(TqynJSON::FromFile(dir.filePath(QStringLiteral("missing.json"))).has_value());

    WriteAll(path, R"({"k":"first","o":{"x":1,"x":2,"in":{"y":"a","y":"b"}},"k":"second",)"
                   R"("arr":[{"z":1,"z":2}]})");
    const auto o = TqynJSON::FromFile(path);
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(TqynJSON::GetValue(&*o, "k", ""), QStringLiteral("first"));
    const TJSONObject *inner = TqynJSON::GetJSONObject(&*o, "o");
    EXPECT_EQ(TqynJSON::GetValue(inner, "x", 0), 1);
    EXPECT_EQ(TqynJSON::GetValue(TqynJSON::GetJSONObject(inner, "in"), "y", ""),
              QStringLiteral("a"));
    EXPECT_EQ((*o)["arr"][0]["z"], 1);
    EXPECT_EQ(o->size(), 3u);

    WriteAll(path, "\xEF\xBB\xBF[{\"g\":\"x\"}]");
    const auto list = TqynJSON::ValueFromFile(path);
    ASSERT_TRUE(list.has_value());
    EXPECT_TRUE(list->is_array());
}

TEST(QynJSON, ParseJsonValue)
{
    EXPECT_TRUE(TqynJSON::ParseJsonValue(QByteArray(R"({"a":"b"})")).has_value());
    EXPECT_FALSE(TqynJSON::ParseJsonValue(QByteArray("[1]")).has_value());
    EXPECT_FALSE(TqynJSON::ParseJsonValue(QStringLiteral("not json")).has_value());
    // With forced escaping, a doubled backslash stays two backslashes after parsing.
    const auto forced = TqynJSON::ParseJsonValue(QStringLiteral(R"({"p":"C:\\dir"})"), true);
    ASSERT_TRUE(forced.has_value());
    EXPECT_EQ(TqynJSON::GetValue(&*forced, "p", ""), QStringLiteral(R"(C:\\dir)"));
    const auto plain = TqynJSON::ParseJsonValue(QStringLiteral(R"({"p":"C:\\dir"})"), false);
    EXPECT_EQ(TqynJSON::GetValue(&*plain, "p", ""), QStringLiteral(R"(C:\dir)"));
}

// Catches a reader that slows down with the size of an object or an array: one that searches
// the object for every key it adds (80,000 keys took seconds; a million, read here, did not end
// in five minutes), or parses through a callback that rescans the enclosing array after every
// element (320,000 objects took a minute). Both are read whole, in order, a repeated key
// keeping its first pair also past the first few keys and when its value is an object.
// bench/json gives the times.
TEST(QynJSON, LargeObjectsAndArraysAreReadWhole)
{
    constexpr int kKeys = 1000000;
    QByteArray object = "{";
    for (int i = 0; i < kKeys; ++i)
        object += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ',';
    object += R"("k17":{"again":1},"k3":"again","last":[{"x":1,"x":2}]})";
    const auto parsed = TqynJSON::ParseJsonValue(object);
    ASSERT_TRUE(parsed.has_value());
    ASSERT_EQ(parsed->size(), size_t(kKeys) + 1);
    EXPECT_EQ(parsed->begin().key(), "k0");
    EXPECT_EQ(std::prev(parsed->end(), 2).key(), "k" + std::to_string(kKeys - 1));
    EXPECT_EQ(TqynJSON::GetValue(&*parsed, "k17", -1), 17);
    EXPECT_EQ(TqynJSON::GetValue(&*parsed, "k3", -1), 3);
    EXPECT_EQ(parsed->back(), TJSONObject::parse(R"([{"x":1}])"));

    constexpr int kObjects = 320000;
    QByteArray array = "\xEF\xBB\xBF[";
    for (int i = 0; i < kObjects; ++i)
        array += R"({"index":)" + QByteArray::number(i) + R"(,"guid":"g"},)";
    array.back() = ']';
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.docref"));
    WriteAll(path, array);
    const auto list = TqynJSON::ValueFromFile(path);
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), size_t(kObjects));
    EXPECT_EQ(TqynJSON::GetValue(&list->back(), "index", -1), kObjects - 1);
}

// Deeply nested text is refused before any recursive walk could overflow the stack.
TEST(QynJSON, NestingIsLimited)
{
    const auto nested = [](int i_Depth, const char *i_Open, const char *i_Close) {
        return QByteArray("{\"k\":") + QByteArray(i_Open).repeated(i_Depth - 1) + "1" +
               QByteArray(i_Close).repeated(i_Depth - 1) + "}";
    };
    struct Case
    {
        QByteArray text;
        bool accepted;
    } cases[] = {
        {nested(TqynJSON::MaxNesting, "[", "]"), true},
        {nested(TqynJSON::MaxNesting + 1, "[", "]"), false},
        {nested(TqynJSON::MaxNesting + 1, "{\"a\":", "}"), false},
        {nested(100000, "[", "]"), false},
        // Brackets inside strings, escaped quotes included, are text.
        {"{\"k\":\"" + QByteArray("[{\\\"").repeated(200) + "\"}", true},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("nested.json");
    for (const Case &c : cases) {
        EXPECT_EQ(TqynJSON::ParseJsonValue(c.text).has_value(), c.accepted)
            << c.text.left(40).data();
        WriteAll(path, c.text);
        EXPECT_EQ(TqynJSON::FromFile(path).has_value(), c.accepted) << c.text.left(40).data();
        if (c.accepted) {
            EXPECT_NO_THROW(TqynJSON::CheckNesting(c.text));
        } else {
            EXPECT_THROW(TqynJSON::CheckNesting(c.text), std::runtime_error);
        }
    }
}

TEST(QynJSON, DateTimes)
{
    const QDateTime when(QDate(2026, 12, 11), QTime(5, 32, 40));
    EXPECT_EQ(TqynJSON::DateTimeToStr(when), QStringLiteral("2026-12-11T05:32:40"));
    EXPECT_EQ(TqynDateTime::ToStringIso(when), QStringLiteral("2026-12-11T05:32:40"));
    const QDateTime def(QDate(2000, 1, 1), QTime(0, 0));
    const struct
    {
        const char *text;
        QDateTime expected;
    } cases[] = {
        {"2026-12-11T05:32:40", when},
        {"2026-12-11 05:32:40", when},
        {"2026-12-11", QDateTime(QDate(2026, 12, 11), QTime(0, 0))},
        {"2026-12-11T05:32", QDateTime(QDate(2026, 12, 11), QTime(5, 32))},
        {"2026-02-30", def},
        {"2026-12-11T25:00:00", def},
        {"11/12/2026", def},
        {"garbage", def},
        {"", def},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TqynJSON::StrToDateTime(QString::fromUtf8(c.text), def), c.expected) << c.text;

    // "No date" survives a write and a read.
    EXPECT_TRUE(TqynJSON::IsDateNil(TqynJSON::DateNil()));
    EXPECT_TRUE(TqynDateTime::IsEmpty(TqynJSON::DateNil()));
    EXPECT_TRUE(TqynJSON::IsDateNil(
        TqynJSON::StrToDateTime(TqynJSON::DateTimeToStr(TqynJSON::DateNil()), def)));

    TJSONObject o;
    TqynJSON::AddString(&o, "d", QStringLiteral("2026-12-11 05:32:40"));
    EXPECT_EQ(TqynJSON::GetDateTime(&o, "d", def), when);
    EXPECT_EQ(TqynJSON::GetDateTime(&o, "missing", def), def);
}
