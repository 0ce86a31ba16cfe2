// SPDX-License-Identifier: MIT
// The twenty kinds of brick: their spawn shapes, how many take part at each level, every
// orientation a quarter turn clockwise from the one before, and the falling brick itself.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/types.h"

namespace engine {

inline constexpr int kKinds = 20;
inline constexpr int kLevels = 10;
inline constexpr int kMaxBrickSide = 4;
inline constexpr int kMaxBrickCells = 7;
inline constexpr int kOrientations = 4;

// A filled cell of a shape, counted from the top-left corner of the shape's bounding box.
struct ShapeCell {
    int row = 0;
    int column = 0;
    Cell colour = kEmptyCell;
    friend constexpr bool operator==(const ShapeCell&, const ShapeCell&) = default;
};

// One orientation of a brick: the size of its bounding box and its filled cells, top row first
// and left to right within a row. Every row and every column of the box holds a filled cell.
struct Shape {
    int height = 0;
    int width = 0;
    int cellCount = 0;
    std::array<ShapeCell, kMaxBrickCells> cells{};
    // Per row of the box, bit j set where column j holds a cell.
    std::array<std::uint8_t, kMaxBrickSide> rowMasks{};

    bool Covers(int row, int column) const {
        return row >= 0 && row < kMaxBrickSide && column >= 0 && column < kMaxBrickSide &&
               (rowMasks[row] >> column & 1) != 0;
    }

    // Row i (0 at the top) as digits: '0' where the box has no cell, else the cell's colour.
    std::string Row(int i) const {
        std::string row(static_cast<std::size_t>(width), '0');
        for (int n = 0; n < cellCount; ++n) {
            if (cells[n].row == i)
                row[cells[n].column] = static_cast<char>('0' + cells[n].colour);
        }
        return row;
    }
    friend constexpr bool operator==(const Shape&, const Shape&) = default;
};

// A shape from its rows of digits, top to bottom; '0' marks a place of the box without a cell.
constexpr Shape MakeShape(std::string_view r0, std::string_view r1 = {}, std::string_view r2 = {},
                          std::string_view r3 = {}) {
    Shape shape;
    const std::array<std::string_view, kMaxBrickSide> rows = {r0, r1, r2, r3};
    shape.width = static_cast<int>(r0.size());
    for (const std::string_view row : rows) {
        if (row.empty())
            break;
        for (int j = 0; j < static_cast<int>(row.size()); ++j) {
            if (row[j] == '0')
                continue;
            if (shape.cellCount == kMaxBrickCells)
                throw std::logic_error("a brick has at most seven cells");
            shape.cells[shape.cellCount++] =
                ShapeCell{shape.height, j, static_cast<Cell>(row[j] - '0')};
            shape.rowMasks[shape.height] |= static_cast<std::uint8_t>(1u << j);
        }
        ++shape.height;
    }
    return shape;
}

// Spawn orientation of each kind; index 0 is unused.
inline constexpr std::array<Shape, kKinds + 1> kCatalogue = {{
    {},
    MakeShape("11", "01", "01"),        // 1
    MakeShape("11", "10", "10"),        // 2
    MakeShape("22", "22"),              // 3 square
    MakeShape("3", "3", "3", "3"),      // 4 bar of four
    MakeShape("440", "044"),            // 5
    MakeShape("044", "440"),            // 6
    MakeShape("050", "555"),            // 7 T
    MakeShape("6"),                     // 8 single cell
    MakeShape("99", "09"),              // 9 corner of three
    MakeShape("11"),                    // 10 bar of two
    MakeShape("666"),                   // 11 bar of three
    MakeShape("007", "777", "700"),     // 12
    MakeShape("700", "777", "007"),     // 13
    MakeShape("888", "808"),            // 14 U
    MakeShape("999", "900", "900"),     // 15 V
    MakeShape("999", "009", "009"),     // 16 V, one turn on
    MakeShape("88", "08", "08", "08"),  // 17
    MakeShape("88", "80", "80", "80"),  // 18
    MakeShape("030", "343", "030"),     // 19 plus
    MakeShape("101", "151", "101"),     // 20 H
}};

// How many kinds, counted from kind 1, take part at each level; index 0 is unused.
inline constexpr std::array<int, kLevels + 1> kKindsInPlay = {0,  11, 13, 13, 16, 16,
                                                              16, 18, 18, 19, 20};

// The kind that a random r (0 <= r < 1) draws at a level: each kind in play equally likely.
inline int KindDrawn(int level, float r) {
    return OneToN(kKindsInPlay[level], r);
}

// Orientations by kind, from the spawn orientation on, each a quarter turn clockwise from the one
// before. The square, the single cell and the plus look the same in every orientation.
inline constexpr std::array<std::array<Shape, kOrientations>, kKinds + 1> kOrientationTable = {{
    {},
    {MakeShape("11", "01", "01"), MakeShape("001", "111"), MakeShape("10", "10", "11"),
     MakeShape("111", "100")},
    {MakeShape("11", "10", "10"), MakeShape("111", "001"), MakeShape("01", "01", "11"),
     MakeShape("100", "111")},
    {MakeShape("22", "22"), MakeShape("22", "22"), MakeShape("22", "22"), MakeShape("22", "22")},
    {MakeShape("3", "3", "3", "3"), MakeShape("3333"), MakeShape("3", "3", "3", "3"),
     MakeShape("3333")},
    {MakeShape("440", "044"), MakeShape("04", "44", "40"), MakeShape("440", "044"),
     MakeShape("04", "44", "40")},
    {MakeShape("044", "440"), MakeShape("40", "44", "04"), MakeShape("044", "440"),
     MakeShape("40", "44", "04")},
    {MakeShape("050", "555"), MakeShape("50", "55", "50"), MakeShape("555", "050"),
     MakeShape("05", "55", "05")},
    {MakeShape("6"), MakeShape("6"), MakeShape("6"), MakeShape("6")},
    {MakeShape("99", "09"), MakeShape("09", "99"), MakeShape("90", "99"), MakeShape("99", "90")},
    {MakeShape("11"), MakeShape("1", "1"), MakeShape("11"), MakeShape("1", "1")},
    {MakeShape("666"), MakeShape("6", "6", "6"), MakeShape("666"), MakeShape("6", "6", "6")},
    {MakeShape("007", "777", "700"), MakeShape("770", "070", "077"), MakeShape("007", "777", "700"),
     MakeShape("770", "070", "077")},
    {MakeShape("700", "777", "007"), MakeShape("077", "070", "770"), MakeShape("700", "777", "007"),
     MakeShape("077", "070", "770")},
    {MakeShape("888", "808"), MakeShape("88", "08", "88"), MakeShape("808", "888"),
     MakeShape("88", "80", "88")},
    {MakeShape("999", "900", "900"), MakeShape("999", "009", "009"), MakeShape("009", "009", "999"),
     MakeShape("900", "900", "999")},
    {MakeShape("999", "009", "009"), MakeShape("009", "009", "999"), MakeShape("900", "900", "999"),
     MakeShape("999", "900", "900")},
    {MakeShape("88", "08", "08", "08"), MakeShape("0008", "8888"),
     MakeShape("80", "80", "80", "88"), MakeShape("8888", "8000")},
    {MakeShape("88", "80", "80", "80"), MakeShape("8888", "0008"),
     MakeShape("08", "08", "08", "88"), MakeShape("8000", "8888")},
    {MakeShape("030", "343", "030"), MakeShape("030", "343", "030"), MakeShape("030", "343", "030"),
     MakeShape("030", "343", "030")},
    {MakeShape("101", "151", "101"), MakeShape("111", "050", "111"), MakeShape("101", "151", "101"),
     MakeShape("111", "050", "111")},
}};

// A brick at a place: its kind, how far it has turned, and the row and column of the top-left
// corner of its bounding box, about which it turns.
struct Brick {
    int kind = 1;
    int turns = 0;  // quarter turns clockwise from the spawn orientation, 0..3
    int column = kSpawnColumn;
    int row = kSpawnRow;

    const Shape& shape() const { return kOrientationTable[kind][turns]; }
    Brick Moved(int columns, int rows) const {
        return Brick{kind, turns, column + columns, row + rows};
    }
    Brick Turned() const { return Brick{kind, (turns + 1) % kOrientations, column, row}; }
    friend constexpr bool operator==(const Brick&, const Brick&) = default;
};

}  // namespace engine
