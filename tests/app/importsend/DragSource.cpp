// A drag source for the window tests, in a process of its own, as a file manager is: a small
// window at the given place whose mouse press starts a drag of the files named on the command
// line (text/uri-list, copy), or a text alone when the only argument is "text:<words>" (a drag
// that offers no file). It prints "ready" once its window is on screen, then the drop
// action the target chose ("done 1" for a copy, "done 0" when refused). It stays up afterwards,
// as a file manager does: the target asks for the dropped data only once the drop is made, so
// the caller ends it once the drop was taken (or it quits by itself 30 s later).
//
//   folianta_drag_source <x> <y> <file or address>...
//   folianta_drag_source <x> <y> text:<words>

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
    TDragSource source(urls, text);
    source.setGeometry(args[1].toInt(), args[2].toInt(), 80, 80);
    source.show();
    return app.exec();
}
