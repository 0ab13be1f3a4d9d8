// Asks a window to close the way a window manager does: a WM_DELETE_WINDOW client message
// (ICCCM WM_PROTOCOLS), sent from a process of its own to the window on $DISPLAY.
//
//   folianta_wm_close <window id>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Interns i_Name, creating the atom if the server lacks it (only_if_exists 0); a failed request
// yields XCB_ATOM_NONE, and the reply xcb allocated is released with std::free.
xcb_atom_t Atom(xcb_connection_t *i_Connection, const char *i_Name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(i_Connection, 0, static_cast<uint16_t>(std::strlen(i_Name)), i_Name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(i_Connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: folianta_wm_close <window id>\n");
        return 2;
    }
    // Base 0 lets the id be given in decimal or with a 0x prefix, e.g. "0x1a00003".
    const auto window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    // Format 32 makes the receiver read data as 32-bit values: the protocol atom, then the
    // timestamp.
    message.format = 32;
    message.window = window;
    message.type = Atom(connection, "WM_PROTOCOLS");
    message.data.data32[0] = Atom(connection, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With no propagation and an empty event mask, the X server delivers the event to the client
    // that created the window.
    const xcb_void_cookie_t sent = xcb_send_event_checked(
        connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
    // Waits for the server's answer, so a bad window id shows up here as an error.
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(connection, sent), &std::free);
    xcb_disconnect(connection);
    if (error) {
        std::fprintf(stderr, "no window %s\n", argv[1]);
        return 1;
    }
    return 0;
}
