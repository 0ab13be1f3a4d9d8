// Scan settings in config.cfg.

#include "scanning/ConfigNumerisation.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes config.cfg in the given folder as the "[Configuration]" header followed by the section
// bytes exactly as given, so each test supplies its own CRLF line ends, and returns the file's
// path.
QString writeConfig(const QTemporaryDir &i_Dir, const QByteArray &i_Section)
{
    const QString path = i_Dir.filePath(QStringLiteral("config.cfg"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("[Configuration]\r\n" + i_Section);
    return path;
}

} // namespace

TEST(ConfigNumerisation, MissingFileGivesEveryDefault)
{
    QTemporaryDir dir;
    TSConfigNumerisation config;
    // Both values are set away from their defaults first, so the comparison below shows that
    // loading a missing file resets them instead of leaving them as they were.
    config.iArchiveDepth_days = 12;
    config.StrScannerDefaut = QStringLiteral("x");
    EXPECT_TRUE(config.LoadConfig(dir.filePath(QStringLiteral("none.cfg"))));
    EXPECT_EQ(config, TSConfigNumerisation()); // archive depth included: loading replaces all
    EXPECT_FALSE(config.IsMultiPages());
}

TEST(ConfigNumerisation, SaveThenLoadKeepsEveryValue)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.cfg"));
    TSConfigNumerisation saved;
    // A page count of 0 survives the round trip, and with it IsMultiPages is true, where the
    // defaults give false.
    saved.iNbPageDoc = 0;
    saved.fParamBlanc_Prct = 95.5;
    saved.iResolution_DPI = 200;
    saved.ePaletteCouleur = TePalette_Couleurs_24bits;
    saved.eModeScanner = TeMode_WIA;
    saved.eFormatPage = TeFormat_A3;
    saved.StrScannerDefaut = QStringLiteral("Noname frontend-tester virtual device (test:1)");
    saved.bBufferTwain = false;
    saved.bRectoVerso = false;
    saved.bIgnorerPageBlanche = false;
    saved.bDetecSeparateurAuto = true;
    saved.eEmplacementDocument = Automatique;
    saved.iArchiveDepth_days = 30;
    ASSERT_TRUE(saved.SaveConfig(path));
    TSConfigNumerisation loaded;
    loaded.LoadConfig(path);
    EXPECT_EQ(loaded, saved);
    EXPECT_TRUE(loaded.IsMultiPages());
}

// Values as other versions and locales wrote them: read, not silently reset.
TEST(ConfigNumerisation, ReadsOtherSeparatorsAndRejectsOutOfRangeOrdinals)
{
    QTemporaryDir dir;
    // Each stored value differs from its default: "97,5" has a comma separator yet reads as 97.5,
    // 2 counts as true, and a non-number keeps the default; ordinals 7 and -1 must not be taken as
    // they stand.
    const QString path = writeConfig(dir, "ParamPourcentBlanc=97,5\r\nRectoVerso=2\r\n"
                                          "IgnorerPageBlanche=abc\r\nPaletteCouleur=7\r\n"
                                          "Mode=-1\r\nFormat=1\r\nEmplacementDoc=3\r\n");
    TSConfigNumerisation config;
    config.LoadConfig(path);
    EXPECT_DOUBLE_EQ(config.fParamBlanc_Prct, 97.5);
    EXPECT_TRUE(config.bRectoVerso);
    EXPECT_TRUE(config.bIgnorerPageBlanche); // not a number: default
    EXPECT_EQ(config.ePaletteCouleur, TePalette_Monochrome);
    EXPECT_EQ(config.eModeScanner, TeMode_TWAIN);
    EXPECT_EQ(config.eFormatPage, TeFormat_A3);
    EXPECT_EQ(config.eEmplacementDocument, Chargeur);
}

// Catches a stored page count taken as it stands: doubled for duplex, 2^30 overflows.
TEST(ConfigNumerisation, PagesPerDocumentIsClampedToItsRangeWhenRead)
{
    // "100" is clamped while "99" is kept, so the maximum is 99. Counts below zero become 0, down
    // to the smallest int, and 2^30 or INT_MAX must be clamped when read, before any doubling.
    const struct
    {
        QByteArray stored;
        int pages;
    } cases[] = {
        {"1073741824", TSConfigNumerisation::kPagesPerDocumentMax},
        {"2147483647", TSConfigNumerisation::kPagesPerDocumentMax},
        {"100", TSConfigNumerisation::kPagesPerDocumentMax},
        {"99", 99},
        {"0", 0},
        {"-5", 0},
        {"-2147483648", 0},
    };
    for (const auto &c : cases) {
        // A fresh folder for each case, so each load reads only that case's file.
        QTemporaryDir dir;
        TSConfigNumerisation config;
        config.LoadConfig(writeConfig(dir, "NbPagesDoc=" + c.stored + "\r\n"));
        EXPECT_EQ(config.iNbPageDoc, c.pages) << c.stored.constData();
    }
}

TEST(ConfigNumerisation, InitKeepsArchiveDepthAndDumpIsReadable)
{
    TSConfigNumerisation config;
    config.iArchiveDepth_days = 40;
    config.iNbPageDoc = 5;
    // Init puts the page count back to 1 (5 becomes 1) but leaves the archive depth of 40
    // untouched.
    config.Init();
    EXPECT_EQ(config.iNbPageDoc, 1);
    EXPECT_EQ(config.iArchiveDepth_days, 40);
    QStringList lines;
    // The dump has 12 lines and prints the blank percentage with two decimals (99.30). A null list
    // is accepted too.
    config.TracerConfig(&lines);
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[2], QStringLiteral("Palette couleurs : TePalette_Monochrome"));
    EXPECT_EQ(lines[9], QStringLiteral("% de blanc : 99.30"));
    config.TracerConfig(nullptr);
}

TEST(ConfigNumerisation, InputChecks)
{
    using C = TSConfigNumerisation;
    // ParseInteger trims blanks and gives no value outside its range. Both 100 against the page
    // range and 5 against the archive-depth range fail.
    EXPECT_EQ(
        C::ParseInteger(QStringLiteral(" 99 "), C::kPagesPerDocumentMin, C::kPagesPerDocumentMax),
        99);
    EXPECT_FALSE(
        C::ParseInteger(QStringLiteral("100"), C::kPagesPerDocumentMin, C::kPagesPerDocumentMax));
    EXPECT_FALSE(
        C::ParseInteger(QStringLiteral("5"), C::kArchiveDepthMin_days, C::kArchiveDepthMax_days));
    // ParseReal accepts either a comma or a point as the decimal separator. Out-of-range or
    // non-numeric text gives no value.
    EXPECT_EQ(C::ParseReal(QStringLiteral("99,3"), 0, 100), 99.3);
    EXPECT_EQ(C::ParseReal(QStringLiteral("99.3"), 0, 100), 99.3);
    EXPECT_FALSE(C::ParseReal(QStringLiteral("101"), 0, 100));
    EXPECT_FALSE(C::ParseReal(QStringLiteral("abc"), 0, 100));
}
