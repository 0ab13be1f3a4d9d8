/*
 * Checks the input validators: integer and real parsing within bounds, and selections in a combo
 * box or a radio button group. Each refusal must raise exactly one dialog, recorded by a capture,
 * and must leave the output argument unchanged.
 */
#include "foundation/gui/QynControleSaisie.h"
#include "GuiTestSupport.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLocale>
#include <QRadioButton>
#include <gtest/gtest.h>

TEST(QynControleSaisieTest, SaisieEntierAcceptsOnlyWholeIntegersInRange)
{
    struct Case
    {
        const char *Text;
        bool Accepted;
        int Value;
    };
    // Per the rows, a leading space is accepted but a trailing one is not, "$" and "0x" prefixes
    // read hexadecimal, a "+" sign is allowed, and the bounds 1 and 12 are both inclusive.
    const Case cases[] = {{"12", true, 12},   {"13", false, 0}, {"12a", false, 0}, {"", false, 0},
                          {"1.5", false, 0},  {" 7", true, 7},  {"7 ", false, 0},  {"$A", true, 10},
                          {"0x0b", true, 11}, {"-1", false, 0}, {"+3", true, 3}};
    for (const Case &c : cases) {
        // The capture is created inside the loop, so each case counts only its own dialogs.
        TDialogCapture dialogs;
        // -99 is outside the range, so it shows whether a refused input left the value untouched.
        int value = -99;
        EXPECT_EQ(TqynVerif::Saisie_Entier(c.Text, 1, 12, value), c.Accepted) << c.Text;
        EXPECT_EQ(value, c.Accepted ? c.Value : -99) << c.Text;
        EXPECT_EQ(dialogs.Recorder().Requests().size(), c.Accepted ? 0 : 1) << c.Text;
    }
}

TEST(QynControleSaisieTest, RefusalNamesTheRangeWithoutTrace)
{
    TTraceCapture trace;
    TDialogCapture dialogs;
    int value = 0;
    EXPECT_FALSE(TqynVerif::Saisie_Entier("100", 0, 99, value));
    ASSERT_EQ(dialogs.Recorder().Requests().size(), 1);
    EXPECT_EQ(dialogs.Recorder().Requests()[0].Message,
              "La saisie est invalide.\nElle doit être comprise entre 0 et 99.");
    EXPECT_EQ(dialogs.Recorder().Requests()[0].Kind, TeQynDialogKind::Warning);
    EXPECT_TRUE(trace.Messages().isEmpty());
}

TEST(QynControleSaisieTest, SaisieReelFollowsTheLocale)
{
    const QLocale previous;
    // Under a French locale the comma is the decimal separator, and the message writes the bounds
    // with two decimals, as in 0,00.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    TDialogCapture dialogs;
    double value = 0;
    EXPECT_TRUE(TqynVerif::Saisie_Reel("99,5", 0, 100, value));
    EXPECT_DOUBLE_EQ(value, 99.5);
    EXPECT_FALSE(TqynVerif::Saisie_Reel("100,5", 0, 100, value));
    ASSERT_EQ(dialogs.Recorder().Requests().size(), 1);
    EXPECT_TRUE(dialogs.Recorder().Requests()[0].Message.endsWith("entre 0,00 et 100,00."));
    // Restores the default locale so later tests parse with the usual separator.
    QLocale::setDefault(previous);
}

TEST(QynControleSaisieTest, SelectionChecksComboAndRadioGroup)
{
    TDialogCapture dialogs;
    QComboBox combo;
    combo.addItems({"100", "200", "mot"});
    combo.setCurrentIndex(-1);
    int value = 0;
    EXPECT_FALSE(TqynVerif::Selection("la résolution", &combo));
    combo.setCurrentIndex(1);
    EXPECT_TRUE(TqynVerif::Selection_Entier("la résolution", &combo, value));
    EXPECT_EQ(value, 200);
    combo.setCurrentIndex(2);
    // "mot" is selected but is not an integer, so it is refused with the same wording as an empty
    // selection.
    EXPECT_FALSE(TqynVerif::Selection_Entier("la résolution", &combo, value));
    EXPECT_FALSE(TqynVerif::Selection("le mode", static_cast<const QComboBox *>(nullptr)));

    QButtonGroup group;
    QRadioButton twain("TWAIN");
    QRadioButton wia("WIA");
    group.addButton(&twain, 0);
    group.addButton(&wia, 1);
    EXPECT_FALSE(TqynVerif::Selection("le mode", &group));
    wia.setChecked(true);
    QString text;
    EXPECT_TRUE(TqynVerif::Selection_Texte("le mode", &group, text));
    EXPECT_EQ(text, "WIA");

    const auto &requests = dialogs.Recorder().Requests();
    // The four refusals are the empty combo, "mot", the null combo and the group with nothing
    // checked; the null combo's message is not checked.
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests[0].Message, "Veuillez sélectionner la résolution.");
    EXPECT_EQ(requests[1].Message, "Veuillez sélectionner la résolution.");
    EXPECT_EQ(requests[3].Message, "Veuillez sélectionner le mode.");
}
