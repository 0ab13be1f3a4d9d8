/*
 * Checks the French texts a tray shows: the document counter under its caption and its spoken
 * description, the help lines of an empty tray by kind, and the box name chosen by an index.
 */
#include "app/acquire/TrayTexts.h"

#include <gtest/gtest.h>

TEST(TrayTexts, CounterSubCaption)
{
    // Negative and zero counts both give an empty sub-caption, so nothing is shown under an empty
    // tray's button.
    EXPECT_EQ(TrayTexts::CounterSubCaption(-1), QString());
    EXPECT_EQ(TrayTexts::CounterSubCaption(0), QString());
    EXPECT_EQ(TrayTexts::CounterSubCaption(1), QStringLiteral("1 document"));
    EXPECT_EQ(TrayTexts::CounterSubCaption(2), QStringLiteral("2 documents"));
    EXPECT_EQ(TrayTexts::CounterSubCaption(120), QStringLiteral("120 documents"));
    // Read aloud, an empty tray says so rather than nothing.
    EXPECT_EQ(TrayTexts::CounterDescription(0), QStringLiteral("Aucun document"));
    EXPECT_EQ(TrayTexts::CounterDescription(2), QStringLiteral("2 documents"));
}

TEST(TrayTexts, HelpLines)
{
    const QString second =
        QStringLiteral("Faites glisser un document ou cliquez sur Scanner pour récupérer des "
                       "documents ici.");
    // Only Trash gets a single line; every other kind adds the same scan-or-drag line as its
    // second.
    EXPECT_EQ(TrayTexts::HelpLines(TrayKind::Trash, "x"),
              QStringList{QStringLiteral("La corbeille est vide.")});
    EXPECT_EQ(TrayTexts::HelpLines(TrayKind::Unclassified, "x"),
              (QStringList{QStringLiteral("Aucun document à classer."), second}));
    EXPECT_EQ(TrayTexts::HelpLines(TrayKind::Journal, "x"),
              (QStringList{QStringLiteral("Aucun document dans ce dossier."), second}));
    // The caption the user sees on the tray's button, in a sentence that reads as French.
    EXPECT_EQ(TrayTexts::HelpLines(TrayKind::Ged, "Documents"),
              (QStringList{QStringLiteral("Aucun document dans l'espace Documents."), second}));
}

TEST(TrayTexts, GedBoxName)
{
    // Indices 4 and 5 both give "Ulbox", and index 9, outside 0 to 5, falls back to the first
    // name.
    const char *names[] = {"Qynbox", "Pimbox", "Vexabox", "UTRbox", "Ulbox", "Ulbox"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(TrayTexts::GedBoxName(i), QString::fromLatin1(names[i])) << i;
    EXPECT_EQ(TrayTexts::GedBoxName(9), QStringLiteral("Qynbox"));
}
