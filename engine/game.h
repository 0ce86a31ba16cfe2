// SPDX-License-Identifier: MIT
// The game: one call per event the window delivers, and its state, read-only, from which the
// window shows everything: the playfield, the buttons, the notices and the panels.
// Start reading at Press and Click (controls.cpp, with the keys, buttons and panels of
// controls.h), then FallTick (levels.cpp: a level from its start to its end). The window's
// lifecycle is in game.cpp, the game's check of itself in consistency.cpp; the playfield's cells
// are in board.h, the bricks in bricks.h, the levels in levelrules.h, the outside world in ports.h.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>

#include "engine/board.h"
#include "engine/bricks.h"
#include "engine/controls.h"
#include "engine/levelrules.h"
#include "engine/palette.h"
#include "engine/ports.h"

namespace engine {

// Whether a level is in play: not at all (before the first level, after a completed level, after
// game over), running, or paused by the player.
enum class PlayState { Idle, Running, Paused };

inline constexpr std::chrono::milliseconds kFastFallInterval = 7ms;
inline constexpr std::chrono::milliseconds kBlinkInterval = 250ms;
inline constexpr std::chrono::milliseconds kFinishWait = 1000ms;  // after level 10

// The game-over cover reaches one row below the floor, out of sight; its squares take the
// colours 1..13.
inline constexpr int kCoverRows = kRows + 1;
inline constexpr int kCoverColours = 13;

// What a lost game leaves on the playfield until the next level starts: the brick that found no
// room, one more brick at the top, and over them a cover of squares in random colours.
struct GameOver {
    Brick lost;
    Brick last;
    // By row from the top, and column from the left (index 0 is column 1).
    std::array<std::array<PaletteIndex, kColumns>, kCoverRows> cover{};
    friend bool operator==(const GameOver&, const GameOver&) = default;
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

    // ---- Read-only: everything the window shows is computed from these
    bool CanClick(Button button) const;
    bool Shown(Panel panel) const { return panelsShown_[static_cast<std::size_t>(panel)]; }
    PlayState playState() const { return play_; }
    Level level() const { return level_; }
    // The level that the Start button starts, and whether it restarts one in play or lost.
    Level levelToStart() const { return levelToStart_; }
    bool StartRestarts() const { return play_ != PlayState::Idle || gameOver_.has_value(); }
    int linesLeft() const { return linesLeft_; }
    bool levelComplete() const { return levelComplete_; }
    std::chrono::milliseconds fallInterval() const { return fallInterval_; }
    const Board& board() const { return board_; }
    // None before a level's first tick, and once the level has ended.
    const std::optional<Brick>& fallingBrick() const { return brick_; }
    // From a game over until the next level starts.
    const std::optional<GameOver>& gameOver() const { return gameOver_; }
    // The colour of "GAME OVER": the blink alternates black and bright white, and keeps on
    // blinking, out of sight, once the next level has started.
    PaletteIndex gameOverColour() const { return gameOverColour_; }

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
    void ShowPanel(Panel panel, bool shown) {
        panelsShown_[static_cast<std::size_t>(panel)] = shown;
    }
    // About, Help or the restart question is open: play stops and the main buttons wait for it.
    bool PanelHoldsPlay() const;
    bool CanFall() const;
    bool CanMove(Column columns) const;
    bool CanTurn() const;
    void MoveBrick(Column columns);
    void TurnBrick();
    void FastFall();

    // ---- Levels: start, fall, landing, rows, the end of a level and of the game
    void ChooseLevel(Level level);
    void StartLevel();
    int RandomKind();
    void BringInBrick(int kind);
    void FallOneRow();
    void LandBrick();
    void CompleteLevel();
    void FinishGame();
    void EndGame();
    void SetLevelSpeed();
    void SetFallInterval(std::chrono::milliseconds interval);
    void SetBlinkInterval(std::chrono::milliseconds interval);

    Ports ports_;
    // The facts that events change.
    Board board_;
    std::optional<Brick> brick_;
    PlayState play_ = PlayState::Idle;
    bool fastFall_ = false;  // Down was pressed for this brick: resuming keeps the fast interval
    Level level_ = 1;
    Level levelToStart_ = 1;  // the level the Start button names
    int linesLeft_ = LinesToClear(1);
    std::array<bool, kPanelCount> panelsShown_{};
    bool levelComplete_ = false;
    std::optional<GameOver> gameOver_;
    PaletteIndex gameOverColour_ = kBlack;
    std::chrono::milliseconds fallInterval_{0};  // 0 while the fall timer is stopped
    std::chrono::milliseconds blinkInterval_{0};
};

}  // namespace engine
