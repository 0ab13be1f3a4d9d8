#pragma once

// Runs a console program without a window and waits for it, polling, so that the caller's
// user interface stays alive through the progress callback (called with nullptr before every
// wait). The program gets an argument list, never a command line: no shell ever parses a path.
// Its temporary files go to the run's private folder (GsTempFolder).

#include "foundation/QynCallbacks.h"
#include "platform/imaging/BoundedChild.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TQynShell
{
public:
    static constexpr int kExitNotStarted = 666; // missing program, bad interval, start failure
    static constexpr int kExitGivenUp = 259;    // the application is closing: the child is ended
    static constexpr int kExitCrashed = 667;    // the child died from a signal
    static constexpr int kExitOverBounds = 668; // the child was ended by its bounds

    using TFuncOutputLine = std::function<void(const QByteArray &i_Line)>;

    // Runs i_ExeFilename in its own folder with i_Arguments and returns its exit code. When the
    // cancellation test answers true, the child is terminated (then killed), reaped, and the
    // result is kExitGivenUp. Output lines (stdout and stderr) go to i_OnOutputLine, and the
    // last of them to the trace when the exit code is not 0. With i_Bounds the program runs
    // under them; one ended by its processor-time bound, or out of its address space
    // (Ghostscript's VMerror), gives kExitOverBounds.
    static int Execute(const QString &i_ExeFilename, const QStringList &i_Arguments,
                       int i_PollingTime_ms,
                       const TFuncParameterizedProcessMessage &i_FuncProcessMessage,
                       const TFuncAppClosing &i_FuncAppClosing,
                       const TFuncOutputLine &i_OnOutputLine = {},
                       const std::optional<imaging::ProgramBounds> &i_Bounds = std::nullopt);
};
