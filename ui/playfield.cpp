// SPDX-License-Identifier: MIT
#include "ui/playfield.h"

#include "ui/cells.h"
#include "ui/palette.h"

namespace ui {
namespace {

using engine::kColumns;
using engine::kCoverRows;

constexpr engine::Row RowAt(int r) {
    return engine::kTopRow + r;
}
constexpr engine::Column ColumnAt(int c) {
    return engine::kFirstColumn + c;
}

// A brick's cells over what lies under them; the empty places of its box leave that as it is.
void PutBrick(PlayfieldPicture& picture, const engine::Brick& brick) {
    const engine::Shape& shape = brick.shape();
    for (int n = 0; n < shape.cellCount; ++n) {
        const engine::ShapeCell& cell = shape.cells[n];
        const int r = brick.row + cell.row - engine::kTopRow;
        const int c = brick.column + cell.column - engine::kFirstColumn;
        if (r >= 0 && r < kCoverRows && c >= 0 && c < kColumns)
            picture.cells[r][c] = cell.colour;
    }
}

// An occupied cell, or a square of the cover: a square in its colour with a black border.
void PaintSquare(Canvas& canvas, Corners square, engine::PaletteIndex colour) {
    canvas.Fill(square, ColourOf(colour));
    canvas.Outline(square, ColourOf(engine::kBlack));
}

}  // namespace

PlayfieldPicture PictureOf(const engine::Game& game) {
    PlayfieldPicture picture;
    for (int r = 0; r < engine::kRows; ++r) {
        for (int c = 0; c < kColumns; ++c)
            picture.cells[r][c] = game.board().At(RowAt(r), ColumnAt(c));
    }
    if (const auto& brick = game.fallingBrick())
        PutBrick(picture, *brick);
    if (const auto& over = game.gameOver()) {
        PutBrick(picture, over->lost);
        PutBrick(picture, over->last);
        picture.cover = over->cover;
    }
    return picture;
}

void PaintPlayfield(const PlayfieldPicture& picture, Canvas& canvas) {
    for (int r = 0; r < kCoverRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (picture.cells[r][c] != engine::kEmptyCell)
                PaintSquare(canvas, SquareOf(RowAt(r), ColumnAt(c)), picture.cells[r][c]);
        }
    }
    // The cover's squares lie a little right of the cells, so a sliver of what is under them
    // still shows at their left.
    for (int r = 0; r < kCoverRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (picture.cover[r][c] != 0)
                PaintSquare(canvas, CoverSquareOf(RowAt(r), ColumnAt(c)), picture.cover[r][c]);
        }
    }
}

std::vector<Corners> Changes(const PlayfieldPicture& from, const PlayfieldPicture& to) {
    std::vector<Corners> changes;
    for (int r = 0; r < kCoverRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (from.cells[r][c] == to.cells[r][c] && from.cover[r][c] == to.cover[r][c])
                continue;
            const Corners cell = SquareOf(RowAt(r), ColumnAt(c));
            const Corners cover = CoverSquareOf(RowAt(r), ColumnAt(c));
            changes.push_back({cell.x1, cell.y1, cover.x2, cover.y2});
        }
    }
    return changes;
}

}  // namespace ui
