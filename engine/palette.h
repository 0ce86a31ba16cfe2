// SPDX-License-Identifier: MIT
// The game's sixteen colours, by index. Cells and bricks name them so: the digit of an occupied
// cell is its colour's index. How each one looks is the window's business (ui/palette.h).
#pragma once

#include <cstdint>

namespace engine {

using PaletteIndex = std::uint8_t;

inline constexpr int kPaletteSize = 16;
inline constexpr PaletteIndex kBlack = 0;         // outline of occupied cells
inline constexpr PaletteIndex kLightYellow = 14;  // empty cells and the playfield's background
inline constexpr PaletteIndex kBrightWhite = 15;

}  // namespace engine
