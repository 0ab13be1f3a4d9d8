#pragma once

// File-system and shell services. None shows a message or traces; each reports through its
// result. Folder listings are sorted by name without regard to case; deletions never follow
// symbolic links (a link is removed, never what it points to).

#include "foundation/Outcome.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileDevice>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class TqynFile
{
public:
    // Size in bytes; -1 when the file is missing or unreadable.
    static qint64 GetSize(const QString &i_StrFileName);
    // Appends the folder's files (no sub-folders, hidden files included), sorted by name
    // without regard to case. i_IncludedExtensions: entries like ".pdf", matched without regard
    // to case; nullptr keeps every file, an empty list none. i_bShortName: bare names, else
    // "dir/name".
    static void GetListFromPath(QStringList &zeList, const QString &i_StrDir,
                                const QStringList *i_IncludedExtensions, bool i_bShortName);
    // The same with the extensions as comma text (".tif,.pdf"; commas or blanks separate,
    // double quotes enclose an item).
    static void GetListFromPath(QStringList &zeList, const QString &i_StrDir,
                                const QString &i_IncludedExtensions, bool i_bShortName);
    // Appends the names of the visible sub-folders, sorted without regard to case.
    static void GetFoldersFromPath(QStringList &zeList, const QString &i_StrDir);
    // The file's type description ("PDF document"); "" when unknown.
    static QString GetRealFileType(const QString &i_StrFileName);
    // Deletes the folder and everything below it, as much as it can; fails when the folder is
    // missing or not one, or with the reason of the first entry that stays.
    static TOutcome RemoveDirWithContent(const QString &i_StrDir);
    // Deletes every file below the folder last modified before i_DtOlderThan; with
    // i_DeleteDirIfEmpty also the sub-folders this leaves empty and empty ones last modified
    // before the limit (one made meanwhile stays). The folder itself stays.
    static void RecurseDeleteDirectoryContent(const QString &i_StrDir,
                                              const QDateTime &i_DtOlderThan,
                                              bool i_DeleteDirIfEmpty);
    // True when the folder exists and holds nothing.
    static bool IsDirectoryEmpty(const QString &i_StrDir);
    // TDurableFile::Write: a short temporary file in the same folder, every step checked and
    // synced, then the rename: a crash or a full disk never leaves half a file or an empty one;
    // on failure the old file stays. Empty permissions keep the default (or the replaced file's).
    static TOutcome WriteFileAtomic(const QString &i_StrFileName, const QByteArray &i_Data,
                                    QFileDevice::Permissions i_Permissions = {});
};

class TqynMem
{
public:
    // Number of file descriptors the process holds (/proc/self/fd); throws std::system_error
    // when they cannot be counted.
    static quint32 GetOpenHandles();
};

class TqynMisc
{
public:
    // Name after the last '/', without its last extension ("dir/a.b.tif" -> "a.b").
    static QString ExtractFileNameWithoutExt(const QString &i_StrFileName);
    // The last extension with its dot ("dir/a.b.tif" -> ".tif"); empty when the name has none.
    static QString ExtensionOf(const QString &i_StrFileName);
    // The name after the last '/' ("dir/a.b.tif" -> "a.b.tif").
    static QString ShortName(const QString &i_StrFileName);
};

namespace qynSystem {

// Deletes the file, clearing read-only protection first; fails when it is missing or still
// there after 100 tries 100 ms apart, with the last refusal's reason.
TOutcome ForceDeleteFile(const QString &i_StrFileName);

// Opens a local file (path or file: URL) or an http/https address with the desktop's default
// application; never through a shell command line. False for other schemes, a missing file,
// or when no opener is available (no GUI application).
bool ShellExecuteFile(const QString &i_StrFileOrUrl);

// Opens an http/https address without blocking the caller; other schemes are ignored.
void OpenUrlThreaded(const QUrl &i_Url);

// Starts a program with an argument list (no shell), detached. False when it cannot start.
bool StartProgram(const QString &i_StrProgram, const QStringList &i_Arguments);

// The opener behind ShellExecuteFile/OpenUrlThreaded; by default QDesktopServices when a GUI
// application runs. Tests and special builds may replace it (an empty function restores it).
using TFuncOpenUrl = std::function<bool(const QUrl &)>;
void SetUrlOpener(TFuncOpenUrl i_Opener);

} // namespace qynSystem
