/*
 * Watches the X connection for window-manager close requests and checks that each one reached its
 * window. The constructor learns the two atom numbers, installs a native filter and an
 * application-wide event filter, and starts the wake timer. nativeEventFilter numbers each
 * request, traces it and schedules Check. eventFilter records the number of the latest request
 * once a close event reaches the pending window. Check later compares the two counters and may
 * close the widget itself.
 */
#include "app/shell/gui/CloseRequestWatch.h"

#include "foundation/QynFileTracer.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Time from seeing a request to asking whether Qt turned it into a close event.
constexpr int kCheckDelay_ms = 250;
// How often the event loop is woken to handle X events it may hold unread.
constexpr int kWakeInterval_ms = 200;

// Waits for the server's reply; only_if_exists 0 creates the atom when absent. No reply gives
// XCB_ATOM_NONE, and the reply is released with free as xcb requires.
uint32_t InternAtom(xcb_connection_t *i_Connection, const char *i_Name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(i_Connection, 0, static_cast<uint16_t>(std::strlen(i_Name)), i_Name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(i_Connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<uint32_t>(XCB_ATOM_NONE);
}

QString Describe(const QWindow *i_Window)
{
    if (!i_Window)
        return QStringLiteral("none");
    // qBound keeps the index within 0..2, matching Qt's NonModal, WindowModal and ApplicationModal
    // in that order.
    const char *const modality[] = {"non-modal", "window-modal", "application-modal"};
    return QStringLiteral("%1 \"%2\" (%3, %4)")
        .arg(QString::fromLatin1(i_Window->metaObject()->className()), i_Window->title(),
             QString::fromLatin1(modality[qBound(0, int(i_Window->modality()), 2)]),
             i_Window->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
}

QWindow *WindowOf(uint32_t i_Id)
{
    // handle() is checked first because winId() would create a native window for one that has
    // none; null when no window has that id.
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (w->handle() && static_cast<uint32_t>(w->winId()) == i_Id)
            return w;
    return nullptr;
}

// The widget a window belongs to, when it is a widget's.
QWidget *WidgetOf(const QWindow *i_Window)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowHandle() == i_Window)
            return w;
    return nullptr;
}

// Whether a modal window other than i_Window is on screen (Qt is then right to refuse).
bool IsBlockedByAShownModal(const QWindow *i_Window)
{
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (w != i_Window && w->isVisible() && w->modality() != Qt::NonModal)
            return true;
    return false;
}

} // namespace

TCloseRequestWatch::TCloseRequestWatch()
{
    // Without the X11 interface m_bX11 stays false, nothing is installed, and the destructor
    // removes nothing.
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    m_bX11 = true;
    m_ProtocolsAtom = InternAtom(x11->connection(), "WM_PROTOCOLS");
    m_DeleteAtom = InternAtom(x11->connection(), "WM_DELETE_WINDOW");
    // Both filters are needed: the native one sees the request, the ordinary one sees whether a
    // close event followed.
    QCoreApplication::instance()->installNativeEventFilter(this);
    QCoreApplication::instance()->installEventFilter(this);
    connect(&m_Wake, &QTimer::timeout, this, [] {
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->wakeUp();
    });
    m_Wake.start(kWakeInterval_ms);
}

TCloseRequestWatch::~TCloseRequestWatch()
{
    if (!m_bX11 || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    QCoreApplication::instance()->removeEventFilter(this);
}

QString TCloseRequestWatch::ModalWindowsText()
{
    QStringList modals;
    for (QWindow *w : QGuiApplication::allWindows())
        if (w->modality() != Qt::NonModal)
            modals << Describe(w);
    return QStringLiteral("modal window of Qt: %1; windows with a modality: %2")
        .arg(Describe(QGuiApplication::modalWindow()),
             modals.isEmpty() ? QStringLiteral("none") : modals.join(QStringLiteral(", ")));
}

bool TCloseRequestWatch::nativeEventFilter(const QByteArray &i_EventType, void *i_Message,
                                           qintptr *)
{
    // Every path returns false, so Qt still handles each event as usual.
    if (i_EventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(i_Message);
    // The top bit of response_type marks events sent by another client, as window managers send
    // them; masking it keeps those.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
    // A close request is a 32-bit WM_PROTOCOLS message whose first word is WM_DELETE_WINDOW.
    if (message->format != 32 || message->type != m_ProtocolsAtom ||
        message->data.data32[0] != m_DeleteAtom)
        return false;
    QWindow *window = WindowOf(message->window);
    // Example: requests 3 and 4 arrive; a close event after request 4 sets m_iDelivered to 4, so
    // both checks stop early.
    const int request = ++m_iRequests;
    QynTrace(QStringLiteral("Close request %1 from the window manager for %2; %3")
                 .arg(request)
                 .arg(Describe(window), ModalWindowsText()));
    if (window) {
        // Only the latest request's window is watched; close events of an earlier pending window
        // no longer count.
        m_Pending = window;
        // Qt handles the request after this filter, through its own event queue: look once
        // that has surely run.
        QTimer::singleShot(kCheckDelay_ms, this, [this, w = QPointer<QWindow>(window), request] {
            Check(w, request);
        });
    }
    return false;
}

bool TCloseRequestWatch::eventFilter(QObject *i_Watched, QEvent *i_Event)
{
    // One close event marks every request numbered so far as delivered.
    if (i_Event->type() == QEvent::Close && m_Pending && i_Watched == m_Pending)
        m_iDelivered = m_iRequests;
    return false;
}

void TCloseRequestWatch::Check(QPointer<QWindow> i_Window, int i_iRequest)
{
    if (m_iDelivered >= i_iRequest || !i_Window)
        return;
    QynTrace(QStringLiteral("Close request %1 dropped by Qt (window held blocked by a modal "
                            "window); %2")
                 .arg(i_iRequest)
                 .arg(ModalWindowsText()));
    // Only a shown modal keeps the refusal; hidden modals were listed in the trace but do not
    // block.
    if (IsBlockedByAShownModal(i_Window))
        return;
    // No modal window on screen: the request is the user's, carried out as Qt would have.
    if (QWidget *widget = WidgetOf(i_Window)) {
        QynTrace(QStringLiteral("Close request %1 carried out by the program").arg(i_iRequest));
        widget->close();
    }
}
