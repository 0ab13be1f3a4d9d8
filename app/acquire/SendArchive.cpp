/*
 * Places a copy of a sent document and its metadata into a dated archive folder, so that each
 * attempt ends either with a complete entry or with its steps reverted. Archive copies the kept
 * file under a hidden name and checks its size. It places the copy under a free name from
 * WantedPath and stamps it with the send time. ArchiveMetadata then moves or writes the metadata,
 * and the files and their folders are synced. Undo reverts those steps when a later one fails.
 * ArchiveAndRemove chains Archive, the tray file's deletion and the release of page references.
 */
#include "app/acquire/SendArchive.h"

#include "app/acquire/FreeFileName.h"
#include "app/acquire/SupportedFileTables.h"
#include "foundation/MessageFormat.h"
#include "foundation/QynDialog.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynTranslate.h"
#include "foundation/qynFile.h"
#include "platform/files/DurableFile.h"
#include "workspace/MyMetadata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>

// Only the date of the send enters the folder, so every send of one day to one sub-folder shares
// it; the time of day goes into each file name instead.
TSendArchive::TSendArchive(const QString &i_StrArchiveRoot, const QString &i_StrSubFolder,
                           const QDateTime &i_dtSend, TeMetadataName i_eMetadataName)
    : m_StrSubFolder(i_StrSubFolder)
    , m_StrFolder(i_StrArchiveRoot + QLatin1Char('/') + i_StrSubFolder + QLatin1Char('/') +
                  i_dtSend.toString(QStringLiteral("yyyy-MM-dd")))
    , m_dtSend(i_dtSend)
    , m_eMetadataName(i_eMetadataName)
{}

TOutcome TSendArchive::CreateFolder() const
{
    // mkpath also succeeds when the folder already exists, so repeated calls before each archive
    // succeed.
    if (QDir().mkpath(m_StrFolder))
        return {};
    return TFailure::Writing(m_StrFolder,
                             QStringLiteral("archive folder %1 not made").arg(m_StrFolder));
}

QString TSendArchive::TimePrefix(const QDateTime &i_dt)
{
    // hh is the 24-hour clock with a leading zero, and the quoted letters are literal: 14:05:09
    // gives 14h05min09s.
    return i_dt.toString(QStringLiteral("hh'h'mm'min'ss's'"));
}

QString TSendArchive::WantedPath(const QString &i_StrTrayFile, const QString &i_StrExtension) const
{
    const QFileInfo tray(i_StrTrayFile);
    QString name = tray.fileName();
    if (!i_StrExtension.isEmpty()) {
        // Only the last suffix is replaced. "Facture.tif" with ".pdf" gives "Facture.pdf",
        // "a.tar.gz" gives "a.tar.pdf", and a name without a dot just gains the extension.
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        name = (dot < 0 ? name : name.left(dot)) + i_StrExtension;
    }
    // The time prefix is part of the fitted name, so the 246-byte limit counts it too; at 14:05:09
    // "Facture.pdf" becomes "14h05min09s_Facture.pdf".
    return m_StrFolder + QLatin1Char('/') +
           TFreeFileName::FitName(TimePrefix(m_dtSend) + QLatin1Char('_') + name,
                                  MaxArchiveNameBytes);
}

QString TSendArchive::MetadataShortName(const QString &i_StrArchivePath) const
{
    const QString name = QFileInfo(i_StrArchivePath).fileName();
    // For "14h05min09s_Facture.tif" the document-management tray keeps the whole name, while a
    // journal drops the last suffix to "14h05min09s_Facture"; MetadataPath then adds "/metadatas/"
    // before it and ".mdt" after.
    if (m_eMetadataName == TeMetadataName::WithExtension)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString TSendArchive::MetadataPath(const QString &i_StrArchivePath) const
{
    return m_StrFolder + QStringLiteral("/metadatas/") + MetadataShortName(i_StrArchivePath) +
           QStringLiteral(".mdt");
}

bool TSendArchive::IsTaken(const QString &i_StrArchivePath) const
{
    // A metadata file alone also takes the name, so a new copy never lands beside metadata that
    // belongs to another file.
    return QFileInfo::exists(i_StrArchivePath) || QFileInfo::exists(MetadataPath(i_StrArchivePath));
}

QString TSendArchive::FindCopy(const QString &i_StrFileToKeep, const QString &i_StrTrayFile,
                               const QString &i_StrExtension) const
{
    QFile keep(i_StrFileToKeep);
    // A file to keep that cannot be read yields no copy, so the caller archives it again from the
    // start.
    if (!keep.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = keep.readAll();
    QString candidate = WantedPath(i_StrTrayFile, i_StrExtension);
    // Names are tried from WantedPath onward through NextFreeName, at most 1000 of them, and the
    // walk stops at the first name that is not taken.
    for (int i = 0; i < 1000 && IsTaken(candidate); ++i) {
        QFile copy(candidate);
        // Sizes are compared first so that most different files are turned down without being
        // read; a match needs identical bytes.
        if (copy.size() == bytes.size() && copy.open(QIODevice::ReadOnly) &&
            copy.readAll() == bytes)
            return candidate;
        candidate = TFreeFileName::NextFreeName(candidate);
    }
    return {};
}

void TSendArchive::SetModificationTime(const QString &i_StrPath, const QDateTime &i_dt)
{
    // The milliseconds split into seconds and nanoseconds: 1500 ms gives 1 s and 500000000 ns.
    // Access and modification time both take this value, and a failure is only traced.
    const qint64 ms = i_dt.toMSecsSinceEpoch();
    const struct timespec times[2] = {{static_cast<time_t>(ms / 1000), (ms % 1000) * 1000000},
                                      {static_cast<time_t>(ms / 1000), (ms % 1000) * 1000000}};
    if (::utimensat(AT_FDCWD, QFile::encodeName(i_StrPath).constData(), times, 0) != 0)
        QynTrace(QStringLiteral("Archive: cannot set the time of %1").arg(i_StrPath));
}

namespace {

// The files, then their folders, flushed to the disk.
TDurableOutcome SyncWithFolders(const QStringList &i_Files)
{
    // Every file is synced before any folder, and the first failure is returned without syncing
    // the rest.
    for (const QString &file : i_Files)
        if (TDurableOutcome synced = TDurableFile::Sync(file); !synced)
            return synced;
    for (const QString &file : i_Files)
        if (TDurableOutcome synced = TDurableFile::SyncFolder(QFileInfo(file).path()); !synced)
            return synced;
    return {};
}

} // namespace

TOutcome TSendArchive::Archive(const QString &i_StrFileToKeep, const QString &i_StrTrayFile,
                               const QString &i_StrExtension, TMyMetadata &io_Metadata,
                               QString *o_StrArchived) const
{
    // Cleared first, so every early return leaves it empty.
    o_StrArchived->clear();
    // Read before the checks, then compared with both the temporary copy and the placed file.
    const qint64 size = QFileInfo(i_StrFileToKeep).size();
    if (i_StrFileToKeep.isEmpty() || !QFileInfo(i_StrFileToKeep).isFile())
        return TFailure::Reading(i_StrFileToKeep,
                                 QStringLiteral("%1: no file to archive").arg(i_StrFileToKeep));
    if (TOutcome made = CreateFolder(); !made)
        return made;

    // The copy gets a private name first; the final name is taken without replacing anything.
    const QString temp = m_StrFolder + QStringLiteral("/.archiving-") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces);
    // On a failed copy the temporary file is removed, so no hidden file stays in the archive
    // folder.
    if (const TDurableOutcome copied = TDurableFile::Copy(i_StrFileToKeep, temp, false); !copied) {
        QFile::remove(temp);
        return TOutcome::OfDurable(copied);
    }
    if (const qint64 copiedSize = QFileInfo(temp).size(); copiedSize != size) {
        QFile::remove(temp);
        return TFailure::Writing(temp, QStringLiteral("archive copy of %1: %2 bytes of %3")
                                           .arg(i_StrFileToKeep)
                                           .arg(copiedSize)
                                           .arg(size));
    }
    const QString wanted = WantedPath(i_StrTrayFile, i_StrExtension);
    // IsTaken decides which names are free, so a name with only a metadata file is skipped too.
    // With no name found, the temporary copy is removed; with a placed file of the wrong size, the
    // placed file is removed.
    const QString archived = TFreeFileName::PlaceUnderFreeName(
        temp, wanted, [this](const QString &i_StrPath) { return IsTaken(i_StrPath); });
    if (archived.isEmpty() || QFileInfo(archived).size() != size) {
        QFile::remove(archived.isEmpty() ? temp : archived);
        return TFailure::Writing(wanted, QStringLiteral("no archive name for %1").arg(wanted));
    }
    // Stamped before the metadata step, so the archive's pruning counts from the send.
    SetModificationTime(archived, m_dtSend);

    const QString trayMetadata = io_Metadata.MetadataFullFileName();
    // Read before ArchiveMetadata, which moves the metadata file and so changes
    // MetadataFullFileName; Undo needs to know whether a file was in the tray.
    const bool hadMetadataFile = !trayMetadata.isEmpty() && QFileInfo::exists(trayMetadata);
    QString metadata;
    // The outcome is true on success. When the metadata step and the sync both succeed, the
    // archive is complete and its path is returned.
    TOutcome failed = ArchiveMetadata(archived, io_Metadata, &metadata);
    if (failed) {
        SetModificationTime(metadata, m_dtSend);
        // The tray file is deleted next: the copy, its metadata and their folders must be on
        // the disk first, or a power cut could lose both.
        failed = TOutcome::OfDurable(SyncWithFolders({archived, metadata}));
        if (failed) {
            *o_StrArchived = archived;
            return {};
        }
    }
    // Reached when the metadata step or the sync failed. If Undo cannot put the metadata back, the
    // copy stays beside it, its path is returned, and Undo's failure is the answer. Otherwise the
    // earlier failure is returned with nothing left in the archive.
    if (TOutcome undone = Undo(archived, i_StrTrayFile, hadMetadataFile, io_Metadata); !undone) {
        QynTrace(QStringLiteral("!!! Archive: %1 not archived: %2")
                     .arg(i_StrTrayFile, failed.TraceText()));
        *o_StrArchived = archived;
        return undone;
    }
    return failed;
}

TOutcome TSendArchive::Undo(const QString &i_StrArchived, const QString &i_StrTrayFile,
                            bool i_bHadMetadataFile, TMyMetadata &io_Metadata) const
{
    const QString metadata = io_Metadata.MetadataFullFileName();
    // The slash after the folder stops a path in another folder whose name merely starts the same
    // way from counting as archived.
    const bool inArchive = !metadata.isEmpty() && metadata.startsWith(m_StrFolder + u'/') &&
                           QFileInfo::exists(metadata);
    // Metadata that came from the tray is saved back under the tray file's name and folder.
    // Metadata written from defaults exists only in the archive, so it is just removed.
    if (inArchive && i_bHadMetadataFile) {
        // The document's own metadata went into the archive: it goes back to its tray, and
        // when it cannot, the archive copy stays beside it rather than leave the metadata
        // alone in the archive.
        const QFileInfo tray(i_StrTrayFile);
        if (TOutcome putBack = io_Metadata.SaveAs(tray.fileName(), tray.path()); !putBack) {
            // Back in its tray but not flushed there is back all the same.
            const bool stillInArchive = io_Metadata.MetadataFullFileName() == metadata;
            QynTrace(QStringLiteral("!!! Archive: metadata of %1 %2: %3")
                         .arg(i_StrTrayFile,
                              stillInArchive ? QStringLiteral("not put back, kept in ") + metadata
                                             : QStringLiteral("put back, not flushed"),
                              putBack.TraceText()));
            if (stillInArchive)
                return putBack;
        }
    } else if (inArchive && !QFile::remove(metadata)) {
        QynTrace(QStringLiteral("!!! Archive: %1 left in the archive").arg(metadata));
    }
    // The copy is removed in every case that reaches here; a failed removal is traced but still
    // counts as undone.
    if (!QFile::remove(i_StrArchived))
        QynTrace(QStringLiteral("!!! Archive: %1 left in the archive").arg(i_StrArchived));
    return {};
}

TOutcome TSendArchive::ArchiveMetadata(const QString &i_StrArchivePath, TMyMetadata &io_Metadata,
                                       QString *o_StrWritten) const
{
    // MetadataPath gives the file that SaveAs writes from MetadataShortName, so o_StrWritten can
    // be filled from it.
    const QString target = MetadataPath(i_StrArchivePath);
    // An existing metadata file is moved into the archive folder by SaveAs; on failure
    // o_StrWritten stays untouched.
    if (!io_Metadata.MetadataFullFileName().isEmpty() &&
        QFileInfo::exists(io_Metadata.MetadataFullFileName())) {
        if (TOutcome moved = io_Metadata.SaveAs(MetadataShortName(i_StrArchivePath), m_StrFolder);
            !moved)
            return moved;
        *o_StrWritten = target;
        return {};
    }
    // No metadata file: the document had its defaults; they are written beside the archive.
    try {
        // The read-only flag is saved before Load and restored after it, so the document keeps its
        // own setting.
        const bool bReadOnly = io_Metadata.ReadOnly();
        io_Metadata.Load(m_StrFolder + QLatin1Char('/') + MetadataShortName(i_StrArchivePath),
                         false);
        io_Metadata.SetReadOnly(bReadOnly);
        if (TOutcome saved = io_Metadata.Save(); !saved)
            return saved;
        // A successful Save is not taken alone: the file must also exist at the expected path.
        if (!QFileInfo::exists(target))
            return TFailure::Writing(target, QStringLiteral("%1 not written").arg(target));
        *o_StrWritten = target;
        return {};
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!!"), e);
        return TFailure::Writing(target, QString::fromUtf8(e.what()));
    }
}

bool TSendArchive::ArchiveAndRemove(const QString &i_StrFileToKeep, const QString &i_StrTrayFile,
                                    const QString &i_StrExtension, TMyMetadata &io_Metadata,
                                    const IDSMPtr &i_DSM) const
{
    // Told with the reason; a copy kept in the archive is named, since the document's
    // metadata is with it.
    const auto tellNotArchived = [&i_StrTrayFile](const TOutcome &i_Why,
                                                  const QString &i_StrKeptCopy) {
        // The first sentence names the tray file; the second is added only when a kept copy's path
        // is given.
        QString text = TMessageFormat::Fill(
            qynTr("Le document %s a été envoyé mais n'a pas pu être archivé : il reste dans sa "
                  "bannette."),
            {QFileInfo(i_StrTrayFile).fileName()});
        if (!i_StrKeptCopy.isEmpty())
            text += u'\n' + TMessageFormat::Fill(
                                qynTr("Ses métadonnées n'ont pas pu y être remises : elles "
                                      "restent dans l'archive, avec la copie envoyée (%s)."),
                                {i_StrKeptCopy});
        TqynDialog::Error(i_Why.Told(text));
    };
    // Read before Archive moves the metadata, so an Undo after a failed tray deletion sees what
    // Archive saw.
    const QString trayMetadata = io_Metadata.MetadataFullFileName();
    const bool hadMetadataFile = !trayMetadata.isEmpty() && QFileInfo::exists(trayMetadata);
    QString archived;
    if (TOutcome done =
            Archive(i_StrFileToKeep, i_StrTrayFile, i_StrExtension, io_Metadata, &archived);
        !done) {
        QynTrace(QStringLiteral("!!! Archive: %1 not archived: %2")
                     .arg(i_StrTrayFile, done.TraceText()));
        tellNotArchived(done, archived);
        return false;
    }
    // Runs only after a successful archive. If the tray file cannot be deleted, the archive is
    // reverted; the kept copy is named only when that undo itself fails.
    if (TOutcome left = qynSystem::ForceDeleteFile(i_StrTrayFile); !left) {
        // The document must not be both archived and half in its tray: undo the archive.
        QynTrace(QStringLiteral("Archive: %1 could not leave its tray: %2")
                     .arg(i_StrTrayFile, left.TraceText()));
        const TOutcome undone = Undo(archived, i_StrTrayFile, hadMetadataFile, io_Metadata);
        tellNotArchived(left, undone ? QString() : archived);
        return false;
    }
    // Only documents with page references own their .docref (another document of the same
    // stem may own it otherwise).
    // A .docref left behind keeps its pages counted, which deletes no source in use: the next
    // send finishes it.
    if (i_DSM && TSupportedFileTables::HasPageReferences(i_StrTrayFile))
        if (TOutcome released = i_DSM->DeleteDocumentRef(i_StrTrayFile); !released)
            QynTrace(QStringLiteral("!!! page references of %1 kept: %2")
                         .arg(i_StrTrayFile, released.TraceText()));
    return true;
}
