// SPDX-License-Identifier: MIT
// The window, for tests and benchmarks that put its game into a chosen situation through the
// game's set-up helper and then see it shown, as after an event.
#pragma once

#include <functional>

#include "engine/setup.h"
#include "ui/mainwindow.h"

namespace ui::testing {

class ArrangedWindow final : public MainWindow {
  public:
    using MainWindow::MainWindow;

    void Arrange(const std::function<void(engine::Setup&)>& arrange) {
        engine::Setup setup(game_);
        arrange(setup);
        Refresh();
    }
};

}  // namespace ui::testing
