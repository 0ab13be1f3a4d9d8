/*
 * Installs the owned drop target as an event filter on the hosted view and on each widget the view
 * creates below it, found by recursion at attach time and through ChildAdded and ChildPolished
 * events later. SetDropTarget takes the old target off the whole tree before deleting it, then
 * attaches the new one.
 */
#include "app/shell/gui/WebBrowserDragDropContainer.h"

#include <QChildEvent>
#include <QWebEngineView>
#include <QWidget>

TWebBrowserDragDropContainer::TWebBrowserDragDropContainer(QWebEngineView *i_HostedBrowser,
                                                           QWebEngineProfile *i_Profile)
    : TNulWebBrowserContainer(i_HostedBrowser, i_Profile)
{
    // Watches the view for the child widgets it creates, to attach the target to them too.
    i_HostedBrowser->installEventFilter(this);
}

TWebBrowserDragDropContainer::~TWebBrowserDragDropContainer()
{
    if (HostedBrowser()) {
        HostedBrowser()->removeEventFilter(this);
        // Takes the target off the view's tree before the target is deleted below.
        Detach(HostedBrowser());
    }
    delete FDropTarget.data();
}

void TWebBrowserDragDropContainer::Attach(QObject *i_Object)
{
    if (!FDropTarget || !i_Object)
        return;
    i_Object->installEventFilter(FDropTarget);
    for (QObject *child : i_Object->children())
        if (child->isWidgetType())
            Attach(child);
}

void TWebBrowserDragDropContainer::Detach(QObject *i_Object)
{
    if (!FDropTarget || !i_Object)
        return;
    i_Object->removeEventFilter(FDropTarget);
    for (QObject *child : i_Object->children())
        if (child->isWidgetType())
            Detach(child);
}

void TWebBrowserDragDropContainer::SetDropTarget(QObject *i_DropTarget)
{
    if (HostedBrowser())
        Detach(HostedBrowser());
    delete FDropTarget.data();
    FDropTarget = i_DropTarget;
    // Unparented so that only the container deletes it.
    if (FDropTarget)
        FDropTarget->setParent(nullptr);
    if (HostedBrowser())
        Attach(HostedBrowser());
}

bool TWebBrowserDragDropContainer::eventFilter(QObject *i_Watched, QEvent *i_Event)
{
    if (i_Event->type() == QEvent::ChildAdded || i_Event->type() == QEvent::ChildPolished) {
        QObject *child = static_cast<QChildEvent *>(i_Event)->child();
        if (child && child->isWidgetType()) {
            child->removeEventFilter(FDropTarget); // no double install
            Attach(child);
            // Watches the new child as well, so that widgets created inside it later are attached
            // too.
            child->installEventFilter(this); // and its own children later
        }
    }
    return QObject::eventFilter(i_Watched, i_Event);
}
