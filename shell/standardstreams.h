// SPDX-License-Identifier: MIT
// Standard input, output and error as the game expects them: open.
#pragma once

namespace shell {

// Opens descriptors 0, 1 and 2 on /dev/null where they are closed, so that the first file,
// socket or display connection the program opens cannot take their numbers and receive its
// messages. Call first thing in main.
void OpenStandardDescriptors();

}  // namespace shell
