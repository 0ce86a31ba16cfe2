// SPDX-License-Identifier: MIT
// The window's unit of length, and the one conversion of lengths into pixels.
#pragma once

#include <QRect>
#include <algorithm>
#include <cmath>
#include <utility>

namespace ui {

// Every place and size of the window is a Length: fifteenths of a pixel at 96 dpi, 1440 to the
// inch, fine enough for the gutters between the playfield's squares.
inline constexpr int kUnitsPerPixel = 15;

struct Length {
    int units = 0;
    // Plain numbers in the controls table and the cell geometry are lengths.
    constexpr Length(int count = 0) : units(count) {}
    friend constexpr Length operator+(Length a, Length b) { return a.units + b.units; }
    friend constexpr Length operator-(Length a, Length b) { return a.units - b.units; }
    friend constexpr Length operator*(int n, Length a) { return n * a.units; }
    friend constexpr auto operator<=>(Length, Length) = default;
};

// A rectangle given by its two corners, both included, as the panels fill and outline it.
struct Corners {
    Length x1, y1, x2, y2;
    friend constexpr bool operator==(Corners, Corners) = default;
};

// How one window turns lengths into pixels. A scale factor below 1, which Qt cannot paint, is
// applied here instead: the window is then measured in smaller pixels.
class Scale {
  public:
    explicit constexpr Scale(double factor = 1.0) : factor_(factor) {}

    // Logical pixels, for the places and sizes of widgets.
    int ToPixels(Length length) const {
        return static_cast<int>(std::lround(length.units / UnitsPerPixel()));
    }
    QRect ToPixels(Length left, Length top, Length width, Length height) const {
        return QRect(ToPixels(left), ToPixels(top), ToPixels(width), ToPixels(height));
    }

    // The device pixels [first, last] that one side of a rectangle covers, its two corners
    // included, in a backing image at the given pixel ratio. A side of a pixel or more has its
    // corners rounded to the nearest pixel edges, so the playfield's squares keep their one-pixel
    // gutters. A shorter side covers every pixel either corner falls in, so stripes a third of a
    // pixel high at a pitch of two thirds still merge without gaps.
    std::pair<int, int> DeviceSpan(Length from, Length to, double ratio) const {
        const double a = from.units * ratio / UnitsPerPixel();
        const double b = to.units * ratio / UnitsPerPixel();
        if ((to - from).units < UnitsPerPixel()) {
            return {static_cast<int>(std::floor(a)), static_cast<int>(std::floor(b))};
        }
        const int first = static_cast<int>(std::lround(a));
        return {first, std::max(first, static_cast<int>(std::lround(b)) - 1)};
    }

    // The device pixel that a point at that length falls in.
    int DevicePixel(Length at, double ratio) const {
        return static_cast<int>(std::floor(at.units * ratio / UnitsPerPixel()));
    }

    QRect DeviceRect(Corners rect, double ratio) const {
        const auto [left, right] = DeviceSpan(rect.x1, rect.x2, ratio);
        const auto [top, bottom] = DeviceSpan(rect.y1, rect.y2, ratio);
        return QRect(QPoint(left, top), QPoint(right, bottom));
    }

    // Font sizes are given in points at 96 dpi, whatever dpi the screen reports.
    int PointsToPixels(double points) const {
        return std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0 * factor_)));
    }

  private:
    // Units to one logical pixel, 15 unless the window is scaled down.
    double UnitsPerPixel() const { return kUnitsPerPixel / factor_; }

    double factor_;
};

}  // namespace ui
