/*
 * Checks TScannerInfoTree's text helpers, the sections that Build makes from a DeviceInfo and
 * optional Capabilities, and the CRLF-separated text that ToText renders from those sections. A
 * capability left unset is rendered "non communiqué". Capabilities given as std::nullopt make "En
 * ligne" read NON.
 */
#include "scanning/gui/ScannerInfoTree.h"

#include <gtest/gtest.h>

TEST(ScannerInfoTreeTest, FormatsOfRangesSizesAndAnswers)
{
    EXPECT_EQ(TScannerInfoTree::RangeText("12", {-100, 100, 1}),
              "12, plage : [-100.00 .. 100.00], pas : 1.00)");
    // Millimetres are divided by 25.4 and printed with two decimals: 215.9 / 25.4 = 8.50 and 297 /
    // 25.4 = 11.69.
    EXPECT_EQ(TScannerInfoTree::PhysicalSize(215.9, 297), "8.50\" x 11.69\"");
    EXPECT_EQ(TScannerInfoTree::YesNo(true), "OUI");
    EXPECT_EQ(TScannerInfoTree::YesNo(false), "NON");
}

TEST(ScannerInfoTreeTest, SectionsFollowWhatTheDeviceReports)
{
    scanner::DeviceInfo device{"test:0", "Noname", "frontend-tester", "virtual device"};
    scanner::Capabilities caps;
    caps.hasDuplex = true;
    caps.hasFeeder = true;
    caps.modes = {"Gray", "Color"};
    caps.maxWidthMm = 200;
    caps.maxHeightMm = 200;
    caps.contrast = scanner::Range{-100, 100, 1};
    const auto sections = TScannerInfoTree::Build(device, caps);
    ASSERT_EQ(sections.size(), 4);
    EXPECT_EQ(sections[0].Title, "Généralités");
    EXPECT_EQ(sections[3].Title, "Paramètre de numérisation");
    const QString text = TScannerInfoTree::ToText(sections);
    EXPECT_TRUE(text.contains("Fabricant : Noname\r\n"));
    EXPECT_TRUE(text.contains("En ligne : OUI\r\n"));
    EXPECT_TRUE(text.contains("Gestion du recto/verso : OUI\r\n"));
    EXPECT_TRUE(text.contains("Palette : non communiqué\r\n"));
    EXPECT_TRUE(text.contains("Résolution X : non communiqué\r\n"));
    EXPECT_TRUE(text.contains("Feeder chargé : non communiqué\r\n"));
    // 200 mm / 25.4 = 7.874, which is printed as 7.87 on both axes.
    EXPECT_TRUE(text.contains("Taille physique : 7.87\" x 7.87\"\r\n"));
    // Only the contrast range is set, not its current value, so the value reads "non communiqué"
    // and the range still follows it.
    EXPECT_TRUE(text.contains("Contraste : non communiqué, plage : [-100.00 .. 100.00]"));

    // The current settings, in the window's words; a sensor's reading.
    caps.currentMode = "Lineart";
    // With a current resolution and a list of offered resolutions, the Y line shows the current
    // value with two decimals and then the list in parentheses.
    caps.currentResolution = 300;
    caps.resolutions = {150, 300, 600};
    caps.depth = 1;
    caps.feederLoaded = true;
    const QString current = TScannerInfoTree::ToText(TScannerInfoTree::Build(device, caps));
    EXPECT_TRUE(current.contains("Palette : Noir & blanc\r\n"));
    EXPECT_TRUE(current.contains("Résolution Y : 300.00 (150, 300, 600)\r\n"));
    EXPECT_TRUE(current.contains("Nb bits de profondeur : 1\r\n"));
    // The single feederLoaded flag turns both the paper-detection line and the feeder line to OUI,
    // and they are emitted next to each other in this order.
    EXPECT_TRUE(current.contains("Détection du papier : OUI\r\nFeeder chargé : OUI\r\n"));
    // Lineart becomes "Noir & blanc" above; here Color and Gray are renamed, while Halftone is
    // passed through unchanged.
    for (const auto &[mode, text] :
         {std::pair{"Color", "Full RGB"}, {"Gray", "Niveaux de gris"}, {"Halftone", "Halftone"}}) {
        caps.currentMode = mode;
        EXPECT_EQ(TScannerInfoTree::PaletteText(caps), text);
    }

    // With no capabilities at all, the device is reported offline and even duplex support becomes
    // "non communiqué".
    const QString offline = TScannerInfoTree::ToText(TScannerInfoTree::Build(device, std::nullopt));
    EXPECT_TRUE(offline.contains("En ligne : NON\r\n"));
    EXPECT_TRUE(offline.contains("Gestion du recto/verso : non communiqué\r\n"));
}
