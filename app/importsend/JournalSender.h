#pragma once

// The send of the journal trays ("Envoyer"): after the user's confirmation, every document of
// the journal trays is checked (present, readable, below 90,000,000 bytes; for a read-only
// document its source file too), turned into its file to send, uploaded, archived and removed
// from its tray; one summary request reports the per-journal counts; then the
// document-management tray is sent unless the user aborted. Dialogs go through TqynDialog,
// notices through the notifier, windows and panels through IRoadUserInterface.

#include "app/acquire/MainWindowTypes.h"
#include "app/importsend/SendContext.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

class IRoadUserInterface;
class TFrmREST;
class TQynNotifier;
class TSupportedFileTables;

// What one click on "Envoyer" did.
struct TSendOutcome
{
    bool bConfirmed = false; // the user answered Yes
    bool bRefused = false;   // the size check refused the send
    bool bAborted = false;   // "Abandonner", or the login was lost before the first upload
    bool bLoginLost = false; // the token check failed: the program restarts
    int iSent = 0;           // journal documents sent
    int iNotOk = 0;          // journal documents given up
    bool bSummarySent = false;
    int iGEDSent = -1; // documents of the document-management tray sent; -1 when not run
};

class TJournalSender
{
public:
    static constexpr qint64 MaxFileSize = 90000000;
    static constexpr int PingEvery = 30;

    TJournalSender(TSendContext i_Context, TFrmREST &zeRest, TFrmREST *zeRestGED,
                   const TSupportedFileTables &i_Tables, IRoadUserInterface &zeUI,
                   TQynNotifier *zeNotifier);

    // The question, then the whole send. The caller recounts the trays and shows the unfiled
    // tray afterwards.
    TSendOutcome BtnEnvoyerClick();

    // The journal trays' files (".tif", ".tiff", ".pdf"), tray by tray, each sorted by name.
    void ListFilesToSend(QList<TSMyInfoFile> *i_List) const;
    // Names (without folder) of the files the size check refuses.
    QStringList RefusedBySize(const QList<TSMyInfoFile> &i_List) const;
    // Exists, can be read and is below MaxFileSize.
    static bool IsSendable(const QString &i_StrFile);

    // m_bEnvoiEnCours: true while a send runs (the hourly ping skips its tick).
    bool IsSending() const { return m_bEnvoiEnCours; }

private:
    void SendList(const QList<TSMyInfoFile> &i_List, TSendOutcome &io_Outcome);
    // One document: attempts until sent, given up or aborted. Returns the last dialog result.
    int SendOne(const TSMyInfoFile &i_Info, int i_Index, TSendOutcome &io_Outcome);
    void SendSummary(TSendOutcome &io_Outcome);

    TSendContext m_Context;
    TFrmREST &m_Rest;
    TFrmREST *m_RestGED;
    const TSupportedFileTables &m_Tables;
    IRoadUserInterface &m_UI;
    TQynNotifier *m_Notifier;
    QDateTime m_dtSend;
    bool m_bEnvoiEnCours = false;
    bool m_bRestartAsked = false;
    // The login is checked before the first upload of a send, also when the first documents
    // failed their conversion and were skipped.
    bool m_bUploadTried = false;
};
