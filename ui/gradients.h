// SPDX-License-Identifier: MIT
// The colour gradients of the window and its panels, which the window paints once, before it is
// first shown.
#pragma once

#include "ui/windowbuilder.h"

namespace ui {

// Seven series of rectangles: the window's background, the title banner and the frame around the
// playfield at once; the About, restart-question, Help and finished-game panels when they are
// first needed.
void PaintGradients(const Controls& controls);

}  // namespace ui
