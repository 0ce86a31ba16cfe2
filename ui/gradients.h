// SPDX-License-Identifier: MIT
// The colour gradients of the window and its panels, which the window paints once, before it is
// first shown.
#pragma once

#include "ui/windowbuilder.h"

namespace ui {

// Six series of rectangles: the window's background, the title banner, the frame around the
// playfield, and the About, restart-question and Help panels, which are painted when they are
// first needed. The finished-game panel is painted by the rules each time the game is finished.
void PaintGradients(const Controls& controls);

}  // namespace ui
