#include "app/shell/gui/F_Acquire.h"

#include "app/importsend/gui/ImportSendController.h"
#include "foundation/gui/QynImageView.h"
#include "server/ServerResponseModel.h"

#include "app/acquire/AcquireModel.h"
#include "app/acquire/ArchiveCutOff.h"
#include "app/acquire/DataModuleS.h"
#include "app/acquire/GEDChooserTrees.h"
#include "app/acquire/MainWindowKeyRouter.h"
#include "app/acquire/MainWindowWheelRouter.h"
#include "app/acquire/SelectionRowText.h"
#include "app/acquire/SupportedFileTables.h"
#include "app/acquire/ThumbSizeManager.h"
#include "app/acquire/TrayTexts.h"
#include "app/acquire/gui/AcquireBusyController.h"
#include "app/acquire/gui/AcquireDocumentController.h"
#include "app/acquire/gui/AcquireEditController.h"
#include "app/acquire/gui/AcquireMetadataController.h"
#include "app/acquire/gui/AcquireScanController.h"
#include "app/acquire/gui/AcquireSelectionController.h"
#include "app/acquire/gui/AcquireTransferController.h"
#include "app/acquire/gui/AcquireTrayController.h"
#include "app/acquire/gui/SkinFileTypePictures.h"
#include "app/acquire/gui/TreeCommands.h"
#include "foundation/Globals.h"
#include "foundation/QynDialog.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynRoutine.h"
#include "foundation/QynTranslate.h"
#include "foundation/gui/F_Skin.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynCyFlatGriddedButton.h"
#include "foundation/gui/QynCyPanel.h"
#include "foundation/gui/QynHMI.h"
#include "foundation/gui/QynImage.h"
#include "foundation/gui/QynNoticeBanner.h"
#include "foundation/gui/QynTrayNotifier.h"
#include "foundation/gui/SkinFactory.h"
#include "foundation/qynApplication.h"
#include "foundation/qynFile.h"
#include "scanning/ConfigNumerisation.h"
#include "scanning/HALIOParamsVals.h"
#include "scanning/ScanEngine.h"
#include "workspace/AccountingDoc_Data.h"
#include "workspace/GEDMetadataMulti.h"
#include "workspace/GED_Data.h"
#include "workspace/ThreadedArchiveSanitizer.h"
#include "workspace/Trash.h"
#include "workspace/WorkspaceManager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTableView>
#include <QTextEdit>
#include <QTreeWidget>
#include <QUrl>
#include <QWheelEvent>
#include <utility>

TFrmAcquire *FrmAcquire = nullptr;

TFrmAcquire::TFrmAcquire(TAcquireServices i_Services, QWidget *i_Parent)
    : QMainWindow(i_Parent)
    , m_Services(std::move(i_Services))
    , m_Dms(m_Services.Dms ? m_Services.Dms : DMS)
{
    setObjectName(QStringLiteral("FrmAcquire"));
    // An application window of its own, with its own task-bar entry.
    setWindowFlag(Qt::Window);
    setMinimumSize(1024, 600);
    resize(1064, 562 + 20);
    setFont(QFont(QStringLiteral("Segoe UI"), font().pointSize()));
    setAcceptDrops(true);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("FrmAcquireClient"));
    setCentralWidget(central);
    m_Ui.Build(central);

    FThumbSizeMgr_Classeur = std::make_unique<TThumbSizeManager>(61, 244, 488);
    FThumbSizeMgr_Document = std::make_unique<TThumbSizeManager>(61, 244, 976);
    m_WindowSwitcher = std::make_unique<TQynWindow>();
    m_FileTypePictures = std::make_unique<TSkinFileTypePictures>(QynActiveSkin());
    m_Model = std::make_unique<TAcquireModel>(m_FileTypePictures.get());
    m_TreeCommands = std::make_unique<TTreeCommands>();
    m_TreeCommands->SetGate([this] { return m_Model->Activity.MayStart(); });
    m_oNotifier = std::make_unique<TQynTrayNotifier>(m_Ui.zeTrayIcon, true, this);
    // In-window notices stay above the view's bottom bar (zoom, trash).
    m_oNotifier->SetFallbackKeepClearOf(m_Ui.PanViewAction);
    m_oGEDDocTypeList = std::make_unique<TGEDDocTypeList>();
    m_oGEDFolderList = std::make_unique<TGEDFolderList>();
    FPanSelectItemSizeConstraints = std::make_unique<TQynSizeConstraints>(
        340, 450, width() - m_Ui.PanSelectItem->x(), height() - m_Ui.PanSelectItem->y());

    // The controllers, each with the model, its regions and the services it uses. Each adds
    // its own file-type handlers; the tables are built once they all exist.
    m_Busy = std::make_unique<TAcquireBusyController>(*this, m_Ui.PanAll, m_Ui, m_Ui, m_State.Send);
    m_Trays = std::make_unique<TAcquireTrayController>(m_Ui, m_Model->Session, *m_Busy);
    m_Trays->SetGate([this] { return m_Model->Activity.MayStart(); });
    m_Documents = std::make_unique<TAcquireDocumentController>(
        m_Ui, *m_Model, *m_TreeCommands, *m_Busy, *FThumbSizeMgr_Classeur, *FThumbSizeMgr_Document,
        UINotifier());
    m_Model->Documents.AddSaveHandlers(m_Model->Tables.Handlers());
    CreateSelectionController();
    CreateScanController();
    CreateImportSendController();
    m_Model->Tables.Build();
    // The page parameters of edited pages: the trays' scan preset (black and white).
    m_Model->Documents.SetPageParams(m_Scan->GetScanPreset().ToTiffParams());

    ApplySkin();

    setWindowTitle(TqynApplication::GetName() + qynTr(" version ") + Globals::GetAppVersion());
    SetCanScan(false);
    SetCanSend(false);
    SetCanClick(true);

    const QDateTime now = QDateTime::currentDateTime();
    CreateMetadataController(now);
    CreateTransferController();
    CreateEditController();

    m_KeepAlive = std::make_unique<KeepAlivePing>(
        [this] {
            const TActivityScope step(&m_Model->Activity, TeActivity::KeepingSession);
            if (Server())
                Server()->Ping();
        },
        [this] {
            if (m_State.Send.m_bEnvoiEnCours)
                return true; // the send's own requests keep the session
            // Not inside another step (its turns): the ping is owed until every step ended.
            if (m_Model->Activity.MayStart())
                return false;
            m_bPingOwed = true;
            return true;
        },
        this);
    connect(&m_Model->Activity, &TActivity::StepsEnded, this, [this] {
        // Queued: the step that ended is still unwinding.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_Model->Activity.IsStepFree())
                    return;
                CloseAfterSteps();
                if (std::exchange(m_bPingOwed, false) && !IsAppClosing())
                    m_KeepAlive->Tick();
            },
            Qt::QueuedConnection);
    });

    ConnectFrame();
    qApp->installEventFilter(this); // key preview and wheel routing for the whole window

    // Archive pruning: starts now, in the background; the destructor waits for it.
    const int depth = m_Services.ArchiveDepth_days >= 0 ? m_Services.ArchiveDepth_days
                                                        : gConfigNumerisation.iArchiveDepth_days;
    FThreadedArchiveSanitizer = std::make_unique<TThreadedArchiveSanitizer>(
        ArchiveCutOff::ArchiveRoot(WorkingDir()), ArchiveCutOff::OlderThan(now, depth));
}

TFrmAcquire::~TFrmAcquire()
{
    qApp->removeEventFilter(this);
    if (m_KeepAlive)
        m_KeepAlive->Stop();
    try {
        // Every way out keeps the current document's changes (what cannot be written at the
        // end was told and has nowhere left to go).
        if (!m_Model->Documents.Forget())
            m_Model->Documents.Drop();
        m_Selection.reset();
        m_Edit.reset();
        m_Documents.reset();
        m_Trays.reset();
        m_Metadata.reset();
        m_ImportSend.reset();
        if (!m_CloseGuard.TrashEmptyingAllowed()) {
            // Not a confirmed close (the login window ended the program, or a restart): the
            // trashes stay for the next run; each repository still writes its index.
            m_Model->Workspaces.ClearKeepingTrashes();
            QynTrace(QStringLiteral("trashes kept: the window closed without confirmation"));
        }
        m_Model.reset(); // the workspace manager empties whatever trash is still listed
    } catch (const std::exception &e) {
        // The window is going: nothing is left to show the failure to, and the rest of the
        // teardown (the archive pruning's thread) must still run.
        QynTraceExc(QStringLiteral("!!! window teardown"), e);
    }
    try {
        FThreadedArchiveSanitizer.reset();
    } catch (const std::exception &e) {
        // Old archives not pruned stay for the next run: nothing is lost.
        QynTraceExc(QStringLiteral("!!! archive pruning not stopped"), e);
    }
    if (FrmAcquire == this)
        FrmAcquire = nullptr;
}

QString TFrmAcquire::WorkingDir() const
{
    return m_Services.WorkingDir.isEmpty() ? gWorkingDir : m_Services.WorkingDir;
}

TQynNotifier *TFrmAcquire::UINotifier() const
{
    if (m_Services.Notifier)
        return m_Services.Notifier;
    return m_oNotifier.get();
}

QString TFrmAcquire::SetToRTFText(const QString &i_caption) const
{
    return SelectionRowText::FirmRow(m_Ui.BtSelectDossier->font().family(), i_caption);
}

TWorkspaceManager &TFrmAcquire::WorkspaceManager()
{
    return m_Model->Workspaces;
}

TSupportedFileTables &TFrmAcquire::SupportedFiles()
{
    return m_Model->Tables;
}

void TFrmAcquire::ApplySkin()
{
    const TFrmSkin *skin = QynActiveSkin();
    if (!skin)
        return;
    skin->AssignMainPanAll(m_Ui.PanAll);
    skin->AssignMainPanClient(m_Ui.PanClient);
    skin->AssignMainPanTop(m_Ui.PanTop, m_Ui.PanLogo, m_Ui.PanAdjustScan);
    skin->AssignMainPanTopButtons(m_Ui.BtSelectCabinet, m_Ui.BtSelectDossier, m_Ui.BtConnectedUser,
                                  m_Ui.BtNumeriser, m_Ui.BtEnvoyer, m_Ui.BtConfig,
                                  m_Ui.btOnlineHelp);
    skin->AssignMainImage(m_Ui.ImgLogo);
    m_Ui.ImgLuminosite->SetPicture(skin->GetActiveImgLuminosite());
    m_Ui.ImgContraste->SetPicture(skin->GetActiveImgContraste());
    skin->AssignMainPanBooks(m_Ui.PanJournaux);
    skin->AssignMainBooksButtons(m_Ui.BtBanATraiter, nullptr, m_Ui.BtBanGED, m_Ui.BtTrash);
    skin->AssignTreeViewDoc(m_Ui.TreeViewDocs);
    skin->AssignMainPanViews(m_Ui.PanView, m_Ui.PanImage, m_Ui.PanMetadataGED, m_Ui.PanViewAction);
    skin->AssignImageEnComponents(m_Ui.ImageEnViewPage, m_Ui.ImageEnMViewDoc,
                                  m_Ui.ImageEnMViewClasseur);
    skin->AssignMainViewActionButtons(m_Ui.BtRotationGauche, m_Ui.BtRotationDroite,
                                      m_Ui.BtImageProcessing);
    // The document tree keeps the skin's tree font; the chooser's tree reads the same way.
    m_Ui.TVSelectArboGED->setFont(m_Ui.TreeViewDocs->font());
    // The chooser stands on the window's panel, whose text is white: its search box and tree
    // take the document tree's text colour, or they would write white on their white fields.
    m_Ui.PanSelectArboDoc->SetFontColor(m_Ui.TreeViewDocs->palette().color(QPalette::Text));
    if (const QLineEdit *model = skin->GetActiveInputGeneric()) {
        m_Ui.PanSelectItem->setFont(model->font());
        // The metadata column is narrow: its fields two pixels below the input font.
        m_Ui.PanMetadataGED->setFont(QynHMI::SmallerFont(model->font(), 2));
    }
    skin->AssignInputEdit(m_Ui.EFiltre);
    for (auto *p : {m_Ui.cyProgPanDragNDrop, m_Ui.cyProgPanEnvoi, m_Ui.cyProgPanTraitement})
        skin->AssignProgressionPanel(p);
    skin->AssignContextualHelp(m_Ui.PanHelp, m_Ui.ImgHelp, m_Ui.mmHelp);
    skin->AssignReadOnlyDocPanel(m_Ui.PanReadOnlyDoc, m_Ui.ImgReadOnlyDoc);
    skin->AssignBtGEDRAZType(m_Ui.BtGED_RAZType);
    skin->AssignBtGEDApplyToMetadatas(m_Ui.btGEDApplyToMetadatas);
}

void TFrmAcquire::SetCanScan(bool i_bValue)
{
    m_State.Areas.FCanScan = i_bValue;
    if (m_Scan) {
        m_Scan->ShowScanControls(i_bValue);
        return;
    }
    m_Ui.PanAdjustScan->setVisible(i_bValue);
    m_Ui.BtNumeriser->setVisible(i_bValue);
}

void TFrmAcquire::SetCanSend(bool i_bValue)
{
    m_State.Areas.FCanSend = i_bValue;
    m_Ui.PanClient->setVisible(i_bValue);
    m_Ui.BtEnvoyer->setVisible(i_bValue);
    m_Ui.PanView->setVisible(i_bValue);
}

void TFrmAcquire::SetCanClick(bool i_bValue)
{
    m_State.Areas.FCanClick = i_bValue;
    m_Ui.PanImage->setEnabled(i_bValue);
    m_Ui.PanJournaux->setEnabled(i_bValue);
    m_Ui.TreeViewDocs->setEnabled(i_bValue);
}

bool TFrmAcquire::BringToFront()
{
    return m_WindowSwitcher->SwitchToThisWindow(this);
}

bool TFrmAcquire::IsAppClosing() const
{
    return m_bClosing || QCoreApplication::closingDown() || IsEndAsked();
}

bool TFrmAcquire::IsEndAsked() const
{
    return m_Model && m_Model->Activity.IsEnding();
}

void TFrmAcquire::ProcessMessages()
{
    QApplication::processEvents();
}

void TFrmAcquire::showEvent(QShowEvent *i_Event)
{
    QMainWindow::showEvent(i_Event);
    if (m_bShownOnce)
        return;
    m_bShownOnce = true;
    // The show handler runs once the window is on screen, so its choosers open over it.
    QMetaObject::invokeMethod(
        this, [this] { FormShow(); }, Qt::QueuedConnection);
}

void TFrmAcquire::FormShow()
{
    IMainWindowServer *server = Server();
    m_Ui.btOnlineHelp->setVisible(server && !server->OnlineHelp().isEmpty());
    m_Scan->SetupScanner();
    if (Globals::IsGEDEnabled() && server) {
        bool access = false;
        if (server->GetUserAccessModule(access)) {
            m_State.Account.m_HasAccessGED = access;
        } else {
            m_State.Account.m_HasAccessGED = false;
            UINotifier()->Warning(qynTr("Accessibilité GED"),
                                  qynTr("L'application n'a pas pu déterminer votre accès GED."));
        }
    }
    m_ImportSend->SetUser(ConnectedUser(), MetadataDefaults().eGEDAccess);
    m_Selection->StartFirmChoice();
    StartPingTimer(KeepAlivePing::kHourly_ms);
    emit Shown();
}

void TFrmAcquire::SetSendServers(ISendServer *zeServer, ISendServer *zeServerGED)
{
    m_ImportSend->SetServers(zeServer, zeServerGED);
}

void TFrmAcquire::StartPingTimer(int i_Interval_ms)
{
    m_KeepAlive->Start(i_Interval_ms);
}

void TFrmAcquire::TimerREST_ActionSTimer()
{
    m_KeepAlive->Tick();
}

bool TFrmAcquire::FormCloseQuery()
{
    // An edit that cannot be written keeps the window open, with the user's text in it, unless
    // the user lets that document go without it.
    if (!m_Model->Documents.CommitBeforeClose())
        return false;
    return m_CloseGuard.CanClose(!m_Model->Workspaces.TrashList().IsEmpty(), [] {
        return TqynDialog::Question(qynTr("Souhaitez-vous vraiment vider la corbeille ?") + u'\n' +
                                        qynTr("Les éléments seront supprimés définitivement."),
                                    qynTr("Fermeture de l'application"),
                                    mbYes) == QynDialogResult::Yes;
    });
}

void TFrmAcquire::closeEvent(QCloseEvent *i_Event)
{
    if (m_bClosing) {
        i_Event->accept();
        return;
    }
    // Inside a step (read during its turns) the close's questions would stand in the middle of
    // its work, a transfer waiting on them: the step stops at its next turn, and the close goes
    // on once every step has ended (CloseAfterSteps).
    if (!m_Model->Activity.MayAskAtClose()) {
        i_Event->ignore();
        if (!m_bCloseWaits) {
            m_bCloseWaits = true;
            QynTrace(QStringLiteral("close waits for the end of the %1")
                         .arg(TActivity::Name(m_Model->Activity.Current())));
            m_Model->Activity.AskEnd();
            m_Scan->StopForClose();
        }
        return;
    }
    if (!FormCloseQuery()) {
        i_Event->ignore();
        return;
    }
    i_Event->accept();
    FormClose();
}

void TFrmAcquire::CloseAfterSteps()
{
    if (!std::exchange(m_bCloseWaits, false) || m_bClosing)
        return;
    if (!FormCloseQuery()) {
        // The user kept the window: the program goes on.
        m_Model->Activity.TakeBackEnd();
        return;
    }
    FormClose();
}

void TFrmAcquire::FormClose()
{
    m_bClosing = true;
    m_Model->Activity.AskEnd();
    m_KeepAlive->Stop();
    m_Scan->StopForClose();
    // After a confirmed close nothing is pending any more; after a signal nobody is asked.
    m_Model->Documents.CommitAtEnd();
    setAcceptDrops(false);
    QCoreApplication::quit();
}

void TFrmAcquire::CloseWithoutQuestions()
{
    if (!m_bClosing)
        FormClose();
}

void TFrmAcquire::SaveCurrentDocumentAtEnd()
{
    m_Model->Documents.CommitAtEnd();
}

void TFrmAcquire::btOnlineHelpClick()
{
    IMainWindowServer *server = Server();
    if (!server || server->OnlineHelp().isEmpty())
        return;
    const QString page = m_HelpPage.Write(QUrl(server->OnlineHelp()));
    if (page.isEmpty() || !qynSystem::ShellExecuteFile(page))
        QynTrace(QStringLiteral("The online help could not be opened"));
}

void TFrmAcquire::SBConfigClick()
{
    if (!m_Model->Selection.Commit())
        return;
    if (m_Services.ShowScanConfiguration && m_Services.ShowScanConfiguration(this) == 1)
        m_Scan->SetupScanner();
}

bool TFrmAcquire::IsPropagation(const QInputEvent *i_Event, QObject *i_Watched)
{
    // Qt hands a key or wheel event that a widget ignored to that widget's parent, one level at
    // a time, with the same event. The address alone tells nothing: the next key press is
    // built at the same place on the stack. So the event is a climbing one only when it comes
    // to the parent of the widget that saw it last.
    auto *widget = static_cast<QWidget *>(i_Watched);
    const RoutedEvent seen{i_Event, i_Event->type(), i_Event->timestamp(), widget};
    const bool propagated = seen.Event == m_LastRouted.Event && seen.Type == m_LastRouted.Type &&
                            seen.Timestamp == m_LastRouted.Timestamp && m_LastRouted.Target &&
                            m_LastRouted.Target->parentWidget() == widget;
    m_LastRouted = seen;
    return propagated;
}

bool TFrmAcquire::OwnsWidget(const QObject *i_Object) const
{
    const auto *w = qobject_cast<const QWidget *>(i_Object);
    return w && (w == this || isAncestorOf(w));
}

bool TFrmAcquire::eventFilter(QObject *i_Watched, QEvent *i_Event)
{
    const QEvent::Type type = i_Event->type();
    if (type == QEvent::KeyPress && OwnsWidget(i_Watched)) {
        // Key preview: seen once, where the key is delivered first (the focused control); an
        // ignored key climbs to the parents with the same event.
        auto *k = static_cast<QKeyEvent *>(i_Event);
        if (!IsPropagation(k, i_Watched)) {
            QWidget *focus = QApplication::focusWidget();
            if (!focus || !OwnsWidget(focus))
                focus = static_cast<QWidget *>(i_Watched);
            if (FormKeyDown(k->key(), k->modifiers(), focus) || FormKeyPress(k->key(), focus))
                return true;
        }
    } else if (type == QEvent::Wheel && OwnsWidget(i_Watched)) {
        // A wheel event climbs to the parents when ignored: route it once.
        auto *w = static_cast<QWheelEvent *>(i_Event);
        if (!IsPropagation(w, i_Watched)) {
            if (FormMouseWheel(w->angleDelta().y(), w->globalPosition().toPoint()))
                return true;
        }
    } else if (type == QEvent::MouseButtonPress && OwnsWidget(i_Watched) &&
               (i_Watched == m_Ui.PanTop || i_Watched == m_Ui.PanView)) {
        m_Selection->HideSelectionPopup(); // a click on the top bar or the view area
    } else if (type == QEvent::FocusIn && i_Watched == m_Ui.mmHelp) {
        m_Ui.TreeViewDocs->setFocus(); // the help memo passes the focus to the tree
    }
    return QMainWindow::eventFilter(i_Watched, i_Event);
}

namespace {

// A control where the user types text: it keeps its own editing keys (Ctrl+A, Ctrl+arrows).
bool IsTextInput(const QWidget *i_Widget)
{
    return qobject_cast<const QLineEdit *>(i_Widget) ||
           qobject_cast<const QPlainTextEdit *>(i_Widget) ||
           qobject_cast<const QTextEdit *>(i_Widget) ||
           qobject_cast<const QAbstractSpinBox *>(i_Widget);
}

} // namespace

bool TFrmAcquire::FormKeyDown(int i_Key, Qt::KeyboardModifiers i_Modifiers, QWidget *i_Focus)
{
    MainKeyDownFacts f;
    f.key = i_Key;
    f.ctrl = i_Modifiers & Qt::ControlModifier;
    f.shift = i_Modifiers & Qt::ShiftModifier;
    f.windowEnabled = m_Ui.PanAll->isEnabled();
    f.treeFocused = i_Focus == m_Ui.TreeViewDocs;
    f.documentViewFocused =
        i_Focus && (i_Focus == m_Ui.ImageEnMViewClasseur || i_Focus == m_Ui.ImageEnMViewDoc ||
                    i_Focus == m_Ui.ImageEnViewPage);
    // The keys follow the selection rules, as the menu does (not the menu's widgets).
    f.deletePagesVisible = m_Documents->IsOffered(TreeMenuItem::DeletePages);
    f.deleteDocumentsVisible = m_Documents->IsOffered(TreeMenuItem::DeleteDocuments);
    f.collapseVisible = m_Documents->IsOffered(TreeMenuItem::CollapseAll);
    f.expandVisible = m_Documents->IsOffered(TreeMenuItem::ExpandAll);
    f.selectAllVisible = m_Documents->IsOffered(TreeMenuItem::SelectAll);
    f.trayIsCurrent = m_Model->Session.Current() != nullptr;
    const MainKeyDownRoute route = MainWindowKeyRouter::RouteKeyDown(f);

    switch (route.command) {
    case MainKeyCommand::LeaveTreeSelection:
        m_Documents->LeaveSelection();
        break;
    case MainKeyCommand::DeleteSelectedPages:
        m_TreeCommands->Run(TreeMenuItem::DeletePages);
        break;
    case MainKeyCommand::DeleteSelectedDocs:
        m_TreeCommands->Run(TreeMenuItem::DeleteDocuments);
        break;
    case MainKeyCommand::CollapseAllDocuments:
        m_Documents->ExpandAllDocuments(false);
        break;
    case MainKeyCommand::ExpandAllDocuments:
        m_Documents->ExpandAllDocuments(true);
        break;
    case MainKeyCommand::SelectAllDocuments:
        m_Documents->SelectAllDocuments();
        break;
    case MainKeyCommand::ExploreArchiveFolder: {
        const QString folder =
            m_Model->Session.Folders().Archive + u'/' + m_Model->Session.Current()->FolderName;
        if (QDir(folder).exists())
            QynHMI::ExploreFolder(folder);
        break;
    }
    case MainKeyCommand::ExploreTrayFolder:
        QynHMI::ExploreFolder(m_Model->Session.CurrentFolder());
        break;
    case MainKeyCommand::None:
        break;
    }
    // A tree key acted on is consumed: the tree's and the views' own handling (Space selects
    // the current item) would undo it.
    const bool treeKey = route.passToTreeKeys && m_Documents->HandleTreeKey(i_Focus, i_Key);
    // The window runs its command first; a text input still gets the key as well.
    return (route.command != MainKeyCommand::None || treeKey) && !IsTextInput(i_Focus);
}

bool TFrmAcquire::FormKeyPress(int i_Key, QWidget *i_Focus)
{
    MainKeyPressFacts f;
    f.key = i_Key;
    f.windowEnabled = m_Ui.PanAll->isEnabled();
    f.selectionPopupVisible = m_Ui.PanSelectItem->isVisible();
    f.selectionGridFocused = i_Focus == m_Ui.DBGridFiltreItem;
    f.chooserVisible = m_Metadata->IsChooserVisible();
    f.chooserTreeFocused = i_Focus == m_Ui.TVSelectArboGED;
    const MainKeyPressRoute route = MainWindowKeyRouter::RouteKeyPress(f);
    switch (route.command) {
    case MainKeyPressCommand::HideSelectionPopup:
        m_Selection->HideSelectionPopup();
        break;
    case MainKeyPressCommand::CloseTypeChooser:
        m_Metadata->ShowGEDChooser(false);
        break;
    case MainKeyPressCommand::TakeSelectionRow:
        m_Selection->DBGridFiltreItemCellClick();
        break;
    case MainKeyPressCommand::ValidateTypeChooser:
        m_Metadata->ValidateChooser();
        break;
    case MainKeyPressCommand::None:
        break;
    }
    return route.consumed;
}

bool TFrmAcquire::FormMouseWheel(int i_Delta, const QPoint &i_ScreenPos)
{
    auto over = [&](const QWidget *w) {
        return w && w->isVisible() && QynHMI::IsScreenPointInControl(w, i_ScreenPos);
    };
    MainWheelFacts f;
    f.delta = i_Delta;
    f.overTrayColumn = over(m_Ui.ScBClasseurs);
    f.selectionPopupVisible = m_Ui.PanSelectItem->isVisible();
    f.overSelectionPopup = over(m_Ui.PanSelectItem);
    f.overImagePanel = over(m_Ui.PanImage);
    f.documentViewVisible = m_Ui.ImageEnMViewDoc->isVisible();
    f.documentViewFocused = m_Ui.ImageEnMViewDoc->hasFocus();
    f.trayViewVisible = m_Ui.ImageEnMViewClasseur->isVisible();
    f.trayViewFocused = m_Ui.ImageEnMViewClasseur->hasFocus();
    f.overTree = over(m_Ui.TreeViewDocs);
    f.chooserVisible = m_Metadata->IsChooserVisible();
    f.overChooserTree = over(m_Ui.TVSelectArboGED);
    const MainWheelPlan plan = MainWindowWheelRouter::Plan(f);

    if (plan.trayColumnScrollBy != 0)
        ScrollOrFocusControl(m_Ui.ScBClasseurs, plan.trayColumnScrollBy);
    if (plan.focusSelectionGrid)
        ScrollOrFocusControl(m_Ui.DBGridFiltreItem, 0);
    if (plan.documentViewScrollBy != 0)
        ScrollOrFocusControl(m_Ui.ImageEnMViewDoc, plan.documentViewScrollBy);
    if (plan.trayViewScrollBy != 0)
        ScrollOrFocusControl(m_Ui.ImageEnMViewClasseur, plan.trayViewScrollBy);
    if (plan.treeLines != 0) {
        QScrollBar *bar = m_Ui.TreeViewDocs->verticalScrollBar();
        bar->triggerAction(plan.treeLines < 0 ? QAbstractSlider::SliderSingleStepSub
                                              : QAbstractSlider::SliderSingleStepAdd);
        m_Ui.TreeViewDocs->viewport()->update();
    }
    if (plan.chooserTreeLines != 0) {
        QScrollBar *bar = m_Ui.TVSelectArboGED->verticalScrollBar();
        bar->triggerAction(plan.chooserTreeLines < 0 ? QAbstractSlider::SliderSingleStepSub
                                                     : QAbstractSlider::SliderSingleStepAdd);
        m_Ui.TVSelectArboGED->viewport()->update();
    }
    // A grid that got the focus scrolls by itself with this same event.
    return plan.handled && !plan.focusSelectionGrid;
}

void TFrmAcquire::ScrollOrFocusControl(QWidget *i_Control, int i_Amount)
{
    if (auto *area = qobject_cast<QAbstractScrollArea *>(i_Control); area && i_Amount != 0) {
        QScrollBar *bar = area->verticalScrollBar();
        bar->setValue(bar->value() + i_Amount);
        return;
    }
    i_Control->setFocus();
}

TMetadataDefaults TFrmAcquire::MetadataDefaults()
{
    return {ConnectedUser().Mail(), ConnectedUser().eProfileType() != TeProfileType::Cabinet
                                        ? TGEDMetadata::eAccess_Visible
                                        : TGEDMetadata::eAccess_NotVisible};
}

void TFrmAcquire::CreateSelectionController()
{
    TSelectionServices selection;
    selection.Server = m_Services.Server.get();
    selection.Dms = m_Dms;
    selection.Notifier = UINotifier();
    selection.Busy = m_Busy.get();
    selection.Areas = this;
    selection.Window = this;
    selection.PanAll = m_Ui.PanAll;
    selection.WorkingDir = WorkingDir();
    selection.GedCaption = [this] { return m_Ui.BtBanGED->text(); };
    selection.GEDTypes = m_oGEDDocTypeList.get();
    selection.GEDFolders = m_oGEDFolderList.get();
    selection.PopupLimits = FPanSelectItemSizeConstraints.get();
    selection.ProcessMessages = [this] { ProcessMessages(); };
    selection.IsAppClosing = [this] { return IsAppClosing(); };
    m_Selection = std::make_unique<TAcquireSelectionController>(m_Ui, m_Ui, *m_Model,
                                                                m_State.Selection, m_State.Account,
                                                                m_State.Scan, std::move(selection));
}

void TFrmAcquire::CreateScanController()
{
    TScanServices scan;
    scan.Engine = m_Services.ScanEngine ? m_Services.ScanEngine : gScanEngine;
    scan.Config = m_Services.ScanConfig;
    scan.Busy = m_Busy.get();
    scan.Areas = this;
    scan.Notifier = UINotifier();
    scan.Window = this;
    scan.ShowScanConfiguration = m_Services.ShowScanConfiguration;
    scan.AdjustRequest = m_Services.AdjustScanRequest;
    scan.SenseFeederPaper = m_Services.SenseFeederPaper;
    scan.SelectScanner = m_Services.SetUpScanner;
    scan.BringToFront = [this] {
        BringToFront();
        m_Documents->FocusTree();
    };
    scan.MetadataDefaults = [this] { return MetadataDefaults(); };
    m_Scan = std::make_unique<TAcquireScanController>(m_Ui, m_Ui, *m_Model, *m_TreeCommands,
                                                      m_State.Scan, std::move(scan));
}

void TFrmAcquire::CreateImportSendController()
{
    TImportSendServices importSend;
    importSend.Busy = m_Busy.get();
    importSend.Areas = this;
    importSend.Notifier = UINotifier();
    importSend.Window = this;
    importSend.Trash = m_Ui.BtTrash;
    importSend.MakeServerErrorWindow = m_Services.MakeServerErrorWindow;
    importSend.CloseChooser = [this] {
        if (m_Metadata)
            m_Metadata->ShowGEDChooser(false);
    };
    importSend.ShowTrayMode = [this] { m_Documents->ShowTrayMode(); };
    importSend.IsScanning = [this] { return m_Scan->IsAcquiring(); };
    importSend.ProcessMessages = [this] { ProcessMessages(); };
    importSend.IsAppClosing = [this] { return IsAppClosing(); };
    m_ImportSend = std::make_unique<TImportSendController>(m_Ui, m_Ui, m_Ui, *m_Model, m_State.Send,
                                                           std::move(importSend));
    m_ImportSend->AddHandlers();
}

void TFrmAcquire::CreateMetadataController(const QDateTime &i_Creation)
{
    m_GEDTrees = std::make_unique<TGEDChooserTrees>();
    TMetadataPanelServices panelServices;
    panelServices.IsClientProfile = [this] {
        return m_State.Account.FConnectedUser.eProfileType() == TeProfileType::Client;
    };
    panelServices.BoxName = [] { return TrayTexts::GedBoxName(Globals::GetEditionIndex()); };
    panelServices.Notifier = [this] { return UINotifier(); };
    panelServices.MetadataDefaults = [this] { return MetadataDefaults(); };
    panelServices.SelectedDocumentFiles = [this] {
        QStringList files;
        for (const int document : m_TreeCommands->SelectedDocuments())
            files.append(m_Model->Documents.FileName(document));
        return files;
    };
    m_Metadata = std::make_unique<TAcquireMetadataController>(m_Ui, *m_GEDTrees, *m_oGEDDocTypeList,
                                                              *m_oGEDFolderList,
                                                              std::move(panelServices), i_Creation);
    m_Metadata->BindDocuments(m_Model->Documents, m_Model->Selection);
    connect(m_Selection.get(), &TAcquireSelectionController::GEDListsLoaded, m_Metadata.get(),
            &TAcquireMetadataController::CompanyListsLoaded);
}

void TFrmAcquire::CreateEditController()
{
    TEditServices edit;
    edit.ProcessMessages = [this] { ProcessMessages(); };
    edit.MetadataDefaults = [this] { return MetadataDefaults(); };
    edit.Notifier = UINotifier();
    m_Edit = std::make_unique<TAcquireEditController>(m_Ui, *m_Model, *m_TreeCommands, *m_Busy,
                                                      std::move(edit));
}

// The frame's own buttons and the keys and routes between regions.
void TFrmAcquire::ConnectFrame()
{
    connect(m_Ui.btOnlineHelp, &QAbstractButton::clicked, this, &TFrmAcquire::btOnlineHelpClick);
    connect(m_Ui.BtConfig, &QAbstractButton::clicked, this, &TFrmAcquire::SBConfigClick);
    for (QSlider *s : {m_Ui.TrackBBright, m_Ui.TrackBContrast, m_Ui.TrackBarTailleMiniature})
        s->setFocusPolicy(Qt::NoFocus); // arrow keys stay the window's
    connect(m_Trays.get(), &TAcquireTrayController::TrayClicked, this,
            [this] { m_Selection->HideSelectionPopup(); });
    connect(m_Trays.get(), &TAcquireTrayController::TrayReselected, this,
            [this] { m_Documents->LeaveSelection(); });
}

void TFrmAcquire::CreateTransferController()
{
    TTransferServices transfer;
    transfer.SelectedDocuments = [this] { return m_TreeCommands->SelectedDocuments(); };
    transfer.SelectedPages = [this] {
        return m_TreeCommands->SelectedPagesOf(m_Model->Documents.Current());
    };
    transfer.ThresholdPage = [this] {
        for (const SelectedNode &n : m_TreeCommands->Selection())
            if (n.IsPage())
                return n.Page;
        return 0;
    };
    transfer.WholeDocumentShown = [this] {
        return TreeSelectionRules::KindOf(m_TreeCommands->Selection()) ==
               TeSelectionKind::skOneDocument;
    };
    // Called for the outermost command only: the command is one step of the activity.
    transfer.SetBusy = [this](bool i_bBusy, const QString &i_StrCaption) {
        if (i_bBusy)
            m_Model->Activity.Enter(TeActivity::TrayCommand);
        m_Busy->SetViewsLocked(i_bBusy);
        m_Busy->ShowProcessingPanel(i_bBusy, i_StrCaption);
        if (!i_bBusy)
            m_Model->Activity.Leave(TeActivity::TrayCommand);
    };
    transfer.SetBusyCaption = [this](const QString &i_StrCaption) {
        m_Busy->ShowProcessingPanel(true, i_StrCaption);
    };
    transfer.ProcessMessages = [this] { ProcessMessages(); };
    transfer.IsAppClosing = [this] { return IsAppClosing(); };
    transfer.MayStart = [this] { return m_Model->Activity.MayStart(); };
    transfer.MetadataDefaults = [this] { return MetadataDefaults(); };
    transfer.Notifier = UINotifier();
    transfer.DialogOwner = this;
    transfer.DialogArea = m_Ui.PanAll;
    transfer.Tree = m_Ui.TreeViewDocs;
    m_Transfer = std::make_unique<TAcquireTransferController>(m_Model->Session, m_Model->Documents,
                                                              m_Model->Tables, std::move(transfer));
    TAcquireTransferController *t = m_Transfer.get();
    m_TreeCommands->Register(TreeMenuItem::DeletePages, [t] { t->MISupprimerPageClick(); });
    m_TreeCommands->Register(TreeMenuItem::DeleteDocuments, [t] { t->MISupprimerDocumentClick(); });
    m_TreeCommands->Register(TreeMenuItem::AdjustContrast, [t] { t->BtImageProcessingClick(); });
    m_TreeCommands->Register(TreeMenuItem::Unlock, [t] { t->btUnlockDocumentClick(); });
    // The tray buttons are made anew with each company (after the tray column's own handler).
    connect(&m_Model->Session, &TCompanySession::Reset, this, [this] {
        if (!m_Transfer || !m_Trays)
            return;
        std::vector<QWidget *> buttons;
        for (TQynCyFlatGriddedButton *b : m_Trays->AllTrayButtons())
            buttons.push_back(b);
        m_Transfer->WatchTrayButtons(buttons, [this](const QWidget *i_Button) {
            return m_Trays->TrayOf(qobject_cast<const TQynCyFlatGriddedButton *>(i_Button));
        });
    });
}
