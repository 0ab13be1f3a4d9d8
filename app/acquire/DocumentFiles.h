#pragma once

// The stores of one tray document: its rendering (the tray file), its page references
// (.docref beside it) and its metadata file (metadatas/<file>.mdt). Renaming moves the three
// together or not at all; the tree node follows only a rename that happened.

#include <QString>
#include <QStringList>

class TDocumentFiles
{
public:
    // The .docref of a rendering (its .mdt: TMyMetadata::MetadataFileOf).
    static QString DocRefOf(const QString &i_File);

    // A name a document may take: not empty, no folder part ("/" or "\"), not "." or "..",
    // no character the name field refuses, no leading or trailing blank.
    static bool IsValidDocumentName(const QString &i_Name);

    enum class RenameOutcome
    {
        Renamed,
        Unchanged,   // the wanted name is the current one
        InvalidName, // refused by IsValidDocumentName
        Taken,       // a rendering, .docref or .mdt of that name exists
        Failed       // a move failed; every store was moved back
    };
    // Renames the document i_File to i_NewName (without folder or extension; the extension
    // stays) without replacing any file; o_NewFile gets the new rendering's name, o_Error the
    // system's reason when a move failed.
    static RenameOutcome Rename(const QString &i_File, const QString &i_NewName, QString *o_NewFile,
                                QString *o_Error = nullptr);
    // What the user is told when the rename of i_File to i_NewName did not happen for
    // i_eOutcome (empty for Renamed and Unchanged): a refused character is named; a failed move
    // says its reason by its kind, with i_Error (the system's text) as the technical detail.
    static QString RefusalMessage(RenameOutcome i_eOutcome, const QString &i_File,
                                  const QString &i_NewName, const QString &i_Error);
};
