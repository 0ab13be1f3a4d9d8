#pragma once

// Import by drop and "Envoyer" in the main window: the drop anywhere on the window of files
// offered by another program (into the current tray; on the trash, into the unfiled tray), the
// "Envoyer" button, the two progress panels (cyProgPanDragNDrop, cyProgPanEnvoi), the
// server-error window in retry mode and the busy state. The flows are TImportSendFlow's over
// the model; this controller is their user interface. The REST clients come after the window:
// SetServers hands them over.

#include "app/importsend/ImportSendFlow.h"
#include "app/importsend/ImportSendUI.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

class QWidget;
class IAcquireBusy;
class IAcquireAreas;
class IServerResponseView;
class TQynCyProgressionPanel;
class TQynNotifier;
class TUserInfo;
struct TAcquireModel;
struct TAcquireSendState;
struct TDocumentAreaUi;
struct TProgressUi;
struct TTopBarUi;

struct TImportSendServices
{
    IAcquireBusy *Busy = nullptr;
    IAcquireAreas *Areas = nullptr;
    TQynNotifier *Notifier = nullptr;
    // Owner of the server-error window; takes the drops of files.
    QWidget *Window = nullptr;
    // The trash button: files dropped on it go to the unfiled tray.
    QWidget *Trash = nullptr;
    // Makes the server-error window in retry mode over its owner; none: every failed upload
    // counts as "Ignorer".
    std::function<std::unique_ptr<IServerResponseView>(QWidget *i_Owner)> MakeServerErrorWindow;
    std::function<void()> CloseChooser;
    std::function<void()> ShowTrayMode;
    std::function<bool()> IsScanning;
    std::function<void()> ProcessMessages;
    std::function<bool()> IsAppClosing;
};

class TImportSendController : public QObject, public IImportSendUI
{
    Q_OBJECT
public:
    // io_Send holds the program's one "send running" flag.
    TImportSendController(TTopBarUi &i_Top, TDocumentAreaUi &i_Area, TProgressUi &i_Progress,
                          TAcquireModel &io_Model, TAcquireSendState &io_Send,
                          TImportSendServices i_Services, QObject *i_Parent = nullptr);
    ~TImportSendController() override;

    // The import handlers and send conversions of the file-type rows.
    void AddHandlers();
    // The accounting and document-management servers (null: none). Not owned.
    void SetServers(ISendServer *zeServer, ISendServer *zeServerGED);
    // The connected user: author of the sent PDF/A, defaults of dropped documents.
    void SetUser(const TUserInfo &i_User, TGEDMetadata::TeDocumentAccess i_GEDAccess);

    // "Envoyer".
    void BtnEnvoyerClick();
    // A drop of i_Urls on the window (WMDropFiles); i_bOnTrash: on the trash button. Imported
    // once nothing else runs (or the user told why not).
    void WMDropFiles(const QList<QUrl> &i_Urls, bool i_bOnTrash = false);

    TImportSendFlow &Flow() { return m_Flow; }

    // IImportSendUI
    IServerResponseView *ServerErrorWindow() override;
    void ProgressOpen(TeProgressPanel i_ePanel, const QString &i_StrCaption, int i_iMax) override;
    void ProgressStep(TeProgressPanel i_ePanel, const QString &i_StrCaption) override;
    void ProgressCaption(TeProgressPanel i_ePanel, const QString &i_StrCaption) override;
    void ProgressClose(TeProgressPanel i_ePanel) override;
    void BeginBusy() override;
    void EndBusy() override;
    void SetViewsLocked(bool i_bLocked) override;
    void ProcessMessages() override;
    bool IsAppClosing() override;
    bool IsImportCancelled() override { return m_bImportCancelled; }

protected:
    bool eventFilter(QObject *i_Watched, QEvent *i_Event) override;

private:
    TQynCyProgressionPanel *Panel(TeProgressPanel i_ePanel) const;
    bool IsOverWindow(const QObject *i_Watched) const;
    bool IsOverTrash(const QWidget *i_Receiver, QPointF i_Pos) const;
    bool IsScanning() const { return m_Services.IsScanning && m_Services.IsScanning(); }
    // Imports the drops taken, in order, as far as the program can now; a drop that must wait
    // is tried again shortly.
    void RunTakenDrops();
    // A taken drop waits for the step running: the user is told which files and where.
    void TellDropWaits(const QStringList &i_Names, const QString &i_StrTray);

    TTopBarUi &m_Top;
    TDocumentAreaUi &m_Area;
    TProgressUi &m_Progress;
    TAcquireModel &m_Model;
    TAcquireSendState &m_Send;
    TImportSendServices m_Services;
    TImportSendFlow m_Flow;
    std::unique_ptr<IServerResponseView> m_ServerErrorWindow;
    int m_iBusy = 0;
    bool m_bImportCancelled = false;
    // The addresses the drag over the window offers, read as it entered, and whether the last
    // answer to it took them (the drag source then counts the drop as copied).
    QList<QUrl> m_DragUrls;
    bool m_bDragTaken = false;
    QTimer m_TakenDropRetry;
};
