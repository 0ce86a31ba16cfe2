// SPDX-License-Identifier: MIT
// Qt's own messages around the opening of the display. While the display opens and the window
// first shows they are held back: when that fails, the game's one line is all that is said and
// the program ends with status 1 instead of an abort. Afterwards they are written as usual, and
// a display or compositor that goes away takes along what is to go at an abrupt end (abruptend.h).
#pragma once

namespace shell {

// Call just before the application object is made.
void HoldMessagesWhileOpening();

// Call once the window is shown: writes what was held, and watches for the end of the display.
void ReleaseHeldMessages();

}  // namespace shell
