// SPDX-License-Identifier: MIT
// The game's small shared vocabulary: the playfield's size, its cells, the palette.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace engine {

// The playfield is 21 rows high, row 0 at the top, and 13 columns wide, numbered 1 to 13 from the
// left as the player counts them.
inline constexpr int kRows = 21;
inline constexpr int kTopRow = 0;
inline constexpr int kFloorRow = 20;
inline constexpr int kColumns = 13;
inline constexpr int kFirstColumn = 1;
inline constexpr int kLastColumn = 13;

// One cell of the playfield or of a brick: 0 is empty, 1..9 a cell in that palette colour.
using Cell = std::uint8_t;
inline constexpr Cell kEmptyCell = 0;
inline constexpr Cell kLastCellColour = 9;

// Every new brick comes in with the top-left corner of its bounding box here.
inline constexpr int kSpawnColumn = 7;
inline constexpr int kSpawnRow = kTopRow;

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

// One of 1..n, each equally likely, from a random r with 0 <= r < 1: the integer part of n * r + 1
// in single precision, kept inside 1..n should rounding reach n + 1.
inline int OneToN(int n, float r) {
    const int pick = static_cast<int>(std::floor(static_cast<float>(n) * r + 1.0f));
    return std::clamp(pick, 1, n);
}

}  // namespace engine
