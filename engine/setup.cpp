// SPDX-License-Identifier: MIT
#include "engine/setup.h"

#include <stdexcept>

namespace engine {

// Chooses the level and then starts it through the game's own StartLevel, so the board is cleared,
// no brick falls yet and the fall timer runs at the level's speed.
Setup& Setup::StartLevel(Level level) {
    game_.ChooseLevel(level);
    game_.StartLevel();
    return *this;
}

// SetLevelSpeed then BringInBrick repeats what the first FallTick does, so the fall timer's count
// restarts just as the brick comes in at the spawn place.
Setup& Setup::StartLevel(Level level, int kind) {
    StartLevel(level);
    game_.SetLevelSpeed();
    game_.BringInBrick(kind);
    return *this;
}

Setup& Setup::LandedCells(const std::vector<std::string>& rows) {
    if (rows.size() > static_cast<std::size_t>(kRows))
        throw std::invalid_argument("more rows than the playfield has");
    game_.board_.Clear();
    // The rows fill upward from the floor: with three rows given, the first lands in row 20 + 1 -
    // 3 = 18 and the last in the floor row 20.
    Row row = kFloorRow + 1 - static_cast<int>(rows.size());
    for (const std::string& digits : rows) {
        if (digits.size() != static_cast<std::size_t>(kColumns))
            throw std::invalid_argument("a board row is not 13 digits: " + digits);
        for (Column column = kFirstColumn; column <= kLastColumn; ++column) {
            // Column 1 reads the string's first character, column 13 its last.
            const char digit = digits[column - kFirstColumn];
            if (digit < '0' || digit > '9')
                throw std::invalid_argument("a board row is not 13 digits: " + digits);
            game_.board_.Set(row, column, static_cast<Cell>(digit - '0'));
        }
        ++row;
    }
    return *this;
}

// The brick replaces any falling one as given, with no check that it fits the landed cells.
Setup& Setup::FallingBrick(int kind, Column column, Row row, int turns) {
    game_.brick_ = Brick{kind, turns, column, row};
    return *this;
}

Setup& Setup::LinesLeft(int lines) {
    game_.linesLeft_ = lines;
    return *this;
}

}  // namespace engine
