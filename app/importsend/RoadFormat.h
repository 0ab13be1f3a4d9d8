#pragma once

// Fills the program's message formats ("Import de documents (%d sur %d)", "%s : %s"): each
// "%d" or "%s" takes the next argument in order, "%%" gives "%". The formats are written as
// the translators see them, so they keep their printf markers.

#include <QString>
#include <QStringList>

class TRoadFormat
{
public:
    static QString Format(const QString &i_StrFormat, const QStringList &i_Args);
};
