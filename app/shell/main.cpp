// Folianta: start-up, message loop and shut-down.
//
// Order: the application object; the window layer's services (message boxes, busy cursor);
// the shell's global section (paths, working folder, environment, scan settings, language,
// scanner engine, proxy settings); the browser emulation set-up of the login module; the
// program block (title, trace, event log, skin, windows) and its message loop. Shut-down runs
// in reverse: the windows, then the global objects, the trace last of all. A run that lost its
// connection starts the program again once all of that, the application object included, is
// gone.

#include "app/shell/LostDisplayWatch.h"
#include "app/shell/ShellGlobals.h"
#include "app/shell/TerminationSignals.h"
#include "app/shell/WebBrowserCompatibility.h"
#include "app/shell/gui/ProgramBlock.h"
#include "foundation/QynFileTracer.h"
#include "foundation/gui/QynAccessibleApplication.h"
#include "foundation/gui/QynGuiServices.h"
#include "server/f_REST.h"

#include <QApplication>

#include <chrono>
#include <thread>
#include <unistd.h>

namespace {

// What still runs once the run has ended (the application object's teardown, a library's thread
// joined by a destructor, a call on a bus that no longer answers) gets this long; the user's
// work and the trace are written by then.
constexpr std::chrono::milliseconds kEndBudget{2000};

// Ends the process with i_iExitCode once kEndBudget has passed, whatever holds it, after the
// restart a lost connection asked for.
void EndWithinBudget(int i_iExitCode)
{
    std::thread([i_iExitCode] {
        std::this_thread::sleep_for(kEndBudget);
        static const char kText[] = "folianta: the end of the run overran its time; ended there\n";
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, kText, sizeof(kText) - 1);
        TFrmREST::StartAgainIfRequested();
        ::_exit(i_iExitCode);
    }).detach();
}

int RunProgram(int argc, char *argv[])
{
    // Qt WebEngine shares its OpenGL contexts with the widgets: set before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Before the application too: assistive technology reads it through this from the start.
    QynInstallAccessibleApplication();
    QApplication app(argc, argv);
    QynInstallGuiServices();
    // The end signals sent since main began are read from here on. Until the program block
    // runs its loop, the first one ends whatever waits (a box shown at start-up), and the block
    // then ends the run at once.
    TTerminationSignals endSignals;
    auto startUpEnd = std::make_unique<QObject>();
    QObject::connect(&endSignals, &TTerminationSignals::Received, startUpEnd.get(),
                     [] { QCoreApplication::exit(0); });
    // The X server going away ends the run with a logout before Qt's own exit(), also while
    // the block is being destroyed (a log-off ends the X server after its SIGTERM).
    TProgramBlock *liveBlock = nullptr;
    // A display lost after an end signal belongs to the end that was asked: Ctrl+C in the
    // terminal of xvfb-run reaches its X server too, and the end is then as ordered as any.
    const TLostDisplayWatch displayWatch(
        [&liveBlock] {
            if (liveBlock)
                liveBlock->EndOnLostDisplay();
        },
        [](int i_iExitCode) { ::_exit(TTerminationSignals::AnyCaught() ? 0 : i_iExitCode); });

    std::unique_ptr<TQynFileTracer> tracer;
    int iExitCode = 0;
    {
        TShellGlobals globals;
        globals.Initialize(TShellGlobals::RunningInputs());
        TWebBrowserCompatibility::SetEmbeddedWBMode(TIEMode::iemIE10);
        {
            TProgramBlock block(globals, tracer);
            liveBlock = &block;
            block.Create(app.arguments());
            startUpEnd.reset();
            iExitCode = block.Run(endSignals);
        }
        liveBlock = nullptr;
        globals.Finalize();
    }
    QynTrace(QStringLiteral("End of the run"));
    gFileTracer = nullptr;
    tracer.reset();
    EndWithinBudget(iExitCode);
    return iExitCode;
}

} // namespace

int main(int argc, char *argv[])
{
    // Before any thread starts: see TTerminationSignals.
    TTerminationSignals::WatchFromStart();
    const int iExitCode = RunProgram(argc, argv);
    // After the application object, so that the web engine of this run has shut down and
    // left no helper process to the new one.
    TFrmREST::StartAgainIfRequested();
    return iExitCode;
}
