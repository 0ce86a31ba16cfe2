// SPDX-License-Identifier: MIT
// Bringing the running copy's window forward in a way the window manager honours. A window
// manager lets a window take the focus from the one the player is using only when the request
// is newer than the player's last action there: the later copy therefore passes on what the
// launcher gave it (a Wayland activation token, an X11 startup id) or, on X11, a fresh server
// time, and the running copy activates with that.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace shell {

// What a launcher handed this copy in its environment. Read before the window system's library
// starts, which takes them out of the environment for the first window it shows: the running
// copy's window, when this copy is a later one that shows none.
struct LaunchContext {
    QByteArray startupId;        // DESKTOP_STARTUP_ID (X11)
    QByteArray activationToken;  // XDG_ACTIVATION_TOKEN (Wayland)

    static LaunchContext Read();
};

namespace x11 {

// The X server's time now, through a connection of our own: a property change on a window of
// ours reports it. 0 when there is no X server to ask or it does not answer within a second.
quint32 FreshTime();

// Sends a startup notification message ("new: ID=...", "remove: ID=...") to the root window, as
// launchers and started programs do.
void SendStartupMessage(const QByteArray& message);

// Tells the launcher that the start it watches is over (the "remove" message), so that its busy
// pointer stops; used by a later copy that shows no window.
void EndStartupFeedback(const QByteArray& startupId);

// On the game's own connection: names the window's class, as the desktop entry names it, before
// the window is mapped.
void SetWindowClass(quintptr window, const QByteArray& name);

// Asks the window manager to activate the window, on behalf of the player's action at time.
void Activate(quintptr window, quint32 time);

}  // namespace x11

namespace wayland {

// An activation token for the app id, asked of the compositor on a connection of our own. It is
// made without an action of the player, so a compositor lets it bring a window forward only as
// far as asking for attention. Empty when there is none within a second.
QByteArray RequestToken(const QByteArray& appId);

}  // namespace wayland

}  // namespace shell
