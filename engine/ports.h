// SPDX-License-Identifier: MIT
// The only ways the rules reach the outside world. The window, the speakers, the clock and the
// random source implement these; tests put recording fakes in their place. What the playfield
// shows is no port: the window reads it from the game's state.
#pragma once

#include <chrono>

namespace engine {

// The game's sound cues; each value is the number of the cue's file, "Brikka01.dat" and on.
enum class Cue {
    FallStep = 1,   // the brick fell one row at the level's speed
    FastFallStep,   // ... or one row of a fast drop
    Turn,           // the brick turned
    Landing,        // the brick came to rest
    GameOver,       // a new brick found no room
    Move,           // the brick moved one column
    RowsCleared,    // a landing filled at least one row
    Welcome,        // the game has started
    LevelComplete,  // the level's rows are all cleared
    Goodbye,        // the window is closing
    Finished,       // level 10 is complete: the game is won
};
inline constexpr int kCueCount = 11;

class Sound {
  public:
    virtual ~Sound() = default;
    // Starts the cue and returns at once. Starting a cue stops the one still sounding. A cue that
    // cannot be played is silence.
    virtual void Play(Cue cue) = 0;
    // Plays the cue and returns when it has ended, or when it cannot be played; bounded to a few
    // seconds whatever the sound server or the file does.
    virtual void PlayToEnd(Cue cue) = 0;
};

// The fall timer moves the brick one row per tick; the blink timer flashes "GAME OVER".
enum class Timer { Fall, Blink };

class Timers {
  public:
    virtual ~Timers() = default;
    // 0 stops the timer; any other interval starts it, and every write restarts the count.
    virtual void SetInterval(Timer timer, std::chrono::milliseconds interval) = 0;
};

// What the rules ask of the window itself.
class Window {
  public:
    virtual ~Window() = default;
    // The playfield takes the keyboard focus, so that Space or Enter press no button.
    virtual void FocusPlayfield() = 0;
    // The window closes, which ends in Game::WindowClosing.
    virtual void Close() = 0;
};

class Random {
  public:
    virtual ~Random() = default;
    // A uniform number r with 0 <= r < 1; never 1.
    virtual float Next() = 0;
};

class Waiter {
  public:
    virtual ~Waiter() = default;
    // Blocks the whole program; no event is handled meanwhile.
    virtual void Wait(std::chrono::milliseconds time) = 0;
};

struct Ports {
    Sound& sound;
    Timers& timers;
    Window& window;
    Random& random;
    Waiter& waiter;
};

}  // namespace engine
