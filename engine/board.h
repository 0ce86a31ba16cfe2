// SPDX-License-Identifier: MIT
// The landed cells of the playfield, and the one answer to "does this brick fit here".
#pragma once

#include <array>
#include <cstdint>

#include "engine/bricks.h"
#include "engine/playfield.h"

namespace engine {

class Board {
  public:
    Board() { Clear(); }

    // Whether every cell of the brick lies on a free cell of the playfield. A cell outside the
    // playfield (beyond a wall, under the floor, above the top) counts as occupied, so walls and
    // floor need no test of their own.
    bool Fits(const Brick& brick) const {
        // The board knows the cells beyond the walls and under the floor as far as a brick one
        // step outside the playfield reaches; a brick further out does not fit whatever its shape.
        if (brick.row < kTopRow || brick.row > kFloorRow + 1 || brick.column < kFirstColumn - 1 ||
            brick.column > kLastColumn + 1) {
            return false;
        }
        const Shape& shape = brick.shape();
        for (int i = 0; i < shape.height; ++i) {
            if ((occupied_[brick.row + i] & (RowBits{shape.rowMasks[i]} << brick.column)) != 0)
                return false;
        }
        return true;
    }

    bool IsFree(Row row, Column column) const {
        return row >= kTopRow && row <= kFloorRow && column >= kFirstColumn &&
               column <= kLastColumn && At(row, column) == kEmptyCell;
    }

    // A cell of the playfield: kEmptyCell or the colour of a landed cell.
    Cell At(Row row, Column column) const { return colours_[row][column]; }
    void Set(Row row, Column column, Cell cell);

    // Writes the brick's cells into the board; the empty places of its bounding box leave the
    // cells under them as they are.
    void Land(const Brick& brick);

    // Removes every full row; the rows above move down. Returns how many rows went.
    int RemoveFullRows();

    // Every cell of the playfield empty.
    void Clear();

    friend bool operator==(const Board&, const Board&) = default;

  private:
    // Bit c of a row stands for column c; the bits of column 0 and beyond column 13 are walls.
    using RowBits = std::uint32_t;
    static constexpr RowBits kPlayfieldBits = ((RowBits{1} << kColumns) - 1) << kFirstColumn;
    static constexpr RowBits kWallBits = ~kPlayfieldBits;

    std::array<std::array<Cell, kLastColumn + 1>, kRows> colours_{};
    // One row more than the playfield per row a brick can reach under the floor: all wall.
    std::array<RowBits, kRows + kMaxBrickSide> occupied_{};
};

}  // namespace engine
