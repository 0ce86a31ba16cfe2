// SPDX-License-Identifier: MIT
// Builds the window's widgets from the controls table and hands back the ones the window uses.
#pragma once

#include <array>

#include "engine/view.h"
#include "ui/look.h"
#include "ui/twips.h"

class QFont;
class QLabel;
class QObject;
class QPushButton;
class QWidget;

namespace ui {

class PictureBox;

// The window's typed handles on the controls it shows the game with.
struct Controls {
    PictureBox* background = nullptr;  // the window's own drawing area, under every control
    PictureBox* playfield = nullptr;
    PictureBox* titleBanner = nullptr;
    std::array<PictureBox*, engine::kPanelCount> panels{};
    std::array<QPushButton*, engine::kButtonCount> buttons{};
    QLabel* level = nullptr;
    QLabel* linesLeft = nullptr;
    QLabel* levelCompleteNotice = nullptr;
    QLabel* pausedNotice = nullptr;
    QLabel* gameOverNotice = nullptr;

    PictureBox* Panel(engine::Panel panel) const { return panels[static_cast<std::size_t>(panel)]; }
    QPushButton* Button(engine::Button button) const {
        return buttons[static_cast<std::size_t>(button)];
    }
};

// A font of the table, in the faces this machine has, sized for the window's twips.
QFont MakeFont(const FontStyle& style, const Twips& twips);

// Every control of the table as a child of window, in its place, stacked and in tab order. The
// key filter sees the events of every widget built. ratio is the screen's pixel ratio, at which
// the picture boxes keep their images.
Controls BuildControls(QWidget* window, QObject* keyFilter, const Twips& twips, double ratio);

}  // namespace ui
