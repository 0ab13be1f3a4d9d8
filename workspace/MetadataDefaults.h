#pragma once

// What the connected user gives the metadata of every new document, wherever it is made
// (import, scan, the editing commands, moves into the document-management tray, the panel):
// their mail and the default visibility of a document-management document.

#include "workspace/GED_Data.h"

#include <QString>
#include <memory>

class TMyMetadata;

struct TMetadataDefaults
{
    QString StrUserMail;
    TGEDMetadata::TeDocumentAccess eGEDAccess = TGEDMetadata::eAccess_NotVisible;

    // New metadata, not bound to a file yet, for a document of the document-management tray
    // (i_bGEDTray) or of any other tray, with these defaults.
    std::unique_ptr<TMyMetadata> NewMetadata(bool i_bGEDTray) const;
    // Gives these defaults to document-management metadata made elsewhere (the panel's own).
    void ApplyTo(TGEDMetadata &io_Metadata) const;
};
