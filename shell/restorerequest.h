// SPDX-License-Identifier: MIT
// The request a later copy sends the running one: bring your window back. It carries what the
// later copy was started with, so that the window manager lets the window come forward: the
// launcher's Wayland activation token or X11 startup id, and on X11 a fresh server time.
//
// On the socket it is one line of printable ASCII, at most kMaxSize bytes with its newline:
//   BRIKKA RESTORE 2[ time=<decimal>][ startup-id=<text>][ token=<text>]\n
// each field at most once. The first form, "BRIKKA RESTORE 1\n", still asks for a plain restore.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace shell {

struct RestoreRequest {
    // An X server time (milliseconds, wrapping); 0 when there is none.
    quint32 x11Time = 0;
    QByteArray startupId;
    QByteArray activationToken;

    static constexpr qsizetype kMaxSize = 1024;
    // A startup id or token longer than this, or with anything but printable ASCII in it, is
    // not one a launcher made: it is left out.
    static constexpr qsizetype kMaxTextSize = 400;

    QByteArray Encode() const;
    // The request in bytes, without its newline; nothing when they are not exactly a request.
    static std::optional<RestoreRequest> Parse(const QByteArray& line);
    // Whether a text may go into a request.
    static bool Fits(const QByteArray& text);
    // The time of a startup id ("..._TIME<decimal>"); 0 when it names none.
    static quint32 TimeOf(const QByteArray& startupId);

    bool operator==(const RestoreRequest&) const = default;
};

}  // namespace shell
