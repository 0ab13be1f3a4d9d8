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
    if (QDir().mkpath(m_StrFolder))
        return {};
    return TFailure::Writing(m_StrFolder,
                             QStringLiteral("archive folder %1 not made").arg(m_StrFolder));
}

QString TSendArchive::TimePrefix(const QDateTime &i_dt)
{
    return i_dt.toString(QStringLiteral("hh'h'mm'min'ss's'"));
}

QString TSendArchive::WantedPath(const QString &i_StrTrayFile, const QString &i_StrExtension) const
{
    const QFileInfo tray(i_StrTrayFile);
    QString name = tray.fileName();
    if (!i_StrExtension.isEmpty()) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        name = (dot < 0 ? name : name.left(dot)) + i_StrExtension;
    }
    return m_StrFolder + QLatin1Char('/') +
           TFreeFileName::FitName(TimePrefix(m_dtSend) + QLatin1Char('_') + name,
                                  MaxArchiveNameBytes);
}

QString TSendArchive::MetadataShortName(const QString &i_StrArchivePath) const
{
    const QString name = QFileInfo(i_StrArchivePath).fileName();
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
    return QFileInfo::exists(i_StrArchivePath) || QFileInfo::exists(MetadataPath(i_StrArchivePath));
}

QString TSendArchive::FindCopy(const QString &i_StrFileToKeep, const QString &i_StrTrayFile,
                               const QString &i_StrExtension) const
{
    QFile keep(i_StrFileToKeep);
    if (!keep.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = keep.readAll();
    QString candidate = WantedPath(i_StrTrayFile, i_StrExtension);
    for (int i = 0; i < 1000 && IsTaken(candidate); ++i) {
        QFile copy(candidate);
        if (copy.size() == bytes.size() && copy.open(QIODevice::ReadOnly) &&
            copy.readAll() == bytes)
            return candidate;
        candidate = TFreeFileName::NextFreeName(candidate);
    }
    return {};
}

void TSendArchive::SetModificationTime(const QString &i_StrPath, const QDateTime &i_dt)
{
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
    for (const QString &file : i_Files)
        if (TDurableOutcome synced = TDurableFile::Sync(file); !synced)
            return synced;
    for (const QString &file : i_Files)
        if (TDurableOutcome synced = TDurableFile::SyncFolder(QFileInfo(file).path()); !synced)
            return synced;
    return {};
}

} // namespace

QString TSendArchive::Archive(const QString &i_StrFileToKeep, const QString &i_StrTrayFile,
                              const QString &i_StrExtension, TMyMetadata &io_Metadata) const
{
    const qint64 size = QFileInfo(i_StrFileToKeep).size();
    if (i_StrFileToKeep.isEmpty() || !QFileInfo(i_StrFileToKeep).isFile())
        return {};
    if (TOutcome made = CreateFolder(); !made) {
        QynTrace(QStringLiteral("!!! Archive: %1 not archived: %2")
                     .arg(i_StrTrayFile, made.TraceText()));
        return {};
    }

    // The copy gets a private name first; the final name is taken without replacing anything.
    const QString temp = m_StrFolder + QStringLiteral("/.archiving-") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (const TDurableOutcome copied = TDurableFile::Copy(i_StrFileToKeep, temp, false);
        !copied || QFileInfo(temp).size() != size) {
        QFile::remove(temp);
        QynTrace(
            QStringLiteral("Archive: copy of %1 failed: %2").arg(i_StrFileToKeep, copied.Detail()));
        return {};
    }
    const QString archived = TFreeFileName::PlaceUnderFreeName(
        temp, WantedPath(i_StrTrayFile, i_StrExtension),
        [this](const QString &i_StrPath) { return IsTaken(i_StrPath); });
    if (archived.isEmpty() || QFileInfo(archived).size() != size) {
        QFile::remove(archived.isEmpty() ? temp : archived);
        QynTrace(QStringLiteral("Archive: no archive name for %1").arg(i_StrTrayFile));
        return {};
    }
    SetModificationTime(archived, m_dtSend);

    const QString metadata = ArchiveMetadata(archived, io_Metadata);
    if (metadata.isEmpty()) {
        QFile::remove(archived);
        QynTrace(QStringLiteral("Archive: metadata of %1 not archived").arg(i_StrTrayFile));
        return {};
    }
    SetModificationTime(metadata, m_dtSend);
    // The tray file is deleted next: the copy, its metadata and their folders must be on the
    // disk first, or a power cut could lose both.
    if (const TDurableOutcome synced = SyncWithFolders({archived, metadata}); !synced) {
        QFile::remove(metadata);
        QFile::remove(archived);
        QynTrace(QStringLiteral("Archive: %1").arg(synced.Detail()));
        return {};
    }
    return archived;
}

QString TSendArchive::ArchiveMetadata(const QString &i_StrArchivePath,
                                      TMyMetadata &io_Metadata) const
{
    const QString target = MetadataPath(i_StrArchivePath);
    if (!io_Metadata.MetadataFullFileName().isEmpty() &&
        QFileInfo::exists(io_Metadata.MetadataFullFileName())) {
        if (TOutcome moved = io_Metadata.SaveAs(MetadataShortName(i_StrArchivePath), m_StrFolder);
            !moved) {
            QynTrace(QStringLiteral("!!! Archive: metadata not moved to %1: %2")
                         .arg(target, moved.TraceText()));
            return {};
        }
        return target;
    }
    // No metadata file: the document had its defaults; they are written beside the archive.
    try {
        const bool bReadOnly = io_Metadata.ReadOnly();
        io_Metadata.Load(m_StrFolder + QLatin1Char('/') + MetadataShortName(i_StrArchivePath),
                         false);
        io_Metadata.SetReadOnly(bReadOnly);
        if (TOutcome saved = io_Metadata.Save(); !saved) {
            QynTrace(QStringLiteral("!!! Archive: metadata not written to %1: %2")
                         .arg(target, saved.TraceText()));
            return {};
        }
        return QFileInfo::exists(target) ? target : QString();
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!!"), e);
        return {};
    }
}

bool TSendArchive::ArchiveAndRemove(const QString &i_StrFileToKeep, const QString &i_StrTrayFile,
                                    const QString &i_StrExtension, TMyMetadata &io_Metadata,
                                    const IDSMPtr &i_DSM) const
{
    const QString archived = Archive(i_StrFileToKeep, i_StrTrayFile, i_StrExtension, io_Metadata);
    const TOutcome left = archived.isEmpty() ? TOutcome::Failed(QStringLiteral("not archived"))
                                             : qynSystem::ForceDeleteFile(i_StrTrayFile);
    const bool bLeftTray = left.Ok();
    if (!archived.isEmpty() && !bLeftTray) {
        // The document must not be both archived and half in its tray: undo the archive.
        const QFileInfo tray(i_StrTrayFile);
        if (TOutcome putBack = io_Metadata.SaveAs(tray.fileName(), tray.path()); !putBack)
            QynTrace(QStringLiteral("!!! Archive: metadata of %1 not put back: %2")
                         .arg(i_StrTrayFile, putBack.TraceText()));
        if (!QFile::remove(archived))
            QynTrace(QStringLiteral("!!! Archive: %1 left in the archive").arg(archived));
        QynTrace(QStringLiteral("Archive: %1 could not leave its tray: %2")
                     .arg(i_StrTrayFile, left.TraceText()));
    }
    if (!bLeftTray) {
        // A failed archive was traced with its reason; a tray file that stays is told with it.
        const QString text = TMessageFormat::Fill(
            qynTr("Le document %s a été envoyé mais n'a pas pu être archivé : il reste dans sa "
                  "bannette."),
            {QFileInfo(i_StrTrayFile).fileName()});
        TqynDialog::Error(archived.isEmpty() ? text : left.Told(text));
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
