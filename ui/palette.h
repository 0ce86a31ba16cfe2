// SPDX-License-Identifier: MIT
// How the game's sixteen colours look. The rules name them by index (engine/palette.h).
#pragma once

#include <QColor>
#include <array>
#include <cstdint>

#include "engine/palette.h"

namespace ui {

struct Rgb24 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

inline constexpr std::array<Rgb24, engine::kPaletteSize> kPalette = {{
    {0, 0, 0},        // 0 black: outline of occupied cells
    {0, 0, 128},      // 1 blue
    {0, 128, 0},      // 2 green
    {0, 128, 128},    // 3 cyan
    {128, 0, 0},      // 4 red
    {128, 0, 128},    // 5 magenta
    {128, 128, 0},    // 6 olive yellow
    {192, 192, 192},  // 7 light grey
    {128, 128, 128},  // 8 dark grey
    {0, 0, 255},      // 9 light blue
    {0, 255, 0},      // 10 light green
    {0, 255, 255},    // 11 light cyan
    {255, 0, 0},      // 12 light red
    {255, 0, 255},    // 13 light magenta
    {255, 255, 0},    // 14 light yellow: empty cells and the playfield's background
    {255, 255, 255},  // 15 bright white
}};

// An index the rules could not give shows black.
inline QColor ColourOf(engine::PaletteIndex index) {
    const Rgb24 rgb = index < kPalette.size() ? kPalette[index] : kPalette[engine::kBlack];
    return QColor(rgb.r, rgb.g, rgb.b);
}

}  // namespace ui
