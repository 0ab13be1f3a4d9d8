#pragma once

// Two services the window offers its controllers besides the model and their own region: the
// busy states and the area switches (each controller's services struct holds the rest).
// Controllers hold these interfaces and never include the window or a sibling controller; the
// window's widget itself is given to those that open a window over it or watch its focus.

#include <QString>
#include <functional>

class TQynCyProgressionPanel;

class IAcquireBusy
{
public:
    virtual ~IAcquireBusy() = default;
    // Opens or closes a progress panel over the window (the window is disabled meanwhile).
    virtual void OpenPanel(TQynCyProgressionPanel *i_Panel) = 0;
    virtual void ClosePanel(TQynCyProgressionPanel *i_Panel) = 0;
    // While the processing panel is open, its "Annuler" button calls i_Cancel; closing the
    // panel takes the button away.
    virtual void OfferCancel(std::function<void()> i_Cancel) = 0;
    // Stops the tree's events and the views' painting during a long change.
    virtual void SetViewsLocked(bool i_bLocked) = 0;
    virtual bool AreViewsLocked() const = 0;
    // The processing panel with its caption and the hourglass; nothing while a send runs.
    virtual void ShowProcessingPanel(bool i_bVisible, const QString &i_Caption = QString()) = 0;
    virtual bool IsBusy() const = 0;
};

class IAcquireAreas
{
public:
    virtual ~IAcquireAreas() = default;
    virtual bool CanScan() const = 0;
    virtual void SetCanScan(bool i_bValue) = 0;
    virtual bool CanSend() const = 0;
    virtual void SetCanSend(bool i_bValue) = 0;
    virtual bool CanClick() const = 0;
    virtual void SetCanClick(bool i_bValue) = 0;
};
