#pragma once

// The company's record of what the platform accepted and the program has not finished with, so
// that a send cut short (a crash, a kill, a power cut) never uploads a document twice and never
// loses a count of the summary. It lives in the company's documents folder as
// "send-journal.json":
//   - each document the platform accepted and that is not archived yet: its tray file (relative
//     to the company folder), its archive sub-folder, the send's time and whether its stored
//     source went instead of the tray file;
//   - per journal (book), the documents accepted and not yet reported in a summary.
// Every change reaches the disk before the call returns (written aside, synced, renamed over,
// folder synced). An acceptance is recorded right after the server's answer and before
// anything else; the next send, or the next opening of the company, archives the recorded
// documents without uploading them (ArchiveAccepted), and the next summary of the company adds
// the recorded counts; they are cleared once the server took that summary.

#include "app/importsend/SendContext.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TSendArchive;

class TSendJournal
{
public:
    static inline const QString FileName = QStringLiteral("send-journal.json");

    struct TAccepted
    {
        QString StrTrayFile;  // relative to the company folder: "ACH/Facture.tif"
        QString StrSubFolder; // archive sub-folder: the journal id or "GED"
        QDateTime dtSend;     // the send's time, which names the archive
        bool bSource = false; // the stored source was sent (and is archived) for the tray file
        bool bWithExtension = false; // archived metadata named with the document's extension
    };

    // Reads the journal of a company folder; an unreadable journal is kept aside (never
    // overwritten) and the record starts empty.
    explicit TSendJournal(QString i_StrCompanyFolder);

    // The platform accepted i_StrTrayFile, to be archived in i_Archive; i_StrBook (a journal
    // id, empty for the document-management tray) gets one more count to report. False when
    // the record could not be written (traced).
    bool RecordAccepted(const QString &i_StrTrayFile, const TSendArchive &i_Archive, bool i_bSource,
                        const QString &i_StrBook);
    // The accepted document is archived and out of its tray.
    bool RecordArchived(const QString &i_StrTrayFile);
    bool IsAccepted(const QString &i_StrTrayFile) const;
    const QList<TAccepted> &Accepted() const { return m_Accepted; }

    // Accepted documents not yet reported in a summary, per book.
    const QHash<QString, int> &Unsummarised() const { return m_Unsummarised; }
    // The server took a summary holding these counts: they are no longer owed.
    bool RecordSummarised(const QHash<QString, int> &i_Counts);

    // Archives every recorded document still in its tray, without any upload (the repository's
    // references of each are released as by a send), and forgets those that are done. Returns
    // the tray files (full paths) that left their trays.
    QStringList ArchiveAccepted(const TSendContext &i_Context);

private:
    QString Relative(const QString &i_StrTrayFile) const;
    bool Write() const;
    // A recorded document whose archive was cut short: true once it is archived and out of
    // its tray.
    bool FinishArchive(const TAccepted &i_Entry, const TSendContext &i_Context) const;

    QString m_StrCompanyFolder;
    QString m_StrFile;
    QList<TAccepted> m_Accepted;
    QHash<QString, int> m_Unsummarised;
};
