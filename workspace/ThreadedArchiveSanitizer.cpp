/*
 * Prunes an archive folder on a worker thread started by the constructor. The destructor joins
 * that thread, and Finished reports when the pass is over.
 */
#include "workspace/ThreadedArchiveSanitizer.h"

#include "foundation/QynFileTracer.h"
#include "foundation/qynFile.h"

#include <QFileInfo>
#include <exception>

TThreadedArchiveSanitizer::TThreadedArchiveSanitizer(const QString &i_ArchiveDir,
                                                     const QDateTime &i_OlderThan)
    : FArchiveDir(i_ArchiveDir)
    , FOlderThan(i_OlderThan)
{
    const QDateTime now = QDateTime::currentDateTime();
    // An invalid limit also becomes now, so a bad date never stops the pass.
    if (!FOlderThan.isValid() || FOlderThan > now)
        FOlderThan = now;
    // The thread starts last and reads FArchiveDir and FOlderThan, which are declared before
    // m_Thread and so are already set.
    m_Thread = std::thread([this] {
        Prune(FArchiveDir, FOlderThan);
        m_bFinished = true;
    });
}

TThreadedArchiveSanitizer::~TThreadedArchiveSanitizer()
{
    // Joining here keeps the thread from outliving the members it reads.
    WaitFor();
}

void TThreadedArchiveSanitizer::WaitFor()
{
    if (m_Thread.joinable())
        m_Thread.join();
}

QDateTime TThreadedArchiveSanitizer::LimitFromDepth(int i_ArchiveDepth, const QDateTime &i_Now)
{
    const qint64 days = i_ArchiveDepth < 0 ? 0 : i_ArchiveDepth;
    // Example: a depth of 7 moves back 604800 seconds. The qint64 product avoids int overflow for
    // large depths.
    return i_Now.addSecs(-days * 24 * 3600);
}

void TThreadedArchiveSanitizer::Prune(const QString &i_ArchiveDir, const QDateTime &i_OlderThan)
{
    try {
        // A missing or non-folder path ends the pass silently.
        if (i_ArchiveDir.isEmpty() || !QFileInfo(i_ArchiveDir).isDir())
            return;
        TqynFile::RecurseDeleteDirectoryContent(i_ArchiveDir, i_OlderThan, true);
    } catch (const std::exception &e) {
        // Archives past their age stay for the next pruning: nothing is lost.
        QynTraceExc(QStringLiteral("!!! archive pruning"), e);
    }
}
