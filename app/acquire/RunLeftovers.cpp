#include "app/acquire/RunLeftovers.h"

#include "app/acquire/CompanyLock.h"

#include "foundation/ProcessLiveness.h"
#include "foundation/QynFileTracer.h"
#include "workspace/MyMetadata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <limits>
#include <unistd.h>

namespace {

const QDateTime gRunStart = QDateTime::currentDateTimeUtc();

const QStringList kCompanyPatterns = {
    QStringLiteral(".send-*"),      QStringLiteral(".import-*"),    QStringLiteral(".edit-*"),
    QStringLiteral(".raster-*"),    QStringLiteral(".threshold-*"), QStringLiteral(".tiff-*.part"),
    QStringLiteral(".archiving-*"), QStringLiteral(".~*.tmp")};
const QStringList kSystemTempPatterns = {QStringLiteral("folianta-gs-*"),
                                         QStringLiteral("pdf-pages-*"),
                                         QStringLiteral("folianta-help-*")};

// A work folder or file named "<prefix>-<pid>-<random>" of a process still running (another
// copy of the program, a test running beside another) is never removed. The process is that
// one only when it started before the entry was last changed: a zombie, or a later process
// that got the pid, leaves the entry to be removed.
bool IsOfLiveProcess(const QFileInfo &i_Entry)
{
    for (const QString &part : i_Entry.fileName().split(u'-')) {
        bool bNumber = false;
        const qint64 pid = part.toLongLong(&bNumber);
        if (bNumber && pid > 0 && pid <= std::numeric_limits<pid_t>::max())
            return ProcessLiveness::IsRunning(pid, i_Entry.lastModified().toUTC());
    }
    return false;
}

// Removes the entries of one folder that match, are the user's own and were last changed
// before the run started. Links are removed as links, never followed.
int CleanFolder(const QString &i_StrFolder, const QStringList &i_Patterns,
                const QDateTime &i_dtRunStart)
{
    int removed = 0;
    const QFileInfoList entries =
        QDir(i_StrFolder)
            .entryInfoList(i_Patterns,
                           QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.lastModified().toUTC() >= i_dtRunStart || entry.ownerId() != ::getuid() ||
            IsOfLiveProcess(entry))
            continue;
        const bool bOk = entry.isDir() && !entry.isSymLink()
                             ? QDir(entry.filePath()).removeRecursively()
                             : QFile::remove(entry.filePath());
        if (bOk)
            ++removed;
        else
            QynTrace(QStringLiteral("Leftover not removed: %1").arg(entry.filePath()));
    }
    return removed;
}

// Removes the page references (and the metadata) left in a tray by an import cut short before
// its rendering took its name: a .docref with no document of its stem. The repository's counts
// are repaired from the .docref files that remain when the company opens.
int CleanOrphanReferences(const QString &i_StrTray, const QDateTime &i_dtRunStart)
{
    int removed = 0;
    const QDir tray(i_StrTray);
    for (const QFileInfo &ref : tray.entryInfoList({QStringLiteral("*.docref")}, QDir::Files)) {
        if (ref.lastModified().toUTC() >= i_dtRunStart || ref.ownerId() != ::getuid())
            continue;
        const QString stem = ref.completeBaseName();
        const QStringList owners =
            tray.entryList({QStringLiteral("*")}, QDir::Files | QDir::Hidden)
                .filter(QRegularExpression(
                    QStringLiteral("^%1\\.[^.]+$").arg(QRegularExpression::escape(stem))));
        if (owners != QStringList{ref.fileName()})
            continue;
        QFile::remove(TMyMetadata::MetadataFileOf(tray.filePath(stem + QStringLiteral(".tif"))));
        if (QFile::remove(ref.filePath()))
            ++removed;
    }
    return removed;
}

QStringList SubFolders(const QString &i_StrFolder)
{
    QStringList out;
    for (const QFileInfo &f :
         QDir(i_StrFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        out << f.filePath();
    return out;
}

} // namespace

QDateTime RunLeftovers::RunStart()
{
    return gRunStart;
}

int RunLeftovers::CleanCompany(const CompanyFolders &i_Folders, const QDateTime &i_dtRunStart)
{
    int removed = CleanFolder(i_Folders.Temp, kCompanyPatterns, i_dtRunStart);
    for (const QString &tray : SubFolders(i_Folders.Documents)) {
        removed += CleanFolder(tray, kCompanyPatterns, i_dtRunStart);
        // A metadata file's write cut short leaves its temporary file there.
        removed += CleanFolder(tray + QStringLiteral("/metadatas"), kCompanyPatterns, i_dtRunStart);
        removed += CleanOrphanReferences(tray, i_dtRunStart);
    }
    // Archivage/<firm>/<company>/<journal>/<day>
    for (const QString &journal : SubFolders(i_Folders.Archive))
        for (const QString &day : SubFolders(journal))
            removed += CleanFolder(day, kCompanyPatterns, i_dtRunStart);
    if (removed > 0)
        QynTrace(QStringLiteral("%1 leftover(s) of an earlier run removed for %2")
                     .arg(removed)
                     .arg(i_Folders.Documents));
    return removed;
}

int RunLeftovers::CleanAtStart(const QString &i_StrWorkingDir, const QString &i_StrSystemTemp,
                               const QDateTime &i_dtRunStart)
{
    int removed = i_StrSystemTemp.isEmpty()
                      ? 0
                      : CleanFolder(i_StrSystemTemp, kSystemTempPatterns, i_dtRunStart);
    if (i_StrWorkingDir.isEmpty())
        return removed;
    for (const QString &firm : SubFolders(i_StrWorkingDir + QStringLiteral("/Documents"))) {
        for (const QString &company : SubFolders(firm)) {
            const QString firmId = QFileInfo(firm).fileName();
            const QString companyId = QFileInfo(company).fileName();
            const auto folders = CompanyFolderLayout::For(i_StrWorkingDir, firmId, companyId);
            if (!folders)
                continue;
            // A company another running copy of the program holds is its own to clean. A stale
            // lock, which no live holder keeps, stays for the company's opening to take over
            // (and trace); a copy that takes the company meanwhile makes only entries newer
            // than this run's start, which are left alone.
            if (!CompanyLock::IsHeld(CompanyFolderLayout::LockFile(folders->Documents)))
                removed += CleanCompany(*folders, i_dtRunStart);
        }
    }
    return removed;
}
