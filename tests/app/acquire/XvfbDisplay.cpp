// Starts a private Xvfb before the test program's main creates its QApplication, so that the
// end-to-end cases run on a real X display (the xcb platform), whatever the caller's
// environment. Without Xvfb on the machine the cases run offscreen and say so.

#include "tests/support/XvfbServer.h"

#include <cstdio>
#include <cstdlib>

namespace {

class XvfbDisplay
{
public:
    XvfbDisplay()
    {
        if (!m_Server.Start()) {
            std::fprintf(stderr, "Xvfb did not start: running offscreen\n");
            return;
        }
        setenv("DISPLAY", m_Server.Display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }

private:
    TXvfbServer m_Server;
};

const XvfbDisplay g_Display;

} // namespace
