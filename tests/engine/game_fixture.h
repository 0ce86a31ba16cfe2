// SPDX-License-Identifier: MIT
// A game wired to recording ports, with its set-up helper, and what the engine's tests read back.
#pragma once

#include <string>
#include <vector>

#include "engine/game.h"
#include "engine/setup.h"
#include "tests/fake_ports.h"

namespace engine::testing {

// A random number that draws kind k at a level: Int(n * r + 1) == k with n kinds in play.
inline float RandomForKind(int kind, int level) {
    return (static_cast<float>(kind) - 0.5f) / static_cast<float>(KindsInPlay(level));
}

struct GameFixture {
    FakePorts ports;
    Game game{ports.AsPorts()};
    Setup setup{game};

    // The landed cells, rows top..20 as 13 digits.
    std::vector<std::string> Board(int top = kTopRow) const {
        std::vector<std::string> rows;
        for (int row = top; row <= kFloorRow; ++row) {
            std::string line;
            for (int column = kFirstColumn; column <= kLastColumn; ++column)
                line += static_cast<char>('0' + game.board().At(row, column));
            rows.push_back(line);
        }
        return rows;
    }

    // What the playfield should show: the landed cells with the falling brick over them.
    std::vector<std::string> BoardWithBrick(int top = kTopRow) const {
        std::vector<std::string> rows = Board(kTopRow);
        if (const auto& brick = game.fallingBrick()) {
            const Shape& shape = brick->shape();
            for (int n = 0; n < shape.cellCount; ++n) {
                const ShapeCell& cell = shape.cells[n];
                rows[brick->row + cell.row][brick->column + cell.column - kFirstColumn] =
                    static_cast<char>('0' + cell.colour);
            }
        }
        return {rows.begin() + top, rows.end()};
    }

    // Level 10 completed by a single cell landing in the last gap of the floor row.
    void FinishTheGame() {
        setup.StartLevel(10, 8)
            .LinesLeft(1)
            .LandedCells({"0222222222222"})
            .FallingBrick(8, 1, kFloorRow);
        game.FallTick();
    }
};

// n empty rows of the playfield, for boards drawn from the top.
inline std::vector<std::string> EmptyRows(int n) {
    return std::vector<std::string>(static_cast<std::size_t>(n), "0000000000000");
}

}  // namespace engine::testing
