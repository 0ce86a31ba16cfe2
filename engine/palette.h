// SPDX-License-Identifier: MIT
// The game's sixteen colours. Cells and bricks name them by index: the digit of an occupied cell
// is its colour's index.
#pragma once

#include <array>
#include <cstdint>

namespace engine {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

inline constexpr int kPaletteSize = 16;
inline constexpr std::array<Rgb, kPaletteSize> kPalette = {{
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
    {255, 255, 0},    // 14 light yellow: empty cells and the playfield background
    {255, 255, 255},  // 15 bright white
}};
inline constexpr int kBlack = 0;
inline constexpr int kLightYellow = 14;
inline constexpr int kBrightWhite = 15;

}  // namespace engine
