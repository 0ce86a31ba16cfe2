// SPDX-License-Identifier: MIT
#include "shell/activation.h"

#include <QDeadlineTimer>
#include <QGuiApplication>

#include <poll.h>
#include <wayland-client.h>
#include <xcb/xcb.h>

#include "xdg-activation-v1-client-protocol.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace shell {

// Each identifier is empty when its variable is unset.
LaunchContext LaunchContext::Read() {
    return LaunchContext{qgetenv("DESKTOP_STARTUP_ID"), qgetenv("XDG_ACTIVATION_TOKEN")};
}

namespace {

// How long a server may take to answer before the start goes on without it.
constexpr int kAnswerMs = 1000;

}  // namespace

namespace x11 {

namespace {

// With this deleter a connection opened here is disconnected on every return path.
struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

// Asks the server for the atom, creating it if it does not exist yet, and waits for the answer; a
// failed request gives XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The connection Qt itself uses, or null when there is no application or it does not run on X11.
xcb_connection_t* GameConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The root is read from a tree query, one round trip; XCB_WINDOW_NONE when the query fails.
xcb_window_t RootOf(xcb_connection_t* connection, xcb_window_t window) {
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr), &std::free);
    return tree ? tree->root : xcb_window_t{XCB_WINDOW_NONE};
}

// The next event of the connection, waiting until the deadline at most.
std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> NextEvent(xcb_connection_t* connection,
                                                                     int timeoutMs) {
    // Queued events come first; only when none is queued does it wait on the socket. A broken
    // connection, a failed poll or a wait that reaches the timeout ends it with null. The timeout
    // bounds each wait, not the loop as a whole.
    for (;;) {
        if (xcb_generic_event_t* event = xcb_poll_for_event(connection))
            return {event, &std::free};
        if (xcb_connection_has_error(connection))
            return {nullptr, &std::free};
        pollfd wait{xcb_get_file_descriptor(connection), POLLIN, 0};
        if (::poll(&wait, 1, timeoutMs) <= 0)
            return {nullptr, &std::free};
    }
}

}  // namespace

// A server timestamp from a connection of its own, independent of Qt's. It is 0 without DISPLAY,
// when the connection or the screen is missing, or when no answer comes in time.
quint32 FreshTime() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return 0;
    int screenNumber = 0;
    Connection connection(xcb_connect(nullptr, &screenNumber));
    if (xcb_connection_has_error(connection.get()))
        return 0;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    // Steps to the screen that xcb_connect named; none left means that screen does not exist.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return 0;
    const xcb_window_t window = xcb_generate_id(connection.get());
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // An input-only window of one pixel, off the screen, that asks for property change events so
    // the server reports the append below.
    xcb_create_window(connection.get(), XCB_COPY_FROM_PARENT, window, screens.data->root, -1, -1, 1,
                      1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &mask);
    // Appending nothing changes nothing but still tells the time of the change.
    xcb_change_property(connection.get(), XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(connection.get());
    // Events other than the property notice are passed over; masking with 0x7f clears the bit that
    // marks an event sent by another client.
    while (auto event = NextEvent(connection.get(), kAnswerMs)) {
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
            return reinterpret_cast<xcb_property_notify_event_t*>(event.get())->time;
    }
    return 0;
}

// Like FreshTime it opens its own connection and gives up quietly when there is no display or
// screen.
void SendStartupMessage(const QByteArray& message) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    int screenNumber = 0;
    Connection connection(xcb_connect(nullptr, &screenNumber));
    if (xcb_connection_has_error(connection.get()))
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return;
    const xcb_window_t root = screens.data->root;
    const xcb_window_t window = xcb_generate_id(connection.get());
    // The window takes no events; it only names the sender in each message.
    xcb_create_window(connection.get(), XCB_COPY_FROM_PARENT, window, root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // The message goes out in pieces of 20 bytes, the first under its own type; its end is the
    // first zero byte.
    const QByteArray text = message + QByteArray(1, '\0');
    const xcb_atom_t begin = Atom(connection.get(), "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = Atom(connection.get(), "_NET_STARTUP_INFO");
    // A 30-byte message plus its zero makes 31 bytes: offset 0 sends 20 under the begin type,
    // offset 20 sends the last 11 under the other, and the rest of that event stays zero from its
    // empty initialiser.
    for (qsizetype offset = 0; offset < text.size(); offset += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = window;
        event.type = offset == 0 ? begin : more;
        std::memcpy(event.data.data8, text.constData() + offset,
                    static_cast<std::size_t>(std::min<qsizetype>(20, text.size() - offset)));
        xcb_send_event(connection.get(), 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
    // The window goes before the closing round trip, so its destruction reaches the server as
    // well.
    xcb_destroy_window(connection.get(), window);
    // Every request has reached the server before the connection goes.
    std::free(xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()),
                                        nullptr));
}

// Quotes and backslashes get a backslash before them: the id a"b is sent as remove: ID="a\"b". An
// empty id sends nothing.
void EndStartupFeedback(const QByteArray& startupId) {
    if (startupId.isEmpty())
        return;
    QByteArray escaped;
    for (char c : startupId) {
        if (c == '"' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    SendStartupMessage("remove: ID=\"" + escaped + "\"");
}

// WM_CLASS holds two zero-terminated strings, the instance and the class; both are the given name.
// Nothing happens off X11 or for window 0.
void SetWindowClass(quintptr window, const QByteArray& name) {
    xcb_connection_t* connection = GameConnection();
    if (connection == nullptr || window == 0)
        return;
    const QByteArray both = name + '\0' + name + '\0';
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window),
                        XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, static_cast<uint32_t>(both.size()),
                        both.constData());
    xcb_flush(connection);
}

// Asks the window manager, through the root window, to make the window active, with the given time
// as the request's timestamp; it returns without sending when root or atom cannot be found.
void Activate(quintptr window, quint32 time) {
    xcb_connection_t* connection = GameConnection();
    if (connection == nullptr || window == 0)
        return;
    const auto id = static_cast<xcb_window_t>(window);
    const xcb_window_t root = RootOf(connection, id);
    const xcb_atom_t activeWindow = Atom(connection, "_NET_ACTIVE_WINDOW");
    if (root == XCB_WINDOW_NONE || activeWindow == XCB_ATOM_NONE)
        return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = activeWindow;
    event.data.data32[0] = 1;  // from an application, on the player's behalf
    event.data.data32[1] = time;
    event.data.data32[2] = XCB_WINDOW_NONE;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

}  // namespace x11

namespace wayland {

namespace {

// State shared between the listeners and RequestToken: the bound activation global, the token
// received and whether it has come.
struct Asking {
    xdg_activation_v1* activation = nullptr;
    QByteArray token;
    bool done = false;
};

// Only the first xdg_activation_v1 the registry announces is bound, at version 1; later ones are
// ignored.
void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* asking = static_cast<Asking*>(data);
    if (asking->activation == nullptr &&
        std::strcmp(interface, xdg_activation_v1_interface.name) == 0) {
        asking->activation = static_cast<xdg_activation_v1*>(
            wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
    }
}

// Removal of a global is ignored, but the listener needs the slot filled.
void GlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

// The token string is copied, so it outlives the callback.
void Done(void* data, xdg_activation_token_v1*, const char* token) {
    auto* asking = static_cast<Asking*>(data);
    asking->token = QByteArray(token);
    asking->done = true;
}

const xdg_activation_token_v1_listener kTokenListener = {Done};

// Handles the compositor's answers until done is set, a second at most: a compositor that hangs
// must not hold the start.
bool Await(wl_display* display, const bool& done, const QDeadlineTimer& deadline) {
    // Each pass dispatches what is queued, prepares to read (dispatching again while other events
    // stand queued), flushes the requests, then waits on the socket for what remains of the
    // deadline before reading. Any error or the deadline returns false.
    while (!done) {
        if (wl_display_dispatch_pending(display) < 0)
            return false;
        if (done)
            break;
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0)
                return false;
        }
        // A prepared read must be cancelled before giving up; a full socket buffer, EAGAIN, is no
        // error.
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            return false;
        }
        pollfd wait{wl_display_get_fd(display), POLLIN, 0};
        const int remaining = static_cast<int>(deadline.remainingTime());
        if (remaining <= 0 || ::poll(&wait, 1, remaining) <= 0) {
            wl_display_cancel_read(display);
            return false;
        }
        if (wl_display_read_events(display) < 0)
            return false;
    }
    return true;
}

}  // namespace

// One deadline covers both waits, so the whole exchange takes a second at most. The result is
// empty without a compositor, without the activation global, or when no token comes in time.
QByteArray RequestToken(const QByteArray& appId) {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr)
        return {};
    const QDeadlineTimer deadline(kAnswerMs);
    Asking asking;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &asking);
    // The registry's globals come before the answer to a sync.
    bool synced = false;
    wl_callback* sync = wl_display_sync(display);
    static const wl_callback_listener kSynced = {
        [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }};
    wl_callback_add_listener(sync, &kSynced, &synced);
    // The token is asked for only once the sync is answered, since by then every global has been
    // announced and the activation global is bound if there is one.
    if (Await(display, synced, deadline) && asking.activation != nullptr) {
        xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(asking.activation);
        xdg_activation_token_v1_add_listener(token, &kTokenListener, &asking);
        xdg_activation_token_v1_set_app_id(token, appId.constData());
        xdg_activation_token_v1_commit(token);
        // The wait's result is not needed: done alone decides what is returned.
        Await(display, asking.done, deadline);
        xdg_activation_token_v1_destroy(token);
    }
    if (asking.activation != nullptr)
        xdg_activation_v1_destroy(asking.activation);
    // Every object goes before the display is disconnected.
    wl_callback_destroy(sync);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return asking.done ? asking.token : QByteArray();
}

}  // namespace wayland

}  // namespace shell
