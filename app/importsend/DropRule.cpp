/*
 * Decides whether a drop over the main window is taken, from the window's state and the offered
 * addresses, and sorts the addresses into local files to import and names to refuse.
 */
#include "app/importsend/DropRule.h"

#include <QDir>
#include <QFileInfo>

bool TDropRule::Accepts(const TState &i_State, const QList<QUrl> &i_Urls)
{
    return i_State.bHasCurrentTray && i_State.bOverWindow && !i_State.bSending &&
           !i_State.bScanning && !i_State.bImporting && !i_State.bEnding && !i_Urls.isEmpty();
}

TDropRule::TDroppedFiles TDropRule::Split(const QList<QUrl> &i_Urls)
{
    TDroppedFiles dropped;
    for (const QUrl &url : i_Urls) {
        if (!url.isLocalFile()) {
            const QString name = url.fileName();
            dropped.Refused.append(name.isEmpty() ? url.toDisplayString() : name);
            continue;
        }
        const QString path = url.toLocalFile();
        const QFileInfo info(path);
        // A folder is refused under its last path component; a path that no longer exists is not a
        // folder, so it goes to Files and is judged by the import.
        if (info.isDir())
            dropped.Refused.append(QDir(path).dirName());
        else
            dropped.Files.append(path);
    }
    return dropped;
}
