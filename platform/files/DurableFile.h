#pragma once

// Durable file operations: every file the program keeps (page references, metadata, the source
// index, settings, renderings, archive copies) is written through here. A write goes to a short,
// uniquely named temporary file in the target's folder (so that a target name near the
// 255-byte limit still leaves room for it), opened without any buffering; every write, the
// file's sync, its close, the rename over the target and the folder's sync are checked. When a
// step before the rename fails, the temporary file is removed and the target keeps its old
// content. QSaveFile is not used: opened buffered on a full file system it can report success
// and leave the target empty.

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <atomic>

// What a durable operation did: success, or the step that failed, on which path, and the
// system's error number.
struct [[nodiscard]] TDurableOutcome
{
    QString FailedStep; // empty on success
    QString Path;       // the file or folder the failed step worked on
    int Errno = 0;

    bool Ok() const { return FailedStep.isEmpty(); }
    explicit operator bool() const { return Ok(); }
    // The file system is full (or a quota or file size limit is reached).
    bool IsDiskFull() const;
    // A copy's source was written to while it was copied: the copy, which would hold parts of
    // two contents, was not made.
    bool SourceChanged() const;
    // "write /a/b: No space left on device": for the trace, or after "Détail technique :".
    // Empty on success.
    QString Detail() const;
};

class TDurableFile
{
public:
    // Replaces or creates i_StrFile with i_Data; a symbolic link is followed (the file it points
    // to is replaced). The file gets i_Permissions when given, else the replaced file's, else
    // the default for new files.
    static TDurableOutcome Write(const QString &i_StrFile, const QByteArray &i_Data,
                                 QFileDevice::Permissions i_Permissions = {});
    // Copies i_StrFrom to i_StrTo the same way: the copy appears whole or not at all. Without
    // i_bReplace an existing i_StrTo is left alone and the copy fails (EEXIST). The source's
    // holes stay holes. A source written to during the copy (its size or modification time
    // changed, or it ended early) fails the copy (SourceChanged). When i_Cancelled is given and
    // raised meanwhile (from another thread), the copy stops and fails (ECANCELED), leaving
    // nothing.
    static TDurableOutcome Copy(const QString &i_StrFrom, const QString &i_StrTo, bool i_bReplace,
                                const std::atomic<bool> *i_Cancelled = nullptr);
    // Renames a file that is already on the disk (see Sync), then syncs the folders of both
    // names. Without i_bReplace an existing i_StrTo is left alone and the rename fails (EEXIST).
    static TDurableOutcome Rename(const QString &i_StrFrom, const QString &i_StrTo,
                                  bool i_bReplace);
    // Flushes a file written by other means (a library, another program) to the disk.
    static TDurableOutcome Sync(const QString &i_StrFile);
    // Flushes a folder's entries (files created, renamed or deleted in it) to the disk.
    static TDurableOutcome SyncFolder(const QString &i_StrFolder);
    // Creates an empty file of a short unique name (".~" and 16 hexadecimal digits, ".tmp") in
    // i_StrFolder, for a writer of its own (a library) to fill before Sync and Rename. Its path,
    // or empty with o_Outcome telling why.
    static QString CreateTemporary(const QString &i_StrFolder, TDurableOutcome *o_Outcome);
};
