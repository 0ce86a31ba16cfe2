// SPDX-License-Identifier: MIT
// Builds the window's widgets from the controls table and hands back the ones the window uses.
#pragma once

#include <array>

#include "engine/controls.h"
#include "ui/controltable.h"
#include "ui/length.h"
#include "ui/look.h"

class QFont;
class QPushButton;
class QWidget;

namespace ui {

class Panel;

// The window's handles on its controls.
struct Controls {
    Panel* background = nullptr;  // the window's own drawing area, under every control
    Panel* playfield = nullptr;
    Panel* titleBanner = nullptr;
    std::array<Panel*, engine::kPanelCount> panels{};
    std::array<QPushButton*, engine::kButtonCount> buttons{};
    // Every control of the table but shapes and lines, by its entry.
    std::array<QWidget*, kControls.size()> widgets{};

    Panel* InfoPanel(engine::Panel panel) const { return panels[static_cast<std::size_t>(panel)]; }
    QPushButton* Button(engine::Button button) const {
        return buttons[static_cast<std::size_t>(button)];
    }
};

// A font of the table, in the faces this machine has, sized for the window's scale.
QFont MakeFont(const FontStyle& style, const Scale& scale);

// Every control of the table as a child of window, in its place, stacked and in tab order. ratio
// is the screen's pixel ratio, at which the panels keep their images.
Controls BuildControls(QWidget* window, const Scale& scale, double ratio);

}  // namespace ui
