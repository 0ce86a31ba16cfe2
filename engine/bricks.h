// SPDX-License-Identifier: MIT
// The twenty kinds of brick: their spawn shapes, every orientation a quarter turn clockwise from
// the one before, the kind a level draws, and the falling brick itself.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/draw.h"
#include "engine/levelrules.h"
#include "engine/playfield.h"

namespace engine {

inline constexpr int kKinds = 20;
inline constexpr int kMaxBrickSide = 4;
inline constexpr int kMaxBrickCells = 7;
inline constexpr int kOrientations = 4;

// A filled cell of a shape, counted from the top-left corner of the shape's bounding box.
struct ShapeCell {
    Row row = 0;
    Column column = 0;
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

// The kind that a random r (0 <= r < 1) draws at a level: each kind in play equally likely.
inline int KindDrawn(Level level, float r) {
    return OneToN(KindsInPlay(level), r);
}

// The shape a quarter turn clockwise, its bounding box kept at the top-left corner: the cell in
// row i, column j of a shape h rows high moves to row j, column h - 1 - i.
constexpr Shape TurnedClockwise(const Shape& shape) {
    Shape turned;
    turned.height = shape.width;
    turned.width = shape.height;
    for (int row = 0; row < turned.height; ++row) {
        for (int column = 0; column < turned.width; ++column) {
            const int fromRow = shape.height - 1 - column;
            for (int n = 0; n < shape.cellCount; ++n) {
                if (shape.cells[n].row != fromRow || shape.cells[n].column != row)
                    continue;
                turned.cells[turned.cellCount++] = ShapeCell{row, column, shape.cells[n].colour};
                turned.rowMasks[row] |= static_cast<std::uint8_t>(1u << column);
            }
        }
    }
    return turned;
}

// Orientations by kind, from the spawn orientation on, each a quarter turn clockwise from the one
// before. The square, the single cell and the plus look the same in every orientation.
inline constexpr auto kOrientationTable = [] {
    std::array<std::array<Shape, kOrientations>, kKinds + 1> table{};
    for (int kind = 1; kind <= kKinds; ++kind) {
        table[kind][0] = kCatalogue[kind];
        for (int turns = 1; turns < kOrientations; ++turns)
            table[kind][turns] = TurnedClockwise(table[kind][turns - 1]);
    }
    return table;
}();

// A brick at a place: its kind, how far it has turned, and the row and column of the top-left
// corner of its bounding box, about which it turns.
struct Brick {
    int kind = 1;
    int turns = 0;  // quarter turns clockwise from the spawn orientation, 0..3
    Column column = kSpawnColumn;
    Row row = kSpawnRow;

    const Shape& shape() const { return kOrientationTable[kind][turns]; }
    Brick Moved(Column columns, Row rows) const {
        return Brick{kind, turns, column + columns, row + rows};
    }
    Brick Turned() const { return Brick{kind, (turns + 1) % kOrientations, column, row}; }
    friend constexpr bool operator==(const Brick&, const Brick&) = default;
};

}  // namespace engine
