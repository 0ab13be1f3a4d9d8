#include "foundation/MessageFormat.h"

#include <gtest/gtest.h>

// Each marker takes the next argument, "%%" is one "%", and an argument goes in as it is: a
// file named "50%s.pdf" must not take the place of a later marker.
TEST(MessageFormat, FillsMarkersInOrder)
{
    const struct
    {
        const char *format;
        QStringList args;
        const char *expected;
    } cases[] = {
        {"%s : %s", {"Société", "texte"}, "Société : texte"},
        {"Import de documents (%d sur %d)", {"3", "12"}, "Import de documents (3 sur 12)"},
        {"page %d de %s", {"2", "50%s.pdf"}, "page 2 de 50%s.pdf"},
        {"%s puis %s", {"%s", "b"}, "%s puis b"},
        {"100 %% de %s", {"a"}, "100 % de a"},
        {"%s et %s", {"seul"}, "seul et "}, // a missing argument leaves nothing
        {"%s", {"a", "b"}, "a"},            // an extra one is left out
        {"fin %", {}, "fin %"},             // a lone "%" at the end stays
        {"%x reste", {"a"}, "%x reste"},    // only %s, %d and %% are markers
    };
    for (const auto &c : cases)
        EXPECT_EQ(TMessageFormat::Fill(QString::fromUtf8(c.format), c.args),
                  QString::fromUtf8(c.expected))
            << c.format;
}
