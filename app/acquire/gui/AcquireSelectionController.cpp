#include "app/acquire/gui/AcquireSelectionController.h"

#include "app/acquire/CompanyFolderLayout.h"
#include "app/acquire/TraySet.h"
#include "app/acquire/gui/AcquireBusyController.h"
#include "app/acquire/gui/AcquireDocumentController.h"
#include "app/acquire/gui/AcquireTrayController.h"
#include "app/acquire/gui/F_Acquire.h"
#include "app/acquire/gui/SelectionFilterModel.h"
#include "app/acquire/gui/SelectionRowDelegate.h"
#include "app/shell/DataModuleS.h"
#include "foundation/Globals.h"
#include "foundation/QynDialog.h"
#include "foundation/QynFileTracer.h"
#include "foundation/QynNotifier.h"
#include "foundation/QynRoutine.h"
#include "foundation/QynTranslate.h"
#include "foundation/gui/F_Skin.h"
#include "foundation/gui/QynCyFlatButton.h"
#include "foundation/gui/QynCyFlatGriddedButton.h"
#include "foundation/gui/QynCyPanel.h"
#include "foundation/gui/SkinFactory.h"
#include "workspace/GED_Data.h"
#include "workspace/Trash.h"
#include "workspace/WorkspaceManager.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTreeWidget>

namespace {

// The hourglass for the length of a block, also when it throws.
class TBusyCursor
{
public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;
};

QString ValueOf(TDMSTable *i_Table, const QString &i_Id, const char *i_Field)
{
    const int row = i_Table->Locate(QStringLiteral("ID"), i_Id);
    return row < 0 ? QString() : i_Table->Value(row, QString::fromLatin1(i_Field));
}

} // namespace

TAcquireSelectionController::TAcquireSelectionController(TFrmAcquire &i_Frm)
    : m_Frm(i_Frm)
{
    TAcquireUi &ui = m_Frm.Ui();
    TimSaisie.setInterval(TypingDelay::kTick_ms);
    connect(&TimSaisie, &QTimer::timeout, this, &TAcquireSelectionController::TimSaisieTimer);

    m_CdsFiltreCabinets = new SelectionFilterModel(this);
    m_CdsFiltreSocietes = new SelectionFilterModel(this);
    if (TDMS *dms = m_Frm.Dms()) {
        m_CdsFiltreCabinets->setSourceModel(dms->dsCabinets);
        m_CdsFiltreCabinets->SetNameColumn(dms->CdsCabinets->FieldIndex(QStringLiteral("NOM")));
        m_CdsFiltreSocietes->setSourceModel(dms->dsSocietes);
        m_CdsFiltreSocietes->SetNameColumn(dms->CdsSocietes->FieldIndex(QStringLiteral("NOM")));
    }
    m_Delegate = new SelectionRowDelegate(-1, this);
    ui.DBGridFiltreItem->setItemDelegate(m_Delegate);

    connect(ui.BtSelectCabinet, &QAbstractButton::clicked, this,
            &TAcquireSelectionController::BtSelectCabinetClick);
    connect(ui.BtSelectDossier, &QAbstractButton::clicked, this,
            &TAcquireSelectionController::DBLookupSocietesDropDown);
    // The choosers do not take the focus, so that a click on them toggles the popup.
    ui.BtSelectCabinet->setFocusPolicy(Qt::NoFocus);
    ui.BtSelectDossier->setFocusPolicy(Qt::NoFocus);
    connect(ui.DBGridFiltreItem, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &) { DBGridFiltreItemCellClick(); });
    connect(ui.EFiltre, &QLineEdit::textEdited, this, [this] {
        m_bSearchEditedByUser = true;
        EFiltreKeyPress();
    });
    connect(ui.DBGridFiltreItem->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TAcquireSelectionController::OnScrollBar, Qt::QueuedConnection);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // The popup hides when the focus leaves it.
        QWidget *popup = m_Frm.Ui().PanSelectItem;
        if (popup->isVisible() && now && now != popup && !popup->isAncestorOf(now) &&
            now->window() == &m_Frm)
            HideSelectionPopup();
    });
    ui.cyRTResizerPanSelectItem->installEventFilter(this);
    ui.DBGridFiltreItem->installEventFilter(this);
}

TAcquireSelectionController::~TAcquireSelectionController() = default;

bool TAcquireSelectionController::IsPopupVisible() const
{
    return m_Frm.Ui().PanSelectItem->isVisible();
}

void TAcquireSelectionController::StartFirmChoice()
{
    TAcquireUi &ui = m_Frm.Ui();
    TDMS *dms = m_Frm.Dms();
    if (!dms)
        return;
    if (dms->CdsCabinets->RecordCount() == 1) {
        const TUserInfo &user = m_Frm.ConnectedUser();
        ui.BtConnectedUser->SetCaption(user.ToString(), user.GetHint());
        ui.BtConnectedUser->show();
        ui.BtSelectCabinet->hide();
        m_Frm.State().m_StrLookupCabKey = dms->CdsCabinets->Value(0, QStringLiteral("ID"));
        DBLookupCabClick();
        if (dms->CdsSocietes->RecordCount() != 1)
            DBLookupSocietesDropDown();
    } else {
        ui.BtConnectedUser->hide();
        ui.BtSelectCabinet->show();
        BtSelectCabinetClick();
    }
}

void TAcquireSelectionController::BindGrid(TeTypeItem i_eKind)
{
    TAcquireUi &ui = m_Frm.Ui();
    TDMS *dms = m_Frm.Dms();
    if (!dms)
        return;
    const bool companies = i_eKind == TeTypeItem::Societe;
    TDMSTable *table = companies ? dms->CdsSocietes : dms->CdsCabinets;
    SelectionFilterModel *model = companies ? m_CdsFiltreSocietes : m_CdsFiltreCabinets;
    if (companies)
        m_CdsFiltreCabinets->SetNameSearch(QString());
    ui.DBGridFiltreItem->setModel(model);
    // A new model brings a new selection model: hook its row changes once.
    disconnect(m_AfterScrollConnection);
    m_AfterScrollConnection =
        connect(ui.DBGridFiltreItem->selectionModel(), &QItemSelectionModel::currentRowChanged,
                this, &TAcquireSelectionController::CdsFiltreSocietesAfterScroll,
                // Queued: the next page changes the list, which the view may not see while
                // it is still moving its current row.
                Qt::QueuedConnection);
    const int nameColumn = table->FieldIndex(QStringLiteral("NOM"));
    for (int c = 0; c < table->columnCount(); ++c)
        ui.DBGridFiltreItem->setColumnHidden(c, c != nameColumn);
    m_Delegate->SetSubCaptionColumn(companies ? table->FieldIndex(QStringLiteral("FILENUMBER"))
                                              : -1);
    if (const TFrmSkin *skin = QynActiveSkin())
        m_Delegate->SetSelectionColor(skin->GetActiveSelectionColor());
}

void TAcquireSelectionController::ShowSelectionPopup(TeTypeItem i_eKind, bool i_bResizable)
{
    TAcquireUi &ui = m_Frm.Ui();
    TAcquireState &state = m_Frm.State();
    QWidget *popup = ui.PanSelectItem;
    if (i_eKind == state.m_eTypeItemHaveToSelect) {
        popup->setVisible(!popup->isVisible());
    } else {
        ui.EFiltre->clear();
        m_bSearchEditedByUser = false;
        popup->resize(popup->minimumSize().expandedTo(QSize(340, 450)));
        const int rowHeight = 2 * QFontMetrics(ui.btOnlineHelp->font()).height();
        ui.DBGridFiltreItem->verticalHeader()->setDefaultSectionSize(qMax(30, rowHeight));
        BindGrid(i_eKind);
        QWidget *host = ui.PanAll;
        if (i_eKind == TeTypeItem::Societe) {
            const QPoint p =
                ui.BtSelectDossier->mapTo(host, QPoint(0, ui.BtSelectDossier->height()));
            popup->move(p);
        } else {
            const QPoint p = ui.BtSelectCabinet->mapTo(
                host, QPoint(ui.BtSelectCabinet->width(), ui.BtSelectCabinet->height()));
            popup->move(qMax(0, p.x() - popup->width()), p.y());
        }
        m_bResizable = i_bResizable;
        ui.cyRTResizerPanSelectItem->setVisible(i_bResizable);
        m_Frm.PanSelectItemSizeConstraints() = TQynSizeConstraints(
            340, 450, host->width() - popup->x() - 50, host->height() - popup->y() - 50);
        popup->show();
        popup->raise();
        state.m_eTypeItemHaveToSelect = i_eKind;
    }
    if (popup->isVisible()) {
        popup->raise();
        ui.EFiltre->setFocus();
    }
}

void TAcquireSelectionController::HideSelectionPopup()
{
    m_Frm.Ui().PanSelectItem->hide();
}

void TAcquireSelectionController::BtSelectCabinetClick()
{
    ShowSelectionPopup(TeTypeItem::Cabinet, false);
}

void TAcquireSelectionController::DBLookupSocietesDropDown()
{
    ShowSelectionPopup(TeTypeItem::Societe, true);
}

void TAcquireSelectionController::EFiltreKeyPress()
{
    StartTypingDelay();
}

void TAcquireSelectionController::StartTypingDelay()
{
    m_TypingDelay.Start();
    if (!TimSaisie.isActive())
        TimSaisie.start();
}

void TAcquireSelectionController::TimSaisieTimer()
{
    m_Frm.Ui().TVSelectArboGED->setProperty("Tag", 0);
    if (!TickTypingDelay())
        return;
    TimSaisie.stop();
    if (IsPopupVisible())
        EFiltreChange();
    // The document-type chooser's search belongs to the metadata panels.
}

void TAcquireSelectionController::EFiltreChange()
{
    if (!m_bSearchEditedByUser)
        return;
    m_bSearchEditedByUser = false;
    TAcquireUi &ui = m_Frm.Ui();
    const QString search = ui.EFiltre->text();
    if (m_Frm.State().m_eTypeItemHaveToSelect == TeTypeItem::Cabinet) {
        m_CdsFiltreCabinets->SetNameSearch(search);
    } else if (TDMS *dms = m_Frm.Dms()) {
        m_Pager.Restart();
        dms->CdsSocietes->Recreate();
        LoadCompaniesPage(search);
        ui.DBGridFiltreItem->scrollToTop();
        if (RowCount() > 0)
            ui.DBGridFiltreItem->setCurrentIndex(ui.DBGridFiltreItem->model()->index(0, 1));
    }
    ui.DBGridFiltreItem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

bool TAcquireSelectionController::IsCompanyLoadCancelled() const
{
    return m_Frm.IsAppClosing() || m_TypingDelay.Pending();
}

QString TAcquireSelectionController::RestErrorText() const
{
    IMainWindowServer *server = m_Frm.Server();
    if (!server)
        return {};
    QString text = server->LastRESTErrorStr();
    const QString detail = server->GetRestErrorDetail();
    if (!detail.isEmpty())
        text += u'\n' + detail;
    return text;
}

void TAcquireSelectionController::LoadCompaniesPage(const QString &i_StrSearch)
{
    IMainWindowServer *server = m_Frm.Server();
    if (!server)
        return;
    TBusyCursor busy;
    std::vector<TCompany> companies;
    const bool ok = server->GetCompaniesPage(
        m_Frm.State().m_StrIdCabinetEnCours, i_StrSearch, companies, m_Pager.NextRequest(),
        [this](const TQynProcessMessage *) { m_Frm.ProcessMessages(); },
        [this] { return IsCompanyLoadCancelled(); }, [](const QString &) { return 3; });
    if (ok)
        AppendCompanies(companies);
    else if (i_StrSearch.isEmpty())
        TqynDialog::Error(RestErrorText());
}

void TAcquireSelectionController::AppendCompanies(const std::vector<TCompany> &i_Companies)
{
    TDMS *dms = m_Frm.Dms();
    if (i_Companies.empty() || !dms)
        return;
    for (const TCompany &c : i_Companies) {
        // Every page is checked: a company seen earlier (or twice on a page) is listed once.
        if (!m_Pager.TakeIfNew(c.Id()))
            continue;
        dms->AppendSociete(c.Id(), c.Name(), c.FileNumber(),
                           m_Frm.SetToRTFText(c.Name(), c.FileNumber()));
    }
    RebindCompanyFilter();
}

void TAcquireSelectionController::RebindCompanyFilter()
{
    m_bInAfterScroll = true;
    m_CdsFiltreSocietes->invalidate();
    m_bInAfterScroll = false;
}

QString TAcquireSelectionController::CurrentRowId() const
{
    const QTableView *grid = m_Frm.Ui().DBGridFiltreItem;
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid() || !grid->model())
        return {};
    TDMS *dms = m_Frm.Dms();
    TDMSTable *table = m_Frm.State().m_eTypeItemHaveToSelect == TeTypeItem::Societe
                           ? dms->CdsSocietes
                           : dms->CdsCabinets;
    return grid->model()
        ->index(current.row(), table->FieldIndex(QStringLiteral("ID")))
        .data()
        .toString();
}

int TAcquireSelectionController::RowCount() const
{
    const QAbstractItemModel *model = m_Frm.Ui().DBGridFiltreItem->model();
    return model ? model->rowCount() : 0;
}

bool TAcquireSelectionController::SelectRowById(const QString &i_StrId)
{
    QTableView *grid = m_Frm.Ui().DBGridFiltreItem;
    QAbstractItemModel *model = grid->model();
    TDMS *dms = m_Frm.Dms();
    if (!model || !dms)
        return false;
    TDMSTable *table = m_Frm.State().m_eTypeItemHaveToSelect == TeTypeItem::Societe
                           ? dms->CdsSocietes
                           : dms->CdsCabinets;
    const int idColumn = table->FieldIndex(QStringLiteral("ID"));
    const int nameColumn = table->FieldIndex(QStringLiteral("NOM"));
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->index(r, idColumn).data().toString() == i_StrId) {
            grid->setCurrentIndex(model->index(r, nameColumn));
            grid->scrollTo(model->index(r, nameColumn));
            return true;
        }
    }
    return false;
}

void TAcquireSelectionController::CdsFiltreSocietesAfterScroll()
{
    if (m_bInAfterScroll || m_Frm.State().m_eTypeItemHaveToSelect != TeTypeItem::Societe)
        return;
    const QModelIndex current = m_Frm.Ui().DBGridFiltreItem->currentIndex();
    if (!m_Pager.ShouldLoadNextPage(current.row(), RowCount()))
        return;
    m_bInAfterScroll = true;
    const QString id = CurrentRowId();
    LoadCompaniesPage(m_Frm.Ui().EFiltre->text());
    SelectRowById(id);
    m_bInAfterScroll = false;
}

void TAcquireSelectionController::OnScrollBar(int i_iValue)
{
    // Scrolling the list to its end fetches the next page, like moving onto its last row.
    QScrollBar *bar = m_Frm.Ui().DBGridFiltreItem->verticalScrollBar();
    if (m_bInAfterScroll || i_iValue < bar->maximum() || bar->maximum() == 0 ||
        m_Frm.State().m_eTypeItemHaveToSelect != TeTypeItem::Societe || !m_Pager.HasNextPage())
        return;
    m_bInAfterScroll = true;
    const QString id = CurrentRowId();
    LoadCompaniesPage(m_Frm.Ui().EFiltre->text());
    if (!id.isEmpty())
        SelectRowById(id);
    m_bInAfterScroll = false;
}

void TAcquireSelectionController::DBGridFiltreItemCellClick()
{
    TAcquireState &state = m_Frm.State();
    if (RowCount() == 0)
        return;
    const QString id = CurrentRowId();
    if (id.isEmpty())
        return;
    if (state.m_eTypeItemHaveToSelect == TeTypeItem::Societe) {
        state.m_StrLookupSocieteKey = id;
        DBLookupSocietesClick();
        HideSelectionPopup();
    } else if (state.m_eTypeItemHaveToSelect == TeTypeItem::Cabinet) {
        state.m_StrLookupCabKey = id;
        DBLookupCabClick();
        DBLookupSocietesDropDown();
    }
}

void TAcquireSelectionController::DBLookupCabClick()
{
    TAcquireUi &ui = m_Frm.Ui();
    TAcquireState &state = m_Frm.State();
    IMainWindowServer *server = m_Frm.Server();
    TDMS *dms = m_Frm.Dms();
    if (!server || !dms)
        return;
    TBusyCursor busy;
    try {
        if (state.m_SStatusDocSelected.IsModified())
            m_Frm.Documents().SaveCurrentDocument();
        m_Frm.SetCanScan(false);
        m_Frm.SetCanSend(false);
        state.m_StrLookupSocieteKey.clear();

        const QString firmId = state.m_StrLookupCabKey;
        if (!firmId.isEmpty() && firmId != server->CurrentFirmId()) {
            if (!server->SwitchAccountingFirm(firmId) && m_Frm.UINotifier())
                m_Frm.UINotifier()->Error(qynTr("Erreur"), server->GetRestErrorDetail());
        }
        state.m_StrIdCabinetEnCours = server->CurrentFirmId();
        const QString firmName = ValueOf(dms->CdsCabinets, firmId, "NOM");
        if (!firmName.isEmpty())
            ui.BtSelectCabinet->SetCaption(firmName, qynTr("Sélection du cabinet"));
        ui.BtSelectDossier->SetCaption(qynTr("Choisir un dossier"));

        dms->CdsSocietes->Recreate();
        m_CdsFiltreSocietes->SetNameSearch(QString());
        m_Pager.Restart();
        if (!state.m_StrIdCabinetEnCours.isEmpty()) {
            m_Frm.Busy().ShowProcessingPanel(true, qynTr("Chargement des dossiers..."));
            std::vector<TCompany> companies;
            const bool ok = server->GetCompaniesPage(
                state.m_StrIdCabinetEnCours, QString(), companies, m_Pager.NextRequest(),
                [this](const TQynProcessMessage *) { m_Frm.ProcessMessages(); },
                [this] { return IsCompanyLoadCancelled(); }, [](const QString &) { return 3; });
            m_Frm.Busy().ShowProcessingPanel(false);
            if (ok) {
                AppendCompanies(companies);
            } else {
                TqynDialog::Error(RestErrorText());
            }
        }
        ui.DBGridFiltreItem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        if (dms->CdsSocietes->RecordCount() == 1) {
            state.m_StrLookupSocieteKey = dms->CdsSocietes->Value(0, QStringLiteral("ID"));
            DBLookupSocietesClick();
        }
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!!"), e);
    }
}

void TAcquireSelectionController::DBLookupSocietesClick()
{
    TBusyCursor busy;
    try {
        ChooseCompany(m_Frm.State().m_StrLookupSocieteKey);
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!!"), e);
    }
}

bool TAcquireSelectionController::ChooseCompany(const QString &i_StrCompanyId)
{
    TAcquireUi &ui = m_Frm.Ui();
    TAcquireState &state = m_Frm.State();
    TDMS *dms = m_Frm.Dms();
    TAcquireTrayController &trays = m_Frm.Trays();

    if (state.m_SStatusDocSelected.IsModified())
        m_Frm.Documents().SaveCurrentDocument();
    state.m_CurrentDocRef.reset();
    if (state.m_CurrentDSM)
        state.m_CurrentDSM->Save();
    trays.ClearTrays();

    if (i_StrCompanyId.isEmpty() || !dms) {
        TqynDialog::Warning(qynTr("Veuillez sélectionner la société."));
        return false;
    }
    const QString name = ValueOf(dms->CdsSocietes, i_StrCompanyId, "NOM");
    const QString fileNumber = ValueOf(dms->CdsSocietes, i_StrCompanyId, "FILENUMBER");
    // Server ids become folder names: a company whose ids are no decimal ids is refused.
    const auto folders =
        CompanyFolderLayout::For(m_Frm.WorkingDir(), state.m_StrIdCabinetEnCours, i_StrCompanyId);
    if (!folders) {
        QynTrace(QStringLiteral("company refused, invalid id: firm '%1', company '%2'")
                     .arg(state.m_StrIdCabinetEnCours, i_StrCompanyId));
        TqynDialog::Error(qynTr("Le dossier \"%s\" ne peut pas être ouvert : son identifiant "
                                "n'est pas valide.")
                              .replace(QStringLiteral("%s"), name));
        // The previous company's trays are gone: the window goes back to "no company chosen"
        // rather than scanning or sending with no current tray.
        m_Frm.SetCanScan(false);
        m_Frm.SetCanSend(false);
        ui.BtSelectDossier->SetCaption(qynTr("Choisir un dossier"));
        return false;
    }

    ui.BtSelectDossier->SetCaption(
        name, name + u'\n' + qynTr(" [%s]").replace(QStringLiteral("%s"), fileNumber));
    state.m_CompanyDataW = std::make_unique<TCompanyDataWrapper>(i_StrCompanyId, name, fileNumber);
    state.m_StrCompanyName = name;
    state.m_StrCompanyFileNumber = fileNumber;
    state.m_StrRepertoireSociete = folders->Documents;
    state.m_StrRepertoireArchivage = folders->Archive;
    state.m_StrRepertoireTemp = folders->Temp;
    if (!CompanyFolderLayout::Create(*folders))
        QynTrace(QStringLiteral("company folders could not all be created under %1")
                     .arg(m_Frm.WorkingDir()));
    trays.CreateUnclassifiedTray();

    LoadJournalsAndTrays(i_StrCompanyId);

    m_Frm.SetCanScan(state.m_bScannerFound);
    m_Frm.SetCanSend(true);

    if (Globals::IsGEDEnabled() && state.m_HasAccessGED) {
        LoadGED(i_StrCompanyId);
        ui.PanBanGED->show();
        trays.SetupGEDTrayButton();
        QDir().mkpath(trays.GetGEDTrayFolder());
        trays.CountTrayFiles(ui.BtBanGED);
    } else {
        ui.PanBanGED->hide();
    }

    // The new company's trash is registered before it is counted, so that the count lands on
    // this company's trash and not on the previous one.
    const QString trashFolder =
        CompanyFolderLayout::TrayFolder(folders->Documents, CompanyFolderLayout::kTrashFolder);
    m_Frm.WorkspaceManager().AddAWorspace(folders->Temp, trashFolder, state.m_CurrentDSM,
                                          state.m_pCurrentTrash);
    trays.SetupTrashButton();
    trays.CountTrayFiles(ui.BtTrash);

    ui.BtBanATraiter->click();
    return true;
}

void TAcquireSelectionController::LoadJournalsAndTrays(const QString &i_StrCompanyId)
{
    TAcquireState &state = m_Frm.State();
    IMainWindowServer *server = m_Frm.Server();
    TDMS *dms = m_Frm.Dms();
    dms->CdsJournaux->Recreate();
    QList<TrayJournal> journals;
    if (!server || !server->GetJournals(i_StrCompanyId, journals)) {
        if (server && server->LastResponseCode() != 400 && m_Frm.UINotifier())
            m_Frm.UINotifier()->Warning(state.m_StrCompanyName, RestErrorText());
        return;
    }
    const TraySetPlan plan = TraySet::Build(journals, false, QString());
    for (const TrayJournal &j : plan.AcceptedJournals) {
        state.m_CompanyDataW->BookList().Add(j.Id, j.Name, j.Type);
        dms->AppendJournal(j.Id, j.Name, j.Type);
    }
    for (const TrayJournal &j : plan.SkippedJournals) {
        QynTrace(QStringLiteral("journal skipped, invalid id '%1'").arg(j.Id));
        if (m_Frm.UINotifier())
            m_Frm.UINotifier()->Warning(
                state.m_StrCompanyName,
                qynTr("Le journal \"%s\" est ignoré : son identifiant n'est pas valide.")
                    .replace(QStringLiteral("%s"), j.Name));
    }
    m_Frm.Trays().CreateJournalTrays(plan.Trays);
}

void TAcquireSelectionController::LoadGED(const QString &i_StrCompanyId)
{
    TAcquireState &state = m_Frm.State();
    IMainWindowServer *server = m_Frm.Server();
    if (!server)
        return;
    // A failure leaves the lists empty, without a message.
    m_Frm.GEDDocTypeList().Clear();
    server->GetGEDTypeList(i_StrCompanyId, m_Frm.GEDDocTypeList());
    m_Frm.GEDFolderList().Clear();
    server->GetGEDFolderList(state.m_StrIdCabinetEnCours, state.m_StrCompanyFileNumber,
                             m_Frm.GEDFolderList());
    emit GEDListsLoaded();
}

bool TAcquireSelectionController::eventFilter(QObject *i_Watched, QEvent *i_Event)
{
    TAcquireUi &ui = m_Frm.Ui();
    if (i_Watched == ui.cyRTResizerPanSelectItem && m_bResizable) {
        auto *popup = ui.PanSelectItem;
        if (i_Event->type() == QEvent::MouseButtonPress) {
            m_bResizing = true;
            m_ResizeStart = static_cast<QMouseEvent *>(i_Event)->globalPosition().toPoint();
            m_ResizeStartSize = popup->size();
            return true;
        }
        if (i_Event->type() == QEvent::MouseMove && m_bResizing) {
            const QPoint d =
                static_cast<QMouseEvent *>(i_Event)->globalPosition().toPoint() - m_ResizeStart;
            const TQynSizeConstraints &limits = m_Frm.PanSelectItemSizeConstraints();
            popup->resize(limits.Check_Width(m_ResizeStartSize.width() + d.x()),
                          limits.Check_Height(m_ResizeStartSize.height() + d.y()));
            return true;
        }
        if (i_Event->type() == QEvent::MouseButtonRelease) {
            m_bResizing = false;
            return true;
        }
    }
    return QObject::eventFilter(i_Watched, i_Event);
}
