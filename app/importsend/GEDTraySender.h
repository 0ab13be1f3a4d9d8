#pragma once

// The send of the document-management tray, run by the journal send unless it was aborted:
// every file of the tray goes with its own metadata fields through the document-management
// client (TIFF renderings converted to PDF/A, the rendering itself when that fails; read-only
// documents as their source; other files as they are), is archived under "GED" and leaves the
// tray. No size check, no intermediate ping, no summary.

#include "app/importsend/SendContext.h"

#include <QDateTime>

class IRoadUserInterface;
class TFrmREST;
class TQynNotifier;
class TSupportedFileTables;

class TGEDTraySender
{
public:
    TGEDTraySender(const TSendContext &i_Context, TFrmREST &zeRest, TFrmREST &zeRestGED,
                   const TSupportedFileTables &i_Tables, IRoadUserInterface &zeUI,
                   TQynNotifier *zeNotifier);

    // The number of documents sent.
    int SendGEDTray();
    // The token check before the first upload failed: the routine stopped; the caller restarts.
    bool LoginLost() const { return m_bLoginLost; }

private:
    // Attempts until sent, ignored or aborted; true when sent. Sets o_bAbort on "Abandonner".
    bool SendOne(const QString &i_StrTrayFile, int i_Index, bool &o_bAbort);

    const TSendContext &m_Context;
    TFrmREST &m_Rest;
    TFrmREST &m_RestGED;
    const TSupportedFileTables &m_Tables;
    IRoadUserInterface &m_UI;
    TQynNotifier *m_Notifier;
    QDateTime m_dtSend;
    bool m_bRestartAsked = false;
    bool m_bLoginLost = false;
};
