// SPDX-License-Identifier: MIT
// The playfield's size and its cells, in rows and columns: the rules' only unit of place.
#pragma once

#include <cstdint>

namespace engine {

// A row of the playfield counts down from the top; a column from the left.
using Row = int;
using Column = int;

// The playfield is 21 rows high, row 0 at the top, and 13 columns wide, numbered 1 to 13 from the
// left as the player counts them.
inline constexpr int kRows = 21;
inline constexpr Row kTopRow = 0;
inline constexpr Row kFloorRow = 20;
inline constexpr int kColumns = 13;
inline constexpr Column kFirstColumn = 1;
inline constexpr Column kLastColumn = 13;

// One cell of the playfield or of a brick: 0 is empty, 1..9 a cell in that palette colour.
using Cell = std::uint8_t;
inline constexpr Cell kEmptyCell = 0;
inline constexpr Cell kLastCellColour = 9;

// Every new brick comes in with the top-left corner of its bounding box here.
inline constexpr Column kSpawnColumn = 7;
inline constexpr Row kSpawnRow = kTopRow;

}  // namespace engine
