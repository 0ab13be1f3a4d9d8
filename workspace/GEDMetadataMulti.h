#pragma once

// Values entered once for several selected GED documents, merged into each document's metadata
// (a field without value keeps the document's own). The name stays per document.

#include "foundation/QynNullable.h"
#include "workspace/GED_Data.h"

class TGEDMetadataMulti
{
public:
    TGEDMetadataMulti() = default;

    void Reset();
    // Loads the document's metadata file, merges, saves. A failure for an empty name or a
    // missing or unreadable file (left unchanged), or when the save fails.
    TOutcome MergeTo(const QString &i_Filename, IWorkspaceReporterPtr i_Reporter = nullptr);
    // Merges into a loaded object and saves it.
    TOutcome MergeTo(TGEDMetadata *i_oDestination);

    TQynNullable<QDateTime> &CreatedAt() { return FCreatedAt; }
    TQynNullable<QDateTime> &UpdatedAt() { return FUpdatedAt; }
    TQynNullable<QDateTime> &ScanDate() { return FScanDate; }
    TQynNullable<bool> &HasVintage() { return FHasVintage; }
    TQynNullable<QDateTime> &VintageDate() { return FVintageDate; }
    TQynNullable<QString> &TypeID() { return FTypeID; }
    TQynNullable<QString> &Folder() { return FFolder; }
    TQynNullable<QString> &Complement() { return FComplement; }
    TQynNullable<TGEDMetadata::TeDocumentAccess> &Access() { return FAccess; }
    TQynNullable<QString> &Note() { return FNote; }
    TQynNullable<QString> &StrProperty() { return FProperty; }

private:
    TQynNullable<QDateTime> FCreatedAt;
    TQynNullable<QDateTime> FUpdatedAt;
    TQynNullable<QDateTime> FScanDate;
    TQynNullable<bool> FHasVintage;
    TQynNullable<QDateTime> FVintageDate;
    TQynNullable<QString> FTypeID;
    TQynNullable<QString> FFolder;
    TQynNullable<QString> FComplement;
    TQynNullable<TGEDMetadata::TeDocumentAccess> FAccess;
    TQynNullable<QString> FNote;
    TQynNullable<QString> FProperty;
};
