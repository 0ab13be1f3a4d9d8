/*
 * Installs a Qt message handler and points a file-level global at the watch so that the static
 * handler can reach it. Every message first goes to the previous handler, or to stderr when there
 * was none. A warning that starts with the broken-connection text then calls OnLost. OnLost runs
 * the ending callback at most once, traces, flushes the C streams and calls the exit function.
 */
#include "app/shell/LostDisplayWatch.h"

#include "foundation/QynFileTracer.h"

#include <cstdio>
#include <unistd.h>

namespace {
TLostDisplayWatch *gWatch = nullptr;
} // namespace

TLostDisplayWatch::TLostDisplayWatch(TFuncEnd i_OnLost, TFuncExit i_Exit)
    : m_OnLost(std::move(i_OnLost))
    , m_Exit(i_Exit ? std::move(i_Exit) : TFuncExit([](int i_iCode) { ::_exit(i_iCode); }))
{
    gWatch = this;
    m_Previous = qInstallMessageHandler(&TLostDisplayWatch::Handler);
}

TLostDisplayWatch::~TLostDisplayWatch()
{
    qInstallMessageHandler(m_Previous);
    // The global is cleared only when it still names this watch.
    if (gWatch == this)
        gWatch = nullptr;
}

bool TLostDisplayWatch::IsLostDisplayMessage(const QString &i_StrMessage)
{
    return i_StrMessage.startsWith(QLatin1String("The X11 connection broke"));
}

void TLostDisplayWatch::Handler(QtMsgType i_eType, const QMessageLogContext &i_Context,
                                const QString &i_StrMessage)
{
    TLostDisplayWatch *watch = gWatch;
    if (!watch) {
        std::fprintf(stderr, "%s\n", qPrintable(i_StrMessage));
        return;
    }
    if (watch->m_Previous)
        watch->m_Previous(i_eType, i_Context, i_StrMessage);
    else
        std::fprintf(stderr, "%s\n", qPrintable(i_StrMessage));
    if (i_eType == QtWarningMsg && IsLostDisplayMessage(i_StrMessage))
        watch->OnLost();
}

void TLostDisplayWatch::OnLost()
{
    // The flag keeps a second broken-connection warning, such as one raised while the callback
    // runs, from starting the ending again.
    if (m_bEnding)
        return;
    m_bEnding = true;
    QynTrace(QStringLiteral("The display was lost: the program logs out and ends"));
    try {
        if (m_OnLost)
            m_OnLost();
    } catch (const std::exception &e) {
        QynTraceExc(QStringLiteral("!!!"), e);
    }
    QynTrace(QStringLiteral("End of the run (display lost)"));
    // Flushes every C stream because _exit does not flush stdio buffers, and the traces would
    // otherwise be lost.
    std::fflush(nullptr);
    m_Exit(1);
}
