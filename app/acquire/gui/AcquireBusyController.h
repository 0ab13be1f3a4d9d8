#pragma once

// The busy states of the main window: a progress panel disables the whole client area and
// gives the focus back when it closes; locked views stop the tree's events and the views'
// painting during a long change; the processing panel shows a caption with the hourglass.

#include <QPointer>
#include <QString>

class QWidget;
class TFrmAcquire;
class TQynCyProgressionPanel;

class TAcquireBusyController
{
public:
    explicit TAcquireBusyController(TFrmAcquire &i_Frm)
        : m_Frm(i_Frm)
    {}

    // Opens or closes one of the three progress panels (centred over the window).
    void OpenPanel(TQynCyProgressionPanel *i_Panel);
    void ClosePanel(TQynCyProgressionPanel *i_Panel);
    // The open and close handlers shared by the three panels.
    void cyProgPanXOpen();
    void cyProgPanXClose();

    void SetViewsLocked(bool i_bLocked);
    // Does nothing while a send runs (the send shows its own panel).
    void ShowProcessingPanel(bool i_bVisible, const QString &i_Caption = QString());

    bool IsBusy() const { return m_iOpenPanels > 0; }

private:
    TFrmAcquire &m_Frm;
    QPointer<QWidget> FMemoActiveControl;
    int m_iOpenPanels = 0;
};
