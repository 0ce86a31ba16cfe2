// SPDX-License-Identifier: MIT
// A folder that belongs to the user alone: the only kind in which the game makes the files that
// tell its copies apart, and the only runtime folder it lets the libraries use.
#pragma once

#include <QString>

namespace shell {

// A real folder (not a link) owned by this user, with no access for anybody else.
bool IsPrivateFolder(const QString& path);

// The user's private folder: $XDG_RUNTIME_DIR when it is the user's alone, else brikka-<uid> in
// the temporary folder, made when missing. A folder is taken only if an entry named entry in it
// still fits the address of a local socket. Empty when neither will do; *problem then says why.
QString UserFolder(const QString& entry, QString* problem = nullptr);

// A folder this program made, itself or through a library, is removed when the program ends
// through exit() (returning from main, or by a signal through the event loop), if it is then
// still the same folder and empty: nothing of another program's is removed, and nothing in it.
void RemoveAtEnd(const QString& path);

// The folder Qt makes in the temporary folder, for want of a runtime folder of the user's.
QString QtsOwnRuntimeFolder();

}  // namespace shell
