// SPDX-License-Identifier: MIT
// How a control looks: its colours, its font, the alignment of its text and its border.
#pragma once

#include <cstdint>

namespace ui {

struct Colour {
    // A colour of its own, or one of the desktop's colour scheme.
    enum class Source { Unset, Rgb, ButtonText, WindowText, ButtonFace, WindowFrame };
    Source source = Source::Unset;
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

constexpr Colour Rgb(int r, int g, int b) {
    return Colour{Colour::Source::Rgb, static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                  static_cast<std::uint8_t>(b)};
}
inline constexpr Colour kButtonText{Colour::Source::ButtonText};
inline constexpr Colour kWindowText{Colour::Source::WindowText};
inline constexpr Colour kButtonFace{Colour::Source::ButtonFace};

// "MS Sans Serif" is the window's default face; "Times New Roman" the serif one.
enum class Face { SansSerif, Serif };

struct FontStyle {
    Face face = Face::SansSerif;
    double points = 8.25;
    bool bold = false;
};
inline constexpr FontStyle kDefaultFont{};

enum class Align { Left, Centre, Right };

// The border of a panel or a label: none, a flat line in the window-frame colour, or a
// sunken three-dimensional one.
enum class Frame { None, Flat, Sunken };

}  // namespace ui
