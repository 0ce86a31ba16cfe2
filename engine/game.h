// SPDX-License-Identifier: MIT
// The game: one call per event the window delivers, and what the window shows, read-only.
// Start reading here; the playfield is in board.h, the bricks in bricks.h, the outside world in
// ports.h.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "engine/board.h"
#include "engine/bricks.h"
#include "engine/ports.h"
#include "engine/types.h"

namespace engine {

enum class Play { Idle, Running, Paused };

// The keys the game acts on; the window delivers no other.
enum class Key { Left, Right, Down, Turn };

enum class Button {
    StartLevel,  // "Start Level n" or "Restart Level n"
    Pause,       // "Pause" or "Continue"
    Help,
    About,
    Exit,
    AboutOk,
    HelpOk,
    RestartYes,
    RestartNo,
    FinishedOk,
};
inline constexpr int kButtonCount = 10;

// The information panels shown over the window.
enum class Panel { About, Help, RestartQuestion, Finished };
inline constexpr int kPanelCount = 4;

inline constexpr int kFastFallInterval = 7;  // ms
inline constexpr int kBlinkInterval = 250;   // ms
inline constexpr int kFinishWait = 1000;     // ms, after level 10

struct ButtonView {
    std::string caption;
    bool enabled = true;
    friend bool operator==(const ButtonView&, const ButtonView&) = default;
};

// Everything of the window that the rules change. The rules write it; the window shows it after
// every event and never writes it.
struct View {
    // The five buttons beside the playfield.
    ButtonView startLevel{"Start Level 1"};
    ButtonView pause{"Pause", false};
    ButtonView help{"Help"};
    ButtonView about{"About"};
    ButtonView exit{"Exit"};
    std::string level{"1"};
    std::string linesLeft{"15"};
    bool levelCompleteShown = false;
    bool pausedShown = false;
    bool gameOverShown = false;
    int gameOverColour = kBlack;  // palette index; the blink alternates black and bright white
    std::array<bool, kPanelCount> panelsShown{};

    bool Shown(Panel panel) const { return panelsShown[static_cast<std::size_t>(panel)]; }
    // One of the five buttons beside the playfield; nullptr for a panel's own button, which is
    // always enabled and keeps its caption.
    const ButtonView* StateOf(Button button) const;
};

class Game {
  public:
    explicit Game(Ports ports);

    // ---- Events
    void WindowOpened();   // start-up is done: the welcome cue
    void WindowClosing();  // both timers stop, then the goodbye cue holds the program to its end
    void FallTick();
    void BlinkTick();
    void Press(Key key);
    // A click that the window could deliver: on an enabled button of the window or on a button of
    // a panel that is shown. Any other click changes nothing.
    void Click(Button button);
    bool CanClick(Button button) const;

    // ---- Read-only
    const View& view() const { return view_; }
    Play play() const { return play_; }
    int level() const { return level_; }
    int linesLeft() const { return linesLeft_; }
    int fallInterval() const { return fallInterval_; }
    const Board& board() const { return board_; }
    // None before a level's first tick, and once the level has ended.
    const std::optional<Brick>& fallingBrick() const { return brick_; }

    // The game's own consistency check: true when every invariant holds; otherwise false and,
    // if why is given, the first broken invariant in words.
    bool IsConsistent(std::string* why = nullptr) const;

  private:
    friend class Setup;

    // ---- Controls: buttons, panels, pause and keys
    void StartOrAskRestart();
    void ConfirmRestart();
    void TogglePause();
    void OpenPanel(Panel panel);
    void ClosePanel(Panel panel);
    // After a panel: the buttons enabled as the play state wants them, play resumed if it ran.
    void RestoreButtons();
    void RestoreFallSpeed();
    void DisableMainButtons();
    void ShowPanel(Panel panel, bool shown);
    bool CanFall() const;
    bool CanMove(int columns) const;
    bool CanTurn() const;
    void MoveBrick(int columns);
    void TurnBrick();
    void FastFall();

    // ---- Levels: start, fall, landing, rows, the end of a level and of the game
    void StartLevel();
    int RandomKind();
    void BringInBrick(int kind);
    void FallOneRow();
    void LandBrick();
    void CompleteLevel();
    void FinishGame();
    void EndGame();
    void SetLevelSpeed();
    void SetFallInterval(int milliseconds);
    void SetBlinkInterval(int milliseconds);

    // ---- Captions
    void ShowStartButton(bool restart);
    void ShowLevel();
    void ShowLinesLeft();

    // ---- Painting, in cells
    void DrawBrick(const Brick& brick);
    // The brick's picture taken from one place or orientation to another: painted out where it
    // no longer lies, then painted in where it is now.
    void RedrawBrick(const Brick& from, const Brick& to);
    // Every cell of the playfield painted as the board holds it.
    void RepaintBoard();

    Ports ports_;
    View view_;
    Board board_;
    std::optional<Brick> brick_;
    Play play_ = Play::Idle;
    bool fastFall_ = false;  // Down was pressed for this brick: resuming keeps the fast interval
    int level_ = 1;
    int levelToStart_ = 1;  // the level the Start button names
    int linesLeft_ = LinesToClear(1);
    int fallInterval_ = 0;  // ms, 0 while the fall timer is stopped
    int blinkInterval_ = 0;
};

}  // namespace engine
