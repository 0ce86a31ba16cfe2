// The game's small shared vocabulary: board size, palette, twips and rectangles.
#pragma once

#include <array>
#include <cstdint>

namespace engine {

// Flags and counters of the game are 16-bit signed integers.
using Int16 = std::int16_t;

// The board holds rows 0..21 and columns 0..13. The playfield is rows 0..20 by columns 1..13;
// row 21 lies under the floor and column 0 beyond the left wall.
inline constexpr int kGridRows = 22;
inline constexpr int kGridColumns = 14;
inline constexpr int kFloorRow = 20;
inline constexpr int kFirstColumn = 1;
inline constexpr int kLastColumn = 13;

// One board cell: '0' is empty, '1'..'9' occupied in that palette colour. '\0' stands for a cell
// the game has never written (column 0 for the whole run, every cell before the first level); it
// counts as occupied, as every value other than '0' does.
using Cell = char;
inline constexpr Cell kEmptyCell = '0';
inline constexpr Cell kUnwrittenCell = '\0';

using Board = std::array<std::array<Cell, kGridColumns>, kGridRows>;

// Cells are 155 twips apart; the cell in row r, column c has its origin at (155c - 185, 155r).
inline constexpr int kCellPitch = 155;
inline constexpr int kCellInset = 5;     // the painted square runs from origin + 5 ...
inline constexpr int kCellExtent = 145;  // ... to origin + 145, both included
constexpr int CellOriginX(int column) {
    return kCellPitch * column - 185;
}
constexpr int CellOriginY(int row) {
    return kCellPitch * row;
}

// The spawn place of every new brick: column 7 of row 0.
inline constexpr int kSpawnX = 7;
inline constexpr int kSpawnY = 0;
inline constexpr int kSpawnPixelX = CellOriginX(kSpawnX);
inline constexpr int kSpawnPixelY = CellOriginY(kSpawnY);

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

// A colour from components that may exceed 255: anything above counts as 255.
constexpr Rgb ClampedRgb(int r, int g, int b) {
    auto clamp = [](int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    return Rgb{clamp(r), clamp(g), clamp(b)};
}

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

// A rectangle in twips with both corners included, as the picture boxes fill and outline it.
struct TwipRect {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    friend constexpr bool operator==(TwipRect, TwipRect) = default;
};

}  // namespace engine
