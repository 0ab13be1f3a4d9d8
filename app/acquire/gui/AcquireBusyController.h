#pragma once

// The busy states of the main window: a progress panel disables the whole client area and
// gives the focus back when it closes; locked views stop the tree's events and the views'
// painting during a long change; the processing panel shows a caption with the hourglass, and
// an "Annuler" button for a flow that can stop.

#include "app/acquire/gui/AcquireServices.h"

#include <QPointer>
#include <QString>

class QPushButton;
class QWidget;
struct TDocumentAreaUi;
struct TProgressUi;
struct TAcquireSendState;

class TAcquireBusyController : public IAcquireBusy
{
public:
    // i_Window: the window whose focus is kept; i_PanAll: what a panel disables.
    TAcquireBusyController(QWidget &i_Window, QWidget *i_PanAll, const TProgressUi &i_Progress,
                           const TDocumentAreaUi &i_Documents, const TAcquireSendState &i_Send);

    void OpenPanel(TQynCyProgressionPanel *i_Panel) override;
    void ClosePanel(TQynCyProgressionPanel *i_Panel) override;
    void OfferCancel(std::function<void()> i_Cancel) override;
    // The open and close handlers shared by the three panels.
    void cyProgPanXOpen();
    void cyProgPanXClose();
    // Counted: the views stay locked until every lock taken was given back.
    void SetViewsLocked(bool i_bLocked) override;
    bool AreViewsLocked() const override { return m_iViewsLocks > 0; }
    // Does nothing while a send runs (the send shows its own panel).
    void ShowProcessingPanel(bool i_bVisible, const QString &i_Caption = QString()) override;
    bool IsBusy() const override { return m_iOpenPanels > 0; }

private:
    QWidget &m_Window;
    QWidget *m_PanAll;
    const TProgressUi &m_Progress;
    const TDocumentAreaUi &m_Documents;
    const TAcquireSendState &m_Send;
    QPointer<QWidget> FMemoActiveControl;
    QPointer<QPushButton> m_BtCancel;
    std::function<void()> m_Cancel;
    int m_iOpenPanels = 0;
    int m_iViewsLocks = 0;
};
