#pragma once

// Free file names in a tray folder and in the archive.
//
// A name is free when no file of that name exists and, for tray documents, when no other
// document already owns the page-reference file of the same stem (Facture.tif and
// Facture.docx would otherwise share Facture.docref). Placing a file under a free name never
// replaces a file that appeared after the check: the final link is made with "no replace".

#include "foundation/Outcome.h"

#include <QString>
#include <functional>

class TFreeFileName
{
public:
    using TFuncIsTaken = std::function<bool(const QString &i_StrPath)>;

    // Next candidate: "Facture.pdf" -> "Facture(1).pdf", "Facture(2).pdf" -> "Facture(3).pdf".
    static QString NextFreeName(const QString &i_StrPath);

    // A tray name is taken when the file exists or its .docref stem is in use.
    static bool IsTrayNameTaken(const QString &i_StrPath);

    // First candidate from i_StrPath (itself included) that i_IsTaken rejects.
    static QString GetFreeFilename(const QString &i_StrPath, const TFuncIsTaken &i_IsTaken);

    // Moves i_StrTempFile (same folder or file system) to the first free name from
    // i_StrWantedPath without ever replacing an existing file. Returns the final path, or an
    // empty string (the temporary file is then left where it was).
    static QString PlaceUnderFreeName(const QString &i_StrTempFile, const QString &i_StrWantedPath,
                                      const TFuncIsTaken &i_IsTaken);

    // Renames without replacing, then syncs both folders (TDurableFile::Rename); fails when the
    // target exists or a step fails, and then nothing moved.
    static TOutcome RenameNoReplace(const QString &i_StrFrom, const QString &i_StrTo);

    // The .docref twin of a document file: its last extension replaced by ".docref".
    static QString DocRefNameOf(const QString &i_StrDocumentPath);

    // i_StrName cut so that its UTF-8 form takes at most i_iMaxBytes: the extension (from the
    // last dot) is kept and whole characters are taken off the end of the stem. A name that
    // fits is returned as it is.
    static QString FitName(const QString &i_StrName, int i_iMaxBytes);
    // A file name made from a dropped file's, short enough for a tray: with a free-name suffix
    // up to "(999)", its metadata name (".mdt" added) and its .docref name (stem and ".docref")
    // still fit in the 255 bytes of a file name.
    static QString FitTrayName(const QString &i_StrName);
    static constexpr int MaxNameBytes = 255;
    static constexpr int FreeSuffixBytes = 5; // "(999)"
};
