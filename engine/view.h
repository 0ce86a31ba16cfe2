// SPDX-License-Identifier: MIT
// What the window shows of the game: its buttons, its panels, and everything on them that the
// rules change. Game::view() computes it from the game's state after every event.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace engine {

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

// A button whose caption the rules write.
struct ButtonView {
    std::string caption;
    bool enabled = false;
    friend bool operator==(const ButtonView&, const ButtonView&) = default;
};

// A button that keeps its caption; the rules only enable and disable it.
struct ButtonState {
    bool enabled = false;
    friend bool operator==(const ButtonState&, const ButtonState&) = default;
};

// Everything of the window that the rules change, derived from the game's state. The window shows
// it after every event and never writes it.
struct View {
    // The five buttons beside the playfield.
    ButtonView startLevel;
    ButtonView pause;
    ButtonState help;
    ButtonState about;
    ButtonState exit;
    std::string level;
    std::string linesLeft;
    bool levelCompleteShown = false;
    bool pausedShown = false;
    bool gameOverShown = false;
    int gameOverColour = 0;  // palette index; the blink alternates black and bright white
    std::array<bool, kPanelCount> panelsShown{};

    bool Shown(Panel panel) const { return panelsShown[static_cast<std::size_t>(panel)]; }
    // Whether a button can be pressed. A panel's own button always can: it is out of reach while
    // its panel is hidden.
    bool Enabled(Button button) const;
};

}  // namespace engine
