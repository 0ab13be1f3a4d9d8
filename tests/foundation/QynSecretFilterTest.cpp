#include "foundation/QynSecretFilter.h"

#include <gtest/gtest.h>

// Values of token and password parameters and Authorization headers are hidden whatever case
// the keys are written in; the text around them survives.
TEST(SecretFilter, MasksKnownSecretShapes)
{
    TQynSecretFilter::UnregisterAll();
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"Authorization: token 0123abcd", "Authorization: token ***"},
        {"authorization:Token 0123abcd, next", "authorization:Token ***, next"},
        {"GET /login?token=XYZ&page=2", "GET /login?token=***&page=2"},
        {"password=hunter22 user=bob", "password=*** user=bob"},
        {"PASSWORD = p@ss;", "PASSWORD = ***;"},
        {"tokenizer ok, no secret", "tokenizer ok, no secret"},
        {R"js(body {"login":"a","password":"p\"w","Token" : "t1"})js",
         R"js(body {"login":"a","password":"***","Token" : "***"})js"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TQynSecretFilter::Mask(QString::fromUtf8(c.in)), QString::fromUtf8(c.out))
            << c.in;
}

// A registered secret is hidden wherever it appears, longest first; too short ones are refused.
TEST(SecretFilter, RegisteredSecrets)
{
    TQynSecretFilter::UnregisterAll();
    TQynSecretFilter::Register(QStringLiteral("abcd"));
    TQynSecretFilter::Register(QStringLiteral("abcdefgh"));
    TQynSecretFilter::Register(QStringLiteral("ab")); // ignored
    EXPECT_EQ(TQynSecretFilter::Mask(QStringLiteral("x abcdefgh y abcd z ab")),
              QStringLiteral("x *** y *** z ab"));
    TQynSecretFilter::Unregister(QStringLiteral("abcd"));
    EXPECT_EQ(TQynSecretFilter::Mask(QStringLiteral("abcd")), QStringLiteral("abcd"));
    TQynSecretFilter::UnregisterAll();
    EXPECT_EQ(TQynSecretFilter::Mask(QStringLiteral("abcdefgh")), QStringLiteral("abcdefgh"));
}
