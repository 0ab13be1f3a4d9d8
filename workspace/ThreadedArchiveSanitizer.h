#pragma once

// Deletes, on its own thread, the archived files last written before a limit and the folders
// this empties; the archive folder itself stays. Starts at construction, runs one pass; the
// destructor waits for its end. Touches nothing but files under the archive folder.

#include <QDateTime>
#include <QString>
#include <atomic>
#include <thread>

class TThreadedArchiveSanitizer
{
public:
    // i_OlderThan later than now is taken as now.
    TThreadedArchiveSanitizer(const QString &i_ArchiveDir, const QDateTime &i_OlderThan);
    ~TThreadedArchiveSanitizer();
    TThreadedArchiveSanitizer(const TThreadedArchiveSanitizer &) = delete;
    TThreadedArchiveSanitizer &operator=(const TThreadedArchiveSanitizer &) = delete;

    // now - i_ArchiveDepth days; a negative depth counts as 0.
    static QDateTime LimitFromDepth(int i_ArchiveDepth, const QDateTime &i_Now);
    // One synchronous pass (what the thread runs).
    static void Prune(const QString &i_ArchiveDir, const QDateTime &i_OlderThan);

    void WaitFor();
    bool Finished() const { return m_bFinished.load(); }

private:
    QString FArchiveDir;
    QDateTime FOlderThan;
    std::atomic<bool> m_bFinished{false};
    std::thread m_Thread;
};
