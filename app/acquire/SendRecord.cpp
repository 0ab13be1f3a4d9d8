#include "app/acquire/SendRecord.h"

#include "app/acquire/FreeFileName.h"
#include "app/acquire/SendArchive.h"
#include "app/acquire/SupportedFileTables.h"
#include "foundation/MessageFormat.h"
#include "foundation/QynDialog.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynTranslate.h"
#include "foundation/qynFile.h"
#include "platform/files/DurableFile.h"
#include "workspace/AccountingDoc_Data.h"
#include "workspace/GED_Data.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");
const QString kEvent = QStringLiteral("event");
const QString kAccepted = QStringLiteral("accepted");
const QString kDone = QStringLiteral("done");
const QString kSummarised = QStringLiteral("summarised");
const QString kUnsummarised = QStringLiteral("unsummarised");

QString SystemText(int i_iErrno)
{
    return QString::fromLocal8Bit(std::strerror(i_iErrno));
}

QJsonObject EntryObject(const TSendRecord::TAccepted &i_Entry)
{
    return QJsonObject{{QStringLiteral("file"), i_Entry.StrTrayFile},
                       {QStringLiteral("archive"), i_Entry.StrSubFolder},
                       {QStringLiteral("time"), i_Entry.dtSend.toString(kTimeFormat)},
                       {QStringLiteral("source"), i_Entry.bSource},
                       {QStringLiteral("metadataWithExtension"), i_Entry.bGEDDocument},
                       {QStringLiteral("size"), i_Entry.Identity.iSize},
                       {QStringLiteral("sha256"), QString::fromLatin1(i_Entry.Identity.Sha256)}};
}

// The entry of an object; false for one that does not belong in this record (a relative
// name that climbs out of the company folder, a missing field).
bool EntryOf(const QJsonObject &i_Object, TSendRecord::TAccepted &o_Entry)
{
    o_Entry.StrTrayFile = i_Object.value(QStringLiteral("file")).toString();
    o_Entry.StrSubFolder = i_Object.value(QStringLiteral("archive")).toString();
    o_Entry.dtSend =
        QDateTime::fromString(i_Object.value(QStringLiteral("time")).toString(), kTimeFormat);
    o_Entry.bSource = i_Object.value(QStringLiteral("source")).toBool();
    o_Entry.bGEDDocument = i_Object.value(QStringLiteral("metadataWithExtension")).toBool();
    o_Entry.Identity.iSize =
        static_cast<qint64>(i_Object.value(QStringLiteral("size")).toDouble(-1));
    o_Entry.Identity.Sha256 = i_Object.value(QStringLiteral("sha256")).toString().toLatin1();
    const bool bValid =
        !o_Entry.StrTrayFile.isEmpty() && !o_Entry.StrTrayFile.startsWith(QLatin1Char('/')) &&
        !o_Entry.StrTrayFile.split(QLatin1Char('/')).contains(QStringLiteral("..")) &&
        !o_Entry.StrSubFolder.isEmpty() && !o_Entry.StrSubFolder.contains(QLatin1Char('/')) &&
        o_Entry.StrSubFolder != QStringLiteral("..") && o_Entry.dtSend.isValid();
    if (!bValid)
        QynTrace(QStringLiteral("!!! send record entry ignored: %1").arg(o_Entry.StrTrayFile));
    return bValid;
}

// The state of the records whose last write failed, by file: what happened, which the disk does
// not show yet.
struct THeldState
{
    QList<TSendRecord::TAccepted> Accepted;
    QHash<QString, int> Unsummarised;
};

QMutex &HeldMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, THeldState> &HeldStates()
{
    static QHash<QString, THeldState> states;
    return states;
}

// A document out of its tray gives back its pages. A .docref that stays keeps them counted,
// which deletes no source in use; the next send finishes it.
void ReleaseReferences(const IDSMPtr &i_DSM, const QString &i_StrTrayFile)
{
    if (TOutcome released = i_DSM->DeleteDocumentRef(i_StrTrayFile); !released)
        QynTrace(QStringLiteral("!!! page references of %1 kept: %2")
                     .arg(i_StrTrayFile, released.TraceText()));
}

} // namespace

TSendRecord::TIdentity TSendRecord::IdentityOf(const QString &i_StrFile)
{
    QFile file(i_StrFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return {file.size(), hash.result().toHex()};
}

TSendRecord::TSendRecord(QString i_StrCompanyFolder)
    : m_StrCompanyFolder(std::move(i_StrCompanyFolder))
    , m_StrFile(m_StrCompanyFolder + QLatin1Char('/') + FileName)
{
    {
        const QMutexLocker lock(&HeldMutex());
        const auto held = HeldStates().constFind(m_StrFile);
        if (held != HeldStates().cend()) {
            m_Accepted = held->Accepted;
            m_Unsummarised = held->Unsummarised;
            return;
        }
    }
    Read();
}

void TSendRecord::Read()
{
    const QFileInfo info(m_StrFile);
    if (!info.exists())
        return;
    QFile file(m_StrFile);
    // A device, a pipe or a folder in its place is never opened: reading one may never end.
    if (!info.isFile()) {
        Refuse(qynTr("ce n'est pas un fichier ordinaire"),
               QStringLiteral("%1: not a regular file").arg(m_StrFile));
        return;
    }
    // Bounded also when the file grows between the check and the read.
    const QByteArray data = info.size() <= MaxFileSize && file.open(QIODevice::ReadOnly)
                                ? file.read(MaxFileSize + 1)
                                : QByteArray();
    file.close();
    if (info.size() > MaxFileSize || data.size() > MaxFileSize) {
        Refuse(TMessageFormat::Fill(qynTr("il dépasse %s octets"), {QString::number(MaxFileSize)}),
               QStringLiteral("%1: %2 bytes")
                   .arg(m_StrFile)
                   .arg(qMax<qint64>(info.size(), data.size())));
        return;
    }
    // An older record is one indented object: the state without changes.
    const QList<QByteArray> lines =
        QJsonDocument::fromJson(data).isObject() ? QList<QByteArray>{data} : data.split('\n');
    int iRead = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonDocument line = QJsonDocument::fromJson(lines[i], &error);
        if (!line.isObject()) {
            // A change whose write was cut short never reached the disk as a whole.
            QynTrace(QStringLiteral("!!! send record line %1 left out (%2)")
                         .arg(i + 1)
                         .arg(error.errorString()));
            continue;
        }
        ++iRead;
        Apply(line.object());
    }
    if (iRead == 0 && !data.trimmed().isEmpty()) {
        // Never written over: what it holds may still be read by hand.
        const QString aside =
            m_StrFile + QStringLiteral(".unreadable-") +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
        QFile::rename(m_StrFile, aside);
        QynTrace(QStringLiteral("!!! send record unreadable, kept as %1").arg(aside));
    }
}

TSendRecord::~TSendRecord()
{
    const bool bWritten = m_Fd >= 0;
    Close();
    if (bWritten && !IsHeld() && m_Accepted.isEmpty() && m_Unsummarised.isEmpty()) {
        if (!QFile::remove(m_StrFile) || !TDurableFile::SyncFolder(m_StrCompanyFolder))
            QynTrace(QStringLiteral("send record %1 not removed").arg(m_StrFile));
    }
}

void TSendRecord::Close()
{
    if (m_Fd >= 0 && ::close(m_Fd) != 0)
        QynTrace(QStringLiteral("!!! send record %1: close failed: %2")
                     .arg(m_StrFile, SystemText(errno)));
    m_Fd = -1;
}

void TSendRecord::Refuse(const QString &i_StrReason, const QString &i_StrDetail)
{
    m_StrReadRefusal = i_StrReason;
    m_StrLastError = i_StrDetail;
    QynTrace(QStringLiteral("!!! send record not read: ") + i_StrDetail);
}

void TSendRecord::Hold() const
{
    const QMutexLocker lock(&HeldMutex());
    HeldStates().insert(m_StrFile, {m_Accepted, m_Unsummarised});
}

bool TSendRecord::IsHeld() const
{
    const QMutexLocker lock(&HeldMutex());
    return HeldStates().contains(m_StrFile);
}

TOutcome TSendRecord::Fail(const QString &i_StrWhat, int i_iErrno)
{
    return Fail(QStringLiteral("%1 %2: %3").arg(i_StrWhat, m_StrFile, SystemText(i_iErrno)));
}

TOutcome TSendRecord::Fail(const QString &i_StrDetail)
{
    const TOutcome failed = TFailure::Writing(m_StrFile, i_StrDetail);
    QynTrace(QStringLiteral("!!! send record: ") + failed.TraceText());
    return failed;
}

void TSendRecord::Apply(const QJsonObject &i_Change)
{
    const QString event = i_Change.value(kEvent).toString();
    if (event.isEmpty()) {
        // The state as it was when the log was opened.
        m_Accepted.clear();
        m_Unsummarised.clear();
        for (const QJsonValue &value : i_Change.value(kAccepted).toArray()) {
            TAccepted entry;
            if (EntryOf(value.toObject(), entry))
                m_Accepted.append(entry);
        }
        const QJsonObject counts = i_Change.value(kUnsummarised).toObject();
        for (auto it = counts.begin(); it != counts.end(); ++it)
            if (it.value().toInt() > 0)
                m_Unsummarised.insert(it.key(), it.value().toInt());
    } else if (event == kAccepted) {
        TAccepted entry;
        if (EntryOf(i_Change, entry))
            m_Accepted.append(entry);
        const QString book = i_Change.value(QStringLiteral("book")).toString();
        if (!book.isEmpty())
            ++m_Unsummarised[book];
    } else if (event == kDone) {
        const QString relative = i_Change.value(QStringLiteral("file")).toString();
        m_Accepted.removeIf(
            [&](const TAccepted &i_Entry) { return i_Entry.StrTrayFile == relative; });
    } else if (event == kSummarised) {
        const QJsonObject counts = i_Change.value(QStringLiteral("counts")).toObject();
        for (auto it = counts.begin(); it != counts.end(); ++it) {
            const auto owed = m_Unsummarised.find(it.key());
            if (owed == m_Unsummarised.end() || it.value().toInt() <= 0)
                continue;
            *owed -= it.value().toInt();
            if (*owed <= 0)
                m_Unsummarised.erase(owed);
        }
    } else {
        QynTrace(QStringLiteral("!!! send record change ignored: %1").arg(event));
    }
}

QByteArray TSendRecord::StateLine() const
{
    QJsonArray accepted;
    for (const TAccepted &entry : m_Accepted)
        accepted.append(EntryObject(entry));
    QJsonObject counts;
    for (auto it = m_Unsummarised.cbegin(); it != m_Unsummarised.cend(); ++it)
        counts.insert(it.key(), it.value());
    return QJsonDocument(QJsonObject{{kAccepted, accepted}, {kUnsummarised, counts}})
               .toJson(QJsonDocument::Compact) +
           '\n';
}

TOutcome TSendRecord::Open()
{
    if (m_Fd >= 0)
        return {};
    if (!m_StrReadRefusal.isEmpty())
        return TFailure::Reading(m_StrFile, m_StrLastError);
    // The state alone, replacing the file whole: a change is then one appended line.
    const TDurableOutcome written = TDurableFile::Write(m_StrFile, StateLine());
    if (!written)
        return Fail(written.Detail());
    m_Fd = ::open(QFile::encodeName(m_StrFile).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (m_Fd < 0)
        return Fail(QStringLiteral("open"), errno);
    // The disk holds the whole state now.
    const QMutexLocker lock(&HeldMutex());
    HeldStates().remove(m_StrFile);
    return {};
}

TOutcome TSendRecord::Append(const QJsonObject &i_Change)
{
    // What the change says happened all the same: kept by this process when the disk refuses it.
    const auto failed = [&](TOutcome i_Failure) {
        Apply(i_Change);
        Hold();
        return i_Failure;
    };
    if (TOutcome opened = Open(); !opened)
        return failed(std::move(opened));
    const QByteArray line = QJsonDocument(i_Change).toJson(QJsonDocument::Compact) + '\n';
    qsizetype written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(m_Fd, line.constData() + written, line.size() - written);
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            // The next write rewrites the whole file: part of a line cannot stay in the log.
            Close();
            return failed(Fail(QStringLiteral("write"), error));
        }
        written += n;
    }
    if (::fdatasync(m_Fd) != 0) {
        const int error = errno;
        Close();
        return failed(Fail(QStringLiteral("sync"), error));
    }
    Apply(i_Change);
    return {};
}

QString TSendRecord::Relative(const QString &i_StrTrayFile) const
{
    return QDir(m_StrCompanyFolder).relativeFilePath(i_StrTrayFile);
}

const TSendRecord::TAccepted *TSendRecord::Find(const QString &i_StrRelative) const
{
    for (const TAccepted &entry : m_Accepted)
        if (entry.StrTrayFile == i_StrRelative)
            return &entry;
    return nullptr;
}

bool TSendRecord::Matches(const TAccepted &i_Entry) const
{
    return i_Entry.Identity.IsValid() && IdentityOf(m_StrCompanyFolder + QLatin1Char('/') +
                                                    i_Entry.StrTrayFile) == i_Entry.Identity;
}

TOutcome TSendRecord::RecordAccepted(const QString &i_StrTrayFile, const TIdentity &i_Identity,
                                     const TSendArchive &i_Archive, bool i_bSource,
                                     const QString &i_StrBook)
{
    TAccepted entry;
    entry.StrTrayFile = Relative(i_StrTrayFile);
    entry.StrSubFolder = i_Archive.SubFolder();
    entry.dtSend = i_Archive.SendTime();
    entry.bSource = i_bSource;
    entry.bGEDDocument = i_Archive.MetadataName() == TSendArchive::TeMetadataName::WithExtension;
    entry.Identity = i_Identity;
    QJsonObject change = EntryObject(entry);
    change.insert(kEvent, kAccepted);
    change.insert(QStringLiteral("book"), i_StrBook);
    return Append(change);
}

TOutcome TSendRecord::RecordArchived(const QString &i_StrTrayFile)
{
    const QString relative = Relative(i_StrTrayFile);
    if (Find(relative) == nullptr)
        return {};
    return Append(QJsonObject{{kEvent, kDone}, {QStringLiteral("file"), relative}});
}

bool TSendRecord::IsAccepted(const QString &i_StrTrayFile) const
{
    const TAccepted *entry = Find(Relative(i_StrTrayFile));
    return entry != nullptr && Matches(*entry);
}

TOutcome TSendRecord::RecordSummarised(const QHash<QString, int> &i_Counts)
{
    QJsonObject counts;
    for (auto it = i_Counts.cbegin(); it != i_Counts.cend(); ++it)
        if (it.value() > 0 && m_Unsummarised.contains(it.key()))
            counts.insert(it.key(), it.value());
    if (counts.isEmpty())
        return {};
    return Append(QJsonObject{{kEvent, kSummarised}, {QStringLiteral("counts"), counts}});
}

TSendRecord::TeFinish TSendRecord::FinishArchive(const TAccepted &i_Entry,
                                                 const TSendContext &i_Context) const
{
    const QString tray = m_StrCompanyFolder + QLatin1Char('/') + i_Entry.StrTrayFile;
    const QString name = QFileInfo(tray).fileName();
    const IDSMPtr &dsm = i_Context.CurrentDSM;
    const bool bHasReferences = TSupportedFileTables::HasPageReferences(tray);
    if (!QFileInfo::exists(tray)) {
        // Archived and out of its tray; only the release of its references may be missing.
        if (dsm && bHasReferences && QFileInfo::exists(TFreeFileName::DocRefNameOf(tray)))
            ReleaseReferences(dsm, tray);
        return TeFinish::Done;
    }
    if (!Matches(i_Entry))
        return TeFinish::Replaced;
    std::unique_ptr<TMyMetadata> metadata;
    if (i_Entry.bGEDDocument)
        metadata = std::make_unique<TGEDMetadata>();
    else
        metadata = std::make_unique<TAccountingDocMetadata>();
    metadata->Load(tray, true);
    const QString keep = !i_Entry.bSource        ? tray
                         : dsm && bHasReferences ? dsm->GetSourceFilenameByRenderFilename(tray)
                                                 : QString();
    if (keep.isEmpty() || !QFileInfo(keep).isFile()) {
        QynTrace(QStringLiteral("!!! accepted document %1 has no file to archive").arg(tray));
        TqynDialog::Error(TMessageFormat::Fill(
            qynTr("Le document %s a déjà été reçu par la plateforme, mais son fichier d'origine "
                  "est introuvable : il ne peut pas être archivé. Il reste dans sa bannette et "
                  "ne sera plus envoyé. Vérifiez qu'il figure sur la plateforme, puis "
                  "supprimez-le de la bannette."),
            {name}));
        return TeFinish::Left;
    }
    const QString extension =
        i_Entry.bSource ? QLatin1Char('.') + QFileInfo(keep).suffix() : QString();
    const TSendArchive archive(
        i_Context.StrRepertoireArchivage, i_Entry.StrSubFolder, i_Entry.dtSend,
        i_Entry.bGEDDocument ? TSendArchive::TeMetadataName::WithExtension
                               : TSendArchive::TeMetadataName::WithoutExtension);
    const QString copy = archive.FindCopy(keep, tray, extension);
    if (!copy.isEmpty()) {
        if (QFileInfo::exists(archive.MetadataPath(copy))) {
            // Copy and metadata are archived: only the departure from the tray is missing.
            if (TOutcome deleted = qynSystem::ForceDeleteFile(tray); !deleted) {
                QynTrace(QStringLiteral("!!! accepted document %1: tray file not deleted: %2")
                             .arg(tray, deleted.TraceText()));
                TqynDialog::Error(deleted.Told(TMessageFormat::Fill(
                    qynTr("Le document %s a été envoyé et archivé, mais n'a pas pu être retiré "
                          "de sa bannette : il est peut-être ouvert dans un autre programme. "
                          "Fermez ce programme ; le document sera retiré au prochain envoi, "
                          "sans être envoyé à nouveau."),
                    {name})));
                return TeFinish::Left;
            }
            if (dsm && bHasReferences)
                ReleaseReferences(dsm, tray);
            return TeFinish::Done;
        }
        QFile::remove(copy); // a copy without its metadata: archived again below
    }
    // A failed archive tells the user itself.
    return archive.ArchiveAndRemove(keep, tray, extension, *metadata, dsm) ? TeFinish::Done
                                                                           : TeFinish::Left;
}

void TSendRecord::Forget(const QString &i_StrTrayFile)
{
    // This process keeps it forgotten (Append): the next write to the record says so too.
    if (TOutcome recorded = RecordArchived(i_StrTrayFile); !recorded)
        QynTrace(QStringLiteral("!!! %1 done with, not yet in the send record: %2")
                     .arg(i_StrTrayFile, recorded.TraceText()));
}

QStringList TSendRecord::ArchiveAccepted(const TSendContext &i_Context)
{
    QStringList done;
    const QList<TAccepted> entries = m_Accepted;
    for (const TAccepted &entry : entries) {
        const QString tray = m_StrCompanyFolder + QLatin1Char('/') + entry.StrTrayFile;
        const bool bInTray = QFileInfo::exists(tray);
        switch (FinishArchive(entry, i_Context)) {
        case TeFinish::Left:
            continue;
        case TeFinish::Replaced:
            QynTrace(QStringLiteral("Accepted earlier, but the tray file is another document "
                                    "now (sent as a new one): %1")
                         .arg(tray));
            Forget(tray);
            continue;
        case TeFinish::Done:
            QynTrace(
                QStringLiteral("Accepted earlier, archived without a new upload: %1").arg(tray));
            Forget(tray);
            if (bInTray)
                done.append(tray);
            continue;
        }
    }
    return done;
}
