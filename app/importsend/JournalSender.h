#pragma once

// The send of the journal trays ("Envoyer"): after the user's confirmation, every document of
// the journal trays is checked (present, readable, below 90,000,000 bytes; for a read-only
// document its source file too), then sent one by one (TSendAttempt: uploaded, archived and
// removed from its tray); one summary request reports the per-journal counts; then the
// document-management tray is sent unless the user aborted. Every acceptance is recorded in the
// company's send record first: the documents an earlier run had sent but not archived are
// archived at the start without a new upload, and the counts it had not reported go into this
// send's summary (which is also posted when only such counts are owed). Dialogs go through
// TqynDialog, notices through the notifier, windows and panels through IImportSendUI, requests
// through the send servers. The program's "send running" flag is set for the whole send.

#include "app/acquire/MainWindowTypes.h"
#include "app/acquire/SendContext.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

class IImportSendUI;
class ISendServer;
class TQynNotifier;
class TSendRecord;
class TSupportedFileTables;

// What one click on "Envoyer" did.
struct [[nodiscard]] TSendOutcome
{
    bool bConfirmed = false; // the user answered Yes
    bool bRefused = false;   // the size check refused the send
    bool bAborted = false;   // "Abandonner", or the login was lost before the first upload
    bool bLoginLost = false; // the token check failed: the program restarts
    int iSent = 0;           // journal documents sent
    int iNotOk = 0;          // journal documents given up
    bool bSummarySent = false;
    // The send record could not be written (the user was told): nothing more went out.
    bool bSendRecordFailed = false;
    int iGEDSent = -1; // documents of the document-management tray sent; -1 when not run
};

class TJournalSender
{
public:
    static constexpr qint64 MaxFileSize = 90000000;
    static constexpr int PingEvery = 30;

    // io_bEnvoiEnCours is the program's one "send running" flag (the hourly ping and the
    // processing panel read it); zeServerGED may be null (no document-management send).
    TJournalSender(TSendContext i_Context, ISendServer &zeServer, ISendServer *zeServerGED,
                   const TSupportedFileTables &i_Tables, IImportSendUI &zeUI,
                   TQynNotifier *zeNotifier, bool &io_bEnvoiEnCours);
    ~TJournalSender();

    // Run once the user confirmed and the size check passed, before anything is sent (the
    // window lets go of the open document, whose files the send may archive).
    void SetOnSendStart(std::function<void()> i_OnSendStart)
    {
        m_OnSendStart = std::move(i_OnSendStart);
    }

    // The question, then the whole send. The caller recounts the trays and shows the unfiled
    // tray afterwards.
    TSendOutcome BtnEnvoyerClick();

    // The journal trays' files (".tif", ".tiff", ".pdf"), tray by tray, each sorted by name.
    void ListFilesToSend(QList<TSMyInfoFile> *i_List) const;
    // Names (without folder) of the files the size check refuses.
    QStringList RefusedBySize(const QList<TSMyInfoFile> &i_List) const;
    // Exists, can be read and is below MaxFileSize.
    static bool IsSendable(const QString &i_StrFile);

private:
    // Opens the send record (false, and the user told, when it cannot be written), finishes
    // what an earlier run left (TSendRecord) and leaves out of i_List what it archived or could
    // not archive; the counts it owes join the books' counts.
    bool TakeOverEarlierRun(QList<TSMyInfoFile> &io_List);
    void SendList(const QList<TSMyInfoFile> &i_List, TSendOutcome &io_Outcome);
    bool HasCountsToReport() const;
    // Posts the summary until it is taken, the user gives up, or the login is found lost.
    void SendSummary(TSendOutcome &io_Outcome);
    // The journal forgets the counts just posted; false (the user told) when it cannot.
    bool RecordSummarised();
    // Writes what the send record holds after a failed write; the user is told when it still
    // cannot be written (unless the send stopped for the record already).
    void WriteHeldRecord(const TSendOutcome &i_Outcome);

    TSendContext m_Context;
    ISendServer &m_Server;
    ISendServer *m_ServerGED;
    const TSupportedFileTables &m_Tables;
    IImportSendUI &m_UI;
    TQynNotifier *m_Notifier;
    bool &m_bEnvoiEnCours;
    QDateTime m_dtSend;
    std::function<void()> m_OnSendStart;
    std::unique_ptr<TSendRecord> m_SendRecord;
};
