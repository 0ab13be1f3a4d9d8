/*
 * Sorts a failed file read or write into a small set of kinds and turns the kind into French text
 * for the user and English text for traces. Reading and Writing first look for the system's own
 * error words in the detail text. Only when none are found do they probe the path itself: name
 * lengths, existence, access rights, and free space for writes. OfErrno and OfDurable feed errno
 * values into the Writing path. The detail stays attached, so the user text can show it below the
 * reason.
 */
#include "foundation/FailureReason.h"

#include "foundation/QynTranslate.h"
#include "platform/files/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Below this, a write that failed is taken for a full disk.
constexpr qint64 kNearlyFull_bytes = 256 * 1024;
// The longest name one folder entry may have, in bytes (ext4, tmpfs, xfs...).
constexpr qsizetype kMaxNameBytes = 255;

// The kind the raw text names, when it carries the system's words for it (strerror texts, as
// libtiff, Qt and Ghostscript pass them on).
TeFailureKind KindOfText(const QString &i_StrDetail)
{
    // Each errno's strerror text is looked up at run time, so matching follows the process locale;
    // entries are tried in order and the first hit wins.
    static const struct
    {
        int Errno;
        TeFailureKind Kind;
    } known[] = {
        {ENOSPC, TeFailureKind::DiskFull},     {EDQUOT, TeFailureKind::DiskFull},
        {EACCES, TeFailureKind::NoPermission}, {EPERM, TeFailureKind::NoPermission},
        {EROFS, TeFailureKind::NoPermission},  {ENAMETOOLONG, TeFailureKind::NameTooLong},
        {ENOENT, TeFailureKind::MissingFile},
    };
    // A detail naming both "No space left" and "Permission denied" gives DiskFull, because ENOSPC
    // comes first.
    for (const auto &k : known) {
        if (i_StrDetail.contains(QString::fromLocal8Bit(std::strerror(k.Errno)),
                                 Qt::CaseInsensitive))
            return k.Kind;
    }
    return TeFailureKind::Other;
}

bool HasOverlongName(const QString &i_StrPath)
{
    // Each path part is measured in its encoded bytes, not in characters; a 200-letter name in
    // accented letters can exceed 255 bytes.
    for (const QString &part : QDir::cleanPath(i_StrPath).split(u'/', Qt::SkipEmptyParts))
        if (QFile::encodeName(part).size() > kMaxNameBytes)
            return true;
    return false;
}

// The nearest folder of i_StrPath that exists.
QString ExistingFolderOf(const QString &i_StrPath)
{
    // Walks up one parent at a time: for /a/b/c/f where only /a exists, it tries /a/b/c, then
    // /a/b, then settles on /a; at the root it stops even if the root is missing.
    QFileInfo folder(QFileInfo(i_StrPath).absolutePath());
    while (!folder.exists() && !folder.isRoot())
        folder.setFile(folder.absolutePath());
    return folder.absoluteFilePath();
}

} // namespace

TFailure TFailure::Reading(const QString &i_StrPath, const QString &i_StrDetail)
{
    TFailure failure{KindOfText(i_StrDetail), i_StrDetail};
    // Words found in the detail take precedence over anything the probes below would conclude.
    if (failure.Kind != TeFailureKind::Other)
        return failure;
    const QFileInfo info(i_StrPath);
    // Checked before existence, since an overlong name also makes the file look missing.
    if (HasOverlongName(i_StrPath))
        failure.Kind = TeFailureKind::NameTooLong;
    else if (!info.exists())
        failure.Kind = TeFailureKind::MissingFile;
    else if (::access(QFile::encodeName(i_StrPath).constData(), R_OK) != 0)
        failure.Kind = TeFailureKind::NoPermission;
    else if (info.isFile())
        failure.Kind = TeFailureKind::UnreadablePage; // there, but its content cannot be read
    return failure;
}

TFailure TFailure::Writing(const QString &i_StrPath, const QString &i_StrDetail)
{
    TFailure failure{KindOfText(i_StrDetail), i_StrDetail};
    if (failure.Kind != TeFailureKind::Other)
        return failure;
    const QString parent = QFileInfo(i_StrPath).absolutePath();
    if (HasOverlongName(i_StrPath)) {
        failure.Kind = TeFailureKind::NameTooLong;
    } else if (!QFileInfo(parent).isDir()) {
        failure.Kind = TeFailureKind::MissingFile;
    } else if (::access(QFile::encodeName(parent).constData(), W_OK) != 0 ||
               (QFileInfo::exists(i_StrPath) &&
                ::access(QFile::encodeName(i_StrPath).constData(), W_OK) != 0)) {
        failure.Kind = TeFailureKind::NoPermission;
    } else {
        // Free space is checked only after the path, folder and permission checks all pass, on the
        // filesystem of the nearest existing folder; under 256 KiB left counts as full.
        const QStorageInfo storage(ExistingFolderOf(i_StrPath));
        if (storage.isValid() && storage.bytesAvailable() < kNearlyFull_bytes)
            failure.Kind = TeFailureKind::DiskFull;
    }
    return failure;
}

TFailure TFailure::OfErrno(int i_iErrno, const QString &i_StrPath)
{
    const QString text = QString::fromLocal8Bit(std::strerror(i_iErrno));
    // The path is prefixed to the system text, but KindOfText still finds the strerror words
    // inside it, so known errnos are classified by text.
    return Writing(i_StrPath, i_StrPath.isEmpty() ? text : i_StrPath + QStringLiteral(": ") + text);
}

TFailure TFailure::OfDurable(const TDurableOutcome &i_Outcome)
{
    TFailure failure = OfErrno(i_Outcome.Errno, i_Outcome.Path);
    // Keeps the kind found from errno and path but replaces the detail with the outcome's own.
    failure.Detail = i_Outcome.Detail();
    return failure;
}

QString TFailure::Reason() const
{
    switch (Kind) {
    case TeFailureKind::MissingFile:
        return qynTr("Un fichier nécessaire est introuvable : il a peut-être été déplacé ou "
                     "supprimé.");
    case TeFailureKind::NoPermission:
        return qynTr("Le programme n'a pas le droit de lire ou d'écrire ce fichier ou son "
                     "dossier.");
    case TeFailureKind::DiskFull:
        return qynTr("Le disque est plein : libérez de la place puis recommencez.");
    case TeFailureKind::NameTooLong:
        return qynTr("Le nom du fichier est trop long : choisissez un nom plus court.");
    case TeFailureKind::UnreadablePage:
        return qynTr("Une page ne peut pas être lue : son fichier est peut-être endommagé.");
    case TeFailureKind::Other:
        break;
    }
    // Other, and any kind not listed, gets the generic message.
    return qynTr("Le fichier n'a pas pu être lu ou écrit.");
}

QString TFailure::UserText() const
{
    // A full disk shows only its advice; the technical detail is added for every other kind that
    // has one.
    if (Detail.isEmpty() || Kind == TeFailureKind::DiskFull)
        return Reason();
    return Reason() + u'\n' + qynTr("Détail technique : ") + Detail;
}

QString TFailure::TraceText() const
{
    // Names are picked by the kind's numeric value, so their order has to follow TeFailureKind's
    // order.
    static const char *const names[] = {"missing file",  "no permission",   "disk full",
                                        "name too long", "unreadable page", "other"};
    return QStringLiteral("%1: %2").arg(QLatin1String(names[static_cast<int>(Kind)]), Detail);
}
