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
#include "engine/palette.h"
#include "engine/ports.h"
#include "engine/view.h"

namespace engine {

// Whether a level is in play: not at all (before the first level, after a completed level, after
// game over), running, or paused by the player.
enum class PlayState { Idle, Running, Paused };

// The keys the game acts on; the window delivers no other.
enum class Key { Left, Right, Down, Turn };

inline constexpr int kFastFallInterval = 7;  // ms
inline constexpr int kBlinkInterval = 250;   // ms
inline constexpr int kFinishWait = 1000;     // ms, after level 10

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
    // Every caption, enabled flag and notice of the window, computed from the state below.
    View view() const;
    PlayState playState() const { return play_; }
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
    // After a panel: play resumes if it ran, and the playfield takes the focus back.
    void ResumeAfterPanel();
    void RestoreFallSpeed();
    bool Shown(Panel panel) const { return panelsShown_[static_cast<std::size_t>(panel)]; }
    void ShowPanel(Panel panel, bool shown) {
        panelsShown_[static_cast<std::size_t>(panel)] = shown;
    }
    // About, Help or the restart question is open: play stops and the main buttons wait for it.
    bool PanelHoldsPlay() const;
    bool CanFall() const;
    bool CanMove(int columns) const;
    bool CanTurn() const;
    void MoveBrick(int columns);
    void TurnBrick();
    void FastFall();

    // ---- Levels: start, fall, landing, rows, the end of a level and of the game
    void ChooseLevel(int level);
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

    // ---- Painting, in cells
    void DrawBrick(const Brick& brick);
    // The brick's picture taken from one place or orientation to another: painted out where it
    // no longer lies, then painted in where it is now.
    void RedrawBrick(const Brick& from, const Brick& to);
    // Every cell of the playfield painted as the board holds it.
    void RepaintBoard();

    Ports ports_;
    // The facts that events change. What the window shows is computed from them by view().
    Board board_;
    std::optional<Brick> brick_;
    PlayState play_ = PlayState::Idle;
    bool fastFall_ = false;  // Down was pressed for this brick: resuming keeps the fast interval
    int level_ = 1;
    int levelToStart_ = 1;  // the level the Start button names
    int linesLeft_ = LinesToClear(1);
    std::array<bool, kPanelCount> panelsShown_{};
    bool levelComplete_ = false;
    bool gameOver_ = false;        // from a game over until the next level starts
    int gameOverColour_ = kBlack;  // palette index, changed by the blink
    int fallInterval_ = 0;         // ms, 0 while the fall timer is stopped
    int blinkInterval_ = 0;
};

}  // namespace engine
