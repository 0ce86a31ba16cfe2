// SPDX-License-Identifier: MIT
// What the game removes even when it ends without returning from main: through exit(), when the
// window system's library ends it because its display went away, or at once after a fatal
// message of that library's, where no exit handler runs at all.
#pragma once

namespace shell {

// remove runs once, at the first of exit() and RemoveNow. A few at most.
void RemoveAtAbruptEnd(void (*remove)());

// Runs what is to be removed, now: just before an end that runs no exit handlers.
void RemoveNow();

}  // namespace shell
