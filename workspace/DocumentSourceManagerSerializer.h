#pragma once

// Reads and writes "_Index.dsms": UTF-8 with BOM, one compact JSON array of
// {"guid","ext","page_count","ref_count"} objects, ended by CR LF, written atomically.

#include "workspace/DocumentSourceManager.h"

enum class TIndexReadStatus
{
    Missing,      // no index file
    Read,         // read and trusted
    NeedsRecount, // read, but some reference count was negative
    Unreadable    // not JSON, not an array, or a GUID listed twice
};

class TDocumentSourceManagerSerializer
{
public:
    TDocumentSourceManagerSerializer() = delete;

    static QString IndexFilename(const QString &i_Repository);
    // The repository listed by the index; nullptr when it is missing or unreadable. Entries
    // whose "guid" or "ext" cannot name a file are skipped with a trace line.
    static TDocumentSourceManagerPtr Deserialize(const QString &i_Repository,
                                                 TIndexReadStatus *o_Status = nullptr);
    static TOutcome Serialize(const QString &i_Repository,
                              const TDocumentSourceManager *i_DocumentSourceManager);
    static TOutcome Delete(const QString &i_Repository);
    // Deletes the folder with its content and creates it again (refused for an empty path).
    static bool Armagueddon(const QString &i_Repository);
};
