#pragma once

// The company's record of what the platform accepted and the program has not finished with, so
// that a send cut short (a crash, a kill, a power cut) never uploads a document twice and never
// loses a count of the summary. It lives in the company's documents folder as
// "send-journal.json" (the name earlier versions gave it, so that what they left is read):
//   - each document the platform accepted and that is not archived yet: its tray file (relative
//     to the company folder) with the size and SHA-256 of its bytes when it was sent, its
//     archive sub-folder, the send's time and whether its stored source went instead of the
//     tray file;
//   - per journal (book), the documents accepted and not yet reported in a summary.
//
// The file is a log: its first line is the state when the log was opened (one JSON object),
// every later line one change (an acceptance, a document done with, a summary taken). Opening
// rewrites the state as one line (TDurableFile: written aside, synced, renamed over, folder
// synced), followed by the changes this version does not know; the file then stays open for
// appending, and a change (or a batch of them) is one write and one data sync, so that an
// acceptance reaches the disk within the shortest time after the server's answer. Changes made
// while the log is not open go into that opening rewrite. A last line cut short by a crash is a
// change that never reached the disk and is left out.
//
// A recorded document is finished (archived without a new upload) only while its tray file is
// the one that was sent: a tray file of another size or content under the same name is a new
// document, to be sent; the old record is then forgotten (its count stays owed).
//
// Every write checks every step; a write that fails leaves the record unchanged on the disk and
// says why (LastError), and the caller stops and tells the user (a document whose archiving
// cannot be recorded, RecordArchived, is traced only: it stays in the record, and the next
// opening of the company, finding it out of its tray, finishes it without an upload). What the
// change says happened all the same (the platform took a document or a summary): this process
// keeps the record's state as it should be, every later TSendRecord of the same file starts
// from it, and the next write rewrites the whole file from it. What is held that way is written
// again at the end of each send, when the company is left and at the end of the run (WriteHeld);
// only a program that ends before the disk takes a write again leaves the file behind what
// happened.
//
// The file is read with a bound and never taken for an empty record unless it is missing: one
// that is not a regular file, is larger than MaxFileSize, cannot be opened or read, or is
// damaged anywhere but in a last line cut short is not read at all, is left as it is, and
// nothing can be recorded in it (ReadRefusal). Fields and changes this version does not know
// (written by a later one) are kept as they are and written back with the rest.

#include "app/acquire/SendContext.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class TSendArchive;

class TSendRecord
{
public:
    static inline const QString FileName = QStringLiteral("send-journal.json");
    // Far above what thousands of documents waiting for their archive take.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

    // What a tray file was when it was sent.
    struct TIdentity
    {
        qint64 iSize = -1;
        QByteArray Sha256; // hex; empty when the file could not be read
        bool IsValid() const { return iSize >= 0 && !Sha256.isEmpty(); }
        bool operator==(const TIdentity &) const = default;
    };
    // Size and hash of a file's bytes; invalid when it cannot be read.
    static TIdentity IdentityOf(const QString &i_StrFile);

    struct TAccepted
    {
        QString StrTrayFile;  // relative to the company folder: "ACH/Facture.tif"
        QString StrSubFolder; // archive sub-folder: the journal id or "GED"
        QDateTime dtSend;     // the send's time, which names the archive
        bool bSource = false; // the stored source was sent (and is archived) for the tray file
        // A document of the document-management tray: its metadata is archived under the name
        // with the extension, and is read as document-management metadata.
        bool bGEDDocument = false;
        TIdentity Identity; // of the tray file when it was sent
        QJsonObject Extra;  // fields this version does not know, kept as they are
    };

    // Reads the record of a company folder (or takes the state this process holds for it); a
    // record that cannot be read is refused (ReadRefusal) and left as it is. Nothing is written
    // before the first change or Open().
    explicit TSendRecord(QString i_StrCompanyFolder);
    // Closes the log; a record left with nothing to remember is removed.
    ~TSendRecord();
    TSendRecord(const TSendRecord &) = delete;
    TSendRecord &operator=(const TSendRecord &) = delete;

    // Makes the log ready for changes (state rewritten, file open for appending). Every change
    // opens it when needed; a send opens it before its first upload, so that a record that
    // cannot be written stops the send before anything goes.
    TOutcome Open();
    // Why the record was not read (the system's text), for the "Détail technique" that follows
    // ReadRefusal().
    const QString &LastError() const { return m_StrLastError; }
    // Not empty when the file in place of the record is not read (not a regular file, too
    // large, unreadable, damaged): why, in French. Nothing can be recorded then.
    const QString &ReadRefusal() const { return m_StrReadRefusal; }
    // The record's file, for the user's message.
    const QString &FilePath() const { return m_StrFile; }

    // The platform accepted i_StrTrayFile (whose bytes were i_Identity when it was sent), to be
    // archived in i_Archive; i_StrBook (a journal id, empty for the document-management tray)
    // gets one more count to report. Fails when the record could not be written.
    TOutcome RecordAccepted(const QString &i_StrTrayFile, const TIdentity &i_Identity,
                            const TSendArchive &i_Archive, bool i_bSource,
                            const QString &i_StrBook);
    // The accepted document is archived and out of its tray (or is no longer the one sent).
    TOutcome RecordArchived(const QString &i_StrTrayFile);
    // The platform holds this tray file as it is now (same name, size and bytes).
    bool IsAccepted(const QString &i_StrTrayFile) const;
    const QList<TAccepted> &Accepted() const { return m_Accepted; }

    // Accepted documents not yet reported in a summary, per book.
    const QHash<QString, int> &Unsummarised() const { return m_Unsummarised; }
    // The server took a summary holding these counts: they are no longer owed.
    TOutcome RecordSummarised(const QHash<QString, int> &i_Counts);

    // Writes the whole state again when this process holds changes the file does not show (a
    // write failed since); nothing to do otherwise. The static form works on the record of a
    // company folder without reading it, the other on this record.
    TOutcome WriteHeld();
    static TOutcome WriteHeld(const QString &i_StrCompanyFolder);
    // The company folders whose record is behind what this process holds.
    static QStringList HeldFolders();

    // Archives every recorded document still in its tray as it was sent, without any upload
    // (the repository's references of each are released as by a send), and forgets those that
    // are done and those whose tray file is another document now. A document that cannot be
    // finished stays recorded and the user is told which and what to do. What was done is
    // recorded at the end in one write and one data sync (a kill before it only leaves entries
    // that the next call finds done again). Returns the tray files (full paths) that left their
    // trays.
    QStringList ArchiveAccepted(const TSendContext &i_Context);

private:
    enum class TeFinish
    {
        Done,     // archived and out of its tray
        Replaced, // the tray file is another document now: forget the record
        Left      // cannot be finished now (the user was told)
    };

    QString Relative(const QString &i_StrTrayFile) const;
    const TAccepted *Find(const QString &i_StrRelative) const;
    bool Matches(const TAccepted &i_Entry) const;
    // False for a change that does not belong in this record (a damaged entry).
    bool Apply(const QJsonObject &i_Change);
    // Changes made by this process (done-with changes may come in thousands; no change made
    // here mixes them with an acceptance of the same file).
    void ApplyAll(const QList<QJsonObject> &i_Changes);
    // The whole log as a rewrite leaves it: the state, then the changes this version does not
    // know, one a line.
    QByteArray StateText() const;
    // Appends changes (JSON lines) in one write and syncs their data.
    TOutcome Append(const QList<QJsonObject> &i_Changes);
    TOutcome Fail(const QString &i_StrWhat, int i_iErrno);
    TOutcome Fail(const QString &i_StrDetail);
    void Close();
    void Read();
    // Reads the whole file into o_Data; false with the refusal set when it cannot be read.
    bool ReadFile(QByteArray &o_Data);
    void Parse(const QByteArray &i_Data);
    // The file is not read: i_StrReason for the user, i_StrDetail as the last error.
    void Refuse(const QString &i_StrReason, const QString &i_StrDetail);
    // This process keeps the state: the file on the disk is behind it.
    void Hold() const;
    bool IsHeld() const;
    TeFinish FinishArchive(const TAccepted &i_Entry, const TSendContext &i_Context) const;

    QString m_StrCompanyFolder;
    QString m_StrFile;
    QList<TAccepted> m_Accepted;
    QHash<QString, int> m_Unsummarised;
    QJsonObject m_StateExtra;            // the state's fields this version does not know
    QList<QJsonObject> m_UnknownChanges; // changes this version does not know, in order
    // Open for appending; closed after a failed write, so that the next one rewrites the whole
    // state (a line cut short, or a change missing, never stays in the log).
    int m_Fd = -1;
    QString m_StrLastError;
    QString m_StrReadRefusal;
};
