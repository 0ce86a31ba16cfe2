// SPDX-License-Identifier: MIT
// Where the rules' cells lie on the playfield's picture, in lengths of its drawing area.
#pragma once

#include "engine/playfield.h"
#include "ui/length.h"

namespace ui {

// Cells are 155 units apart both ways. Column 1 begins 30 units left of the drawing area, so the
// squares of columns 1 and 13 and of the floor row lie partly under the playfield's border, as the
// game has always looked.
inline constexpr Length kCellPitch = 155;
inline constexpr Length kFirstColumnLeft = -30;

constexpr Length CellLeft(engine::Column column) {
    return kFirstColumnLeft + (column - engine::kFirstColumn) * kCellPitch;
}
constexpr Length CellTop(engine::Row row) {
    return (row - engine::kTopRow) * kCellPitch;
}

// The painted square of a cell runs from 5 units inside its place to 145, both included; the
// 15 units between neighbouring squares show the playfield's background.
inline constexpr Length kSquareInset = 5;
inline constexpr Length kSquareExtent = 145;

constexpr Corners SquareAt(Length left, Length top) {
    return Corners{left + kSquareInset, top + kSquareInset, left + kSquareExtent,
                   top + kSquareExtent};
}
constexpr Corners SquareOf(engine::Row row, engine::Column column) {
    return SquareAt(CellLeft(column), CellTop(row));
}

// The squares of the game-over cover lie five units right of the cells they cover.
inline constexpr Length kCoverShift = 5;
constexpr Corners CoverSquareOf(engine::Row row, engine::Column column) {
    return SquareAt(CellLeft(column) + kCoverShift, CellTop(row));
}

}  // namespace ui
