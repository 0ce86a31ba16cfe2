// SPDX-License-Identifier: MIT
// What the player's hands reach: the keys the game acts on, the buttons of the window and of its
// panels, and the panels themselves.
#pragma once

namespace engine {

// The keys the game acts on; the window delivers no other.
enum class Key { Left, Right, Down, Turn };

enum class Button {
    StartLevel,  // starts the level it names, or asks before restarting the one in play
    Pause,       // pauses play, or continues it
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

}  // namespace engine
