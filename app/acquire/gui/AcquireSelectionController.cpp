/*
 * Lets the user choose an accounting firm, then one of its companies, through one popup grid. Each
 * chooser binds the grid to the firm or company table through a filter model, and a row click runs
 * DBLookupCabClick or ChooseCompany. Firm search filters locally by name. Company search restarts
 * paging and asks the server, and further pages load when the current row or the scroll bar
 * reaches the end, tracked by m_Pager. Server steps run as an OpeningCompany activity, refused
 * while another runs. Opening a company commits edits, opens the session, fills journals and GED
 * lists, and enables scanning and sending.
 */
#include "app/acquire/gui/AcquireSelectionController.h"

#include "app/acquire/AcquireModel.h"
#include "app/acquire/DataModuleS.h"
#include "app/acquire/MainWindowServer.h"
#include "app/acquire/SelectionRowText.h"
#include "app/acquire/TrayTexts.h"
#include "app/acquire/gui/AcquireServices.h"
#include "app/acquire/gui/AcquireState.h"
#include "app/acquire/gui/AcquireUi.h"
#include "app/acquire/gui/SelectionFilterModel.h"
#include "app/acquire/gui/SelectionRowDelegate.h"
#include "foundation/Globals.h"
#include "foundation/MessageFormat.h"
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
#include "workspace/User.h"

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

// Looks a row up by its ID column; an unknown id gives an empty string, which callers treat as no
// value.
QString ValueOf(TDMSTable *i_Table, const QString &i_Id, const char *i_Field)
{
    const int row = i_Table->Locate(QStringLiteral("ID"), i_Id);
    return row < 0 ? QString() : i_Table->Value(row, QString::fromLatin1(i_Field));
}

} // namespace

TAcquireSelectionController::TAcquireSelectionController(
    TTopBarUi &i_Top, TSelectionPopupUi &i_Popup, TAcquireModel &i_Model,
    TAcquireSelectionState &io_Selection, const TAcquireAccountState &i_Account,
    const TAcquireScanState &i_Scan, TSelectionServices i_Services)
    : m_Top(i_Top)
    , m_Popup(i_Popup)
    , m_Model(i_Model)
    , m_Sel(io_Selection)
    , m_Account(i_Account)
    , m_Scan(i_Scan)
    , m_Services(std::move(i_Services))
    , m_PanAll(m_Services.PanAll)
{
    // The timer ticks repeatedly; TickTypingDelay decides when the typing pause has lasted long
    // enough.
    TimSaisie.setInterval(TypingDelay::kTick_ms);
    connect(&TimSaisie, &QTimer::timeout, this, &TAcquireSelectionController::TimSaisieTimer);

    // Two filter models over the DMS tables, swapped into the single grid by BindGrid.
    m_CdsFiltreCabinets = new SelectionFilterModel(this);
    m_CdsFiltreSocietes = new SelectionFilterModel(this);
    if (TDMS *dms = m_Services.Dms) {
        m_CdsFiltreCabinets->setSourceModel(dms->dsCabinets);
        m_CdsFiltreCabinets->SetNameColumn(dms->CdsCabinets->FieldIndex(QStringLiteral("NOM")));
        m_CdsFiltreSocietes->setSourceModel(dms->dsSocietes);
        m_CdsFiltreSocietes->SetNameColumn(dms->CdsSocietes->FieldIndex(QStringLiteral("NOM")));
    }
    // -1 means no second caption line until BindGrid sets the company file-number column.
    m_Delegate = new SelectionRowDelegate(-1, this);
    m_Popup.DBGridFiltreItem->setItemDelegate(m_Delegate);

    connect(m_Top.BtSelectCabinet, &QAbstractButton::clicked, this,
            &TAcquireSelectionController::BtSelectCabinetClick);
    connect(m_Top.BtSelectDossier, &QAbstractButton::clicked, this,
            &TAcquireSelectionController::DBLookupSocietesDropDown);
    // The choosers do not take the focus, so that a click on them toggles the popup.
    m_Top.BtSelectCabinet->setFocusPolicy(Qt::NoFocus);
    m_Top.BtSelectDossier->setFocusPolicy(Qt::NoFocus);
    connect(m_Popup.DBGridFiltreItem, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &) { DBGridFiltreItemCellClick(); });
    // textEdited comes only from user typing, so the clear() in ShowSelectionPopup never starts a
    // search.
    connect(m_Popup.EFiltre, &QLineEdit::textEdited, this, [this] {
        m_bSearchEditedByUser = true;
        EFiltreKeyPress();
    });
    // Queued, so a page load runs after the scroll step returns rather than inside it.
    connect(m_Popup.DBGridFiltreItem->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TAcquireSelectionController::OnScrollBar, Qt::QueuedConnection);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // The popup hides when the focus leaves it.
        QWidget *popup = m_Popup.PanSelectItem;
        // Hides only when focus moves to another widget of the main window; focus going to another
        // window, or to nothing, keeps the popup.
        if (popup->isVisible() && now && now != popup && !popup->isAncestorOf(now) &&
            now->window() == m_Services.Window)
            HideSelectionPopup();
    });
    // The grid is watched too, but eventFilter only acts on the resizer and passes the grid's
    // events on.
    m_Popup.cyRTResizerPanSelectItem->installEventFilter(this);
    m_Popup.DBGridFiltreItem->installEventFilter(this);
}

TAcquireSelectionController::~TAcquireSelectionController() = default;

bool TAcquireSelectionController::IsPopupVisible() const
{
    return m_Popup.PanSelectItem->isVisible();
}

void TAcquireSelectionController::StartFirmChoice()
{
    TDMS *dms = m_Services.Dms;
    if (!dms)
        return;
    // A single firm is chosen at once, and the connected user's name replaces the firm chooser.
    // The company list then opens unless the firm has exactly one company, which DBLookupCabClick
    // has already opened.
    if (dms->CdsCabinets->RecordCount() == 1) {
        const TUserInfo &user = m_Account.FConnectedUser;
        m_Top.BtConnectedUser->SetCaption(user.ToString(), user.GetHint());
        m_Top.BtConnectedUser->show();
        m_Top.BtSelectCabinet->hide();
        m_Sel.m_StrLookupCabKey = dms->CdsCabinets->Value(0, QStringLiteral("ID"));
        DBLookupCabClick();
        if (dms->CdsSocietes->RecordCount() != 1)
            DBLookupSocietesDropDown();
    } else {
        m_Top.BtConnectedUser->hide();
        m_Top.BtSelectCabinet->show();
        BtSelectCabinetClick();
    }
}

void TAcquireSelectionController::BindGrid(TeTypeItem i_eKind)
{
    TDMS *dms = m_Services.Dms;
    if (!dms)
        return;
    const bool companies = i_eKind == TeTypeItem::Societe;
    TDMSTable *table = companies ? dms->CdsSocietes : dms->CdsCabinets;
    SelectionFilterModel *model = companies ? m_CdsFiltreSocietes : m_CdsFiltreCabinets;
    // Leaving the firm list clears its name search, so every firm shows next time.
    if (companies)
        m_CdsFiltreCabinets->SetNameSearch(QString());
    m_Popup.DBGridFiltreItem->setModel(model);
    // A new model brings a new selection model: hook its row changes once.
    disconnect(m_AfterScrollConnection);
    m_AfterScrollConnection =
        connect(m_Popup.DBGridFiltreItem->selectionModel(), &QItemSelectionModel::currentRowChanged,
                this, &TAcquireSelectionController::CdsFiltreSocietesAfterScroll,
                // Queued: the next page changes the list, which the view may not see while
                // it is still moving its current row.
                Qt::QueuedConnection);
    const int nameColumn = table->FieldIndex(QStringLiteral("NOM"));
    // Only the name column shows; the ID column stays in the model for CurrentRowId and
    // SelectRowById.
    for (int c = 0; c < table->columnCount(); ++c)
        m_Popup.DBGridFiltreItem->setColumnHidden(c, c != nameColumn);
    // Companies get their file number as a second caption line; firms have none.
    m_Delegate->SetSubCaptionColumn(companies ? table->FieldIndex(QStringLiteral("FILENUMBER"))
                                              : -1);
    if (const TFrmSkin *skin = QynActiveSkin())
        m_Delegate->SetSelectionColor(skin->GetActiveSelectionColor());
}

void TAcquireSelectionController::ShowSelectionPopup(TeTypeItem i_eKind, bool i_bResizable)
{
    QWidget *popup = m_Popup.PanSelectItem;
    // The same kind toggles the popup and keeps its search, size and position.
    if (i_eKind == m_Sel.m_eTypeItemHaveToSelect) {
        popup->setVisible(!popup->isVisible());
    } else {
        m_Popup.EFiltre->clear();
        m_bSearchEditedByUser = false;
        // At least 340x450, larger when the popup's own minimum size asks for it.
        popup->resize(popup->minimumSize().expandedTo(QSize(340, 450)));
        // Rows two text lines tall (name plus file number), never under 30 pixels.
        const int rowHeight = 2 * QFontMetrics(m_Top.btOnlineHelp->font()).height();
        m_Popup.DBGridFiltreItem->verticalHeader()->setDefaultSectionSize(qMax(30, rowHeight));
        BindGrid(i_eKind);
        QWidget *host = m_PanAll;
        // The company list hangs under the company chooser's left edge. The firm list is
        // right-aligned to the firm chooser and kept at x 0 or more.
        if (i_eKind == TeTypeItem::Societe) {
            const QPoint p =
                m_Top.BtSelectDossier->mapTo(host, QPoint(0, m_Top.BtSelectDossier->height()));
            popup->move(p);
        } else {
            const QPoint p = m_Top.BtSelectCabinet->mapTo(
                host, QPoint(m_Top.BtSelectCabinet->width(), m_Top.BtSelectCabinet->height()));
            popup->move(qMax(0, p.x() - popup->width()), p.y());
        }
        m_bResizable = i_bResizable;
        // The resizer handle shows only for companies. PopupLimits then allows 340x450 up to 50
        // pixels short of the host's right and bottom edges; for example, a host 1200 wide with
        // the popup at x 300 gives a maximum width of 850.
        m_Popup.cyRTResizerPanSelectItem->setVisible(i_bResizable);
        *m_Services.PopupLimits = TQynSizeConstraints(340, 450, host->width() - popup->x() - 50,
                                                      host->height() - popup->y() - 50);
        popup->show();
        popup->raise();
        // Recorded last, so the next click on the same chooser toggles instead of rebuilding.
        m_Sel.m_eTypeItemHaveToSelect = i_eKind;
    }
    // In both branches a visible popup ends raised with the search field focused.
    if (popup->isVisible()) {
        popup->raise();
        m_Popup.EFiltre->setFocus();
    }
}

void TAcquireSelectionController::HideSelectionPopup()
{
    m_Popup.PanSelectItem->hide();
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
    // Each keystroke restarts the pause, while the timer itself is started only once.
    m_TypingDelay.Start();
    if (!TimSaisie.isActive())
        TimSaisie.start();
}

void TAcquireSelectionController::TimSaisieTimer()
{
    // The search waits for the step running (the timer ticks on).
    if (!m_Model.Activity.MayStart())
        return;
    // Until the pause has passed, the timer keeps ticking.
    if (!TickTypingDelay())
        return;
    TimSaisie.stop();
    if (IsPopupVisible())
        EFiltreChange();
    // The document-type chooser's search belongs to the metadata panels.
}

void TAcquireSelectionController::EFiltreChange()
{
    // No search unless the user typed since the last one.
    if (!m_bSearchEditedByUser)
        return;
    m_bSearchEditedByUser = false;
    const QString search = m_Popup.EFiltre->text();
    // Firms are filtered locally; companies are fetched again from the server from the first page
    // into an emptied table.
    if (m_Sel.m_eTypeItemHaveToSelect == TeTypeItem::Cabinet) {
        m_CdsFiltreCabinets->SetNameSearch(search);
    } else if (TDMS *dms = m_Services.Dms) {
        m_Pager.Restart();
        dms->CdsSocietes->Recreate();
        LoadCompaniesPage(search);
        m_Popup.DBGridFiltreItem->scrollToTop();
        if (RowCount() > 0)
            m_Popup.DBGridFiltreItem->setCurrentIndex(
                m_Popup.DBGridFiltreItem->model()->index(0, 1));
    }
    m_Popup.DBGridFiltreItem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

bool TAcquireSelectionController::MayStart() const
{
    if (m_Model.Activity.MayStart())
        return true;
    // The choosers are under the running step's panel: such a click comes from its turns.
    QynTrace(QStringLiteral("firm or company choice not started: the %1 runs")
                 .arg(TActivity::Name(m_Model.Activity.Current())));
    QApplication::beep();
    return false;
}

bool TAcquireSelectionController::IsCompanyLoadCancelled() const
{
    // A company load stops when the application closes or when more typing is pending, since a new
    // search will follow.
    return m_Services.IsAppClosing() || m_TypingDelay.Pending();
}

QString TAcquireSelectionController::RestErrorText() const
{
    IMainWindowServer *server = m_Services.Server;
    if (!server)
        return {};
    // The REST error, with its detail on a second line when there is one.
    QString text = server->LastRESTErrorStr();
    const QString detail = server->GetRestErrorDetail();
    if (!detail.isEmpty())
        text += u'\n' + detail;
    return text;
}

void TAcquireSelectionController::LoadCompaniesPage(const QString &i_StrSearch)
{
    IMainWindowServer *server = m_Services.Server;
    // Refused, with a beep, while another activity runs.
    if (!server || !MayStart())
        return;
    // A step of its own: another firm or company cannot be chosen while the page loads, so
    // the page read is the list's firm's.
    const TActivityScope step(&m_Model.Activity, TeActivity::OpeningCompany);
    TBusyCursor busy;
    const QString firm = m_Sel.m_StrIdCabinetEnCours;
    std::vector<TCompany> companies;
    // While waiting, events are pumped through the ProcessMessages hook and the cancel test is
    // polled; the last callback answers 3 to every message.
    const bool ok = server->GetCompaniesPage(
        firm, i_StrSearch, companies, m_Pager.NextRequest(),
        [this](const TQynProcessMessage *) { m_Services.ProcessMessages(); },
        [this] { return IsCompanyLoadCancelled(); }, [](const QString &) { return 3; });
    // Another search typed, or the end: the page read is no longer wanted, and no failure.
    if (firm != m_Sel.m_StrIdCabinetEnCours || IsCompanyLoadCancelled())
        return;
    // A failed load is told only for the unfiltered list; a failed search stays silent.
    if (ok)
        AppendCompanies(companies);
    else if (i_StrSearch.isEmpty())
        TqynDialog::Error(RestErrorText());
}

void TAcquireSelectionController::AppendCompanies(const std::vector<TCompany> &i_Companies)
{
    TDMS *dms = m_Services.Dms;
    if (i_Companies.empty() || !dms)
        return;
    for (const TCompany &c : i_Companies) {
        // Every page is checked: a company seen earlier (or twice on a page) is listed once.
        if (!m_Pager.TakeIfNew(c.Id()))
            continue;
        dms->AppendSociete(c.Id(), c.Name(), c.FileNumber(),
                           SelectionRowText::CompanyRow(m_Top.BtSelectDossier->font().family(),
                                                        c.Name(), c.FileNumber()));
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
    const QTableView *grid = m_Popup.DBGridFiltreItem;
    const QModelIndex current = grid->currentIndex();
    // Empty when no row is current or no model is bound.
    if (!current.isValid() || !grid->model())
        return {};
    TDMS *dms = m_Services.Dms;
    TDMSTable *table =
        m_Sel.m_eTypeItemHaveToSelect == TeTypeItem::Societe ? dms->CdsSocietes : dms->CdsCabinets;
    // Reads the ID column of the current row, whichever column is current.
    return grid->model()
        ->index(current.row(), table->FieldIndex(QStringLiteral("ID")))
        .data()
        .toString();
}

int TAcquireSelectionController::RowCount() const
{
    const QAbstractItemModel *model = m_Popup.DBGridFiltreItem->model();
    return model ? model->rowCount() : 0;
}

bool TAcquireSelectionController::SelectRowById(const QString &i_StrId)
{
    QTableView *grid = m_Popup.DBGridFiltreItem;
    QAbstractItemModel *model = grid->model();
    TDMS *dms = m_Services.Dms;
    if (!model || !dms)
        return false;
    TDMSTable *table =
        m_Sel.m_eTypeItemHaveToSelect == TeTypeItem::Societe ? dms->CdsSocietes : dms->CdsCabinets;
    const int idColumn = table->FieldIndex(QStringLiteral("ID"));
    const int nameColumn = table->FieldIndex(QStringLiteral("NOM"));
    // A linear search over the filtered rows: the first match becomes current on its name column
    // and is scrolled into view.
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
    // Paging applies to the company list only, and not while a load started here is moving rows.
    if (m_bInAfterScroll || m_Sel.m_eTypeItemHaveToSelect != TeTypeItem::Societe)
        return;
    const QModelIndex current = m_Popup.DBGridFiltreItem->currentIndex();
    // Loads only when the pager judges the current row close enough to the end.
    if (!m_Pager.ShouldLoadNextPage(current.row(), RowCount()))
        return;
    // The current company's ID is kept across the load and its row found again, since appended
    // rows and refiltering can move the current index.
    m_bInAfterScroll = true;
    const QString id = CurrentRowId();
    LoadCompaniesPage(m_Popup.EFiltre->text());
    SelectRowById(id);
    m_bInAfterScroll = false;
}

void TAcquireSelectionController::OnScrollBar(int i_iValue)
{
    // Scrolling the list to its end fetches the next page, like moving onto its last row.
    QScrollBar *bar = m_Popup.DBGridFiltreItem->verticalScrollBar();
    // Acts only at the very bottom of a list that scrolls (a maximum of 0 means no range), for
    // companies, with a further page to fetch.
    if (m_bInAfterScroll || i_iValue < bar->maximum() || bar->maximum() == 0 ||
        m_Sel.m_eTypeItemHaveToSelect != TeTypeItem::Societe || !m_Pager.HasNextPage())
        return;
    m_bInAfterScroll = true;
    const QString id = CurrentRowId();
    LoadCompaniesPage(m_Popup.EFiltre->text());
    if (!id.isEmpty())
        SelectRowById(id);
    m_bInAfterScroll = false;
}

void TAcquireSelectionController::DBGridFiltreItemCellClick()
{
    if (RowCount() == 0)
        return;
    const QString id = CurrentRowId();
    if (id.isEmpty())
        return;
    // A company is opened and the popup closes; a firm is switched to and the company list opens
    // in the popup's place.
    if (m_Sel.m_eTypeItemHaveToSelect == TeTypeItem::Societe) {
        m_Sel.m_StrLookupSocieteKey = id;
        DBLookupSocietesClick();
        HideSelectionPopup();
    } else if (m_Sel.m_eTypeItemHaveToSelect == TeTypeItem::Cabinet) {
        m_Sel.m_StrLookupCabKey = id;
        DBLookupCabClick();
        DBLookupSocietesDropDown();
    }
}

void TAcquireSelectionController::DBLookupCabClick()
{
    IMainWindowServer *server = m_Services.Server;
    TDMS *dms = m_Services.Dms;
    if (!server || !dms || !MayStart())
        return;
    const TActivityScope step(&m_Model.Activity, TeActivity::OpeningCompany);
    TBusyCursor busy;
    try {
        // An edit that cannot be written keeps the firm, the company and the document.
        if (!m_Model.Selection.Commit())
            return;
        // Scanning and sending stay off until a company of the new firm is opened.
        m_Services.Areas->SetCanScan(false);
        m_Services.Areas->SetCanSend(false);
        m_Sel.m_StrLookupSocieteKey.clear();

        const QString firmId = m_Sel.m_StrLookupCabKey;
        // Switches only to a different firm. A failed switch is told, and the steps go on with
        // whatever firm the server reports as current.
        if (!firmId.isEmpty() && firmId != server->CurrentFirmId()) {
            if (!server->SwitchAccountingFirm(firmId) && m_Services.Notifier)
                m_Services.Notifier->Error(qynTr("Erreur"), server->GetRestErrorDetail());
        }
        m_Sel.m_StrIdCabinetEnCours = server->CurrentFirmId();
        // Named after the chosen id; an unknown id leaves the caption as it was.
        const QString firmName = ValueOf(dms->CdsCabinets, firmId, "NOM");
        if (!firmName.isEmpty())
            m_Top.BtSelectCabinet->SetCaption(firmName, qynTr("Sélection du cabinet"));
        m_Top.BtSelectDossier->SetCaption(qynTr("Choisir un dossier"));

        // The company list is emptied, unfiltered and paging restarted before the new firm's first
        // page.
        dms->CdsSocietes->Recreate();
        m_CdsFiltreSocietes->SetNameSearch(QString());
        m_Pager.Restart();
        if (!m_Sel.m_StrIdCabinetEnCours.isEmpty()) {
            m_Services.Busy->ShowProcessingPanel(true, qynTr("Chargement des dossiers..."));
            std::vector<TCompany> companies;
            const bool ok = server->GetCompaniesPage(
                m_Sel.m_StrIdCabinetEnCours, QString(), companies, m_Pager.NextRequest(),
                [this](const TQynProcessMessage *) { m_Services.ProcessMessages(); },
                [this] { return IsCompanyLoadCancelled(); }, [](const QString &) { return 3; });
            m_Services.Busy->ShowProcessingPanel(false);
            if (m_Services.IsAppClosing())
                return; // a read cut by the end is no failure
            if (ok) {
                AppendCompanies(companies);
            } else {
                TqynDialog::Error(RestErrorText());
            }
        }
        m_Popup.DBGridFiltreItem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // A firm with exactly one company opens it directly.
        if (dms->CdsSocietes->RecordCount() == 1) {
            m_Sel.m_StrLookupSocieteKey = dms->CdsSocietes->Value(0, QStringLiteral("ID"));
            // Within this step: the firm's only company opens as part of its choice.
            if (!ChooseCompany(m_Sel.m_StrLookupSocieteKey))
                QynTrace(QStringLiteral("the firm's only company was not opened"));
        }
    } catch (const std::exception &e) {
        // Exceptions are traced, not shown; the activity scope and busy cursor still unwind.
        QynTraceExc(QStringLiteral("!!!"), e);
    }
}

void TAcquireSelectionController::DBLookupSocietesClick()
{
    if (!MayStart())
        return;
    TBusyCursor busy;
    try {
        ChooseCompany(m_Sel.m_StrLookupSocieteKey);
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!!"), e);
    }
}

bool TAcquireSelectionController::ChooseCompany(const QString &i_StrCompanyId)
{
    TDMS *dms = m_Services.Dms;
    const TActivityScope step(&m_Model.Activity, TeActivity::OpeningCompany);
    // Pending edits are written first; a refused write keeps the open company.
    if (!m_Model.Selection.Commit())
        return false;
    // No company id, or no DMS, closes the open session and asks for a choice.
    if (i_StrCompanyId.isEmpty() || !dms) {
        m_Model.Session.Close();
        TqynDialog::Warning(qynTr("Veuillez sélectionner la société."));
        return false;
    }
    CompanyChoice choice;
    choice.WorkingDir = m_Services.WorkingDir;
    choice.FirmId = m_Sel.m_StrIdCabinetEnCours;
    choice.CompanyId = i_StrCompanyId;
    choice.CompanyName = ValueOf(dms->CdsSocietes, i_StrCompanyId, "NOM");
    choice.FileNumber = ValueOf(dms->CdsSocietes, i_StrCompanyId, "FILENUMBER");
    // The GED tray appears only when GED is enabled globally and this user has access to it.
    choice.bGedTray = Globals::IsGEDEnabled() && m_Account.m_HasAccessGED;
    choice.GedCaption = m_Services.GedCaption ? m_Services.GedCaption() : QString();
    // Journals are read before the session opens, so Open receives them in the choice.
    LoadJournals(choice);
    if (m_Services.IsAppClosing())
        return false; // the end cut the journals' read: nothing is opened on a part of them
    if (const TCompanyOpenOutcome opened = m_Model.Session.Open(choice); !opened) {
        // The commit gate told the user, and the open company stays as it is.
        if (opened.Refusal == TCompanyOpenOutcome::TeRefusal::Kept)
            return false;
        TqynDialog::Error(opened.Message(choice.CompanyName));
        // The previous company's trays are gone: the window goes back to "no company chosen"
        // rather than scanning or sending with no current tray.
        m_Services.Areas->SetCanScan(false);
        m_Services.Areas->SetCanSend(false);
        m_Top.BtSelectDossier->SetCaption(qynTr("Choisir un dossier"));
        return false;
    }
    m_Top.BtSelectDossier->SetCaption(
        choice.CompanyName,
        choice.CompanyName + u'\n' + TMessageFormat::Fill(qynTr(" [%s]"), {choice.FileNumber}));
    // The journal table is rebuilt from the journals the session accepted, and each skipped one
    // gets its own warning.
    dms->CdsJournaux->Recreate();
    for (const TrayJournal &j : m_Model.Session.AcceptedJournals())
        dms->AppendJournal(j.Id, j.Name, j.Type);
    for (const TrayJournal &j : m_Model.Session.SkippedJournals()) {
        if (m_Services.Notifier)
            m_Services.Notifier->Warning(
                choice.CompanyName,
                TMessageFormat::Fill(
                    qynTr("Le journal \"%s\" est ignoré : son identifiant n'est pas valide."),
                    {j.Name}));
    }
    // Scanning follows whether a scanner was found; sending is allowed once a company is open.
    m_Services.Areas->SetCanScan(m_Scan.m_bScannerFound);
    m_Services.Areas->SetCanSend(true);
    if (choice.bGedTray)
        LoadGED(i_StrCompanyId);
    // The unfiled tray becomes current after every successful open.
    m_Model.Session.SetCurrentTray(m_Model.Session.IndexOf(TrayKind::Unclassified));
    return true;
}

void TAcquireSelectionController::LoadJournals(CompanyChoice &io_Choice)
{
    IMainWindowServer *server = m_Services.Server;
    // A failed read leaves no journals; a 400 reply, or the application closing, is not warned
    // about.
    if (!server || !server->GetJournals(io_Choice.CompanyId, io_Choice.Journals)) {
        io_Choice.Journals.clear();
        if (server && server->LastResponseCode() != 400 && m_Services.Notifier &&
            !m_Services.IsAppClosing())
            m_Services.Notifier->Warning(io_Choice.CompanyName, RestErrorText());
    }
}

void TAcquireSelectionController::LoadGED(const QString &i_StrCompanyId)
{
    IMainWindowServer *server = m_Services.Server;
    if (!server || !m_Services.GEDTypes || !m_Services.GEDFolders)
        return;
    // A failed read leaves its list empty and is told (with its reason, a reply too large for
    // one); a company without types or folders is no failure.
    // A read cut by the end is no failure: nothing is told for it.
    auto tellFailure = [this, server]() {
        if (!server->LastRESTErrorStr().isEmpty() && !m_Services.IsAppClosing())
            TqynDialog::Error(RestErrorText());
    };
    m_Services.GEDTypes->Clear();
    if (!server->GetGEDTypeList(i_StrCompanyId, *m_Services.GEDTypes))
        tellFailure();
    m_Services.GEDFolders->Clear();
    if (!server->GetGEDFolderList(m_Sel.m_StrIdCabinetEnCours, m_Model.Session.FileNumber(),
                                  *m_Services.GEDFolders))
        tellFailure();
    // Emitted even after failures, with whatever lists were read.
    emit GEDListsLoaded();
}

bool TAcquireSelectionController::eventFilter(QObject *i_Watched, QEvent *i_Event)
{
    // Dragging the handle resizes the popup from its size at the press by the mouse's travel,
    // within PopupLimits. For example, 340 wide dragged 60 right gives 400 if allowed. Press, move
    // and release are all eaten.
    if (i_Watched == m_Popup.cyRTResizerPanSelectItem && m_bResizable) {
        auto *popup = m_Popup.PanSelectItem;
        if (i_Event->type() == QEvent::MouseButtonPress) {
            m_bResizing = true;
            m_ResizeStart = static_cast<QMouseEvent *>(i_Event)->globalPosition().toPoint();
            m_ResizeStartSize = popup->size();
            return true;
        }
        if (i_Event->type() == QEvent::MouseMove && m_bResizing) {
            const QPoint d =
                static_cast<QMouseEvent *>(i_Event)->globalPosition().toPoint() - m_ResizeStart;
            const TQynSizeConstraints &limits = *m_Services.PopupLimits;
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
