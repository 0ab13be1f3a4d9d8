#pragma once

#include <QPoint>
#include <QStringList>

// The xdotool arguments of a drag by the real pointer, as a user makes one: press at i_From,
// move away in steps with pauses (a drag starts only after the pointer moved), hover over i_To,
// nudge it there (the target sees a move over itself) and release.
inline QStringList DragPointerPath(QPoint i_From, QPoint i_To)
{
    auto at = [](QPoint p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
    return QStringList{"mousemove"} + at(i_From) +
           QStringList{"mousedown", "1", "sleep", "0.3", "mousemove"} +
           at(i_From - QPoint(190, 140)) + QStringList{"sleep", "0.3", "mousemove"} + at(i_To) +
           QStringList{"sleep", "0.4", "mousemove"} + at(i_To + QPoint(3, 3)) +
           QStringList{"sleep", "0.4", "mouseup", "1"};
}
