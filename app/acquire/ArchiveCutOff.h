#pragma once

#include <QDateTime>
#include <QString>

// Where the archive lies and from when on archived files are kept.
class ArchiveCutOff
{
public:
    // i_Now less 24 x depth hours; a negative depth counts as 0 (it would otherwise put the
    // cut-off in the future and prune everything).
    static QDateTime OlderThan(const QDateTime &i_Now, int i_ArchiveDepth_days);

    // The archive root below the working folder.
    static QString ArchiveRoot(const QString &i_WorkingDir);
};
