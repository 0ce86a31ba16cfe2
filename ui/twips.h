// SPDX-License-Identifier: MIT
// Twips, the unit of every place and size of the window, become pixels here and nowhere else.
#pragma once

#include <QRect>
#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/types.h"

namespace ui {

// 1440 twips to the inch at 96 logical pixels to the inch.
inline constexpr int kTwipsPerPixel = 15;

// A scale factor below 1, which Qt cannot paint, is applied here instead: the window is then
// measured in smaller pixels. Set once, before the window is built.
inline double gWindowScale = 1.0;
inline void SetWindowScale(double scale) {
    gWindowScale = scale;
}
// Twips to one logical pixel, 15 unless the window is scaled down.
inline double TwipsPerPixel() {
    return kTwipsPerPixel / gWindowScale;
}

// Logical pixels, for the places and sizes of widgets.
inline int TwipsToPixels(int twips) {
    return static_cast<int>(std::lround(twips / TwipsPerPixel()));
}

inline QRect TwipsToPixels(int left, int top, int width, int height) {
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                 TwipsToPixels(height));
}

// Device pixels of a backing image at the given pixel ratio.
inline int TwipsToDevicePixels(int twips, double ratio) {
    return static_cast<int>(std::lround(twips * ratio / TwipsPerPixel()));
}

// The device pixels [first, last] that one side of a rectangle covers, its two corners included.
// A side of a pixel (15 twips) or more has its corners rounded to the nearest pixel edges, so the
// 140-twip squares of the playfield keep their 15-twip gutters. A shorter side covers every pixel
// either corner falls in, so stripes 5 twips high at a pitch of 10 still merge without gaps.
inline std::pair<int, int> DeviceSpan(int from, int to, double ratio) {
    const double a = from * ratio / TwipsPerPixel();
    const double b = to * ratio / TwipsPerPixel();
    if (to - from < TwipsPerPixel()) {
        return {static_cast<int>(std::floor(a)), static_cast<int>(std::floor(b))};
    }
    const int first = static_cast<int>(std::lround(a));
    return {first, std::max(first, static_cast<int>(std::lround(b)) - 1)};
}

inline QRect DeviceRect(engine::TwipRect rect, double ratio) {
    const auto [left, right] = DeviceSpan(rect.x1, rect.x2, ratio);
    const auto [top, bottom] = DeviceSpan(rect.y1, rect.y2, ratio);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Font sizes are given in points at 96 dpi, whatever dpi the screen reports.
inline int PointsToPixels(double points) {
    return std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0 * gWindowScale)));
}

}  // namespace ui
