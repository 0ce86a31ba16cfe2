// SPDX-License-Identifier: MIT
// The game's one window: its controls, built from the controls table, show the game's view; its
// keys, clicks and timer ticks go to the game, and the game's cells come back to its playfield.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

#include "engine/game.h"
#include "engine/ports.h"
#include "ui/twips.h"
#include "ui/windowbuilder.h"

namespace engine {
class Setup;
}

namespace ui {

class PictureBox;

class MainWindow final : public QWidget,
                         private engine::Painter,
                         private engine::Timers,
                         private engine::Window,
                         private engine::Waiter {
    Q_OBJECT
  public:
    // The window is built with its gradients painted; it greets the player when it first shows.
    // scale: a factor below 1, which Qt cannot paint, that the window applies itself (start-up
    // settles it).
    MainWindow(engine::Sound& sound, engine::Random& random, double scale = 1.0,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    const engine::Game& game() const { return game_; }
    // For tests and benchmarks: puts the game into a situation through its set-up helper, then
    // shows it, as after an event.
    void Arrange(const std::function<void(engine::Setup&)>& arrange);

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // engine::Painter
    void PaintCell(int row, int column, engine::Cell cell) override;
    void PaintCover(int row, int column, int colour) override;
    void Clear() override;
    // engine::Timers
    void SetInterval(engine::Timer timer, int milliseconds) override;
    // engine::Window
    void FocusPlayfield() override;
    void Close() override;
    // engine::Waiter
    void Wait(int milliseconds) override;

    // Shows the game's view on the widgets; called after every event.
    void ShowView();
    void OnClick(engine::Button button);

    Twips twips_;
    Controls controls_;
    QTimer fallTimer_{this};
    QTimer blinkTimer_{this};
    engine::Game game_;
    bool opened_ = false;
    enum class Closing { No, Unloading, Done };
    Closing closing_ = Closing::No;
};

}  // namespace ui
