/*
 * Checks three helpers: reading one value out of JSON text by key, expanding JSON escape sequences
 * along with the error each malformed escape throws, and mapping a special-folder id to a path.
 * Each table row runs on its own and prints its inputs when it fails.
 */
#include "foundation/UnitFX.h"

#include <QStandardPaths>
#include <gtest/gtest.h>
#include <stdexcept>

TEST(UnitFX, ExtractJSONValue)
{
    const struct
    {
        const char *key;
        const char *json;
        const char *expected;
    } cases[] = {
        {"TOKEN", R"({"token":"AbC123","x":1})", "AbC123"},
        {"id", R"({"name":"a","id":42})", "42"},
        {"name", R"({"name":"a,b","id":42})", "a"},
        {"name", R"({"name": "a"})", R"( "a)"},
        {"missing", R"({"name":"a"})", ""},
        {"last", R"({"last":"v"})", "v"},
        {"e", R"({"e":""})", ""},
    };
    // The rows expect the key to match regardless of case and the value to end at the next comma
    // or brace. A quote is dropped only where it sits at either end, so a space after the colon
    // keeps the opening quote.
    for (const auto &c : cases)
        EXPECT_EQ(UnitFX::ExtractJSONValue(QString::fromUtf8(c.key), QString::fromUtf8(c.json)),
                  QString::fromUtf8(c.expected))
            << c.key << " in " << c.json;
}

TEST(UnitFX, UnescapeJSONString)
{
    EXPECT_EQ(UnitFX::UnescapeJSONString("a\\u00e9b"), QStringLiteral("aéb"));
    EXPECT_EQ(UnitFX::UnescapeJSONString(R"(q\"\\\/)"), QStringLiteral(R"(q"\/)"));
    EXPECT_EQ(UnitFX::UnescapeJSONString("a\\nb\\tc\\r\\b\\f"), QStringLiteral("a\nb\tc\r\b\f"));
    EXPECT_EQ(UnitFX::UnescapeJSONString("\xE9"), QString(QChar(0xE9))); // bytes are Latin-1
    EXPECT_EQ(UnitFX::UnescapeJSONString("\\ud83d\\ude00"), QString::fromUtf8("\xF0\x9F\x98\x80"));
    const struct
    {
        const char *in;
        const char *error;
    } failures[] = {
        {"ab\\", "Unexpected end of string"},
        {"a\\xb", "Invalid code at position 2"},
        {"ab\\u12", "Invalid code at position 3"},
        {"\\u12g4", "Invalid code at position 1"},
    };
    for (const auto &f : failures) {
        try {
            UnitFX::UnescapeJSONString(f.in);
            ADD_FAILURE() << "no error for " << f.in;
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), f.error) << f.in;
        }
    }
}

TEST(UnitFX, SpecialFolder)
{
    EXPECT_EQ(UnitFX::GetSpecialFolderPath(UnitFX::CSIDL_LOCAL_APPDATA),
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    // An id the function does not map gives an empty path.
    EXPECT_EQ(UnitFX::GetSpecialFolderPath(5), QString());
}
