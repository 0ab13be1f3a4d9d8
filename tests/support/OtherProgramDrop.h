#pragma once

// A drop from another program onto a point of the display, made as a user makes one: the drag
// source (tests/app/importsend/DragSource.cpp, a window at 1150,900) in a process of its own and
// the real pointer moved by xdotool. The button is released only once the window under the
// pointer has answered the drag there (the source reports each answer): the answer takes one
// round trip through the X server and the target's event loop, longer than any fixed pause on a
// loaded machine, and a release before it cancels the drop as if the target had refused it.

#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// Waits until i_Condition holds or i_Timeout_ms passed, running whatever event loop the caller
// needs meanwhile (the target itself, in a test that is the program); true when it held.
using TDropWaitFor =
    std::function<bool(const std::function<bool()> &i_Condition, int i_Timeout_ms)>;

// The xdotool arguments that press on the drag source, move away in steps with pauses (a drag
// starts only after the pointer moved) and hover over i_To.
inline QStringList DragPointerPath(QPoint i_From, QPoint i_To)
{
    auto at = [](QPoint p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
    return QStringList{"mousemove"} + at(i_From) +
           QStringList{"mousedown", "1", "sleep", "0.3", "mousemove"} +
           at(i_From - QPoint(190, 140)) + QStringList{"sleep", "0.3", "mousemove"} + at(i_To) +
           QStringList{"sleep", "0.4"};
}

// Drags i_Files (or "text:<words>", a drag that offers no file) from the drag source i_StrSource
// to i_To. Answers the drop action the source saw: 1 a copy, 0 refused, -1 no drop. o_Source,
// when given, keeps the source running for the caller (the target may still read the dropped
// data from it); otherwise it ends here. i_WaitForRelease, when given, waits from the button's
// release on instead of i_WaitFor: one that does not run the target's event loop holds the
// target still, as a loaded machine may, so that the drop reaches it only once the source
// counted it done (and ended, without o_Source).
inline int DropFromOtherProgram(const QString &i_StrSource, const QStringList &i_Files, QPoint i_To,
                                const QProcessEnvironment &i_Environment,
                                const TDropWaitFor &i_WaitFor, QProcess *o_Source = nullptr,
                                const TDropWaitFor &i_WaitForRelease = {})
{
    QProcess own;
    QProcess &source = o_Source ? *o_Source : own;
    source.setProcessEnvironment(i_Environment);
    source.setProcessChannelMode(QProcess::SeparateChannels);
    source.start(i_StrSource, QStringList{"1150", "900"} + i_Files);
    if (!source.waitForStarted(5000) || !source.waitForReadyRead(10000))
        return -1;
    QString output;
    const auto read = [&]() {
        source.waitForReadyRead(20);
        output += QString::fromUtf8(source.readAllStandardOutput());
    };
    bool bReleased = false;
    const auto waitFor = [&](const std::function<bool()> &i_Condition, int i_Timeout_ms) {
        return bReleased && i_WaitForRelease ? i_WaitForRelease(i_Condition, i_Timeout_ms)
                                             : i_WaitFor(i_Condition, i_Timeout_ms);
    };
    const auto pointer = [&](const QStringList &i_Args) {
        QProcess mouse;
        mouse.setProcessEnvironment(i_Environment);
        mouse.start("xdotool", i_Args);
        waitFor(
            [&]() {
                read();
                // Also once the finish was seen while the caller's loop ran.
                return mouse.state() == QProcess::NotRunning || mouse.waitForFinished(20);
            },
            20000);
    };
    pointer(DragPointerPath(QPoint(1190, 940), i_To));
    // A nudge over the target, then the button held until an answer has come since the pointer
    // arrived: an answer to the nudge, or to the arrival when it was still on its way.
    const qsizetype answers = output.count(QStringLiteral("status "));
    pointer({"mousemove", QString::number(i_To.x() + 3), QString::number(i_To.y() + 3)});
    i_WaitFor(
        [&]() {
            read();
            return output.count(QStringLiteral("status ")) > answers;
        },
        20000);
    bReleased = true;
    pointer({"mouseup", "1"});
    const bool bDone = waitFor(
        [&]() {
            read();
            return output.contains(QStringLiteral("done"));
        },
        20000);
    if (!o_Source) {
        source.kill();
        source.waitForFinished(2000);
    }
    if (!bDone)
        return -1;
    return output.contains(QStringLiteral("done 1")) ? 1 : 0;
}
