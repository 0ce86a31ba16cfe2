// SPDX-License-Identifier: MIT
// The game's one window: its controls, built from the controls table, show the game's state; its
// keys, clicks and timer ticks go to the game, and after each one the window shows the game
// anew.
#pragma once

#include <QTimer>
#include <QWidget>
#include <chrono>

#include "engine/game.h"
#include "engine/ports.h"
#include "ui/length.h"
#include "ui/playfield.h"
#include "ui/windowbuilder.h"

namespace ui {

class MainWindow : public QWidget,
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

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The game's keys, whichever control of the window has the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Shows the game's state on the controls; called after every event.
    void Refresh();

    engine::Game game_;

  private:
    // engine::Timers
    void SetInterval(engine::Timer timer, std::chrono::milliseconds interval) override;
    // engine::Window
    void FocusPlayfield() override;
    void Close() override;
    // engine::Waiter
    void Wait(std::chrono::milliseconds time) override;

    void OnClick(engine::Button button);

    Scale scale_;
    Controls controls_;
    PlayfieldPicture playfieldShown_;  // as the game was at the last event
    QTimer fallTimer_{this};
    QTimer blinkTimer_{this};
    bool opened_ = false;
    // Closing runs the game's goodbye once: a close that arrives meanwhile is refused.
    enum class Closing { No, SayingGoodbye, Done };
    Closing closing_ = Closing::No;
};

}  // namespace ui
