#pragma once

// Fills the program's message formats ("Import de documents (%d sur %d)", "%s : %s"): each
// "%d" or "%s" takes the next argument in order, "%%" gives "%". The formats are written as
// the translators see them, so they keep their printf markers; an argument is put in as it is
// (a name holding "%s" stays as typed).

#include <QString>
#include <QStringList>

class TMessageFormat
{
public:
    static QString Fill(const QString &i_StrFormat, const QStringList &i_Args);
};
