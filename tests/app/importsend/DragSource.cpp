// A drag source for the window tests, in a process of its own, as a file manager is: a small
// window at the given place whose mouse press starts a drag of the files named on the command
// line (text/uri-list, copy). It prints "ready" once its window is on screen, then the drop
// action the target chose ("done 1" for a copy, "done 0" when refused). It stays up afterwards,
// as a file manager does: the target asks for the dropped data only once the drop is made, so
// the caller ends it once the drop was taken (or it quits by itself 30 s later).
//
//   folianta_drag_source <x> <y> <file or address>...

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class TDragSource : public QWidget
{
public:
    explicit TDragSource(QList<QUrl> i_Urls)
        : m_Urls(std::move(i_Urls))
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
        mime->setUrls(m_Urls);
        drag->setMimeData(mime);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        std::printf("done %d\n", static_cast<int>(action));
        std::fflush(stdout);
        QTimer::singleShot(30000, qApp, &QCoreApplication::quit);
    }

private:
    QList<QUrl> m_Urls;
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
    for (const QString &arg : args.mid(3))
        urls.append(arg.contains(QLatin1String("://")) ? QUrl(arg) : QUrl::fromLocalFile(arg));
    TDragSource source(urls);
    source.setGeometry(args[1].toInt(), args[2].toInt(), 80, 80);
    source.show();
    return app.exec();
}
