// SPDX-License-Identifier: MIT
// Where the rules' cells lie on the playfield's picture, in twips of its drawing area.
#pragma once

#include "ui/twips.h"

namespace ui {

// Cells are 155 twips apart both ways. Column 1 begins 30 twips left of the drawing area, so the
// squares of columns 1 and 13 and of the floor row lie partly under the playfield's border, as the
// game has always looked.
inline constexpr int kCellPitch = 155;
inline constexpr int kFirstColumnLeft = -30;

constexpr int CellLeft(int column) {
    return kFirstColumnLeft + kCellPitch * (column - 1);
}
constexpr int CellTop(int row) {
    return kCellPitch * row;
}

// The painted square of a cell runs from 5 twips inside its place to 145, both included; the
// 15 twips between neighbouring squares show the playfield's background.
inline constexpr int kSquareInset = 5;
inline constexpr int kSquareExtent = 145;

constexpr TwipRect SquareAt(int left, int top) {
    return TwipRect{left + kSquareInset, top + kSquareInset, left + kSquareExtent,
                    top + kSquareExtent};
}
constexpr TwipRect SquareOf(int row, int column) {
    return SquareAt(CellLeft(column), CellTop(row));
}

// The squares of the game-over cover lie five twips right of the cells they cover.
inline constexpr int kCoverShift = 5;
constexpr TwipRect CoverSquareOf(int row, int column) {
    return SquareAt(CellLeft(column) + kCoverShift, CellTop(row));
}

}  // namespace ui
