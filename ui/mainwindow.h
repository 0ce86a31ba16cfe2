// The game's one window, Form1: its controls, built from the controls table, show the game's
// state; its keys, clicks and timer ticks go to the game.
#pragma once

#include <QHash>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>

#include "engine/game.h"
#include "engine/ports.h"

class QLabel;
class QPushButton;

namespace ui {

class PictureBox;

class MainWindow final : public QWidget,
                         private engine::Painter,
                         private engine::Timers,
                         private engine::Waiter {
    Q_OBJECT
  public:
    MainWindow(engine::Sound& sound, engine::Random& random, QWidget* parent = nullptr);
    ~MainWindow() override;

    engine::Game& game();
    // The six gradient series of the window and its panels; called once before the first show.
    void PaintGradients();
    // A control by its name ("Picture1", "Command5", "Label3(1)", "Form1"); nullptr for shapes,
    // lines and unknown names.
    QWidget* control(const QString& name) const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // engine::Painter
    void Fill(engine::Surface surface, engine::TwipRect rect, engine::Rgb colour) override;
    void Outline(engine::Surface surface, engine::TwipRect rect, engine::Rgb colour) override;
    void Clear(engine::Surface surface) override;
    // engine::Timers
    void SetInterval(engine::TimerId timer, int milliseconds) override;
    // engine::Waiter
    void Sleep(int milliseconds) override;

    void BuildControls();
    void SetTabOrder();
    PictureBox* Picture(const QString& name) const;
    PictureBox* SurfaceFor(engine::Surface surface) const;
    // Shows the game's control state on the widgets; called after every event.
    void ShowGameState();
    void OnClick(engine::Button button);

    double ratio_;
    PictureBox* client_ = nullptr;  // the window's own drawing area
    QHash<QString, QWidget*> controls_;
    std::array<QPushButton*, engine::kButtons + 1> buttons_{};
    QTimer timer1_{this};
    QTimer timer2_{this};
    engine::Game game_;
    unsigned focusRequestsShown_ = 0;
    bool closeRequestHandled_ = false;
    enum class Closing { No, Unloading, Done };
    Closing closing_ = Closing::No;
};

}  // namespace ui
