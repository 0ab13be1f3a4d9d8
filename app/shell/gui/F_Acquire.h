#pragma once

// The working window of the program: created hidden at start-up, shown by the login window
// once the user is logged in, closed to end the program. This unit assembles the window: the
// model (TAcquireModel: company session, tray documents, page images, file-type tables), one
// controller per region, each given the model, its region and the services it uses, and the
// frame's own duties (showing, closing and destruction, keyboard and mouse-wheel routing, the
// hourly keep-alive ping, the area switches, the help and configuration buttons):
//   AcquireBusyController      progress panels, locked views, processing panel
//   AcquireTrayController      the tray column
//   AcquireSelectionController firm and company choice with its popup
//   AcquireDocumentController  the document tree, the views, rotation
//   AcquireMetadataController  the metadata panels and the type-or-folder chooser
//   AcquireScanController      scanning into the trays, the scanner set-up
// A flow adds its own controller here and registers its file-type handlers (on the model's
// tables) and its context-menu items (on TTreeCommands) in its constructor; the tables are
// built once every controller exists.

#include "app/acquire/CloseGuard.h"
#include "app/acquire/ForwardingPage.h"
#include "app/acquire/KeepAlivePing.h"
#include "app/acquire/MainWindowServer.h"
#include "app/acquire/gui/AcquireServices.h"
#include "app/acquire/gui/AcquireState.h"
#include "app/acquire/gui/AcquireUi.h"
#include "workspace/GED_Data.h"
#include "workspace/MetadataDefaults.h"

#include <QEvent>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QInputEvent;
class QTreeWidgetItem;
class TDMS;
class TQynNotifier;
class TQynTrayNotifier;
class TQynWindow;
class TWorkspaceManager;
class TThreadedArchiveSanitizer;
class TThumbSizeManager;
class TSupportedFileTables;
class TGEDDocTypeList;
class TGEDFolderList;
class TGEDMetadata;
class TGEDChooserTrees;
class TAcquireMetadataController;
class TAcquireTransferController;
class TAcquireScanController;
class TScanEngine;
struct TSConfigNumerisation;
namespace scanner {
struct ScanRequest;
enum class FeederPaper;
} // namespace scanner
class TAcquireEditController;
class TAccountingDocMetadata;
class TSkinFileTypePictures;
class TQynSizeConstraints;
class TAcquireBusyController;
class TAcquireTrayController;
class TAcquireSelectionController;
class TAcquireDocumentController;
class TImportSendController;
class IServerResponseView;
class ISendServer;
class TTreeCommands;
struct TAcquireModel;

// What the window borrows from the program: the REST clients (through an adapter), the data
// module's tables, and the hooks of the scanner set-up and configuration window.
struct TAcquireServices
{
    std::shared_ptr<IMainWindowServer> Server;
    TDMS *Dms = nullptr; // nullptr: the program's DMS
    // Replaces the selection of the configured scanner (window pictures); answers whether a
    // scanner was found.
    std::function<bool()> SetUpScanner;
    // The scanner engine; nullptr: gScanEngine (none outside the program).
    TScanEngine *ScanEngine = nullptr;
    // The scan settings; nullptr: gConfigNumerisation.
    TSConfigNumerisation *ScanConfig = nullptr;
    // Last changes to a scan request before it goes to the scanner (tests).
    std::function<void(scanner::ScanRequest &)> AdjustScanRequest;
    // Replaces the scanner's feeder paper sensor (tests: a sensor the test device lacks).
    std::function<scanner::FeederPaper()> SenseFeederPaper;
    // Shows the scan configuration window modally; answers its modal result (1 for OK).
    std::function<int(QWidget *)> ShowScanConfiguration;
    // The working folder; empty: gWorkingDir.
    QString WorkingDir;
    // Archive depth in days; -1: read from the scan settings.
    int ArchiveDepth_days = -1;
    // Where notices go instead of the window's tray notifier (tests); not owned.
    TQynNotifier *Notifier = nullptr;
    // Makes the server-error window in retry mode over the window (sends).
    std::function<std::unique_ptr<IServerResponseView>(QWidget *)> MakeServerErrorWindow;
};

class TFrmAcquire : public QMainWindow, public IAcquireAreas
{
    Q_OBJECT
public:
    // Creation, at start-up while the window is hidden; starts the archive pruning.
    explicit TFrmAcquire(TAcquireServices i_Services, QWidget *i_Parent = nullptr);
    // Destruction: saves the current document, frees the workspace (which empties the trashes
    // only after a confirmed close), then waits for the archive pruning.
    ~TFrmAcquire() override;

    // Public interface.
    bool CanScan() const override { return m_State.Areas.FCanScan; }
    void SetCanScan(bool i_bValue) override;
    bool CanSend() const override { return m_State.Areas.FCanSend; }
    void SetCanSend(bool i_bValue) override;
    bool CanClick() const override { return m_State.Areas.FCanClick; }
    void SetCanClick(bool i_bValue) override;
    TUserInfo &ConnectedUser() { return m_State.Account.FConnectedUser; }
    TQynNotifier *UINotifier() const;
    // The rich text of a firm's selection row.
    QString SetToRTFText(const QString &i_caption) const;

    // Shared with the flows of the window.
    TAcquireUi &Ui() { return m_Ui; }
    TAcquireState &State() { return m_State; }
    IMainWindowServer *Server() const { return m_Services.Server.get(); }
    TDMS *Dms() const { return m_Dms; }
    TAcquireModel &Model() { return *m_Model; }
    TTreeCommands &TreeCommands() { return *m_TreeCommands; }
    TWorkspaceManager &WorkspaceManager();
    TSupportedFileTables &SupportedFiles();
    TThumbSizeManager &ThumbSizeMgrClasseur() { return *FThumbSizeMgr_Classeur; }
    TThumbSizeManager &ThumbSizeMgrDocument() { return *FThumbSizeMgr_Document; }
    TGEDDocTypeList &GEDDocTypeList() { return *m_oGEDDocTypeList; }
    TGEDFolderList &GEDFolderList() { return *m_oGEDFolderList; }
    TQynSizeConstraints &PanSelectItemSizeConstraints() { return *FPanSelectItemSizeConstraints; }
    KeepAlivePing &PingTimer() { return *m_KeepAlive; }
    const CloseGuard &Guard() const { return m_CloseGuard; }
    QString WorkingDir() const;

    TAcquireBusyController &Busy() { return *m_Busy; }
    TAcquireTrayController &Trays() { return *m_Trays; }
    TAcquireSelectionController &Selection() { return *m_Selection; }
    TAcquireDocumentController &Documents() { return *m_Documents; }
    TAcquireMetadataController &Metadata() { return *m_Metadata; }
    TImportSendController &ImportSend() { return *m_ImportSend; }
    // The REST clients as the sends see them, created after the window (null: none).
    void SetSendServers(ISendServer *zeServer, ISendServer *zeServerGED);
    TAcquireTransferController &Transfer() { return *m_Transfer; }
    TAcquireScanController &Scan() { return *m_Scan; }
    TAcquireEditController &Edit() { return *m_Edit; }

    // Brings the window to the front (after the scanner's own dialogs).
    bool BringToFront();
    // Whether the application is closing (long loops stop then).
    bool IsAppClosing() const;
    // Whether an end was asked (a close or a signal): the current step stops at its next turn.
    // May be read from any thread.
    bool IsEndAsked() const;
    // Keeps the window alive during a long request.
    void ProcessMessages();

    // Handlers of the frame (also reached by tests).
    void btOnlineHelpClick();
    void SBConfigClick();
    void StartPingTimer(int i_Interval_ms);
    void TimerREST_ActionSTimer();
    // Answers whether the window may close, asking about the trashes when one holds documents.
    bool FormCloseQuery();
    // Closes as a confirmed close does, but asks nothing (the session is ending): the current
    // document is committed and the run ends; the trashes stay for the next run.
    void CloseWithoutQuestions();
    // Writes what is still to be written of the current document (its files only) as the
    // program ends; nothing waits on its outcome.
    void SaveCurrentDocumentAtEnd();

signals:
    // The window finished its show handler (firm and company choosers done).
    void Shown();

protected:
    void showEvent(QShowEvent *i_Event) override;
    void closeEvent(QCloseEvent *i_Event) override;
    bool eventFilter(QObject *i_Watched, QEvent *i_Event) override;

private:
    void ApplySkin();
    // The controllers, each given the model, its regions and its services.
    void CreateSelectionController();
    void CreateScanController();
    void CreateImportSendController();
    void CreateMetadataController(const QDateTime &i_Creation);
    // Deleting, moving to another tray, the threshold and unlocking.
    void CreateTransferController();
    void CreateEditController();
    void ConnectFrame();
    // What new documents' metadata take from the connected user: the mail, and the visibility
    // of a document-management document from the user's profile.
    TMetadataDefaults MetadataDefaults();
    void FormShow();
    void FormClose();
    // A close that came during a step goes on once every step has ended.
    void CloseAfterSteps();
    bool FormKeyDown(int i_Key, Qt::KeyboardModifiers i_Modifiers, QWidget *i_Focus);
    bool FormKeyPress(int i_Key, QWidget *i_Focus);
    bool FormMouseWheel(int i_Delta, const QPoint &i_ScreenPos);
    void ScrollOrFocusControl(QWidget *i_Control, int i_Amount);
    bool OwnsWidget(const QObject *i_Object) const;
    // Whether a key or wheel event is one already routed, climbing to a parent.
    bool IsPropagation(const QInputEvent *i_Event, QObject *i_Watched);

    TAcquireServices m_Services;
    TDMS *m_Dms = nullptr;
    TAcquireUi m_Ui;
    TAcquireState m_State;
    CloseGuard m_CloseGuard;
    // The help address carries the token: the desktop's opener gets a private page instead.
    TForwardingPage m_HelpPage;
    bool m_bShownOnce = false;
    bool m_bClosing = false;
    bool m_bCloseWaits = false; // a close came during a step: it goes on when the steps end
    bool m_bPingOwed = false;   // the ping's time came during a step
    // The last key or wheel event seen and where.
    struct RoutedEvent
    {
        const QEvent *Event = nullptr;
        QEvent::Type Type = QEvent::None;
        quint64 Timestamp = 0;
        QPointer<QWidget> Target;
    };
    RoutedEvent m_LastRouted;

    std::unique_ptr<TQynTrayNotifier> m_oNotifier;
    std::unique_ptr<TQynWindow> m_WindowSwitcher;
    // Before the model, whose file-type tables keep its pictures.
    std::unique_ptr<TSkinFileTypePictures> m_FileTypePictures;
    std::unique_ptr<TAcquireModel> m_Model;
    std::unique_ptr<TTreeCommands> m_TreeCommands;
    std::unique_ptr<TThumbSizeManager> FThumbSizeMgr_Classeur;
    std::unique_ptr<TThumbSizeManager> FThumbSizeMgr_Document;
    std::unique_ptr<TGEDDocTypeList> m_oGEDDocTypeList;
    std::unique_ptr<TGEDFolderList> m_oGEDFolderList;
    std::unique_ptr<TGEDChooserTrees> m_GEDTrees;
    std::unique_ptr<TQynSizeConstraints> FPanSelectItemSizeConstraints;
    std::unique_ptr<KeepAlivePing> m_KeepAlive;

    std::unique_ptr<TAcquireBusyController> m_Busy;
    std::unique_ptr<TAcquireTrayController> m_Trays;
    std::unique_ptr<TAcquireDocumentController> m_Documents;
    std::unique_ptr<TAcquireSelectionController> m_Selection;
    std::unique_ptr<TAcquireMetadataController> m_Metadata;
    std::unique_ptr<TImportSendController> m_ImportSend;
    std::unique_ptr<TAcquireTransferController> m_Transfer;
    std::unique_ptr<TAcquireScanController> m_Scan;
    std::unique_ptr<TAcquireEditController> m_Edit;

    // Freed last by the destructor, which waits for the pruning thread.
    std::unique_ptr<TThreadedArchiveSanitizer> FThreadedArchiveSanitizer;
};

// The program's main window, created by the program block; nullptr outside the program.
extern TFrmAcquire *FrmAcquire;
