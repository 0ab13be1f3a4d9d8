#pragma once

// Reads and writes the .docref file of a document: beside the rendering, the rendering's name
// with its last extension replaced by ".docref"; UTF-8 with BOM, one compact JSON array of
// {"guid","index","rotation","threshold"} objects, ended by CR LF, written atomically.

#include "workspace/DocumentRef.h"

class TDocumentRefSerializer
{
public:
    TDocumentRefSerializer() = delete;

    // The .docref name of a document file name.
    static QString DocRefFilename(const QString &i_DocumentFilename);

    // The document of the .docref of i_DocumentFilename, bound to i_DSM; nullptr when missing or
    // unreadable. Reading counts no reference.
    static TDocumentRefPtr Deserialize(const QString &i_DocumentFilename, const IDSMPtr &i_DSM);
    // Same, for the file of that very name.
    static TDocumentRefPtr DeserializeRaw(const QString &i_RawFilename, const IDSMPtr &i_DSM);
    // Every readable .docref directly inside i_WorkingDir; unreadable ones are left out.
    static TDocumentRefList DeserializeList(const QString &i_WorkingDir, const IDSMPtr &i_DSM);
    // Writes the .docref (atomically); a failure for nullptr or a failed write (old file kept).
    static TOutcome Serialize(const QString &i_DocumentFilename, const TDocumentRef *i_DocumentRef);
    // Deletes the .docref; a missing file is no error.
    static TOutcome Delete(const QString &i_DocumentFilename);
    // Renames the .docref of one document to that of another; a failure when the old one is
    // missing, the new one exists, or the move fails.
    static TOutcome Rename(const QString &i_DocumentFilename_old,
                           const QString &i_DocumentFilename_new);
};
