#pragma once

// The firm and company choice of the main window: the drop-down popup with its search box
// and list (firms filtered locally by name, companies searched on the server and paged in by
// 100), the firm switch on the server when needed, and the company choice, which reads the
// company's journals and opens it in the company session (folders, trays, repository, trash).

#include "app/acquire/CompanyPager.h"
#include "app/acquire/MainWindowTypes.h"
#include "app/acquire/TypingDelay.h"

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

class QModelIndex;
class QWidget;
class IAcquireAreas;
class IAcquireBusy;
class IMainWindowServer;
class TDMS;
class TGEDDocTypeList;
class TGEDFolderList;
class TQynNotifier;
class TQynSizeConstraints;
struct CompanyChoice;
struct TAcquireModel;
struct TAcquireAccountState;
struct TAcquireScanState;
struct TAcquireSelectionState;
struct TSelectionPopupUi;
struct TTopBarUi;

// What the choice uses besides the model and its regions.
struct TSelectionServices
{
    IMainWindowServer *Server = nullptr;
    TDMS *Dms = nullptr;
    TQynNotifier *Notifier = nullptr;
    IAcquireBusy *Busy = nullptr;
    IAcquireAreas *Areas = nullptr;
    QWidget *Window = nullptr; // the popup hides when the focus leaves it inside this window
    QWidget *PanAll = nullptr; // the popup's host
    QString WorkingDir;
    // The document-management tray's caption as the user sees it (set by the skin).
    std::function<QString()> GedCaption;
    TGEDDocTypeList *GEDTypes = nullptr;
    TGEDFolderList *GEDFolders = nullptr;
    TQynSizeConstraints *PopupLimits = nullptr;
    std::function<void()> ProcessMessages;
    std::function<bool()> IsAppClosing;
};
class TCompany;
class SelectionFilterModel;
class SelectionRowDelegate;

class TAcquireSelectionController : public QObject
{
    Q_OBJECT
public:
    TAcquireSelectionController(TTopBarUi &i_Top, TSelectionPopupUi &i_Popup,
                                TAcquireModel &i_Model, TAcquireSelectionState &io_Selection,
                                const TAcquireAccountState &i_Account,
                                const TAcquireScanState &i_Scan, TSelectionServices i_Services);
    ~TAcquireSelectionController() override;

    // The start after login: one firm is chosen at once, several open the firm chooser.
    void StartFirmChoice();

    void ShowSelectionPopup(TeTypeItem i_eKind, bool i_bResizable);
    void HideSelectionPopup();
    bool IsPopupVisible() const;

    // Published handlers.
    void BtSelectCabinetClick();
    void DBLookupSocietesDropDown();
    void DBGridFiltreItemCellClick();
    void DBLookupCabClick();
    void DBLookupSocietesClick();
    void EFiltreKeyPress();
    void TimSaisieTimer();
    void EFiltreChange();

    // Typing delay.
    void StartTypingDelay();
    bool TickTypingDelay() { return m_TypingDelay.Tick(); }
    bool IsTypingPending() const { return m_TypingDelay.Pending(); }

    // Company pages.
    void LoadCompaniesPage(const QString &i_StrSearch);
    void AppendCompanies(const std::vector<TCompany> &i_Companies);
    void RebindCompanyFilter();
    void CdsFiltreSocietesAfterScroll();
    const CompanyPager &Pager() const { return m_Pager; }

    // The id of the current row of the popup's list; empty without one.
    QString CurrentRowId() const;
    int RowCount() const;
    bool SelectRowById(const QString &i_StrId);
    SelectionFilterModel *FirmFilter() const { return m_CdsFiltreCabinets; }
    SelectionFilterModel *CompanyFilter() const { return m_CdsFiltreSocietes; }

signals:
    // The company's document-management lists were read (empty after a failure).
    void GEDListsLoaded();

protected:
    bool eventFilter(QObject *i_Watched, QEvent *i_Event) override;

private:
    void BindGrid(TeTypeItem i_eKind);
    bool ChooseCompany(const QString &i_StrCompanyId);
    void LoadJournals(CompanyChoice &io_Choice);
    void LoadGED(const QString &i_StrCompanyId);
    bool IsCompanyLoadCancelled() const;
    // Whether a firm or company choice, or a page of companies, may start now.
    bool MayStart() const;
    QString RestErrorText() const;
    void OnScrollBar(int i_iValue);

    TTopBarUi &m_Top;
    TSelectionPopupUi &m_Popup;
    TAcquireModel &m_Model;
    TAcquireSelectionState &m_Sel;
    const TAcquireAccountState &m_Account;
    const TAcquireScanState &m_Scan;
    TSelectionServices m_Services;
    QWidget *m_PanAll = nullptr;
    CompanyPager m_Pager;
    TypingDelay m_TypingDelay;
    QTimer TimSaisie;
    QMetaObject::Connection m_AfterScrollConnection;
    SelectionFilterModel *m_CdsFiltreCabinets = nullptr;
    SelectionFilterModel *m_CdsFiltreSocietes = nullptr;
    SelectionRowDelegate *m_Delegate = nullptr;
    bool m_bSearchEditedByUser = false;
    bool m_bInAfterScroll = false;
    bool m_bResizable = false;
    bool m_bResizing = false;
    QPoint m_ResizeStart;
    QSize m_ResizeStartSize;
};
