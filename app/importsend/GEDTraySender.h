#pragma once

// The send of the document-management tray, run by the journal send unless it was aborted:
// every file of the tray goes with its own metadata fields through the document-management
// server (TIFF renderings converted to PDF/A, the rendering itself when that fails; read-only
// documents as their source; other files as they are), is archived under "GED" and leaves the
// tray (TSendAttempt). No size check, no intermediate ping, no summary.

#include "app/acquire/SendContext.h"

#include <QDateTime>

class IImportSendUI;
class ISendServer;
class TQynNotifier;
class TSendRecord;
class TSupportedFileTables;

class TGEDTraySender
{
public:
    TGEDTraySender(const TSendContext &i_Context, ISendServer &zeServerGED,
                   const TSupportedFileTables &i_Tables, IImportSendUI &zeUI,
                   TQynNotifier *zeNotifier, TSendRecord *zeSendRecord = nullptr);

    // The number of documents sent.
    int SendGEDTray();
    // Whether the routine itself gives the end-of-send notice (on by default); off when it runs
    // as the end of the journal send, which gives one notice for the whole send.
    void SetEndNotice(bool i_bOn) { m_bEndNotice = i_bOn; }
    // Documents sent so far (also after an exception).
    int Sent() const { return m_iSent; }
    // The token check before the first upload failed: the routine stopped; the caller restarts.
    bool LoginLost() const { return m_bLoginLost; }

private:
    const TSendContext &m_Context;
    ISendServer &m_ServerGED;
    const TSupportedFileTables &m_Tables;
    IImportSendUI &m_UI;
    TQynNotifier *m_Notifier;
    // Acceptances are recorded there; its documents are never uploaded again.
    TSendRecord *m_SendRecord;
    bool m_bLoginLost = false;
    bool m_bEndNotice = true;
    int m_iSent = 0;
};
