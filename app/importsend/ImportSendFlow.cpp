#include "app/importsend/ImportSendFlow.h"

#include "app/acquire/Activity.h"
#include "app/acquire/CompanySession.h"
#include "app/acquire/SendContext.h"
#include "app/acquire/SupportedFileTables.h"
#include "app/acquire/TrayDocuments.h"
#include "app/importsend/ImportSendUI.h"
#include "app/importsend/SendServer.h"
#include "foundation/MessageFormat.h"
#include "foundation/QynDialog.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynNotifier.h"
#include "foundation/QynTranslate.h"

TImportSendFlow::TImportSendFlow(TCompanySession &io_Session, TTrayDocuments &io_Documents,
                                 const TSupportedFileTables &i_Tables, IImportSendUI &zeUI,
                                 TQynNotifier *zeNotifier, bool &io_bEnvoiEnCours)
    : m_Session(io_Session)
    , m_Documents(io_Documents)
    , m_Tables(i_Tables)
    , m_UI(zeUI)
    , m_Notifier(zeNotifier)
    , m_bEnvoiEnCours(io_bEnvoiEnCours)
    , m_Converter(
          TSendIdentity{}, [this](const TQynProcessMessage *) { m_UI.ProcessMessages(); },
          [this] { return m_UI.IsAppClosing(); })
    , m_Importer(&zeUI, zeNotifier)
{
    m_Importer.SetRepository([this] { return m_Session.Repository(); });
}

void TImportSendFlow::AddHandlers(TSupportedFileHandlers &io_Handlers)
{
    m_Importer.AddImportHandlers(io_Handlers);
    io_Handlers.ConvertOnSend_BlackAndWhite = m_Converter.BlackAndWhiteHandler();
    io_Handlers.ConvertOnSend_Color = m_Converter.ColorHandler();
}

void TImportSendFlow::SetUser(const TSendIdentity &i_Identity,
                              TGEDMetadata::TeDocumentAccess i_GEDAccess)
{
    m_Converter.SetIdentity(i_Identity);
    m_Importer.SetMetadataDefaults({i_Identity.UserMail, i_GEDAccess});
}

void TImportSendFlow::SetServers(ISendServer *zeServer, ISendServer *zeServerGED)
{
    m_Server = zeServer;
    m_ServerGED = zeServerGED;
}

bool TImportSendFlow::AcceptsDrop(bool i_bOverWindow, bool i_bScanning,
                                  const QList<QUrl> &i_Urls) const
{
    TDropRule::TState state;
    state.bHasCurrentTray = m_Session.IsOpen() && m_Session.Current() != nullptr;
    state.bOverWindow = i_bOverWindow;
    state.bSending = m_bEnvoiEnCours;
    state.bScanning = i_bScanning;
    state.bImporting = m_bImporting;
    state.bEnding = m_Activity != nullptr && m_Activity->IsEnding();
    return TDropRule::Accepts(state, i_Urls);
}

TImportResult TImportSendFlow::DropFiles(const QList<QUrl> &i_Urls, bool i_bOnTrash)
{
    if (m_bImporting || m_bEnvoiEnCours || !m_Session.IsOpen() || m_Session.Current() == nullptr ||
        (m_Activity != nullptr && m_Activity->IsEnding()))
        return {};
    // A drop on the trash files its documents in the unfiled tray; when the current tray
    // cannot be left (the open document's edit could not be written, the user was told),
    // nothing is imported.
    if ((i_bOnTrash || m_Session.Current()->Kind == TrayKind::Trash) &&
        !m_Session.SetCurrentTray(m_Session.IndexOf(TrayKind::Unclassified)))
        return {};
    const int tray = m_Session.CurrentTray();
    if (tray < 0)
        return {};

    const TDropRule::TDroppedFiles dropped = TDropRule::Split(i_Urls);
    const TActivityScope step(m_Activity, TeActivity::Importing);
    m_bImporting = true;
    struct TEnd
    {
        bool &Importing;
        ~TEnd() { Importing = false; }
    } end{m_bImporting};
    // The tree and the views are changed once per file: they repaint once, after the last one,
    // also when the import throws.
    struct TViewsLock
    {
        IImportSendUI *UI;
        ~TViewsLock()
        {
            if (UI)
                UI->SetViewsLocked(false);
        }
    } lock{dropped.Files.isEmpty() ? nullptr : &m_UI};
    if (lock.UI)
        lock.UI->SetViewsLocked(true);
    const TImportResult result = m_Importer.ImportDroppedFiles(
        dropped.Files, m_Session.TrayFolder(tray), m_Session.SupportedFilesOf(tray),
        m_Session.IsCurrentGed(),
        [this, tray](const TImportedDocument &i_Doc) {
            // Counted as it is listed: the counter agrees with the list if a later file throws.
            m_Documents.AddFile(i_Doc.StrTrayFile);
            m_Session.AddToCount(tray, 1);
        },
        dropped.Refused);
    return result;
}

QString TImportSendFlow::CompanyKey() const
{
    return m_Session.IsOpen() ? m_Session.FirmId() + u'/' + m_Session.CompanyId() : QString();
}

void TImportSendFlow::TakeDrop(const QList<QUrl> &i_Urls, bool i_bOnTrash)
{
    QynTrace(QStringLiteral("drop taken%1: %2")
                 .arg(i_bOnTrash ? QStringLiteral(" on the trash") : QString(),
                      QUrl::toStringList(i_Urls).join(u' ')));
    // The tray is fixed now: a step running meanwhile (a send ends on the unfiled tray) may show
    // another one by the time the drop is imported.
    QString folder;
    if (const TrayInfo *current = m_Session.IsOpen() ? m_Session.Current() : nullptr) {
        const bool bUnfiled = i_bOnTrash || current->Kind == TrayKind::Trash;
        const int unfiled = m_Session.IndexOf(TrayKind::Unclassified);
        folder = bUnfiled ? (unfiled >= 0 ? m_Session.Trays().at(unfiled).FolderName : QString())
                          : current->FolderName;
    }
    m_TakenDrops.append({i_Urls, i_bOnTrash, CompanyKey(), folder});
}

bool TImportSendFlow::DropMustWait(bool i_bScanning) const
{
    return m_bImporting || m_bEnvoiEnCours || i_bScanning ||
           (m_Activity != nullptr && !m_Activity->MayImportDrop());
}

int TImportSendFlow::TargetOf(const TTakenDrop &i_Drop) const
{
    return i_Drop.TrayFolder.isEmpty() ? m_Session.CurrentTray()
                                       : m_Session.IndexOfFolder(i_Drop.TrayFolder);
}

void TImportSendFlow::TellDropWaits(TTakenDrop &io_Drop) const
{
    if (io_Drop.bToldWaiting || !m_OnDropWaits)
        return;
    io_Drop.bToldWaiting = true;
    QStringList names;
    for (const QUrl &url : io_Drop.Urls)
        names.append(url.fileName().isEmpty() ? url.toDisplayString() : url.fileName());
    const int tray = TargetOf(io_Drop);
    m_OnDropWaits(names, tray >= 0 ? m_Session.Trays().at(tray).Label : QString());
}

TImportSendFlow::TeTakenDrop TImportSendFlow::RunNextTakenDrop(bool i_bScanning)
{
    if (m_TakenDrops.isEmpty())
        return TeTakenDrop::None;
    // The drop was taken at a moment when nothing else ran; what started since (a click
    // handled before it, or its own import's message pump) ends first.
    if (DropMustWait(i_bScanning)) {
        TellDropWaits(m_TakenDrops.first());
        return TeTakenDrop::Waits;
    }
    if (CompanyKey().isEmpty() || CompanyKey() != m_TakenDrops.first().Company) {
        const TTakenDrop drop = m_TakenDrops.takeFirst();
        QynTrace(QStringLiteral("dropped files given up, their company %1 was left: %2")
                     .arg(drop.Company, QUrl::toStringList(drop.Urls).join(u' ')));
        TellDropGivenUp(drop);
        return TeTakenDrop::Told;
    }
    // The company is opened again (chosen once more): its trays come at the end of the opening.
    if (m_Session.Current() == nullptr) {
        TellDropWaits(m_TakenDrops.first());
        return TeTakenDrop::Waits;
    }
    const TTakenDrop drop = m_TakenDrops.takeFirst();
    const int tray = TargetOf(drop);
    // Shown before the import: the import lists its documents in the current tray. When the
    // shown tray cannot be left (its open document's edit could not be written, the user was
    // told), the drop is not imported.
    if (tray < 0 || (tray != m_Session.CurrentTray() && !m_Session.SetCurrentTray(tray))) {
        QynTrace(QStringLiteral("dropped files given up, their tray %1 cannot be shown: %2")
                     .arg(drop.TrayFolder, QUrl::toStringList(drop.Urls).join(u' ')));
        TellDropGivenUp(drop, true);
        return TeTakenDrop::Told;
    }
    QynTrace(QStringLiteral("drop imported into tray %1").arg(m_Session.Current()->FolderName));
    // The import tells its refusals itself; the tray's view follows its model.
    (void)DropFiles(drop.Urls, drop.bOnTrash);
    return TeTakenDrop::Imported;
}

void TImportSendFlow::TellDropGivenUp(const TTakenDrop &i_Drop, bool i_bTrayGone) const
{
    if (m_Notifier == nullptr)
        return;
    QStringList names;
    for (const QUrl &url : i_Drop.Urls)
        names.append(url.fileName().isEmpty() ? url.toDisplayString() : url.fileName());
    QString message;
    if (i_bTrayGone)
        message = names.size() == 1
                      ? TMessageFormat::Fill(qynTr("Le fichier %s n'a pas été importé : la "
                                                   "bannette sur laquelle il a été déposé ne "
                                                   "peut plus être ouverte."),
                                             {names[0]})
                      : qynTr("Les fichiers suivants n'ont pas été importés : la bannette sur "
                              "laquelle ils ont été déposés ne peut plus être ouverte.") +
                            QLatin1Char('\n') + names.join(QStringLiteral(", ")) + QLatin1Char('.');
    else
        message = names.size() == 1
                      ? TMessageFormat::Fill(qynTr("Le fichier %s n'a pas été importé : le "
                                                   "dossier ouvert lors du dépôt a été fermé "
                                                   "avant que l'import ne commence."),
                                             {names[0]})
                      : qynTr("Les fichiers suivants n'ont pas été importés : le dossier ouvert "
                              "lors du dépôt a été fermé avant que l'import ne commence.") +
                            QLatin1Char('\n') + names.join(QStringLiteral(", ")) + QLatin1Char('.');
    m_Notifier->Warning(qynTr("Import de document(s)"), message);
}

TSendOutcome TImportSendFlow::BtnEnvoyerClick()
{
    if (m_bEnvoiEnCours || !m_Session.IsOpen() || m_Server == nullptr ||
        (m_Activity != nullptr && !m_Activity->MayStart()))
        return {};
    const TActivityScope step(m_Activity, TeActivity::Sending);
    if (m_CloseChooser)
        m_CloseChooser();
    // The edits of the open document go with the send, or the send waits for them.
    if (!m_Documents.CommitCurrent()) {
        QynTrace(QStringLiteral("!!! send refused: the current document could not be saved"));
        TqynDialog::Error(qynTr("Le document en cours n'a pas pu être enregistré : l'envoi n'a "
                                "pas eu lieu."));
        return {};
    }

    TJournalSender sender(m_Session.MakeSendContext(), *m_Server, m_ServerGED, m_Tables, m_UI,
                          m_Notifier, m_bEnvoiEnCours);
    // The open document is let go before the send: a later commit would otherwise write the
    // page references of a document the send archived, holding sources it released.
    // Committed just above: nothing is pending that could refuse.
    sender.SetOnSendStart([this] { (void)m_Documents.Forget(); });
    // Once the send ran, the trays are counted again from their folders and the unfiled tray
    // is shown, also when the send stopped on an exception.
    struct TAfterSend
    {
        TImportSendFlow &F;
        bool bRan = true;
        ~TAfterSend()
        {
            if (!bRan)
                return;
            F.m_Session.Recount();
            const int unfiled = F.m_Session.IndexOf(TrayKind::Unclassified);
            if (F.m_Session.CurrentTray() == unfiled)
                F.m_Documents.Reload();
            else
                F.m_Session.SetCurrentTray(unfiled);
        }
    } after{*this};
    const TSendOutcome outcome = sender.BtnEnvoyerClick();
    after.bRan = outcome.bConfirmed && !outcome.bRefused;
    return outcome;
}
