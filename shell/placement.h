// SPDX-License-Identifier: MIT
// The window on the player's screen: fitted onto it at start, and brought back into view and to
// the front when a later copy asks.
#pragma once

#include <QPoint>

#include "shell/restorerequest.h"
#include "shell/windowsystem.h"

class QWidget;

namespace shell {

class WindowWatch;

// The window shrinks until it fits on the screen with its frame: Exit stays in reach at every
// scale. Returns the scale to build the window at.
double FitOntoScreen(double scale);

// The window's place, moved as little as needed to have the whole window and its title bar on
// the screen.
QPoint PlaceInView(const QWidget& window, QPoint place);

// Brings the window back from minimized or from off the screen, and forward, with what the
// later copy passed on so that the window manager lets it; where it still refuses, the window
// asks for attention. scale: the window's own.
void BringToFront(QWidget& window, const WindowWatch& watch, WindowSystem windowSystem,
                  double scale, const RestoreRequest& request);

}  // namespace shell
