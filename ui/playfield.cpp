// SPDX-License-Identifier: MIT
#include "ui/playfield.h"

#include "ui/cells.h"
#include "ui/palette.h"

namespace ui {
namespace {

// An occupied cell: a square in its colour with a black border.
void PaintSquare(Canvas& canvas, Corners square, engine::PaletteIndex colour) {
    canvas.Fill(square, ColourOf(colour));
    canvas.Outline(square, ColourOf(engine::kBlack));
}

void PaintBrick(Canvas& canvas, const engine::Brick& brick) {
    const engine::Shape& shape = brick.shape();
    for (int n = 0; n < shape.cellCount; ++n) {
        const engine::ShapeCell& cell = shape.cells[n];
        PaintSquare(canvas, SquareOf(brick.row + cell.row, brick.column + cell.column),
                    cell.colour);
    }
}

}  // namespace

void PaintPlayfield(const engine::Game& game, Canvas& canvas) {
    const engine::Board& board = game.board();
    for (engine::Row row = engine::kTopRow; row <= engine::kFloorRow; ++row) {
        for (engine::Column column = engine::kFirstColumn; column <= engine::kLastColumn;
             ++column) {
            const engine::Cell cell = board.At(row, column);
            if (cell != engine::kEmptyCell)
                PaintSquare(canvas, SquareOf(row, column), cell);
        }
    }
    if (const auto& brick = game.fallingBrick())
        PaintBrick(canvas, *brick);
    const auto& over = game.gameOver();
    if (!over)
        return;
    PaintBrick(canvas, over->lost);
    PaintBrick(canvas, over->last);
    // The cover's squares lie a little right of the cells, so a sliver of what is under them
    // still shows at their left.
    for (int r = 0; r < engine::kCoverRows; ++r) {
        for (int c = 0; c < engine::kColumns; ++c) {
            const engine::Row row = engine::kTopRow + r;
            const engine::Column column = engine::kFirstColumn + c;
            PaintSquare(canvas, CoverSquareOf(row, column), over->cover[r][c]);
        }
    }
}

}  // namespace ui
