/*
 * Counts a tray folder's documents: the plain files, hidden and system ones included, whose suffix
 * is in the normalised extension set. Sub-folders are not entered.
 */
#include "app/acquire/TrayFileCounter.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

int TrayFileCounter::Count(const QString &i_StrFolder, const QStringList &i_Extensions)
{
    if (i_StrFolder.isEmpty())
        return 0;
    QSet<QString> wanted;
    for (const QString &ext : i_Extensions) {
        // Extensions are normalised, so " .TIF" becomes "tif". Blank entries are dropped, so a
        // file with no suffix never matches.
        const QString e = ext.trimmed().toLower();
        if (!e.isEmpty())
            wanted.insert(e.startsWith(u'.') ? e.mid(1) : e);
    }
    const QDir dir(i_StrFolder);
    if (!dir.exists())
        return 0;
    int count = 0;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &fi : entries) {
        // The suffix after the last dot, as the file type tables know them.
        if (wanted.contains(fi.suffix().toLower()))
            ++count;
    }
    return count;
}
