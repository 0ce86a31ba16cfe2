// SPDX-License-Identifier: MIT
// Standard input, output and error as the game expects them: open, and an error stream that
// never holds the game up.
#pragma once

namespace shell {

// Opens descriptors 0, 1 and 2 on /dev/null where they are closed, so that the first file,
// socket or display connection the program opens cannot take their numbers and receive its
// messages. Call first thing in main.
void OpenStandardDescriptors();

// Whatever is written to stderr (by the game, Qt or a library, from any thread) must not wait for
// whoever reads it: a pipe that nobody reads would stop the window's thread inside write().
// Unless stderr is a regular file or /dev/null, descriptor 2 becomes a pipe of the game's own
// that is never waited on, and a thread of its own passes what arrives there on to the stderr the
// game was given, in order; what does not fit while that one is not read is dropped. Call right
// after OpenStandardDescriptors, before any other thread is started.
void ForwardStandardError();

// Waits, briefly, until what was written to stderr so far has been passed on: before the program
// ends without returning from main. Ending through exit() does this by itself.
void FlushStandardError();

}  // namespace shell
