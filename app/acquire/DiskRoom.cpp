/*
 * Checks that a folder's volume has room for a write before scanning or editing starts. Check
 * reports a DiskFull failure only when the volume reports fewer free bytes than needed; an unknown
 * or unready volume passes. Ask traces that failure, shows it under a lead sentence and answers
 * false.
 */
#include "app/acquire/DiskRoom.h"

#include "foundation/QynDialog.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynTranslate.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace {

// The references, metadata and temporary names that go with any write.
constexpr qint64 kSmallFiles = 1024 * 1024;

} // namespace

qint64 DiskRoom::ForEditOf(const QString &i_StrFile)
{
    // A 3 MB file asks for 3 MB plus 1 MiB; a missing file gives size 0, so only 1 MiB.
    return QFileInfo(i_StrFile).size() + kSmallFiles;
}

std::optional<TFailure> DiskRoom::Check(const QString &i_StrFolder, qint64 i_iBytes)
{
    const QStorageInfo storage(i_StrFolder);
    // When free space cannot be read, the write is not blocked.
    if (!storage.isValid() || !storage.isReady())
        return std::nullopt;
    const qint64 available = storage.bytesAvailable();
    // Exactly as many free bytes as needed still passes.
    if (available < 0 || available >= i_iBytes)
        return std::nullopt;
    return TFailure::Of(TeFailureKind::DiskFull, QStringLiteral("%1: %2 bytes free, %3 needed")
                                                     .arg(i_StrFolder)
                                                     .arg(available)
                                                     .arg(i_iBytes));
}

bool DiskRoom::Ask(const QString &i_StrLead, const QString &i_StrFolder, qint64 i_iBytes)
{
    const std::optional<TFailure> full = Check(i_StrFolder, i_iBytes);
    if (!full)
        return true;
    QynTrace(QStringLiteral("!!! %1").arg(full->TraceText()));
    TqynDialog::Error(i_StrLead + u'\n' + full->UserText());
    return false;
}

QString DiskRoom::ScanLead()
{
    return qynTr("La numérisation ne peut pas commencer.");
}

QString DiskRoom::EditLead()
{
    return qynTr("La modification ne peut pas commencer.");
}
