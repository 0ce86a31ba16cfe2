// SPDX-License-Identifier: MIT
// The colour gradients of the window and its panels: the look each panel draws when it is first
// needed.
#pragma once

#include "ui/windowbuilder.h"

namespace ui {

// Seven series of rectangles: the window's background with the frame around the playfield, the
// title banner, and the About, restart-question, Help and finished-game panels.
void PaintGradients(const Controls& controls);

}  // namespace ui
