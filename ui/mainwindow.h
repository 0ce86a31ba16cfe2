// SPDX-License-Identifier: MIT
// The game's one window: its controls, built from the controls table, show the game's view; its
// keys, clicks and timer ticks go to the game.
#pragma once

#include <QTimer>
#include <QWidget>

#include "engine/game.h"
#include "engine/ports.h"
#include "ui/windowbuilder.h"

namespace ui {

class PictureBox;

class MainWindow final : public QWidget,
                         private engine::Painter,
                         private engine::Timers,
                         private engine::Window,
                         private engine::Waiter {
    Q_OBJECT
  public:
    MainWindow(engine::Sound& sound, engine::Random& random, QWidget* parent = nullptr);
    ~MainWindow() override;

    engine::Game& game();
    // The six gradient series of the window and its panels; called once before the first show.
    void PaintGradients();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // engine::Painter
    void Fill(engine::Surface surface, engine::TwipRect rect, engine::Rgb colour) override;
    void Outline(engine::Surface surface, engine::TwipRect rect, engine::Rgb colour) override;
    void Clear(engine::Surface surface) override;
    // engine::Timers
    void SetInterval(engine::Timer timer, int milliseconds) override;
    // engine::Window
    void FocusPlayfield() override;
    void Close() override;
    // engine::Waiter
    void Wait(int milliseconds) override;

    PictureBox* SurfaceOf(engine::Surface surface) const;
    // Shows the game's view on the widgets; called after every event.
    void ShowView();
    void OnClick(engine::Button button);

    Controls controls_;
    QTimer fallTimer_{this};
    QTimer blinkTimer_{this};
    engine::Game game_;
    enum class Closing { No, Unloading, Done };
    Closing closing_ = Closing::No;
};

}  // namespace ui
