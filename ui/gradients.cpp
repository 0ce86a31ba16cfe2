// SPDX-License-Identifier: MIT
#include "ui/gradients.h"

#include <QColor>
#include <algorithm>

#include "ui/picturebox.h"

namespace ui {

void PaintGradients(const Controls& controls) {
    // A colour from components that may exceed 255: anything above counts as 255.
    auto colour = [](int r, int g, int b) {
        auto clamp = [](int v) { return std::clamp(v, 0, 255); };
        return QColor(clamp(r), clamp(g), clamp(b));
    };
    PictureBox* background = controls.background;
    PictureBox* about = controls.Panel(engine::Panel::About);
    PictureBox* restart = controls.Panel(engine::Panel::RestartQuestion);
    PictureBox* help = controls.Panel(engine::Panel::Help);
    PictureBox* finished = controls.Panel(engine::Panel::Finished);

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
    // The finished-game panel: stripes at a pitch of 10, each a shade lighter in red and blue
    // than the one below.
    finished->PaintOnFirstUse([finished, colour] {
        int shade = 0;
        for (int i = 400; i >= 0; --i, ++shade)
            finished->Fill({0, 10 * i, 3750, 10 * i + 5}, colour(shade, 55, shade));
    });
}

}  // namespace ui
