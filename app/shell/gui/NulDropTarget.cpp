/*
 * Consumes the drag events of the widget it filters so none reaches it, and lets every other event
 * through.
 */
#include "app/shell/gui/NulDropTarget.h"

#include <QDragMoveEvent>
#include <QDropEvent>

TNulDropTarget::TNulDropTarget(QObject *i_Parent)
    : QObject(i_Parent)
{}

bool TNulDropTarget::eventFilter(QObject * /*i_Watched*/, QEvent *i_Event)
{
    switch (i_Event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        // Drag enter and drag move events derive from QDropEvent, so one cast serves all three
        // cases.
        auto *drop = static_cast<QDropEvent *>(i_Event);
        drop->setDropAction(Qt::IgnoreAction);
        drop->ignore();
        return true;
    }
    case QEvent::DragLeave:
        return true;
    default:
        return false;
    }
}
