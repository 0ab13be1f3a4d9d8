#pragma once

// Which drops the main window takes, and what one holds. A drop is taken anywhere over the main
// window once a tray is current (it goes into that tray; the window sends a drop on the trash
// to the unfiled tray), only while no send, scan or other import runs, and only when it offers
// addresses (as a file manager does). Of the addresses, local files go to the import by their full
// paths, whatever their length; folders and remote addresses are refused by name, like unsupported
// files.

#include <QList>
#include <QStringList>
#include <QUrl>

class TDropRule
{
public:
    struct TState
    {
        bool bHasCurrentTray = false;
        bool bOverWindow = false;
        bool bSending = false;
        bool bScanning = false;
        bool bImporting = false;
        bool bEnding = false; // the program ends: nothing more comes in
    };

    struct TDroppedFiles
    {
        QStringList Files;   // full local paths, in drop order
        QStringList Refused; // names of the folders and remote addresses, in drop order
    };

    static bool Accepts(const TState &i_State, const QList<QUrl> &i_Urls);
    static TDroppedFiles Split(const QList<QUrl> &i_Urls);
};
