#pragma once

// The neutral container with a drop target of the program's choosing: the target filters the
// drag and drop events of the view and of every widget the view creates inside it (the page's
// rendering surface appears later), so that the page itself never sees a drop. Without a
// target the view keeps its own behaviour.

#include "app/shell/gui/NulWebBrowserContainer.h"

#include <QObject>
#include <QPointer>

class TWebBrowserDragDropContainer : public QObject, public TNulWebBrowserContainer
{
    Q_OBJECT
public:
    TWebBrowserDragDropContainer(QWebEngineView *i_HostedBrowser, QWebEngineProfile *i_Profile);
    ~TWebBrowserDragDropContainer() override;

    // Takes a drop target (may be null: none). The container owns it.
    void SetDropTarget(QObject *i_DropTarget);
    QObject *DropTarget() const { return FDropTarget; }

protected:
    bool eventFilter(QObject *i_Watched, QEvent *i_Event) override;

private:
    void Attach(QObject *i_Object);
    void Detach(QObject *i_Object);
    QPointer<QObject> FDropTarget;
};
