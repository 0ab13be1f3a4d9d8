#pragma once

// Traces every close request that the window manager sends to one of the program's windows
// (ICCCM WM_DELETE_WINDOW, seen on the X connection before Qt handles it), with the modal
// windows that exist at that moment, shown or hidden. Qt drops such a request without any
// close event for a window that it believes blocked by a modal window; when that happens and
// no modal window is on screen (the belief is stale), the watch closes the window itself, so
// that the request is never lost. A request that a shown modal window blocks stays refused, as
// it should: the user answers the box first.
// Qt's X connection reads events on a thread of its own and wakes the application's thread to
// handle them; that wake-up can be used up by another source of the event loop, and a close
// request read while the application's thread was busy then waits for the next X event, for
// ever on an idle desktop. The watch wakes the event loop a few times a second, so that such a
// request is handled within a fraction of a second once the thread is free again.
// One watch for the application, on the X11 platform (elsewhere it does nothing).

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>

class QWindow;

class TCloseRequestWatch : public QObject, public QAbstractNativeEventFilter
{
public:
    TCloseRequestWatch();
    ~TCloseRequestWatch() override;
    TCloseRequestWatch(const TCloseRequestWatch &) = delete;
    TCloseRequestWatch &operator=(const TCloseRequestWatch &) = delete;

    bool nativeEventFilter(const QByteArray &i_EventType, void *i_Message,
                           qintptr *o_Result) override;

    // The modal windows of the application, shown or hidden, as one line for the trace.
    static QString ModalWindowsText();

protected:
    bool eventFilter(QObject *i_Watched, QEvent *i_Event) override;

private:
    void Check(QPointer<QWindow> i_Window, int i_iRequest);

    uint32_t m_ProtocolsAtom = 0;
    uint32_t m_DeleteAtom = 0;
    bool m_bX11 = false;
    int m_iRequests = 0;
    int m_iDelivered = 0; // the request number that last reached a window as a close event
    QPointer<QWindow> m_Pending;
    QTimer m_Wake;
};
