#pragma once

// Every French user text goes through qynTr("...") with the French text as its source; the
// English edition loads a translation of them. The tree's qynTr calls are collected by Qt's
// Linguist tools into resources/translations (context "Folianta").

#include <QString>

QString qynTr(const char *i_FrenchSourceText);
inline QString qynTr(const QString &i_FrenchSourceText)
{
    return qynTr(i_FrenchSourceText.toUtf8().constData());
}

// Switches the texts to "fr_FR" (the sources themselves) or "en_GB" (the English translation).
// False when the language is unknown or its translation cannot be loaded (texts stay French).
bool QynLoadLanguage(const QString &i_StrLang);
// The language currently in effect ("fr_FR" until another one is loaded).
QString QynCurrentLanguage();
