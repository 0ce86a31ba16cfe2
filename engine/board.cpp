// SPDX-License-Identifier: MIT
#include "engine/board.h"

namespace engine {

// Each write keeps the occupied bit of the column in step with the colour, so Fits (which reads
// only the bits) agrees with At: an empty cell clears the bit and any colour sets it.
void Board::Set(Row row, Column column, Cell cell) {
    colours_[row][column] = cell;
    const RowBits bit = RowBits{1} << column;
    occupied_[row] = cell == kEmptyCell ? occupied_[row] & ~bit : occupied_[row] | bit;
}

void Board::Clear() {
    colours_ = {};
    // Every row starts as solid wall, so the extra rows under the floor stay all wall; the loop
    // then opens the playfield columns of the real rows only.
    occupied_.fill(~RowBits{0});
    for (Row row = kTopRow; row <= kFloorRow; ++row)
        occupied_[row] = kWallBits;
}

void Board::Land(const Brick& brick) {
    const Shape& shape = brick.shape();
    for (int n = 0; n < shape.cellCount; ++n) {
        const ShapeCell& cell = shape.cells[n];
        Set(brick.row + cell.row, brick.column + cell.column, cell.colour);
    }
}

int Board::RemoveFullRows() {
    // Rows that stay are copied down over the full ones, from the floor upwards.
    Row kept = kFloorRow;
    for (Row row = kFloorRow; row >= kTopRow; --row) {
        // A row whose bits are all ones has every playfield column filled, since the wall bits are
        // always set.
        if (occupied_[row] == ~RowBits{0})
            continue;
        if (kept != row) {
            colours_[kept] = colours_[row];
            occupied_[kept] = occupied_[row];
        }
        --kept;
    }
    const int removed = kept + 1;
    // The kept counter stepped up once per surviving row, so the rows from the top down to it are
    // the ones left vacant by the move and are emptied.
    for (Row row = kTopRow; row <= kept; ++row) {
        colours_[row] = {};
        occupied_[row] = kWallBits;
    }
    return removed;
}

}  // namespace engine
