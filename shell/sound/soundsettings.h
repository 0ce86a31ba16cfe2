// SPDX-License-Identifier: MIT
// The sound library's own settings file. The library reads it to its end when the connection to
// the sound server is made, on the sound thread: a link to /dev/zero keeps it reading for ever,
// and a FIFO that nobody writes keeps it waiting for ever. Such a file is not read at all.
#pragma once

#include <string>

namespace sound {

// Looks at the files the library would read, in its own order: $PULSE_CLIENTCONFIG, else
// $PULSE_CONFIG_PATH/client.conf, else ~/.pulse/client.conf then ~/.config/pulse/client.conf,
// else /etc/pulse/client.conf; and the *.conf files in the folder of the one found, with ".d"
// added to its name. When one of them is not a regular file of a sane size, the library is told
// to read an empty configuration instead (PULSE_CLIENTCONFIG=/dev/null) and the name of that file
// is returned; a good configuration is left to be read, and the result is empty. Call before any
// thread is started: it may change the environment.
std::string SetAsideBadSoundSettings();

}  // namespace sound
