/*
 * File-system and shell helpers built on QDir and QFileInfo, with POSIX lstat wherever a symbolic
 * link must be seen as itself rather than its target. Listings go through EntryNames and a
 * case-insensitive sort; deletions recurse by hand and treat a link as a plain entry; atomic
 * writes are handed to TDurableFile. Opening files and addresses goes through a mutex-guarded
 * replaceable opener, falling back to QDesktopServices only when a QGuiApplication runs.
 */
#include "foundation/qynFile.h"

#include "foundation/FailureReason.h"
#include "platform/files/DurableFile.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <cerrno>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

void SortCaseInsensitive(QStringList &io_List)
{
    std::sort(io_List.begin(), io_List.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // Example: "a", "B", "A" sort as "A", "a", "B": "a" and "A" tie without case, so the
        // case-sensitive comparison decides.
        return c != 0 ? c < 0 : a < b; // a fixed order also for names differing only in case
    });
}

// Entry names of a folder, "." and ".." excluded, hidden entries included, links not resolved.
// An empty path names no folder (QDir would take the current one).
QStringList EntryNames(const QString &i_StrDir, QDir::Filters i_Kind)
{
    if (i_StrDir.isEmpty())
        return {};
    // Unsorted, since every caller sorts the names itself.
    return QDir(i_StrDir).entryList(i_Kind | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                    QDir::Unsorted);
}

// Splits a comma text: commas or blanks separate items, double quotes enclose an item.
QStringList CommaTextItems(const QString &i_Text)
{
    QStringList items;
    qsizetype i = 0;
    const qsizetype n = i_Text.size();
    while (i < n) {
        // Leading separators are skipped, so runs like ", ," produce no empty items.
        while (i < n && (i_Text[i] == u' ' || i_Text[i] == u','))
            ++i;
        if (i >= n)
            break;
        QString item;
        if (i_Text[i] == u'"') {
            ++i;
            while (i < n) {
                if (i_Text[i] == u'"') {
                    // Example: the text "a""b" in quotes gives the item a"b.
                    if (i + 1 < n && i_Text[i + 1] == u'"') { // doubled quote inside
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                // A quote that is never closed takes the rest of the text into the item.
                item += i_Text[i++];
            }
        } else {
            while (i < n && i_Text[i] != u',' && i_Text[i] != u' ')
                item += i_Text[i++];
        }
        items.append(item);
    }
    return items;
}

bool IsSymLink(const QString &i_Path)
{
    struct stat st;
    // lstat does not follow the link; stat would report the target instead.
    return ::lstat(QFile::encodeName(i_Path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Last modification of the entry itself (a link's own time, not its target's).
std::optional<QDateTime> OwnModificationTime(const QString &i_Path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(i_Path).constData(), &st) != 0)
        return std::nullopt;
    // Example: 2 s and 999999999 ns give 2999 ms; anything below a millisecond is dropped.
    const qint64 ms = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    return QDateTime::fromMSecsSinceEpoch(ms);
}

QMutex &OpenerMutex()
{
    static QMutex mutex;
    return mutex;
}

qynSystem::TFuncOpenUrl &CustomOpener()
{
    static qynSystem::TFuncOpenUrl opener;
    return opener;
}

bool OpenWithDesktop(const QUrl &i_Url)
{
    qynSystem::TFuncOpenUrl custom;
    {
        QMutexLocker lock(&OpenerMutex());
        // The opener is copied under the lock and called outside it, so a concurrent SetUrlOpener
        // cannot destroy it mid-call and an opener may itself call SetUrlOpener.
        custom = CustomOpener();
    }
    if (custom)
        return custom(i_Url);
    // The desktop services need the GUI application's platform integration.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    return QDesktopServices::openUrl(i_Url);
}

bool IsWebUrl(const QUrl &i_Url)
{
    const QString scheme = i_Url.scheme().toLower();
    return i_Url.isValid() && !i_Url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

qint64 TqynFile::GetSize(const QString &i_StrFileName)
{
    QFile file(i_StrFileName);
    // A folder gives -1 rather than a size.
    if (QFileInfo(i_StrFileName).isDir() || !file.open(QIODevice::ReadOnly))
        return -1;
    return file.size();
}

void TqynFile::GetListFromPath(QStringList &zeList, const QString &i_StrDir,
                               const QStringList *i_IncludedExtensions, bool i_bShortName)
{
    QStringList names;
    for (const QString &name : EntryNames(i_StrDir, QDir::Files)) {
        if (i_IncludedExtensions) {
            const qsizetype dot = name.lastIndexOf(u'.');
            // The extension runs from the last dot and is lowered: "Scan.PDF" gives ".pdf"; with a
            // filter, a name without a dot never matches.
            const QString ext = dot < 0 ? QString() : name.mid(dot).toLower();
            if (ext.isEmpty() || !i_IncludedExtensions->contains(ext, Qt::CaseInsensitive))
                continue;
        }
        names.append(name);
    }
    SortCaseInsensitive(names);
    QString prefix;
    if (!i_bShortName)
        prefix = i_StrDir.endsWith(u'/') ? i_StrDir : i_StrDir + u'/';
    for (const QString &name : std::as_const(names))
        zeList.append(prefix + name);
}

void TqynFile::GetListFromPath(QStringList &zeList, const QString &i_StrDir,
                               const QString &i_IncludedExtensions, bool i_bShortName)
{
    const QStringList extensions = CommaTextItems(i_IncludedExtensions);
    GetListFromPath(zeList, i_StrDir, &extensions, i_bShortName);
}

void TqynFile::GetFoldersFromPath(QStringList &zeList, const QString &i_StrDir)
{
    if (i_StrDir.isEmpty())
        return;
    // Without QDir::Hidden, hidden folders are left out, unlike the file listing.
    QStringList names = QDir(i_StrDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    SortCaseInsensitive(names);
    zeList.append(names);
}

QString TqynFile::GetRealFileType(const QString &i_StrFileName)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(i_StrFileName);
    // The default type counts as unknown and gives an empty text.
    return type.isValid() && !type.isDefault() ? type.comment() : QString();
}

namespace {

TOutcome RemoveOne(const QString &i_StrPath)
{
    QFile file(i_StrPath);
    if (file.remove())
        return {};
    return TFailure::Writing(i_StrPath, file.errorString());
}

} // namespace

TOutcome TqynFile::RemoveDirWithContent(const QString &i_StrDir)
{
    // Checked before isDir, because QFileInfo follows links and would report the target folder.
    if (IsSymLink(i_StrDir))
        return RemoveOne(i_StrDir); // the link goes, never what it points to
    const QFileInfo info(i_StrDir);
    if (!info.isDir())
        return TFailure::Reading(i_StrDir, QStringLiteral("%1 is no folder").arg(i_StrDir));
    TOutcome first;
    for (const QString &name : EntryNames(i_StrDir, QDir::AllEntries)) {
        const QString path = i_StrDir + u'/' + name;
        // A link to a folder takes the RemoveOne branch, so only the link goes.
        TOutcome removed = !IsSymLink(path) && QFileInfo(path).isDir() ? RemoveDirWithContent(path)
                                                                       : RemoveOne(path);
        // Keeps the first failure only, while every later entry is still tried.
        if (first && !removed)
            first = std::move(removed);
    }
    // A folder that keeps an entry cannot be removed, so the entry's reason is returned instead.
    if (!first)
        return first;
    if (!QDir().rmdir(i_StrDir))
        return TFailure::OfErrno(errno, i_StrDir);
    return {};
}

namespace {

// RecurseDeleteDirectoryContent's walk; true when it deleted something below i_StrDir.
bool PruneBelow(const QString &i_StrDir, const QDateTime &i_DtOlderThan, bool i_DeleteDirIfEmpty)
{
    bool deleted = false;
    for (const QString &name : EntryNames(i_StrDir, QDir::AllEntries)) {
        const QString path = i_StrDir + u'/' + name;
        if (!IsSymLink(path) && QFileInfo(path).isDir()) {
            // Recursing first means the folder is judged only after its own contents were pruned.
            const bool emptied = PruneBelow(path, i_DtOlderThan, i_DeleteDirIfEmpty);
            // An empty folder goes when the pruning emptied it or it is older than the limit;
            // a folder made meanwhile (a company opened while this runs) stays.
            const auto made = OwnModificationTime(path);
            // rmdir is attempted only when every condition holds; the age is the folder's own
            // lstat time.
            if (i_DeleteDirIfEmpty && TqynFile::IsDirectoryEmpty(path) &&
                (emptied || (made && *made < i_DtOlderThan)) && QDir().rmdir(path))
                deleted = true;
            // A deletion deeper down counts for the parent too, so the parent may go once it is
            // emptied.
            deleted = deleted || emptied;
            continue;
        }
        const auto modified = OwnModificationTime(path);
        // An entry whose time cannot be read, for example because it vanished meanwhile, is
        // skipped.
        if (modified && *modified < i_DtOlderThan && QFile::remove(path))
            deleted = true; // a failed deletion is tried again at the next pruning
    }
    return deleted;
}

} // namespace

void TqynFile::RecurseDeleteDirectoryContent(const QString &i_StrDir,
                                             const QDateTime &i_DtOlderThan,
                                             bool i_DeleteDirIfEmpty)
{
    // Only what lies below is pruned; the given folder is never a candidate, as it is never its
    // own child.
    PruneBelow(i_StrDir, i_DtOlderThan, i_DeleteDirIfEmpty);
}

bool TqynFile::IsDirectoryEmpty(const QString &i_StrDir)
{
    const QFileInfo info(i_StrDir);
    if (!info.isDir())
        return false;
    // Hidden and system entries such as dot files, sockets and broken links count as content.
    return QDir(i_StrDir).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

TOutcome TqynFile::WriteFileAtomic(const QString &i_StrFileName, const QByteArray &i_Data,
                                   QFileDevice::Permissions i_Permissions)
{
    return TOutcome::OfDurable(TDurableFile::Write(i_StrFileName, i_Data, i_Permissions));
}

quint32 TqynMem::GetOpenHandles()
{
    QDir fds(QStringLiteral("/proc/self/fd"));
    if (!fds.exists())
        throw std::system_error(ENOENT, std::generic_category(), "/proc/self/fd");
    // The listing itself holds one descriptor while it runs.
    const qsizetype count =
        fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
    // Example: 5 entries, one being the listing's own, give 4.
    return count > 0 ? quint32(count - 1) : 0;
}

QString TqynMisc::ExtractFileNameWithoutExt(const QString &i_StrFileName)
{
    const QString name = i_StrFileName.mid(i_StrFileName.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString TqynMisc::ExtensionOf(const QString &i_StrFileName)
{
    const QString suffix = QFileInfo(i_StrFileName).suffix();
    return suffix.isEmpty() ? QString() : u'.' + suffix;
}

QString TqynMisc::ShortName(const QString &i_StrFileName)
{
    return QFileInfo(i_StrFileName).fileName();
}

namespace qynSystem {

TOutcome ForceDeleteFile(const QString &i_StrFileName)
{
    constexpr int MaxTries = 100;
    if (!QFileInfo::exists(i_StrFileName))
        return TFailure::Reading(i_StrFileName, QStringLiteral("%1 not found").arg(i_StrFileName));
    QFile file(i_StrFileName);
    for (int attempt = 1; attempt <= MaxTries; ++attempt) {
        // The owner write bit is added again before each try, in case something cleared it in
        // between.
        file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
        if (file.remove())
            return {};
        // At most 100 tries × 100 ms, so this blocks for about 10 seconds before giving up.
        QThread::msleep(100);
    }
    return TFailure::Writing(i_StrFileName, file.errorString());
}

bool ShellExecuteFile(const QString &i_StrFileOrUrl)
{
    if (i_StrFileOrUrl.trimmed().isEmpty())
        return false;
    // Only explicit web or file addresses are URLs; any other text is a local path.
    static const QRegularExpression urlStart(QStringLiteral("^(https?|file):"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QUrl url = urlStart.match(i_StrFileOrUrl).hasMatch()
                         ? QUrl(i_StrFileOrUrl, QUrl::StrictMode)
                         : QUrl::fromLocalFile(QFileInfo(i_StrFileOrUrl).absoluteFilePath());
    if (url.isLocalFile()) {
        if (!QFileInfo::exists(url.toLocalFile()))
            return false;
        return OpenWithDesktop(url);
    }
    // A non-file URL opens only with a host and the http or https scheme.
    return IsWebUrl(url) && OpenWithDesktop(url);
}

void OpenUrlThreaded(const QUrl &i_Url)
{
    // Checked on the caller's thread, so nothing is queued for addresses that would be refused.
    if (!IsWebUrl(i_Url))
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // The desktop opener must run on the application's thread; queuing returns at once.
    QMetaObject::invokeMethod(
        app, [i_Url] { OpenWithDesktop(i_Url); }, Qt::QueuedConnection);
}

bool StartProgram(const QString &i_StrProgram, const QStringList &i_Arguments)
{
    // Arguments go straight to the program without a shell; false when the launch fails.
    return QProcess::startDetached(i_StrProgram, i_Arguments);
}

void SetUrlOpener(TFuncOpenUrl i_Opener)
{
    QMutexLocker lock(&OpenerMutex());
    // An empty function makes OpenWithDesktop fall back to the desktop services.
    CustomOpener() = std::move(i_Opener);
}

} // namespace qynSystem
