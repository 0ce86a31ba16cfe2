// SPDX-License-Identifier: MIT
// The ten levels: how fast each one falls, how many rows it asks for, and how many kinds of brick
// take part. Everything that differs from level to level is in this one table.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>

namespace engine {

using namespace std::chrono_literals;

// The levels count from 1 to 10.
using Level = int;
inline constexpr Level kLevels = 10;

struct LevelRule {
    std::chrono::milliseconds fallInterval{};  // per row
    int linesToClear = 0;
    int kindsInPlay = 0;  // counted from kind 1
};

// Index: the level, 1..10.
inline constexpr std::array<LevelRule, kLevels + 1> kLevelRules = {{
    {},               // no level 0
    {170ms, 15, 11},  // 1
    {160ms, 15, 13},  // 2
    {150ms, 15, 13},  // 3
    {140ms, 20, 16},  // 4
    {130ms, 20, 16},  // 5
    {120ms, 15, 16},  // 6
    {110ms, 15, 18},  // 7
    {100ms, 15, 18},  // 8
    {80ms, 15, 19},   // 9
    {40ms, 10, 20},   // 10
}};

constexpr const LevelRule& RuleOf(Level level) {
    return kLevelRules.at(static_cast<std::size_t>(level));
}
// How fast a level falls: the time per row.
constexpr std::chrono::milliseconds FallInterval(Level level) {
    return RuleOf(level).fallInterval;
}
// How many rows a level asks the player to clear.
constexpr int LinesToClear(Level level) {
    return RuleOf(level).linesToClear;
}
// How many kinds, counted from kind 1, a level draws from.
constexpr int KindsInPlay(Level level) {
    return RuleOf(level).kindsInPlay;
}

}  // namespace engine
