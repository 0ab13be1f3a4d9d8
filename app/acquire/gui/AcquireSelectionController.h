#pragma once

// The firm and company choice of the main window: the drop-down popup with its search box
// and list (firms filtered locally by name, companies searched on the server and paged in by
// 100), the firm switch on the server when needed, and the company choice, which builds the
// company's folders, journals and trays, repository and trash.

#include "app/acquire/CompanyPager.h"
#include "app/acquire/MainWindowTypes.h"
#include "app/acquire/TypingDelay.h"

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QTimer>
#include <vector>

class QModelIndex;
class TFrmAcquire;
class TCompany;
class SelectionFilterModel;
class SelectionRowDelegate;

class TAcquireSelectionController : public QObject
{
    Q_OBJECT
public:
    explicit TAcquireSelectionController(TFrmAcquire &i_Frm);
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
    void LoadJournalsAndTrays(const QString &i_StrCompanyId);
    void LoadGED(const QString &i_StrCompanyId);
    bool IsCompanyLoadCancelled() const;
    QString RestErrorText() const;
    void OnScrollBar(int i_iValue);

    TFrmAcquire &m_Frm;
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
