// SPDX-License-Identifier: MIT
// What the playfield shows of the game, computed from its state alone, and how it is painted.
#pragma once

#include <QRect>
#include <array>
#include <vector>

#include "engine/game.h"
#include "ui/panel.h"

namespace ui {

// What each place of the playfield shows: its cell's square, empty or in a colour, and over it
// the square of the game-over cover, if any. The cover reaches one row below the floor.
struct PlayfieldPicture {
    // By row from the top and column from the left (index 0 is column 1).
    std::array<std::array<engine::Cell, engine::kColumns>, engine::kCoverRows> cells{};
    std::array<std::array<engine::PaletteIndex, engine::kColumns>, engine::kCoverRows> cover{};
    friend bool operator==(const PlayfieldPicture&, const PlayfieldPicture&) = default;
};

// The landed cells with the falling brick over them; after a lost game, the lost brick and one
// more at the top, under the random cover.
PlayfieldPicture PictureOf(const engine::Game& game);

// Empty cells show the playfield's background.
void PaintPlayfield(const PlayfieldPicture& picture, Canvas& canvas);

// The places where two pictures differ, as the squares that cover them.
std::vector<Corners> Changes(const PlayfieldPicture& from, const PlayfieldPicture& to);

}  // namespace ui
