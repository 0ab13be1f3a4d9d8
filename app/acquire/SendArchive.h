#pragma once

// The local archive of one send: <archive root>/<journal id or "GED">/<yyyy-MM-dd>/ holds each
// sent document as "<hh>h<mm>min<ss>s_<tray file name>" (a read-only document takes its source
// file's extension) and its metadata in the sub-folder "metadatas": named after the archive
// name without extension for a journal, with it for the document-management tray.
//
// Archiving copies first and verifies the copy, then moves the metadata beside it; the caller
// removes the document from its tray only once Archive() succeeded. Names never collide: a
// name whose file or metadata file exists takes the next free name. The archived files get
// the send's time as modification time, so the archive pruning counts from the send.

#include "workspace/DSM.h"

#include <QDateTime>
#include <QString>

class TMyMetadata;

class TSendArchive
{
public:
    enum class TeMetadataName
    {
        WithoutExtension, // journal trays: 14h05min09s_Facture.mdt
        WithExtension     // document-management tray: 14h05min09s_Facture.tif.mdt
    };

    TSendArchive(const QString &i_StrArchiveRoot, const QString &i_StrSubFolder,
                 const QDateTime &i_dtSend, TeMetadataName i_eMetadataName);

    // <root>/<sub folder>/<yyyy-MM-dd>
    const QString &Folder() const { return m_StrFolder; }
    const QString &SubFolder() const { return m_StrSubFolder; }
    const QDateTime &SendTime() const { return m_dtSend; }
    TeMetadataName MetadataName() const { return m_eMetadataName; }
    TOutcome CreateFolder() const;

    // "14h05min09s"
    static QString TimePrefix(const QDateTime &i_dt);
    // The longest archive file name, in UTF-8 bytes: its metadata name adds ".mdt" and a name
    // taken twice in one second adds up to "(999)", and every one must fit in the 255 bytes
    // of a file name.
    static constexpr int MaxArchiveNameBytes = 255 - 4 - 5;
    // The wanted archive path of a tray file; i_StrExtension (".pdf") replaces the tray file's
    // extension when not empty. The name is shortened to MaxArchiveNameBytes, so that every
    // name that fits in a tray fits in the archive.
    QString WantedPath(const QString &i_StrTrayFile, const QString &i_StrExtension) const;
    // Metadata file of an archive path, as TMyMetadata::SaveAs names it.
    QString MetadataShortName(const QString &i_StrArchivePath) const;
    QString MetadataPath(const QString &i_StrArchivePath) const;
    // Taken when the file or its metadata file exists.
    bool IsTaken(const QString &i_StrArchivePath) const;
    // An earlier copy of i_StrFileToKeep under one of the names this archive gives i_StrTrayFile
    // (an archive cut short after its copy): its path, or empty.
    QString FindCopy(const QString &i_StrFileToKeep, const QString &i_StrTrayFile,
                     const QString &i_StrExtension) const;

    // Copies i_StrFileToKeep to a free archive name made from i_StrTrayFile (extension replaced
    // by i_StrExtension when given), verifies it, then moves io_Metadata's file beside it (or
    // writes the in-memory defaults when the document has no metadata file), all on the disk.
    // On success o_StrArchived is the archive path. On failure, why; nothing is left in the
    // archive and the metadata file is where it was, except when the metadata cannot go back
    // to its tray: the archive copy then stays beside it (the answer is that failure).
    [[nodiscard]] TOutcome Archive(const QString &i_StrFileToKeep, const QString &i_StrTrayFile,
                                   const QString &i_StrExtension, TMyMetadata &io_Metadata,
                                   QString *o_StrArchived) const;

    // Archive() of a sent document, then it leaves its tray: tray file deleted, then (for the
    // rows with page references) its .docref deleted and its sources released. When the tray
    // file cannot be deleted the archive is undone and the document stays whole in its tray.
    // False when the document was not archived: it is then untouched in its tray and the user
    // is told that it was sent but not archived.
    [[nodiscard]] bool ArchiveAndRemove(const QString &i_StrFileToKeep,
                                        const QString &i_StrTrayFile, const QString &i_StrExtension,
                                        TMyMetadata &io_Metadata, const IDSMPtr &i_DSM) const;

private:
    static void SetModificationTime(const QString &i_StrPath, const QDateTime &i_dt);
    TOutcome ArchiveMetadata(const QString &i_StrArchivePath, TMyMetadata &io_Metadata,
                             QString *o_StrWritten) const;
    // Takes i_StrArchived and its metadata out of the archive: the document's own metadata
    // file (i_bHadMetadataFile) back to its tray, written defaults removed. A metadata file
    // that cannot go back stays in the archive with the copy: that failure.
    TOutcome Undo(const QString &i_StrArchived, const QString &i_StrTrayFile,
                  bool i_bHadMetadataFile, TMyMetadata &io_Metadata) const;

    QString m_StrSubFolder;
    QString m_StrFolder;
    QDateTime m_dtSend;
    TeMetadataName m_eMetadataName;
};
