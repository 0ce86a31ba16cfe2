// SPDX-License-Identifier: MIT
// Puts a game into a chosen situation, for tests and benchmarks: a level in play with a known
// brick, a board drawn as rows of digits, a brick at a place. The rules never use it.
#pragma once

#include <string>
#include <vector>

#include "engine/game.h"

namespace engine {

class Setup {
  public:
    explicit Setup(Game& game) : game_(game) {}

    // Level n started as the Start button starts it, before its first tick brings a brick in.
    // No panel may be open.
    Setup& StartLevel(Level level);
    // Level n started, and its first brick, of the given kind, just come in at the top.
    Setup& StartLevel(Level level, int kind);
    // The landed cells, as rows of 13 digits ('0' empty, '1'..'9' a cell in that colour); the
    // last row given is the floor row, the rows above the first are empty.
    Setup& LandedCells(const std::vector<std::string>& rows);
    // The falling brick: its kind, its quarter turns from the spawn orientation, and the column
    // and row of its top-left corner.
    Setup& FallingBrick(int kind, Column column, Row row, int turns = 0);
    // The rows still to clear in the level.
    Setup& LinesLeft(int lines);

  private:
    Game& game_;
};

}  // namespace engine
