// SPDX-License-Identifier: GPL-3.0-or-later
#include "CloseRequests.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

std::uint32_t atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    // Interns the atom if it does not exist yet; the reply waits on a round trip to the server.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    // The value is 0 when no reply came. xcb allocates the reply with malloc, so it is released
    // with free, which does nothing on null.
    const std::uint32_t value = reply != nullptr ? reply->atom : 0;
    std::free(reply);
    return value;
}

} // namespace

CloseRequests::CloseRequests(QWidget& window, std::function<bool()> held, std::function<void()> close)
    : window_(window), held_(std::move(held)), close_(std::move(close))
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // The offscreen platform has the interface, without a connection.
    if (x11 == nullptr || x11->connection() == nullptr)
        return;
    protocols_ = atom(x11->connection(), "WM_PROTOCOLS");
    deleteWindow_ = atom(x11->connection(), "WM_DELETE_WINDOW");
    // The filter is installed only after both atoms have been looked up on a live connection.
    QCoreApplication::instance()->installNativeEventFilter(this);
}

CloseRequests::~CloseRequests()
{
    // Removes the filter that the constructor installed on X11.
    if (protocols_ != 0)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool CloseRequests::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit of response_type marks an event sent by another client, as the window manager's
    // close requests are; masking it lets those requests through.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* request = static_cast<const xcb_client_message_event_t*>(message);
    // Matches a 32-bit WM_PROTOCOLS message whose first word is WM_DELETE_WINDOW and which is
    // addressed to this window. held_ is asked only for such messages. Returning false leaves the
    // event to Qt.
    if (request->format != 32 || request->type != protocols_ || request->data.data32[0] != deleteWindow_ ||
        request->window != window_.internalWinId() || !held_())
        return false;
    // Returning true keeps Qt from seeing the request, so the close goes only to close_.
    close_();
    return true;
}
