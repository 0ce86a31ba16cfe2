// SPDX-License-Identifier: MIT
// Twips, the unit of every place and size of the window, become pixels here and nowhere else.
#pragma once

#include <QRect>
#include <algorithm>
#include <cmath>
#include <utility>

namespace ui {

// 1440 twips to the inch at 96 logical pixels to the inch.
inline constexpr int kTwipsPerPixel = 15;

// A rectangle in twips with both corners included, as the picture boxes fill and outline it.
struct TwipRect {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    friend constexpr bool operator==(TwipRect, TwipRect) = default;
};

// How one window turns twips into pixels. A scale factor below 1, which Qt cannot paint, is
// applied here instead: the window is then measured in smaller pixels.
class Twips {
  public:
    explicit constexpr Twips(double scale = 1.0) : scale_(scale) {}

    // Twips to one logical pixel, 15 unless the window is scaled down.
    double PerPixel() const { return kTwipsPerPixel / scale_; }

    // Logical pixels, for the places and sizes of widgets.
    int ToPixels(int twips) const { return static_cast<int>(std::lround(twips / PerPixel())); }
    QRect ToPixels(int left, int top, int width, int height) const {
        return QRect(ToPixels(left), ToPixels(top), ToPixels(width), ToPixels(height));
    }

    // The device pixels [first, last] that one side of a rectangle covers, its two corners
    // included, in a backing image at the given pixel ratio. A side of a pixel (15 twips) or more
    // has its corners rounded to the nearest pixel edges, so the 140-twip squares of the
    // playfield keep their 15-twip gutters. A shorter side covers every pixel either corner falls
    // in, so stripes 5 twips high at a pitch of 10 still merge without gaps.
    std::pair<int, int> DeviceSpan(int from, int to, double ratio) const {
        const double a = from * ratio / PerPixel();
        const double b = to * ratio / PerPixel();
        if (to - from < PerPixel()) {
            return {static_cast<int>(std::floor(a)), static_cast<int>(std::floor(b))};
        }
        const int first = static_cast<int>(std::lround(a));
        return {first, std::max(first, static_cast<int>(std::lround(b)) - 1)};
    }

    QRect DeviceRect(TwipRect rect, double ratio) const {
        const auto [left, right] = DeviceSpan(rect.x1, rect.x2, ratio);
        const auto [top, bottom] = DeviceSpan(rect.y1, rect.y2, ratio);
        return QRect(QPoint(left, top), QPoint(right, bottom));
    }

    // Font sizes are given in points at 96 dpi, whatever dpi the screen reports.
    int PointsToPixels(double points) const {
        return std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0 * scale_)));
    }

  private:
    double scale_;
};

}  // namespace ui
