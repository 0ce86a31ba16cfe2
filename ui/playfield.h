// SPDX-License-Identifier: MIT
// What the playfield shows of the game, drawn from its state alone.
#pragma once

#include "engine/game.h"
#include "ui/panel.h"

namespace ui {

// The landed cells with the falling brick over them; after a lost game, the lost brick and one
// more at the top, under the random cover. Empty cells show the playfield's background.
void PaintPlayfield(const engine::Game& game, Canvas& canvas);

}  // namespace ui
