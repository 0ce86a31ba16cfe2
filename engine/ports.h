// The only ways the rules reach the outside world. The window, the speakers, the clock and the
// random source implement these; tests put recording fakes in their place.
#pragma once

#include "engine/types.h"

namespace engine {

// The two picture boxes the rules paint on: the playfield and the finished-game panel.
enum class Surface { Picture1, Picture6 };

class Painter {
  public:
    virtual ~Painter() = default;
    virtual void Fill(Surface surface, TwipRect rect, Rgb colour) = 0;
    // One pixel wide, on the rectangle's edges.
    virtual void Outline(Surface surface, TwipRect rect, Rgb colour) = 0;
    // Fills the whole surface with its background colour.
    virtual void Clear(Surface surface) = 0;
};

class Sound {
  public:
    virtual ~Sound() = default;
    // Cue 1..11. Every cue but 10 starts and returns at once; cue 10 returns when it has ended.
    // Starting a cue stops the one still sounding. A cue that cannot be played is silence.
    virtual void Play(int cue) = 0;
};

enum class TimerId { Timer1, Timer2 };

class Timers {
  public:
    virtual ~Timers() = default;
    // 0 stops the timer; any other interval (ms) starts it, and every write restarts the count.
    virtual void SetInterval(TimerId timer, int milliseconds) = 0;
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
    virtual void Sleep(int milliseconds) = 0;
};

struct Ports {
    Painter& painter;
    Sound& sound;
    Timers& timers;
    Random& random;
    Waiter& waiter;
};

}  // namespace engine
