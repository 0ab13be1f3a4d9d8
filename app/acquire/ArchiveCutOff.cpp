#include "app/acquire/ArchiveCutOff.h"

#include <QDir>

QDateTime ArchiveCutOff::OlderThan(const QDateTime &i_Now, int i_ArchiveDepth_days)
{
    const qint64 days = i_ArchiveDepth_days > 0 ? i_ArchiveDepth_days : 0;
    // Hours, not calendar days: a daylight-saving change does not move the cut-off.
    return i_Now.addSecs(-days * 24 * 3600);
}

QString ArchiveCutOff::ArchiveRoot(const QString &i_WorkingDir)
{
    return QDir::cleanPath(i_WorkingDir + QStringLiteral("/Archivage"));
}
