// The whole game: board, falling brick, flags, the timer intervals and the state of the window's
// controls that the rules read and write, with one public method per event the window delivers.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/bricks.h"
#include "engine/ports.h"
#include "engine/types.h"

namespace engine {

// Key codes the game acts on; every other code is ignored.
inline constexpr int kKeyLeft = 37;
inline constexpr int kKeyUp = 38;
inline constexpr int kKeyRight = 39;
inline constexpr int kKeyDown = 40;
inline constexpr int kKeyInsert = 45;

inline constexpr int kFastDropInterval = 7;  // ms
inline constexpr int kBlinkInterval = 250;   // ms
inline constexpr int kFinishWait = 1000;     // ms, after level 10

enum class Button {
    Command1 = 1,  // start / restart level
    Command2,      // About "OK"
    Command3,      // "About"
    Command4,      // "Exit"
    Command5,      // "Pause" / "Continue"
    Command6,      // restart question "YES"
    Command7,      // restart question "NO"
    Command8,      // "Help"
    Command9,      // Help "OK"
    Command10,     // finished-game "OK"
};
inline constexpr int kButtons = 10;

// The information panels, picture boxes shown over the window.
enum class Panel { Picture2, Picture3, Picture4, Picture6 };

struct ButtonState {
    std::string caption;
    bool enabled = true;
};

struct LabelState {
    std::string caption;
    bool shown = true;
    int colour = kBlack;  // palette index of the text; only the blink of GameOverLabel changes it
};

struct PanelState {
    bool shown = false;
};

// Numeric value of a caption as the game reads it back: leading blanks skipped, then an optional
// sign and digits; 0 when there are none.
int NumericValue(std::string_view text);

class Game {
  public:
    explicit Game(Ports ports);

    // ---- Events ----
    void FormLoad();    // last step of start-up: the welcome cue
    void FormUnload();  // the window closes: timers stopped, the goodbye cue to its end
    void Timer1Tick();
    void Timer2Tick();
    void KeyDown(int keyCode, int shift);
    // A click that the window could deliver: the button is enabled and its panel, if any, shown.
    // Any other click changes nothing.
    void Click(Button button);
    bool CanClick(Button button) const;

    // ---- Board and falling brick ----
    Board Grid{};
    std::array<std::array<char, kMaxBrickSide>, kMaxBrickSide + 1> BrickRows{};  // rows 1..4
    Int16 BrickWidth = 0;
    Int16 BrickHeight = 0;
    Int16 BrickKind = 0;
    Int16 RotationState = 0;
    Int16 BrickX = 0;
    Int16 BrickY = 0;
    Int16 BrickPixelX = 0;
    Int16 BrickPixelY = 0;

    // ---- Flags and counters ----
    Int16 GameRunning = 0;  // 0 no level in play, 1 playing, 2 paused
    Int16 Landed = 0;
    Int16 BlockedBelow = 0;
    Int16 BlockedSide = 0;
    Int16 RotationBlocked = 0;
    Int16 SavedRotationState = 0;
    Int16 FastDrop = 0;
    Int16 DrawX = 0;
    Int16 DrawY = 0;
    Int16 FinishShade = 0;

    // ---- Timers: the interval is game state ----
    int Timer1Interval = 0;
    int Timer2Interval = 0;

    // ---- Controls the rules read and write ----
    ButtonState Command1{"Start Level 1"};
    ButtonState Command2{"OK"};
    ButtonState Command3{"About"};
    ButtonState Command4{"Exit"};
    ButtonState Command5{"Pause", false};
    ButtonState Command6{"YES"};
    ButtonState Command7{"NO"};
    ButtonState Command8{"Help"};
    ButtonState Command9{"OK"};
    ButtonState Command10{"OK"};
    LabelState Level{"1"};
    LabelState LinesLeft{"15"};
    LabelState LevelCompleteLabel{"Level Complete!", false};
    LabelState PauseLabel{"GAME PAUSED", false};
    LabelState GameOverLabel{"GAME OVER", false, kBlack};
    PanelState Picture2;  // About
    PanelState Picture3;  // restart question
    PanelState Picture4;  // Help
    PanelState Picture6;  // finished game
    // Counts the times the rules gave the playfield the keyboard focus; the window moves the
    // focus whenever it changes.
    unsigned PlayfieldFocusRequests = 0;
    // Set by "Exit"; the window then closes, which ends in FormUnload.
    bool CloseRequested = false;

    ButtonState& ButtonFor(Button button);
    const ButtonState& ButtonFor(Button button) const;
    PanelState& PanelFor(Panel panel);
    const PanelState& PanelFor(Panel panel) const;

    // ---- Button handlers ----
    void Command1Click();
    void Command2Click();
    void Command3Click();
    void Command4Click();
    void Command5Click();
    void Command6Click();
    void Command7Click();
    void Command8Click();
    void Command9Click();
    void Command10Click();

    // ---- Procedures of the rules ----
    void NewBrick();
    void CheckDown();
    void CheckLeft();
    void CheckRight();
    void RotateBrick();
    void CheckLines();
    void StartLevel();
    void GameOver();
    void SetSpeed();
    void OpenPanel(Panel panel);
    void ClosePanel(Panel panel);
    void EnableButtons();
    void RestoreFallSpeed();

    // ---- Painting and sound ----
    void PaintCell(int x, int y, int colour);
    void DrawBrick();
    void EraseBrick();
    void PlayCue(Cue cue);

    void SetTimer1Interval(int milliseconds);
    void SetTimer2Interval(int milliseconds);

    // The falling brick's row i (1..BrickHeight) as a string of BrickWidth digits.
    std::string_view BrickRow(int i) const;
    // Loads a shape into the brick's rows, width and height.
    void LoadShape(const Shape& shape);
    // Whether any cell of the falling brick lies on a cell that is not empty.
    bool BrickOverlaps() const;
    int CurrentLevel() const { return NumericValue(Level.caption); }

    // The game's own consistency check: true when every invariant holds; otherwise false and,
    // if why is given, the first broken invariant in words.
    bool IsConsistent(std::string* why = nullptr) const;

  private:
    void PaintBrick(bool erase);

    Ports ports_;
};

}  // namespace engine
