#pragma once

// Notices that the X server went away under the program. Qt's X11 connection then writes
// "The X11 connection broke" and calls exit() from inside the event dispatch, with the
// application object, the windows and the web engine's threads still alive: nothing logs out,
// and exit()'s clean-up of static objects runs under those live threads. The watch, a message
// handler in front of the one installed before it, runs the program's own ending first (the
// logout, which needs no display) and then ends the process at once, so that exit() never runs.
// One watch at a time; destroying it puts the previous handler back.

#include <QString>

#include <functional>

class TLostDisplayWatch
{
public:
    using TFuncEnd = std::function<void()>;
    using TFuncExit = std::function<void(int)>;

    // i_OnLost: the orderly ending, run once. i_Exit ends the process with a code (by default
    // _exit; tests record the code instead).
    explicit TLostDisplayWatch(TFuncEnd i_OnLost, TFuncExit i_Exit = {});
    ~TLostDisplayWatch();
    TLostDisplayWatch(const TLostDisplayWatch &) = delete;
    TLostDisplayWatch &operator=(const TLostDisplayWatch &) = delete;

    // Whether a message of Qt tells that the display's connection broke.
    static bool IsLostDisplayMessage(const QString &i_StrMessage);

private:
    static void Handler(QtMsgType i_eType, const QMessageLogContext &i_Context,
                        const QString &i_StrMessage);
    void OnLost();

    TFuncEnd m_OnLost;
    TFuncExit m_Exit;
    QtMessageHandler m_Previous = nullptr;
    bool m_bEnding = false;
};
