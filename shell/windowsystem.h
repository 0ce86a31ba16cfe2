// SPDX-License-Identifier: MIT
// Which window system the game's window goes to, and at what scale: settled before the window
// system's library starts.
#pragma once

#include <string>

class QString;

namespace shell {

// The window system the game's window is on, once Qt has started. A window system without a
// screen (the tests') counts as Wayland: nothing of X11 is asked of it.
enum class WindowSystem { X11, Wayland };
WindowSystem RunningWindowSystem();

// Set to 1 by the tests only: lets the game run on a window system without a screen.
inline constexpr char kAllowHeadless[] = "BRIKKA_ALLOW_HEADLESS";

// Chooses the window system on purpose. The player's QT_QPA_PLATFORM is kept when it names one
// that can show the window (X11 or Wayland). Otherwise an X server (DISPLAY) is used first, also
// inside a Wayland session: there the window keeps its fixed size and place. Native Wayland is
// used when there is no X server. Returns the one line to say and end with when no window can
// be shown, else empty.
std::string ChooseWindowSystem();

// Every way to scale the window is settled as the game can draw it: factors that make no sense
// are dropped; factors below 1, which Qt cannot paint, are left to the window itself: their
// product is returned, the scale the window is to be built at.
double SettleScale();

// Text from the environment, made safe for one line of stderr.
std::string OneLine(QString text);

}  // namespace shell
