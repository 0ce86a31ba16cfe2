// The colour gradients of the window and its panels, painted once before the window is shown.
#pragma once

#include "ui/windowbuilder.h"

namespace ui {

// Six series of rectangles: the window's background, the title banner, the frame around the
// playfield, and the About, restart-question and Help panels. The finished-game panel is painted
// by the rules each time the game is finished.
void PaintGradients(const Controls& controls);

}  // namespace ui
