#include "app/acquire/FirmNameFilter.h"
#include "app/acquire/SelectionRowText.h"

#include <gtest/gtest.h>

TEST(SelectionRowText, CompanyAndFirmRows)
{
    EXPECT_EQ(SelectionRowText::CompanyRow("Segoe UI", "ACME", "F-12"),
              QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0\\fnil"
                             "\\fcharset0 Segoe UI;}}\r\n"
                             "{\\colortbl ;\\red0\\green0\\blue0;\\red128\\green128\\blue128;}\r\n"
                             "\\viewkind4\\uc1\\pard\\cf1\\b\\f0\\fs16  ACME\\par\r\n"
                             "\\cf2\\b0\\fs14  F-12\r\n}"));
    EXPECT_EQ(SelectionRowText::FirmRow("Arial", "Cabinet"),
              QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0\\fnil"
                             "\\fcharset0 Arial;}}\r\n"
                             "\\viewkind4\\uc1\\pard\\b\\f0\\fs18 Cabinet\\par\r\n}"));
}

// A name cannot break the rich text: braces and backslashes are escaped, accents encoded.
TEST(SelectionRowText, EscapesNames)
{
    EXPECT_EQ(SelectionRowText::EscapeRtf("a{b}\\c"), QStringLiteral("a\\{b\\}\\\\c"));
    EXPECT_EQ(SelectionRowText::EscapeRtf("é"), QStringLiteral("\\u233?"));
    EXPECT_EQ(SelectionRowText::EscapeRtf("a\r\nb"), QStringLiteral("a\\line b"));
}

// The firm search is a plain substring test on the name: quotes and percent signs are plain
// characters, and formatting words of the rich text never match.
TEST(FirmNameFilter, PlainCaseInsensitiveSubstring)
{
    struct Case
    {
        const char *name;
        const char *search;
        bool match;
    };
    const Case cases[] = {
        {"Cabinet Dupont", "", true},
        {"Cabinet Dupont", "dup", true},
        {"Cabinet Dupont", "DUPONT", true},
        {"Cabinet Dupont", "durand", false},
        {"L'Expert", "l'ex", true},
        {"L'Expert", "\\'", false},
        {"100% Conseil", "0% c", true},
        {"Cabinet Dupont", "%", false},
        {"Cabinet Dupont", "rtf1", false},
        {"Cabinet Dupont", "fs18", false},
        {"Société Générale", "SOCIÉTÉ", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FirmNameFilter::Matches(QString::fromUtf8(c.name), QString::fromUtf8(c.search)),
                  c.match)
            << c.name << " / " << c.search;
}
