#pragma once

#include <QString>
#include <QStringList>

// Counts the documents of a tray folder: its files (not sub-folders, not recursively) whose
// extension, in lower case, is one of the tray's file types.
class TrayFileCounter
{
public:
    // i_Extensions: extensions with or without their dot, any case. 0 for a missing or
    // unreadable folder.
    static int Count(const QString &i_StrFolder, const QStringList &i_Extensions);
};
