// SPDX-License-Identifier: MIT
// The ten levels: how fast each one falls, how many rows it asks for, and how many kinds of brick
// take part. Everything that differs from level to level is in this one table.
#pragma once

#include <array>
#include <cstddef>

namespace engine {

inline constexpr int kLevels = 10;

struct LevelRule {
    int fallInterval = 0;  // ms per row
    int linesToClear = 0;
    int kindsInPlay = 0;  // counted from kind 1
};

// Index: the level, 1..10.
inline constexpr std::array<LevelRule, kLevels + 1> kLevelRules = {{
    {},             // no level 0
    {170, 15, 11},  // 1
    {160, 15, 13},  // 2
    {150, 15, 13},  // 3
    {140, 20, 16},  // 4
    {130, 20, 16},  // 5
    {120, 15, 16},  // 6
    {110, 15, 18},  // 7
    {100, 15, 18},  // 8
    {80, 15, 19},   // 9
    {40, 10, 20},   // 10
}};

constexpr const LevelRule& RuleOf(int level) {
    return kLevelRules.at(static_cast<std::size_t>(level));
}
// How fast a level falls: ms per row.
constexpr int FallInterval(int level) {
    return RuleOf(level).fallInterval;
}
// How many rows a level asks the player to clear.
constexpr int LinesToClear(int level) {
    return RuleOf(level).linesToClear;
}
// How many kinds, counted from kind 1, a level draws from.
constexpr int KindsInPlay(int level) {
    return RuleOf(level).kindsInPlay;
}

}  // namespace engine
