// The twenty kinds of brick: their spawn shapes, how many take part at each level, and every
// orientation a quarter turn clockwise from the one before.
#pragma once

#include <array>
#include <string_view>

#include "engine/types.h"

namespace engine {

inline constexpr int kKinds = 20;
inline constexpr int kMaxBrickSide = 4;
inline constexpr int kRotationStates = 4;

// One orientation of a brick: its rows top to bottom, each a string of width digits where '0'
// marks a place of the bounding box without a cell. height == 0 marks "no entry".
struct Shape {
    Int16 height = 0;
    Int16 width = 0;
    std::array<std::array<char, kMaxBrickSide>, kMaxBrickSide> rows{};

    constexpr std::string_view Row(int i) const {  // i counts from 1, as the rows do
        return std::string_view(rows[i - 1].data(), static_cast<std::size_t>(width));
    }
    friend constexpr bool operator==(const Shape&, const Shape&) = default;
};

constexpr Shape MakeShape(std::string_view r1, std::string_view r2 = {}, std::string_view r3 = {},
                          std::string_view r4 = {}) {
    Shape shape;
    const std::array<std::string_view, kMaxBrickSide> rows = {r1, r2, r3, r4};
    shape.width = static_cast<Int16>(r1.size());
    for (const std::string_view row : rows) {
        if (row.empty())
            break;
        for (std::size_t j = 0; j < row.size(); ++j)
            shape.rows[shape.height][j] = row[j];
        ++shape.height;
    }
    return shape;
}

// Spawn orientation of each kind; index 0 is unused.
inline constexpr std::array<Shape, kKinds + 1> kCatalogue = {{
    {},
    MakeShape("11", "01", "01"),        // 1
    MakeShape("11", "10", "10"),        // 2
    MakeShape("22", "22"),              // 3 square
    MakeShape("3", "3", "3", "3"),      // 4 bar of four
    MakeShape("440", "044"),            // 5
    MakeShape("044", "440"),            // 6
    MakeShape("050", "555"),            // 7 T
    MakeShape("6"),                     // 8 single cell
    MakeShape("99", "09"),              // 9 corner of three
    MakeShape("11"),                    // 10 bar of two
    MakeShape("666"),                   // 11 bar of three
    MakeShape("007", "777", "700"),     // 12
    MakeShape("700", "777", "007"),     // 13
    MakeShape("888", "808"),            // 14 U
    MakeShape("999", "900", "900"),     // 15 V
    MakeShape("999", "009", "009"),     // 16 V, one turn on
    MakeShape("88", "08", "08", "08"),  // 17
    MakeShape("88", "80", "80", "80"),  // 18
    MakeShape("030", "343", "030"),     // 19 plus
    MakeShape("101", "151", "101"),     // 20 H
}};

// How many kinds, counted from kind 1, take part at each level; index 0 is unused.
inline constexpr std::array<int, 11> kKindsInPlay = {0, 11, 13, 13, 16, 16, 16, 18, 18, 19, 20};

// Orientations by kind and rotation state 1..4 (index state - 1). Kinds 3, 8 and 19 look the
// same in every orientation and have no entries: a turn leaves them as they spawned.
inline constexpr std::array<std::array<Shape, kRotationStates>, kKinds + 1> kOrientations = {{
    {},
    {MakeShape("11", "01", "01"), MakeShape("001", "111"), MakeShape("10", "10", "11"),
     MakeShape("111", "100")},
    {MakeShape("11", "10", "10"), MakeShape("111", "001"), MakeShape("01", "01", "11"),
     MakeShape("100", "111")},
    {},
    {MakeShape("3", "3", "3", "3"), MakeShape("3333"), MakeShape("3", "3", "3", "3"),
     MakeShape("3333")},
    {MakeShape("440", "044"), MakeShape("04", "44", "40"), MakeShape("440", "044"),
     MakeShape("04", "44", "40")},
    {MakeShape("044", "440"), MakeShape("40", "44", "04"), MakeShape("044", "440"),
     MakeShape("40", "44", "04")},
    {MakeShape("050", "555"), MakeShape("50", "55", "50"), MakeShape("555", "050"),
     MakeShape("05", "55", "05")},
    {},
    {MakeShape("99", "09"), MakeShape("09", "99"), MakeShape("90", "99"), MakeShape("99", "90")},
    {MakeShape("11"), MakeShape("1", "1"), MakeShape("11"), MakeShape("1", "1")},
    {MakeShape("666"), MakeShape("6", "6", "6"), MakeShape("666"), MakeShape("6", "6", "6")},
    {MakeShape("007", "777", "700"), MakeShape("770", "070", "077"), MakeShape("007", "777", "700"),
     MakeShape("770", "070", "077")},
    {MakeShape("700", "777", "007"), MakeShape("077", "070", "770"), MakeShape("700", "777", "007"),
     MakeShape("077", "070", "770")},
    {MakeShape("888", "808"), MakeShape("88", "08", "88"), MakeShape("808", "888"),
     MakeShape("88", "80", "88")},
    {MakeShape("999", "900", "900"), MakeShape("999", "009", "009"), MakeShape("009", "009", "999"),
     MakeShape("900", "900", "999")},
    {MakeShape("999", "009", "009"), MakeShape("009", "009", "999"), MakeShape("900", "900", "999"),
     MakeShape("999", "900", "900")},
    {MakeShape("88", "08", "08", "08"), MakeShape("0008", "8888"),
     MakeShape("80", "80", "80", "88"), MakeShape("8888", "8000")},
    {MakeShape("88", "80", "80", "80"), MakeShape("8888", "0008"),
     MakeShape("08", "08", "08", "88"), MakeShape("8000", "8888")},
    {},
    {MakeShape("101", "151", "101"), MakeShape("111", "050", "111"), MakeShape("101", "151", "101"),
     MakeShape("111", "050", "111")},
}};

}  // namespace engine
