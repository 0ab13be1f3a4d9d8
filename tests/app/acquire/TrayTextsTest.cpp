#include "app/acquire/TrayTexts.h"

#include <gtest/gtest.h>

TEST(TrayTexts, CounterSubCaption)
{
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
    EXPECT_EQ(TrayTexts::HelpLines(TrayKind::Trash, 0, "x"),
              QStringList{QStringLiteral("La corbeille est vide.")});
    EXPECT_EQ(TrayTexts::HelpLines(TrayKind::Unclassified, 0, "x"),
              (QStringList{QStringLiteral("Aucun document à classer."), second}));
    EXPECT_EQ(TrayTexts::HelpLines(TrayKind::Journal, 3, "x"),
              (QStringList{QStringLiteral("Aucun document dans ce dossier."), second}));
    EXPECT_EQ(TrayTexts::HelpLines(TrayKind::Ged, 0, "Qynbox"),
              (QStringList{QStringLiteral("Aucun document dans le Qynbox."), second}));
    EXPECT_EQ(TrayTexts::HelpLines(TrayKind::Ged, 2, "Vexabox"),
              (QStringList{QStringLiteral("Aucun document dans l'Vexabox."), second}));
}

TEST(TrayTexts, GedBoxName)
{
    const char *names[] = {"Qynbox", "Pimbox", "Vexabox", "UTRbox", "Ulbox", "Ulbox"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(TrayTexts::GedBoxName(i), QString::fromLatin1(names[i])) << i;
    EXPECT_EQ(TrayTexts::GedBoxName(9), QStringLiteral("Qynbox"));
}
