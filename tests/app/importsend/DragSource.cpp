// A drag source for the window tests, in a process of its own, as a file manager is: a small
// window at the given place whose mouse press starts a drag of the files named on the command
// line (text/uri-list, copy), or a text alone when the only argument is "text:<words>" (a drag
// that offers no file). It prints "ready" once its window is on screen; during the drag,
// "status 1" or "status 0" each time the window under the pointer answers (takes or refuses
// what it would get), so that the caller releases the button only once the target has
// answered; then, once the X server has handed the drop to the target, the action of the
// target's last answer ("done 1" for a copy, "done 0" when refused). It stays up afterwards, as a
// file manager does: the target asks for the dropped data only once the drop is made, so the caller
// ends it once the drop was taken (or it quits by itself 30 s later).
//
//   folianta_drag_source <x> <y> <file or address>...
//   folianta_drag_source <x> <y> text:<words>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The XDND status messages the drag's target sends to this program's window.
class TStatusReport : public QAbstractNativeEventFilter
{
public:
    explicit TStatusReport(xcb_connection_t *i_Connection)
    {
        static const char kName[] = "XdndStatus";
        const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(i_Connection, 0, sizeof kName - 1, kName);
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(i_Connection, cookie, nullptr), &std::free);
        m_Status = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    bool nativeEventFilter(const QByteArray &i_Type, void *i_Message, qintptr *) override
    {
        if (i_Type != "xcb_generic_event_t" || m_Status == XCB_ATOM_NONE)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(i_Message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (message->type == m_Status) {
            std::printf("status %d\n", int(message->data.data32[1] & 1));
            std::fflush(stdout);
        }
        return false; // the drag reads it as well
    }

private:
    xcb_atom_t m_Status = XCB_ATOM_NONE;
};

class TDragSource : public QWidget
{
public:
    TDragSource(QList<QUrl> i_Urls, QString i_StrText)
        : m_Urls(std::move(i_Urls))
        , m_StrText(std::move(i_StrText))
    {
        setWindowFlag(Qt::FramelessWindowHint);
    }

protected:
    void showEvent(QShowEvent *) override
    {
        QTimer::singleShot(0, this, [] {
            std::printf("ready\n");
            std::fflush(stdout);
        });
    }

    void mousePressEvent(QMouseEvent *) override
    {
        auto *drag = new QDrag(this);
        auto *mime = new QMimeData;
        if (m_Urls.isEmpty())
            mime->setText(m_StrText);
        else
            mime->setUrls(m_Urls);
        drag->setMimeData(mime);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        // The drop message is still in this program's X output buffer, sent when the event
        // loop next waits. The caller may end this program once it learns the drag is over,
        // and the X server drops what a killed client wrote but the server had not read yet:
        // a round trip, so the server has handed the drop to the target before that.
        if (auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
            xcb_connection_t *connection = x11->connection();
            std::free(
                xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        }
        std::printf("done %d\n", static_cast<int>(action));
        std::fflush(stdout);
        QTimer::singleShot(30000, qApp, &QCoreApplication::quit);
    }

private:
    QList<QUrl> m_Urls;
    QString m_StrText;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: folianta_drag_source <x> <y> <file or address>...\n");
        return 2;
    }
    QList<QUrl> urls;
    QString text;
    if (args.size() == 4 && args[3].startsWith(QLatin1String("text:"))) {
        text = args[3].mid(5);
    } else {
        for (const QString &arg : args.mid(3))
            urls.append(arg.contains(QLatin1String("://")) ? QUrl(arg) : QUrl::fromLocalFile(arg));
    }
    std::unique_ptr<TStatusReport> report;
    if (auto *x11 = app.nativeInterface<QNativeInterface::QX11Application>()) {
        report = std::make_unique<TStatusReport>(x11->connection());
        app.installNativeEventFilter(report.get());
    }
    TDragSource source(urls, text);
    source.setGeometry(args[1].toInt(), args[2].toInt(), 80, 80);
    source.show();
    return app.exec();
}
