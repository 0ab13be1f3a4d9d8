// Draws every registered window, filled with sample data, into PNG files (offscreen), so that
// anyone can look at them without running the program.
// Usage: render_windows <output folder> [name filter]

#include "WindowCatalog.h"

#include "foundation/QynDialog.h"
#include "foundation/gui/F_Skin.h"
#include "foundation/gui/SkinFactory.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>

#include <algorithm>
#include <cstdio>

// A function-local static is created on first use, so the registrars running during the static
// initialisation of other files can append to it before main starts.
std::vector<TRenderEntry> &RenderCatalog()
{
    static std::vector<TRenderEntry> catalog;
    return catalog;
}

namespace {

// Pumps events for about 60 ms, in slices of at most 20 ms, so pending layout and paint events are
// handled before the grab.
void Settle()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen is only a default; a QT_QPA_PLATFORM already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder> [name filter]\n", argv[0]);
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    const QString filter = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QDir().mkpath(outDir);

    auto *skin = new TFrmSkin(nullptr);
    gSkinFactory = std::make_shared<TSkinFactory>(skin);
    const TQynDialogScope dialogs(std::make_shared<TQynRecordingDialog>());

    auto &catalog = RenderCatalog();
    // Sorting by name makes the processing and output order independent of the order the
    // registrars ran in.
    std::sort(catalog.begin(), catalog.end(), [](const TRenderEntry &a, const TRenderEntry &b) {
        return qstrcmp(a.Name, b.Name) < 0;
    });
    int failures = 0;
    for (const TRenderEntry &entry : catalog) {
        // The filter is a plain substring match on the name, so "server" selects every server-*
        // window and an empty filter selects all of them.
        if (!filter.isEmpty() && !QString::fromLatin1(entry.Name).contains(filter))
            continue;
        std::unique_ptr<QWidget> window = entry.Make();
        if (!window) {
            std::fprintf(stderr, "%s: nothing to draw\n", entry.Name);
            ++failures;
            continue;
        }
        window->show();
        Settle();
        const QString path = outDir + QLatin1Char('/') + entry.Name + ".png";
        if (!window->grab().save(path)) {
            std::fprintf(stderr, "%s: cannot write %s\n", entry.Name, qPrintable(path));
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
        window->hide();
    }
    // The factory is released before the skin it was built from is deleted.
    gSkinFactory.reset();
    delete skin;
    // The exit code is 1 when any window failed to build or save, and 0 otherwise.
    return failures == 0 ? 0 : 1;
}
