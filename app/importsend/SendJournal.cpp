/*
 * Keeps, in one JSON file of the company folder, the documents whose upload was accepted but whose
 * archive is not known done, and the per-book counts not yet reported in a summary. The
 * constructor loads it. RecordAccepted, RecordArchived and RecordSummarised change the lists in
 * memory and rewrite the whole file when something changed. ArchiveAccepted finishes the archive
 * of earlier entries without a new upload. Each write goes to a synced temporary file that is
 * renamed over the journal, then the folder is synced, so a cut leaves the old or the new journal.
 */
#include "app/importsend/SendJournal.h"

#include "app/importsend/FreeFileName.h"
#include "app/importsend/SendArchive.h"
#include "app/importsend/SupportedFileTables.h"
#include "foundation/QynFileTracer.h"
#include "foundation/qynFile.h"
#include "workspace/AccountingDoc_Data.h"
#include "workspace/GED_Data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Times are stored with milliseconds and read back with the same format; an entry whose time does
// not parse is dropped on load.
const QString kTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

// Writes the whole of i_Data to a new file and waits until the disk has it.
bool WriteSynced(const QString &i_StrPath, const QByteArray &i_Data)
{
    const int fd = ::open(QFile::encodeName(i_StrPath).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    qsizetype written = 0;
    while (written < i_Data.size()) {
        const ssize_t n = ::write(fd, i_Data.constData() + written, i_Data.size() - written);
        // A write of 0 bytes also counts as failure, so the loop cannot spin; a partial write
        // continues from where it stopped.
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        written += n;
    }
    const bool bSynced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && bSynced;
}

bool SyncFolder(const QString &i_StrFolder)
{
    // Syncing the folder makes a rename or removal in it reach the disk, not only the file's own
    // data.
    const int fd =
        ::open(QFile::encodeName(i_StrFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool bSynced = ::fsync(fd) == 0;
    ::close(fd);
    return bSynced;
}

} // namespace

TSendJournal::TSendJournal(QString i_StrCompanyFolder)
    : m_StrCompanyFolder(std::move(i_StrCompanyFolder))
    , m_StrFile(m_StrCompanyFolder + QLatin1Char('/') + FileName)
{
    QFile file(m_StrFile);
    // No journal yet: nothing is owed and both lists stay empty.
    if (!file.exists())
        return;
    QJsonParseError error{};
    const QJsonDocument doc = file.open(QIODevice::ReadOnly)
                                  ? QJsonDocument::fromJson(file.readAll(), &error)
                                  : QJsonDocument();
    file.close();
    // A file that cannot be opened gives a null document and is set aside like one that does not
    // parse; the journal then starts empty.
    if (!doc.isObject()) {
        // Never written over: what it holds may still be read by hand.
        const QString aside =
            m_StrFile + QStringLiteral(".unreadable-") +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
        QFile::rename(m_StrFile, aside);
        QynTrace(QStringLiteral("!!! send journal unreadable (%1), kept as %2")
                     .arg(error.errorString(), aside));
        return;
    }
    for (const QJsonValue &value : doc.object().value(QStringLiteral("accepted")).toArray()) {
        const QJsonObject o = value.toObject();
        // Each entry is checked on its own: "t/a.tif" with archive folder "b" is kept, while
        // "../x.tif", "/x.tif" or an archive folder "b/c" is dropped with a trace.
        TAccepted entry;
        entry.StrTrayFile = o.value(QStringLiteral("file")).toString();
        entry.StrSubFolder = o.value(QStringLiteral("archive")).toString();
        entry.dtSend =
            QDateTime::fromString(o.value(QStringLiteral("time")).toString(), kTimeFormat);
        entry.bSource = o.value(QStringLiteral("source")).toBool();
        entry.bWithExtension = o.value(QStringLiteral("metadataWithExtension")).toBool();
        // A relative name that climbs out of the company folder is no entry of this journal.
        if (!entry.StrTrayFile.isEmpty() && !entry.StrTrayFile.startsWith(QLatin1Char('/')) &&
            !entry.StrTrayFile.split(QLatin1Char('/')).contains(QStringLiteral("..")) &&
            !entry.StrSubFolder.isEmpty() && !entry.StrSubFolder.contains(QLatin1Char('/')) &&
            entry.StrSubFolder != QStringLiteral("..") && entry.dtSend.isValid())
            m_Accepted.append(entry);
        else
            QynTrace(QStringLiteral("!!! send journal entry ignored: %1").arg(entry.StrTrayFile));
    }
    // Only positive counts are kept, so a book whose count is zero, negative or not a number owes
    // nothing.
    const QJsonObject counts = doc.object().value(QStringLiteral("unsummarised")).toObject();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value().toInt() > 0)
            m_Unsummarised.insert(it.key(), it.value().toInt());
}

QString TSendJournal::Relative(const QString &i_StrTrayFile) const
{
    // Example: company folder /c and tray file /c/t/a.tif give t/a.tif; entries are stored and
    // compared by these relative names.
    return QDir(m_StrCompanyFolder).relativeFilePath(i_StrTrayFile);
}

bool TSendJournal::Write() const
{
    // An empty journal is removed instead of written, so after a successful write the file exists
    // only while something is owed.
    if (m_Accepted.isEmpty() && m_Unsummarised.isEmpty()) {
        if (QFile::exists(m_StrFile) && !QFile::remove(m_StrFile)) {
            QynTrace(QStringLiteral("!!! send journal %1 not removed").arg(m_StrFile));
            return false;
        }
        return SyncFolder(m_StrCompanyFolder);
    }
    QJsonArray accepted;
    for (const TAccepted &entry : m_Accepted)
        accepted.append(
            QJsonObject{{QStringLiteral("file"), entry.StrTrayFile},
                        {QStringLiteral("archive"), entry.StrSubFolder},
                        {QStringLiteral("time"), entry.dtSend.toString(kTimeFormat)},
                        {QStringLiteral("source"), entry.bSource},
                        {QStringLiteral("metadataWithExtension"), entry.bWithExtension}});
    QJsonObject counts;
    for (auto it = m_Unsummarised.cbegin(); it != m_Unsummarised.cend(); ++it)
        counts.insert(it.key(), it.value());
    const QByteArray data = QJsonDocument(QJsonObject{{QStringLiteral("accepted"), accepted},
                                                      {QStringLiteral("unsummarised"), counts}})
                                .toJson(QJsonDocument::Indented);
    const QString temp = m_StrFile + QStringLiteral(".new");
    const bool bOk = WriteSynced(temp, data) &&
                     ::rename(QFile::encodeName(temp).constData(),
                              QFile::encodeName(m_StrFile).constData()) == 0 &&
                     SyncFolder(m_StrCompanyFolder);
    // Whatever step failed, the previous journal stays as it was; only the temporary file is
    // removed.
    if (!bOk) {
        QFile::remove(temp);
        QynTrace(QStringLiteral("!!! send journal %1 not written").arg(m_StrFile));
    }
    return bOk;
}

bool TSendJournal::RecordAccepted(const QString &i_StrTrayFile, const TSendArchive &i_Archive,
                                  bool i_bSource, const QString &i_StrBook)
{
    TAccepted entry;
    entry.StrTrayFile = Relative(i_StrTrayFile);
    entry.StrSubFolder = i_Archive.SubFolder();
    entry.dtSend = i_Archive.SendTime();
    entry.bSource = i_bSource;
    entry.bWithExtension = i_Archive.MetadataName() == TSendArchive::TeMetadataName::WithExtension;
    // The entry and count stay in memory even when the write fails, so a later write includes
    // them. The same tray file accepted twice gives two entries; an empty book adds no count.
    m_Accepted.append(entry);
    if (!i_StrBook.isEmpty())
        ++m_Unsummarised[i_StrBook];
    return Write();
}

bool TSendJournal::RecordArchived(const QString &i_StrTrayFile)
{
    const QString relative = Relative(i_StrTrayFile);
    const qsizetype removed = m_Accepted.removeIf(
        [&](const TAccepted &i_Entry) { return i_Entry.StrTrayFile == relative; });
    // Nothing matched: no write, and success.
    return removed == 0 || Write();
}

bool TSendJournal::IsAccepted(const QString &i_StrTrayFile) const
{
    const QString relative = Relative(i_StrTrayFile);
    return std::any_of(m_Accepted.cbegin(), m_Accepted.cend(),
                       [&](const TAccepted &i_Entry) { return i_Entry.StrTrayFile == relative; });
}

bool TSendJournal::RecordSummarised(const QHash<QString, int> &i_Counts)
{
    bool bChanged = false;
    // Example: with {J1: 5} owed, posting {J1: 3} leaves 2 and posting {J1: 5} or more erases J1;
    // a book not owed, or a count of 0 or less, changes nothing. The file is rewritten only when
    // something changed.
    for (auto it = i_Counts.cbegin(); it != i_Counts.cend(); ++it) {
        const auto owed = m_Unsummarised.find(it.key());
        if (owed == m_Unsummarised.end() || it.value() <= 0)
            continue;
        *owed -= it.value();
        if (*owed <= 0)
            m_Unsummarised.erase(owed);
        bChanged = true;
    }
    return !bChanged || Write();
}

bool TSendJournal::FinishArchive(const TAccepted &i_Entry, const TSendContext &i_Context) const
{
    const QString tray = m_StrCompanyFolder + QLatin1Char('/') + i_Entry.StrTrayFile;
    const IDSMPtr &dsm = i_Context.CurrentDSM;
    const bool bHasReferences = TSupportedFileTables::HasPageReferences(tray);
    // The tray file is gone, so its archive was done earlier; only its references are released,
    // and only when their file still exists.
    if (!QFileInfo::exists(tray)) {
        // Archived and out of its tray; only the release of its references may be missing.
        if (dsm && bHasReferences && QFileInfo::exists(TFreeFileName::DocRefNameOf(tray)))
            dsm->DeleteDocumentRef(tray);
        return true;
    }
    std::unique_ptr<TMyMetadata> metadata;
    if (i_Entry.bWithExtension)
        metadata = std::make_unique<TGEDMetadata>();
    else
        metadata = std::make_unique<TAccountingDocMetadata>();
    metadata->Load(tray, true);
    const QString keep = !i_Entry.bSource        ? tray
                         : dsm && bHasReferences ? dsm->GetSourceFilenameByRenderFilename(tray)
                                                 : QString();
    // With no file to keep, such as a source entry whose stored original is gone, false leaves the
    // entry in the journal for a later run.
    if (keep.isEmpty() || !QFileInfo(keep).isFile()) {
        QynTrace(QStringLiteral("!!! accepted document %1 has no file to archive").arg(tray));
        return false;
    }
    const QString extension =
        i_Entry.bSource ? QLatin1Char('.') + QFileInfo(keep).suffix() : QString();
    // Built from the entry's stored subfolder, send time and name rule, the values RecordAccepted
    // took from the first run's archive.
    const TSendArchive archive(
        i_Context.StrRepertoireArchivage, i_Entry.StrSubFolder, i_Entry.dtSend,
        i_Entry.bWithExtension ? TSendArchive::TeMetadataName::WithExtension
                               : TSendArchive::TeMetadataName::WithoutExtension);
    const QString copy = archive.FindCopy(keep, tray, extension);
    if (!copy.isEmpty()) {
        if (QFileInfo::exists(archive.MetadataPath(copy))) {
            // Copy and metadata are archived: only the departure from the tray is missing.
            if (!qynSystem::ForceDeleteFile(tray))
                return false;
            if (dsm && bHasReferences)
                dsm->DeleteDocumentRef(tray);
            return true;
        }
        QFile::remove(copy); // a copy without its metadata: archived again below
    }
    // Either no copy was found or a copy without metadata was just removed: the whole archive runs
    // again from the kept file.
    return archive.ArchiveAndRemove(keep, tray, extension, *metadata, dsm);
}

QStringList TSendJournal::ArchiveAccepted(const TSendContext &i_Context)
{
    QStringList done;
    // Iterates over a copy because RecordArchived removes entries from m_Accepted during the loop.
    const QList<TAccepted> entries = m_Accepted;
    for (const TAccepted &entry : entries) {
        const QString tray = m_StrCompanyFolder + QLatin1Char('/') + entry.StrTrayFile;
        // Taken before FinishArchive, which can remove the tray file; only documents still in a
        // tray before this call are returned.
        const bool bInTray = QFileInfo::exists(tray);
        // A failed entry stays in the journal and is tried again at the next send.
        if (!FinishArchive(entry, i_Context))
            continue;
        QynTrace(QStringLiteral("Accepted earlier, archived without a new upload: %1").arg(tray));
        RecordArchived(tray);
        if (bInTray)
            done.append(tray);
    }
    return done;
}
