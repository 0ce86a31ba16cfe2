// SPDX-License-Identifier: MIT
#include "ui/gradients.h"

#include <QColor>

#include "engine/types.h"
#include "ui/picturebox.h"

namespace ui {

void PaintGradients(const Controls& controls) {
    auto colour = [](int r, int g, int b) {
        const engine::Rgb rgb = engine::ClampedRgb(r, g, b);
        return QColor(rgb.r, rgb.g, rgb.b);
    };
    PictureBox* background = controls.background;
    PictureBox* about = controls.Panel(engine::Panel::About);
    PictureBox* restart = controls.Panel(engine::Panel::RestartQuestion);
    PictureBox* help = controls.Panel(engine::Panel::Help);

    // The window's background: stripes from the right, the blue rising to full.
    int shade = 0;
    for (int i = 500; i >= 0; --i, ++shade)
        background->Fill({10 * i, 0, 10 * i + 6, 4710}, colour(0, 0, shade));
    // The title banner, reddening to the right.
    shade = 0;
    for (int i = 0; i <= 500; ++i, ++shade)
        controls.titleBanner->Fill({20 * i, 0, 20 * i + 20, 495}, colour(shade, 0, 100));
    // The frame around the playfield, from the innermost outline outwards.
    shade = 50;
    for (int i = 100; i >= 0; --i, shade += 2) {
        background->Outline({105 + 2 * i, 705 + 2 * i, 2370 - 2 * i, 4230 - 2 * i},
                            colour(0, 0, shade));
    }
    // The panels, out of sight at start, are painted when first needed. Horizontal stripes from
    // the bottom upwards, lighter towards the top.
    about->PaintOnFirstUse([about, colour] {
        int shade = 0;
        for (int i = 400; i >= 0; --i, ++shade)
            about->Fill({0, 10 * i, 2600, 10 * i + 5}, colour(shade / 2, 0, shade));
    });
    // Each of these boxes reaches from 2i down to 7i + 5; the later, lighter ones overlap them.
    restart->PaintOnFirstUse([restart, colour] {
        int shade = 0;
        for (int i = 250; i >= 0; --i, ++shade)
            restart->Fill({0, 2 * i, 2535, 7 * i + 5}, colour(0, 0, shade));
    });
    help->PaintOnFirstUse([help, colour] {
        int shade = 50;
        for (int i = 270; i >= 0; --i, ++shade) {
            help->Fill({0, 15 * i, 3015, 15 * i + 10},
                       colour(static_cast<int>(shade / 1.5), shade / 3, shade / 2));
        }
    });
}

}  // namespace ui
