#pragma once

// A window closed as a window manager's close button closes it: the
// WM_DELETE_WINDOW message of WM_PROTOCOLS; shared by the benchmarks that
// close the window on their private X server.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

inline xcb_atom_t internedAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = ::xcb_intern_atom_reply(
        connection, ::xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
}

inline void closeWindow(xcb_connection_t *connection, xcb_window_t window)
{
    // xcb sends 32 bytes whatever the event's own size is.
    char buffer[32] = {};
    auto *message = reinterpret_cast<xcb_client_message_event_t *>(buffer);
    message->response_type = XCB_CLIENT_MESSAGE;
    message->format = 32;
    message->window = window;
    message->type = internedAtom(connection, "WM_PROTOCOLS");
    message->data.data32[0] = internedAtom(connection, "WM_DELETE_WINDOW");
    message->data.data32[1] = XCB_CURRENT_TIME;
    ::xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, buffer);
    ::xcb_flush(connection);
}
