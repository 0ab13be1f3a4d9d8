#pragma once

// Every French user text goes through qynTr("...") with the French text as its source; the
// French text is also the message identifier (Qt's id-based translations), so the English
// edition loads a translation keyed by it. Qt's Linguist tools collect the tree's qynTr("...")
// calls into resources/translations. A text that reaches qynTr through a variable (data,
// tables) must also appear as QT_TRID_NOOP("...") in the source so that it is collected.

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
