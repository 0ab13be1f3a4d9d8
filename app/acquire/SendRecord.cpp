/*
 * Keeps, per company folder, a durable log of documents the platform accepted but that are not yet
 * archived and out of their tray, plus per-book counts still to summarise. The first line holds
 * the whole state as compact JSON, and each later change is one appended line. A change is synced
 * before memory takes it. Reading runs through Read, ReadFile, Parse and Apply. Writing goes
 * through Append, which opens the log on first use by rewriting the state. When a write fails, the
 * state is held in a process-wide map by file path; later instances start from it, and WriteHeld
 * rewrites it.
 */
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
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Millisecond precision, used both to write and to read. A string in another form gives an invalid
// time, which EntryOf refuses.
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

const QString kBook = QStringLiteral("book");

// The fields of an entry this version reads; any other is kept as it is.
const QStringList &EntryFields()
{
    // These fields are removed from an entry's Extra on reading and written back from the struct,
    // so any other field survives a read and rewrite unchanged.
    static const QStringList fields{QStringLiteral("file"),
                                    QStringLiteral("archive"),
                                    QStringLiteral("time"),
                                    QStringLiteral("source"),
                                    QStringLiteral("metadataWithExtension"),
                                    QStringLiteral("size"),
                                    QStringLiteral("sha256"),
                                    kEvent,
                                    kBook};
    return fields;
}

// A control character other than the white space of an older, indented record.
bool HasControlCharacter(const QByteArray &i_Line)
{
    // The cast keeps UTF-8 bytes at or above 0x80 from reading as negative and counting as control
    // characters.
    return std::any_of(i_Line.cbegin(), i_Line.cend(), [](char i_c) {
        return static_cast<unsigned char>(i_c) < 0x20 && i_c != '\n' && i_c != '\r' && i_c != '\t';
    });
}

QJsonObject EntryObject(const TSendRecord::TAccepted &i_Entry)
{
    // Extra goes in first, so the struct's own fields overwrite any field of the same name.
    QJsonObject object = i_Entry.Extra;
    object.insert(QStringLiteral("file"), i_Entry.StrTrayFile);
    object.insert(QStringLiteral("archive"), i_Entry.StrSubFolder);
    object.insert(QStringLiteral("time"), i_Entry.dtSend.toString(kTimeFormat));
    object.insert(QStringLiteral("source"), i_Entry.bSource);
    object.insert(QStringLiteral("metadataWithExtension"), i_Entry.bGEDDocument);
    object.insert(QStringLiteral("size"), i_Entry.Identity.iSize);
    object.insert(QStringLiteral("sha256"), QString::fromLatin1(i_Entry.Identity.Sha256));
    return object;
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
    // JSON numbers are doubles; a missing or non-numeric size reads as -1.
    o_Entry.Identity.iSize =
        static_cast<qint64>(i_Object.value(QStringLiteral("size")).toDouble(-1));
    o_Entry.Identity.Sha256 = i_Object.value(QStringLiteral("sha256")).toString().toLatin1();
    o_Entry.Extra = i_Object;
    for (const QString &field : EntryFields())
        o_Entry.Extra.remove(field);
    // "Achats/f.pdf" passes. "/x", "a/../b", an archive folder "a/b" or "..", or an unreadable
    // time all fail. Missing booleans simply read as false, and the identity is not checked here.
    const bool bValid =
        !o_Entry.StrTrayFile.isEmpty() && !o_Entry.StrTrayFile.startsWith(QLatin1Char('/')) &&
        !o_Entry.StrTrayFile.split(QLatin1Char('/')).contains(QStringLiteral("..")) &&
        !o_Entry.StrSubFolder.isEmpty() && !o_Entry.StrSubFolder.contains(QLatin1Char('/')) &&
        o_Entry.StrSubFolder != QStringLiteral("..") && o_Entry.dtSend.isValid();
    if (!bValid)
        QynTrace(QStringLiteral("!!! send record entry damaged: %1").arg(o_Entry.StrTrayFile));
    return bValid;
}

// The state of the records whose last write failed, by file: what happened, which the disk does
// not show yet.
struct THeldState
{
    // Kept so that HeldFolders can list the folders whose records still need writing.
    QString StrCompanyFolder;
    QList<TSendRecord::TAccepted> Accepted;
    QHash<QString, int> Unsummarised;
    QJsonObject StateExtra;
    QList<QJsonObject> UnknownChanges;
};

QMutex &HeldMutex()
{
    // Function-local statics are built once, thread-safely, on first use; every access to the held
    // map takes this mutex.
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
    // Callers check that i_DSM is set before calling; a failure is only traced.
    if (TOutcome released = i_DSM->DeleteDocumentRef(i_StrTrayFile); !released)
        QynTrace(QStringLiteral("!!! page references of %1 kept: %2")
                     .arg(i_StrTrayFile, released.TraceText()));
}

} // namespace

TSendRecord::TIdentity TSendRecord::IdentityOf(const QString &i_StrFile)
{
    QFile file(i_StrFile);
    // A file that cannot be opened or read gives a default identity.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    // The digest is kept as 64 lowercase hex characters, the form written to and read from
    // "sha256".
    return {file.size(), hash.result().toHex()};
}

TSendRecord::TSendRecord(QString i_StrCompanyFolder)
    : m_StrCompanyFolder(std::move(i_StrCompanyFolder))
    , m_StrFile(m_StrCompanyFolder + QLatin1Char('/') + FileName)
{
    {
        // A held state is newer than the file, so it replaces reading the disk. It stays in the
        // map until Open rewrites the file.
        const QMutexLocker lock(&HeldMutex());
        const auto held = HeldStates().constFind(m_StrFile);
        if (held != HeldStates().cend()) {
            m_Accepted = held->Accepted;
            m_Unsummarised = held->Unsummarised;
            m_StateExtra = held->StateExtra;
            m_UnknownChanges = held->UnknownChanges;
            return;
        }
    }
    Read();
}

void TSendRecord::Read()
{
    const QFileInfo info(m_StrFile);
    // exists follows links, so a dangling link reports false. isSymLink keeps such a link from
    // passing as a missing record, and isFile then refuses it.
    if (!info.exists() && !info.isSymLink())
        return;
    // A device, a pipe or a folder in its place is never opened: reading one may never end.
    if (!info.isFile()) {
        Refuse(qynTr("ce n'est pas un fichier ordinaire"),
               QStringLiteral("%1: not a regular file").arg(m_StrFile));
        return;
    }
    // Checked here for the message, and again after reading, since the file may grow in between.
    if (info.size() > MaxFileSize) {
        Refuse(TMessageFormat::Fill(qynTr("il dépasse %s octets"), {QString::number(MaxFileSize)}),
               QStringLiteral("%1: %2 bytes").arg(m_StrFile).arg(info.size()));
        return;
    }
    QByteArray data;
    if (ReadFile(data))
        Parse(data);
}

bool TSendRecord::ReadFile(QByteArray &o_Data)
{
    const auto refuse = [&](const char *i_Step, int i_iErrno) {
        // Permission errors get their own user text and every other errno the general one; the
        // detail names the step, the path and the system text.
        Refuse(i_iErrno == EACCES || i_iErrno == EPERM
                   ? qynTr("le programme n'a pas le droit de le lire")
                   : qynTr("le système n'a pas pu le lire"),
               QStringLiteral("%1 %2: %3")
                   .arg(QLatin1String(i_Step), m_StrFile, SystemText(i_iErrno)));
        return false;
    };
    // O_NONBLOCK keeps open and read from waiting if a pipe replaces the file after the check;
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(QFile::encodeName(m_StrFile).constData(),
                          O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return refuse("open", errno);
    // Bounded also when the file grows between the check and the read.
    o_Data.resize(MaxFileSize + 1);
    qsizetype filled = 0;
    while (filled < o_Data.size()) {
        const ssize_t n = ::read(fd, o_Data.data() + filled, o_Data.size() - filled);
        // A read interrupted by a signal is retried. For any other error, errno is saved before
        // close, which may change it.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return refuse("read", error);
        }
        if (n == 0)
            break;
        filled += n;
    }
    ::close(fd);
    // Only the bytes read are kept. Filling all MaxFileSize + 1 bytes means the file is too large.
    o_Data.truncate(filled);
    if (filled > MaxFileSize) {
        Refuse(TMessageFormat::Fill(qynTr("il dépasse %s octets"), {QString::number(MaxFileSize)}),
               QStringLiteral("%1: more than %2 bytes").arg(m_StrFile).arg(MaxFileSize));
        return false;
    }
    return true;
}

void TSendRecord::Parse(const QByteArray &i_Data)
{
    // An older record is one indented object: the state without changes.
    const QList<QByteArray> lines =
        QJsonDocument::fromJson(i_Data).isObject() ? QList<QByteArray>{i_Data} : i_Data.split('\n');
    qsizetype last = lines.size() - 1;
    // Trailing blank lines are ignored, so the final line ending does not create an empty last
    // line.
    while (last >= 0 && lines[last].trimmed().isEmpty())
        --last;
    bool bState = false;
    for (qsizetype i = 0; i <= last; ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonDocument line = QJsonDocument::fromJson(lines[i], &error);
        // The writer escapes every control character: a raw one is damage, even where the
        // parser lets it through (inside a string).
        const bool bParsed = !HasControlCharacter(lines[i]) && line.isObject() &&
                             (bState || !line.object().contains(kEvent));
        if (bParsed && Apply(line.object())) {
            bState = true;
            continue;
        }
        // A change whose write was cut short never reached the disk as a whole: only the last
        // line, after the state, without its end of line, can be one.
        if (!bParsed && bState && i == last && i == lines.size() - 1) {
            QynTrace(QStringLiteral("send record %1: last line cut short, left out (%2)")
                         .arg(m_StrFile, error.errorString()));
            continue;
        }
        // Damage anywhere discards everything read so far. The refusal then stops Open and Append
        // from writing over the file.
        m_Accepted.clear();
        m_Unsummarised.clear();
        m_StateExtra = {};
        m_UnknownChanges.clear();
        Refuse(
            TMessageFormat::Fill(qynTr("il est endommagé à la ligne %s"), {QString::number(i + 1)}),
            QStringLiteral("%1: line %2 damaged (%3)")
                .arg(m_StrFile)
                .arg(i + 1)
                .arg(bParsed ? QStringLiteral("entry not valid") : error.errorString()));
        return;
    }
    if (!bState && last >= 0)
        Refuse(TMessageFormat::Fill(qynTr("il est endommagé à la ligne %s"), {QStringLiteral("1")}),
               QStringLiteral("%1: no state line").arg(m_StrFile));
}

TSendRecord::~TSendRecord()
{
    // Only an instance that opened the log deletes it, and only when nothing is held and every
    // part of the state is empty. The folder is synced so the removal lasts.
    const bool bWritten = m_Fd >= 0;
    Close();
    if (bWritten && !IsHeld() && m_Accepted.isEmpty() && m_Unsummarised.isEmpty() &&
        m_StateExtra.isEmpty() && m_UnknownChanges.isEmpty()) {
        if (!QFile::remove(m_StrFile) || !TDurableFile::SyncFolder(m_StrCompanyFolder))
            QynTrace(QStringLiteral("send record %1 not removed").arg(m_StrFile));
    }
}

void TSendRecord::Close()
{
    // The descriptor is reset even when close fails, so it is never closed twice.
    if (m_Fd >= 0 && ::close(m_Fd) != 0)
        QynTrace(QStringLiteral("!!! send record %1: close failed: %2")
                     .arg(m_StrFile, SystemText(errno)));
    m_Fd = -1;
}

void TSendRecord::Refuse(const QString &i_StrReason, const QString &i_StrDetail)
{
    // A non-empty refusal blocks Open and Append for this instance.
    m_StrReadRefusal = i_StrReason;
    m_StrLastError = i_StrDetail;
    QynTrace(QStringLiteral("!!! send record not read: ") + i_StrDetail);
}

void TSendRecord::Hold() const
{
    const QMutexLocker lock(&HeldMutex());
    // A copy of the whole in-memory state replaces any earlier held state for this file.
    HeldStates().insert(m_StrFile, {m_StrCompanyFolder, m_Accepted, m_Unsummarised, m_StateExtra,
                                    m_UnknownChanges});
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

bool TSendRecord::Apply(const QJsonObject &i_Change)
{
    const QString event = i_Change.value(kEvent).toString();
    // A line without an event is the state: it replaces everything, and its other fields go to
    // m_StateExtra. Valid entries still load when one is invalid, but the line is then reported
    // invalid. Zero or negative counts are dropped.
    if (!i_Change.contains(kEvent)) {
        // The state as it was when the log was opened.
        m_Accepted.clear();
        m_Unsummarised.clear();
        m_UnknownChanges.clear();
        m_StateExtra = i_Change;
        m_StateExtra.remove(kAccepted);
        m_StateExtra.remove(kUnsummarised);
        bool bValid = true;
        for (const QJsonValue &value : i_Change.value(kAccepted).toArray()) {
            TAccepted entry;
            if (EntryOf(value.toObject(), entry))
                m_Accepted.append(entry);
            else
                bValid = false;
        }
        const QJsonObject counts = i_Change.value(kUnsummarised).toObject();
        for (auto it = counts.begin(); it != counts.end(); ++it)
            if (it.value().toInt() > 0)
                m_Unsummarised.insert(it.key(), it.value().toInt());
        return bValid;
    }
    if (event == kAccepted) {
        TAccepted entry;
        if (!EntryOf(i_Change, entry))
            return false;
        m_Accepted.append(entry);
        // An accepted document with a book owes one summary for that book; an empty book owes
        // none.
        const QString book = i_Change.value(kBook).toString();
        if (!book.isEmpty())
            ++m_Unsummarised[book];
    } else if (event == kDone) {
        const QString relative = i_Change.value(QStringLiteral("file")).toString();
        // Every entry with that relative name leaves the list.
        m_Accepted.removeIf(
            [&](const TAccepted &i_Entry) { return i_Entry.StrTrayFile == relative; });
    } else if (event == kSummarised) {
        const QJsonObject counts = i_Change.value(QStringLiteral("counts")).toObject();
        for (auto it = counts.begin(); it != counts.end(); ++it) {
            const auto owed = m_Unsummarised.find(it.key());
            // Only books already owed take positive counts. With 5 owed, 3 summarised leaves 2,
            // while 7 summarised removes the book.
            if (owed == m_Unsummarised.end() || it.value().toInt() <= 0)
                continue;
            *owed -= it.value().toInt();
            if (*owed <= 0)
                m_Unsummarised.erase(owed);
        }
    } else {
        // Written by a later version: kept for it, in its place among the changes.
        QynTrace(QStringLiteral("send record change kept as it is: %1").arg(event));
        // Unknown changes keep their order, and StateText writes them back after the state.
        m_UnknownChanges.append(i_Change);
    }
    return true;
}

void TSendRecord::ApplyAll(const QList<QJsonObject> &i_Changes)
{
    // Thousands of documents done with at once leave the list in one pass.
    QSet<QString> done;
    for (const QJsonObject &change : i_Changes) {
        if (change.value(kEvent).toString() == kDone)
            done.insert(change.value(QStringLiteral("file")).toString());
        else
            (void)Apply(change); // made by this process: never damaged
    }
    if (!done.isEmpty())
        m_Accepted.removeIf(
            [&](const TAccepted &i_Entry) { return done.contains(i_Entry.StrTrayFile); });
}

QByteArray TSendRecord::StateText() const
{
    QJsonArray accepted;
    for (const TAccepted &entry : m_Accepted)
        accepted.append(EntryObject(entry));
    QJsonObject counts;
    for (auto it = m_Unsummarised.cbegin(); it != m_Unsummarised.cend(); ++it)
        counts.insert(it.key(), it.value());
    // m_StateExtra goes first, so the live lists replace any copies of those keys.
    QJsonObject state = m_StateExtra;
    state.insert(kAccepted, accepted);
    state.insert(kUnsummarised, counts);
    // Compact JSON escapes control characters, which keeps each object on one line, as Parse
    // requires.
    QByteArray text = QJsonDocument(state).toJson(QJsonDocument::Compact) + '\n';
    for (const QJsonObject &change : m_UnknownChanges)
        text += QJsonDocument(change).toJson(QJsonDocument::Compact) + '\n';
    return text;
}

TOutcome TSendRecord::Open()
{
    if (m_Fd >= 0)
        return {};
    // A record that could not be read is never rewritten from this instance's empty state.
    if (!m_StrReadRefusal.isEmpty())
        return TFailure::Reading(m_StrFile, m_StrLastError);
    // The state alone, replacing the file whole: a change is then one appended line.
    const TDurableOutcome written = TDurableFile::Write(m_StrFile, StateText());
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

TOutcome TSendRecord::Append(const QList<QJsonObject> &i_Changes)
{
    // On failure the changes still reach memory and the state is held, so a later write carries
    // them.
    const auto applyAll = [&] { ApplyAll(i_Changes); };
    // What the changes say happened all the same: kept by this process when the disk refuses
    // them.
    const auto failed = [&](TOutcome i_Failure) {
        applyAll();
        Hold();
        return i_Failure;
    };
    if (i_Changes.isEmpty())
        return {};
    // A record not read holds nothing this process may write over it.
    if (!m_StrReadRefusal.isEmpty())
        return TFailure::Reading(m_StrFile, m_StrLastError);
    if (m_Fd < 0) {
        // The whole state, rewritten to open the log, carries the changes: one step.
        applyAll();
        if (TOutcome opened = Open(); !opened) {
            Hold();
            return opened;
        }
        return {};
    }
    QByteArray lines;
    for (const QJsonObject &change : i_Changes)
        lines += QJsonDocument(change).toJson(QJsonDocument::Compact) + '\n';
    qsizetype written = 0;
    while (written < lines.size()) {
        const ssize_t n = ::write(m_Fd, lines.constData() + written, lines.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns zero bytes is taken as out of space.
            const int error = n < 0 ? errno : ENOSPC;
            // The next write rewrites the whole file: part of a line cannot stay in the log.
            Close();
            return failed(Fail(QStringLiteral("write"), error));
        }
        written += n;
    }
    // The changes count as recorded only once fdatasync succeeds, and only then are they applied.
    if (::fdatasync(m_Fd) != 0) {
        const int error = errno;
        Close();
        return failed(Fail(QStringLiteral("sync"), error));
    }
    applyAll();
    return {};
}

TOutcome TSendRecord::WriteHeld()
{
    if (!IsHeld())
        return {};
    // Closing forces Open to rewrite the file from the held state the constructor loaded.
    Close();
    return Open();
}

TOutcome TSendRecord::WriteHeld(const QString &i_StrCompanyFolder)
{
    const QString file = i_StrCompanyFolder + QLatin1Char('/') + FileName;
    {
        const QMutexLocker lock(&HeldMutex());
        // Checked without building a record, so folders with nothing held are neither read nor
        // opened.
        if (!HeldStates().contains(file))
            return {};
    }
    TSendRecord record(i_StrCompanyFolder);
    return record.WriteHeld();
}

QStringList TSendRecord::HeldFolders()
{
    const QMutexLocker lock(&HeldMutex());
    QStringList folders;
    // std::as_const keeps the loop from detaching the shared hash.
    for (const THeldState &held : std::as_const(HeldStates()))
        folders.append(held.StrCompanyFolder);
    return folders;
}

QString TSendRecord::Relative(const QString &i_StrTrayFile) const
{
    // <company>/Achats/f.pdf is stored as "Achats/f.pdf". Tray files are expected inside the
    // company folder, since EntryOf refuses names with "..".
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
    // An entry without a valid identity never matches. Otherwise the tray file is hashed again,
    // and its size and digest are compared.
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
    // The book travels only on the change: Apply counts it, and it is not stored in the entry.
    change.insert(kBook, i_StrBook);
    return Append({change});
}

TOutcome TSendRecord::RecordArchived(const QString &i_StrTrayFile)
{
    const QString relative = Relative(i_StrTrayFile);
    // A file never recorded as accepted writes nothing.
    if (Find(relative) == nullptr)
        return {};
    return Append({QJsonObject{{kEvent, kDone}, {QStringLiteral("file"), relative}}});
}

bool TSendRecord::IsAccepted(const QString &i_StrTrayFile) const
{
    const TAccepted *entry = Find(Relative(i_StrTrayFile));
    // Accepted only while the tray file still has the content that was sent.
    return entry != nullptr && Matches(*entry);
}

TOutcome TSendRecord::RecordSummarised(const QHash<QString, int> &i_Counts)
{
    QJsonObject counts;
    // Only positive counts for books still owed are written, so an empty result writes nothing.
    for (auto it = i_Counts.cbegin(); it != i_Counts.cend(); ++it)
        if (it.value() > 0 && m_Unsummarised.contains(it.key()))
            counts.insert(it.key(), it.value());
    if (counts.isEmpty())
        return {};
    return Append({QJsonObject{{kEvent, kSummarised}, {QStringLiteral("counts"), counts}}});
}

TSendRecord::TeFinish TSendRecord::FinishArchive(const TAccepted &i_Entry,
                                                 const TSendContext &i_Context) const
{
    const QString tray = m_StrCompanyFolder + QLatin1Char('/') + i_Entry.StrTrayFile;
    const QString name = QFileInfo(tray).fileName();
    const IDSMPtr &dsm = i_Context.CurrentDSM;
    const bool bHasReferences = TSupportedFileTables::HasPageReferences(tray);
    // The tray file is gone, so it was archived earlier. References are released only when its
    // .docref still exists.
    if (!QFileInfo::exists(tray)) {
        // Archived and out of its tray; only the release of its references may be missing.
        if (dsm && bHasReferences && QFileInfo::exists(TFreeFileName::DocRefNameOf(tray)))
            ReleaseReferences(dsm, tray);
        return TeFinish::Done;
    }
    // The same name with other content is a new document to send, not this one.
    if (!Matches(i_Entry))
        return TeFinish::Replaced;
    std::unique_ptr<TMyMetadata> metadata;
    if (i_Entry.bGEDDocument)
        metadata = std::make_unique<TGEDMetadata>();
    else
        metadata = std::make_unique<TAccountingDocMetadata>();
    metadata->Load(tray, true);
    // A non-source entry archives the tray file itself. A source entry archives the repository's
    // source file for the rendered tray file, and only when it has page references; otherwise
    // nothing is kept.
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
    // A source keeps its own suffix, for example ".pdf".
    const QString extension =
        i_Entry.bSource ? QLatin1Char('.') + QFileInfo(keep).suffix() : QString();
    // Rebuilt from the recorded sub-folder and send time, so the folder and names match those of
    // the first attempt.
    const TSendArchive archive(
        i_Context.StrRepertoireArchivage, i_Entry.StrSubFolder, i_Entry.dtSend,
        i_Entry.bGEDDocument ? TSendArchive::TeMetadataName::WithExtension
                             : TSendArchive::TeMetadataName::WithoutExtension);
    const QString copy = archive.FindCopy(keep, tray, extension);
    if (!copy.isEmpty()) {
        // A copy with its metadata means Archive finished earlier, and only the tray deletion
        // remains.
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
                // Left keeps the entry, so the next send retries the deletion.
                return TeFinish::Left;
            }
            if (dsm && bHasReferences)
                ReleaseReferences(dsm, tray);
            return TeFinish::Done;
        }
        // A copy without metadata is removed, and the document is archived again from the start.
        QFile::remove(copy); // a copy without its metadata: archived again below
    }
    // A failed archive tells the user itself.
    return archive.ArchiveAndRemove(keep, tray, extension, *metadata, dsm) ? TeFinish::Done
                                                                           : TeFinish::Left;
}

QStringList TSendRecord::ArchiveAccepted(const TSendContext &i_Context)
{
    QStringList done;
    QList<QJsonObject> changes;
    // Iterates over a copy, because Append changes m_Accepted.
    const QList<TAccepted> entries = m_Accepted;
    for (const TAccepted &entry : entries) {
        const QString tray = m_StrCompanyFolder + QLatin1Char('/') + entry.StrTrayFile;
        // Checked before FinishArchive, which may delete the tray file.
        const bool bInTray = QFileInfo::exists(tray);
        const TeFinish finish = FinishArchive(entry, i_Context);
        if (finish == TeFinish::Left)
            continue;
        if (finish == TeFinish::Replaced)
            QynTrace(QStringLiteral("Accepted earlier, but the tray file is another document "
                                    "now (sent as a new one): %1")
                         .arg(tray));
        else
            QynTrace(
                QStringLiteral("Accepted earlier, archived without a new upload: %1").arg(tray));
        // Done and Replaced both end the entry; Left keeps it for the next send.
        changes.append(QJsonObject{{kEvent, kDone}, {QStringLiteral("file"), entry.StrTrayFile}});
        // Only the documents this call took out of their tray are returned.
        if (finish == TeFinish::Done && bInTray)
            done.append(tray);
    }
    // This process keeps them done with (Append): the next write to the record says so too.
    if (TOutcome recorded = Append(changes); !recorded)
        QynTrace(QStringLiteral("!!! %1 documents done with, not yet in the send record: %2")
                     .arg(changes.size())
                     .arg(recorded.TraceText()));
    return done;
}
