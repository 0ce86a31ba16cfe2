// SPDX-License-Identifier: MIT
#include "ui/gradients.h"

#include <QColor>
#include <algorithm>

#include "ui/panel.h"

namespace ui {
namespace {

// A colour from components that may exceed 255: anything above counts as 255.
QColor Clamped(int r, int g, int b) {
    auto clamp = [](int v) { return std::clamp(v, 0, 255); };
    return QColor(clamp(r), clamp(g), clamp(b));
}

}  // namespace

void PaintGradients(const Controls& controls) {
    // The window's background: stripes from the right, the blue rising to full; then the frame
    // around the playfield, from the innermost outline outwards.
    controls.background->PaintLook([](Canvas& canvas) {
        int shade = 0;
        for (int i = 500; i >= 0; --i, ++shade)
            canvas.Fill({10 * i, 0, 10 * i + 6, 4710}, Clamped(0, 0, shade));
        shade = 50;
        for (int i = 100; i >= 0; --i, shade += 2) {
            canvas.Outline({105 + 2 * i, 705 + 2 * i, 2370 - 2 * i, 4230 - 2 * i},
                           Clamped(0, 0, shade));
        }
    });
    // The title banner, reddening to the right.
    controls.titleBanner->PaintLook([](Canvas& canvas) {
        int shade = 0;
        for (int i = 0; i <= 500; ++i, ++shade)
            canvas.Fill({20 * i, 0, 20 * i + 20, 495}, Clamped(shade, 0, 100));
    });
    // The panels: horizontal stripes from the bottom upwards, lighter towards the top.
    controls.InfoPanel(engine::Panel::About)->PaintLook([](Canvas& canvas) {
        int shade = 0;
        for (int i = 400; i >= 0; --i, ++shade)
            canvas.Fill({0, 10 * i, 2600, 10 * i + 5}, Clamped(shade / 2, 0, shade));
    });
    // Each of these boxes reaches from 2i down to 7i + 5; the later, lighter ones overlap them.
    controls.InfoPanel(engine::Panel::RestartQuestion)->PaintLook([](Canvas& canvas) {
        int shade = 0;
        for (int i = 250; i >= 0; --i, ++shade)
            canvas.Fill({0, 2 * i, 2535, 7 * i + 5}, Clamped(0, 0, shade));
    });
    controls.InfoPanel(engine::Panel::Help)->PaintLook([](Canvas& canvas) {
        int shade = 50;
        for (int i = 270; i >= 0; --i, ++shade) {
            canvas.Fill({0, 15 * i, 3015, 15 * i + 10},
                        Clamped(static_cast<int>(shade / 1.5), shade / 3, shade / 2));
        }
    });
    // The finished-game panel: stripes at a pitch of 10, each a shade lighter in red and blue
    // than the one below.
    controls.InfoPanel(engine::Panel::Finished)->PaintLook([](Canvas& canvas) {
        int shade = 0;
        for (int i = 400; i >= 0; --i, ++shade)
            canvas.Fill({0, 10 * i, 3750, 10 * i + 5}, Clamped(shade, 55, shade));
    });
}

}  // namespace ui
