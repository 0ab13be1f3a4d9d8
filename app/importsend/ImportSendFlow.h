#pragma once

// Import by drop and "Envoyer" over the main window's model, without widgets. A drop: taken
// anywhere over the main window while nothing else runs (TDropRule), into the current tray; a
// drop on the trash, or while the trash is the current tray, goes to the unfiled tray; each
// accepted file becomes a document of the tray's list and its counter grows. A send: the
// type-or-folder chooser closes, the open document is committed (the send does not start when that
// fails: the user is told), then the journal send and the document-management send; afterwards
// every tray is recounted from its folder and the unfiled tray is shown. The window's controller
// gives the user interface, the servers and the user.

#include "app/importsend/DropRule.h"
#include "app/importsend/FileImporter.h"
#include "app/importsend/JournalSender.h"
#include "scanning/SendConverter.h"

#include <QList>
#include <QUrl>
#include <functional>

class IImportSendUI;
class ISendServer;
class TActivity;
class TCompanySession;
class TQynNotifier;
class TSupportedFileTables;
class TTrayDocuments;
struct TSupportedFileHandlers;

class TImportSendFlow
{
public:
    // io_bEnvoiEnCours is the program's one "send running" flag. Everything given outlives
    // the flow.
    TImportSendFlow(TCompanySession &io_Session, TTrayDocuments &io_Documents,
                    const TSupportedFileTables &i_Tables, IImportSendUI &zeUI,
                    TQynNotifier *zeNotifier, bool &io_bEnvoiEnCours);

    // The import handlers, the read-only test and the send conversions of the file-type rows.
    void AddHandlers(TSupportedFileHandlers &io_Handlers);
    // The connected user: author of the PDF/A documents, default visibility of the
    // document-management documents dropped.
    void SetUser(const TSendIdentity &i_Identity, TGEDMetadata::TeDocumentAccess i_GEDAccess);
    // The accounting server and the document-management one (null: no such send). Not owned.
    void SetServers(ISendServer *zeServer, ISendServer *zeServerGED);
    // The window's activity: a drop waits for every step, an import and a send are steps of
    // their own. None: only the flow's own import and send are waited for. Not owned.
    void SetActivity(TActivity *io_Activity) { m_Activity = io_Activity; }
    // Called once for a taken drop that has to wait, with the names of its files and the
    // caption of the tray it goes to: the window tells the user it waits.
    void SetOnDropWaits(std::function<void(const QStringList &, const QString &)> i_OnDropWaits)
    {
        m_OnDropWaits = std::move(i_OnDropWaits);
    }
    // Run first by a send: closes the type-or-folder chooser.
    void SetCloseChooser(std::function<void()> i_CloseChooser)
    {
        m_CloseChooser = std::move(i_CloseChooser);
    }

    // Whether a drag of i_Urls may drop here (over the main window or not).
    bool AcceptsDrop(bool i_bOverWindow, bool i_bScanning, const QList<QUrl> &i_Urls) const;
    bool IsImporting() const { return m_bImporting; }
    // The drop itself (the caller checked AcceptsDrop); nothing without a current tray.
    // i_bOnTrash: the files were dropped on the trash button.
    TImportResult DropFiles(const QList<QUrl> &i_Urls, bool i_bOnTrash = false);

    // A drop the window took: the drag source was told the files are copied, so they are
    // imported, or the user is told why not. Kept, in drop order, until RunNextTakenDrop can
    // import it.
    void TakeDrop(const QList<QUrl> &i_Urls, bool i_bOnTrash);
    enum class TeTakenDrop
    {
        None,     // no drop waits
        Imported, // the first drop was imported (DropFiles)
        Waits,    // the first drop waits for the program: call again later
        Told,     // the first drop was given up and the user told why
    };
    // The first drop taken, as far as the program can take it now: it waits while an import, a
    // send or a scan (i_bScanning) runs, or any other step of the window's activity, and while
    // its company is still opening its trays; it is given up, with a notice naming its files,
    // when its company was left meanwhile or its tray is gone. It goes into the tray it was
    // dropped on (the unfiled tray for the trash), whatever tray is shown when it runs.
    TeTakenDrop RunNextTakenDrop(bool i_bScanning);
    bool HasTakenDrops() const { return !m_TakenDrops.isEmpty(); }

    // "Envoyer": the whole send (nothing when no company is open or no server was given).
    TSendOutcome BtnEnvoyerClick();

    TFileImporter &Importer() { return m_Importer; }

private:
    TCompanySession &m_Session;
    TTrayDocuments &m_Documents;
    const TSupportedFileTables &m_Tables;
    IImportSendUI &m_UI;
    TQynNotifier *m_Notifier;
    bool &m_bEnvoiEnCours;
    TSendConverter m_Converter;
    TFileImporter m_Importer;
    ISendServer *m_Server = nullptr;
    ISendServer *m_ServerGED = nullptr;
    std::function<void()> m_CloseChooser;
    std::function<void(const QStringList &, const QString &)> m_OnDropWaits;
    TActivity *m_Activity = nullptr;
    bool m_bImporting = false;
    struct TTakenDrop
    {
        QList<QUrl> Urls;
        bool bOnTrash = false;
        QString Company;    // CompanyKey() at the drop
        QString TrayFolder; // the tray it goes to; empty: the tray current when it runs
        bool bToldWaiting = false;
    };
    QList<TTakenDrop> m_TakenDrops;
    // Which company is open ("firm/company"); empty when none.
    QString CompanyKey() const;
    // i_bTrayGone: its tray cannot be shown any more; else its company was left.
    void TellDropGivenUp(const TTakenDrop &i_Drop, bool i_bTrayGone = false) const;
    // Whether something else runs that a taken drop must wait for.
    bool DropMustWait(bool i_bScanning) const;
    void TellDropWaits(TTakenDrop &io_Drop) const;
    // The index of the tray i_Drop goes to; -1 when it is gone.
    int TargetOf(const TTakenDrop &i_Drop) const;
};
