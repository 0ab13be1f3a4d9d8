#pragma once

// The X server's own pointer and keys (xdotool), as a user's hand, for the end-to-end tests on
// a real display. Each helper returns once the program has received what it sent: the events
// counted as they reach the application, never a fixed pause.

#include "tests/support/Eventually.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// Counts the events of one type as the windows receive them from the window system: each
// event once, however far it goes among the widgets afterwards.
class TXEventCounter : public QObject
{
public:
    explicit TXEventCounter(QEvent::Type i_Type)
        : m_Type(i_Type)
    {
        qApp->installEventFilter(this);
    }
    ~TXEventCounter() override { qApp->removeEventFilter(this); }
    int Count() const { return m_iCount; }

protected:
    bool eventFilter(QObject *i_Watched, QEvent *i_Event) override
    {
        if (i_Event->type() == m_Type && i_Watched->isWindowType())
            ++m_iCount;
        return false;
    }

private:
    QEvent::Type m_Type;
    int m_iCount = 0;
};

// Runs xdotool on the test's display; the program's events are handled meanwhile.
inline void XDo(const QStringList &i_Args)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), i_Args);
    ASSERT_TRUE(tool.waitForStarted(5000)) << "xdotool";
    ASSERT_TRUE(Eventually([&] { return tool.state() == QProcess::NotRunning; }, true))
        << i_Args.join(' ').toStdString();
    ASSERT_EQ(tool.exitCode(), 0) << i_Args.join(' ').toStdString() << ": "
                                  << tool.readAllStandardError().toStdString();
}

// Where the X server has i_Widget's point i_At, on the screen. Qt's own idea of the window's
// place (mapToGlobal) can lag behind the server's after the window moved: the server is asked.
inline QPoint XScreenPoint(QWidget *i_Widget, QPoint i_At)
{
    QWidget *window = i_Widget->window();
    QProcess tool;
    tool.start(QStringLiteral("xdotool"),
               {"getwindowgeometry", "--shell", QString::number(window->winId())});
    QPoint origin = window->mapToGlobal(QPoint(0, 0));
    if (tool.waitForFinished(5000) && tool.exitCode() == 0) {
        for (const QByteArray &line : tool.readAllStandardOutput().split('\n')) {
            if (line.startsWith("X="))
                origin.setX(line.mid(2).toInt());
            else if (line.startsWith("Y="))
                origin.setY(line.mid(2).toInt());
        }
    }
    return origin + i_Widget->mapTo(window, i_At);
}

// A click of the X pointer at i_At of i_Widget, with the X keys i_Keys held ("ctrl"); returns
// once the program received the button's release; never so soon after the last click that the
// two would make a double click.
inline void XClick(QWidget *i_Widget, QPoint i_At, const QStringList &i_Keys = {})
{
    static QElapsedTimer s_SinceLastClick;
    const qint64 apart = QApplication::doubleClickInterval() + 50;
    if (s_SinceLastClick.isValid() && s_SinceLastClick.elapsed() < apart)
        QTest::qWait(static_cast<int>(apart - s_SinceLastClick.elapsed()));
    const QPoint at = XScreenPoint(i_Widget, i_At);
    // (xdotool's --sync can return with the pointer short of the point on Xvfb; a short rest
    // lets the move land before the press.)
    QStringList args{"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.1"};
    for (const QString &key : i_Keys)
        args << "keydown" << key;
    args << "click"
         << "1";
    for (const QString &key : i_Keys)
        args << "keyup" << key;
    TXEventCounter releases(QEvent::MouseButtonRelease);
    ASSERT_NO_FATAL_FAILURE(XDo(args));
    s_SinceLastClick.start();
    ASSERT_TRUE(Eventually([&] { return releases.Count() > 0; }, true)) << "click not received";
}

// Types i_Keys (xdotool's key names: "Delete", "ctrl+shift+Delete") through the X server;
// returns once the program received as many key releases.
inline void XKeys(const QStringList &i_Keys)
{
    TXEventCounter releases(QEvent::KeyRelease);
    ASSERT_NO_FATAL_FAILURE(XDo(QStringList{"key", "--delay", "30"} + i_Keys));
    ASSERT_TRUE(
        Eventually([&] { return releases.Count() >= static_cast<int>(i_Keys.size()); }, true))
        << "keys not received: " << i_Keys.join(' ').toStdString();
}

// Types the text i_Text character by character through the X server (the keyboard layout's
// keys, with shift where needed); returns once the program received a release per character.
inline void XType(const QString &i_Text)
{
    TXEventCounter releases(QEvent::KeyRelease);
    ASSERT_NO_FATAL_FAILURE(XDo({"type", "--delay", "20", i_Text}));
    ASSERT_TRUE(
        Eventually([&] { return releases.Count() >= static_cast<int>(i_Text.size()); }, true))
        << "text not received: " << i_Text.toStdString();
}
