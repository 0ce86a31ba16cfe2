// SPDX-License-Identifier: MIT
// Every control of the window and of its panels, in the order a person reads the window: the
// window from top to bottom, then each panel. The window is built from this table alone.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/game.h"
#include "ui/length.h"
#include "ui/look.h"

namespace ui {

// A panel is a bordered area that paints itself: the title banner, the playfield, the information
// panels. Shapes and lines are drawn by the panel they lie on.
enum class ControlKind { Panel, Label, Button, Shape, Line };

// The panels that the window paints besides the information panels.
enum class Role { None, Playfield, TitleBanner };

// Left, top, width and height, in the drawing area of the control's parent. A line runs from
// (left, top) to (left + width, top + height).
struct Place {
    Length left;
    Length top;
    Length width;
    Length height;
};

// What a control shows of the game, read from its state after every event.
using GameText = std::string (*)(const engine::Game&);
using GameFlag = bool (*)(const engine::Game&);
using GameColour = engine::PaletteIndex (*)(const engine::Game&);

struct ControlEntry {
    std::string_view name;    // the widget's object name
    std::string_view parent;  // the window, or a panel listed before this entry
    ControlKind kind = ControlKind::Label;
    Place place;
    std::string_view text;
    FontStyle font;
    Colour fore;  // text; outline of shapes and lines
    Colour back;  // panels, opaque labels; the fill of shapes
    Align align = Align::Centre;
    Frame frame = Frame::None;
    int lineWidth = 1;  // pixels: the border of a panel, the outline of a shape
    bool shown = true;
    // What the rules know the control as, if anything. An information panel shows while the game
    // shows it; a button of the window is enabled while the game takes its click.
    std::optional<engine::Button> button;
    std::optional<engine::Panel> panel;
    Role role = Role::None;
    // What else the control shows of the game: its text, whether it is shown, its text's colour.
    GameText textOf = nullptr;
    GameFlag shownOf = nullptr;
    GameColour colourOf = nullptr;

    // The border of a panel, in pixels; other controls have none of their own.
    constexpr int BorderPixels() const {
        return kind == ControlKind::Panel && frame != Frame::None ? lineWidth : 0;
    }
    constexpr bool ShowsTheGame() const {
        return button || panel || textOf != nullptr || shownOf != nullptr || colourOf != nullptr;
    }

    constexpr ControlEntry Writes(GameText of) const {
        ControlEntry entry = *this;
        entry.textOf = of;
        return entry;
    }
    constexpr ControlEntry Coloured(GameColour of) const {
        ControlEntry entry = *this;
        entry.colourOf = of;
        return entry;
    }
    // A label with a background and a border of its own.
    constexpr ControlEntry Opaque(Colour background, Frame border) const {
        ControlEntry entry = *this;
        entry.back = background;
        entry.frame = border;
        return entry;
    }
};

inline constexpr std::string_view kWindow = "mainWindow";
inline constexpr std::string_view kPlayfield = "playfield";

// The entries of the table, one maker per kind of control.
namespace table {

constexpr ControlEntry Entry(std::string_view name, std::string_view parent, ControlKind kind,
                             Place place) {
    ControlEntry entry;
    entry.name = name;
    entry.parent = parent;
    entry.kind = kind;
    entry.place = place;
    return entry;
}
constexpr ControlEntry PaintedPanel(std::string_view name, std::string_view parent, Place place,
                                    Colour background, Role role) {
    ControlEntry entry = Entry(name, parent, ControlKind::Panel, place);
    entry.back = background;
    entry.frame = Frame::Flat;
    entry.role = role;
    return entry;
}
// An information panel lies on the window, out of sight until the rules show it.
constexpr ControlEntry InfoPanel(std::string_view name, Place place, Colour background,
                                 engine::Panel panel, Frame frame = Frame::Flat, int border = 1) {
    ControlEntry entry = Entry(name, kWindow, ControlKind::Panel, place);
    entry.back = background;
    entry.frame = frame;
    entry.lineWidth = border;
    entry.shown = false;
    entry.panel = panel;
    return entry;
}
constexpr ControlEntry Label(std::string_view name, std::string_view parent, Place place,
                             std::string_view text, FontStyle font, Colour colour,
                             Align align = Align::Centre) {
    ControlEntry entry = Entry(name, parent, ControlKind::Label, place);
    entry.text = text;
    entry.font = font;
    entry.fore = colour;
    entry.align = align;
    return entry;
}
// A notice lies over the playfield, shown while the game says so.
constexpr ControlEntry Notice(std::string_view name, Place place, std::string_view text,
                              FontStyle font, Colour colour, GameFlag shownWhile) {
    ControlEntry entry = Label(name, kPlayfield, place, text, font, colour);
    entry.shown = false;
    entry.shownOf = shownWhile;
    return entry;
}
constexpr ControlEntry Button(std::string_view name, std::string_view parent, Place place,
                              std::string_view caption, engine::Button button) {
    ControlEntry entry = Entry(name, parent, ControlKind::Button, place);
    entry.text = caption;
    entry.button = button;
    return entry;
}
constexpr ControlEntry Shape(std::string_view name, std::string_view parent, Place place,
                             Colour outline, int width, Colour fill = {}) {
    ControlEntry entry = Entry(name, parent, ControlKind::Shape, place);
    entry.fore = outline;
    entry.back = fill;
    entry.lineWidth = width;
    return entry;
}
constexpr ControlEntry Line(std::string_view name, std::string_view parent, Place place,
                            Colour colour) {
    ControlEntry entry = Entry(name, parent, ControlKind::Line, place);
    entry.fore = colour;
    return entry;
}

}  // namespace table

inline constexpr std::string_view kWindowTitle = " BRIKKA";
inline constexpr Length kWindowLeft = 2445;
inline constexpr Length kWindowTop = 1515;
// The window's drawing area, inside the window manager's frame.
inline constexpr Length kWindowWidth = 3975;
inline constexpr Length kWindowHeight = 4350;
inline constexpr Colour kWindowBackground = Rgb(0, 0, 255);

inline constexpr FontStyle kSerif11{Face::Serif, 11.25, true};
inline constexpr FontStyle kSerif15{Face::Serif, 15.75, true};
inline constexpr FontStyle kSansBold8{Face::SansSerif, 8.25, true};
inline constexpr FontStyle kSansBold9{Face::SansSerif, 9.75, true};
inline constexpr FontStyle kSansBold12{Face::SansSerif, 12, true};
inline constexpr FontStyle kSansBold24{Face::SansSerif, 24, true};

// Within a container, panels and buttons lie in front of labels, and labels in front of
// shapes and lines; among controls of one sort, a later entry lies in front of an earlier one. So
// each panel, listed after the window's own controls, covers them, and the last panel covers all.
// The texts that the game's state writes (the Start and Pause buttons, the level and the lines
// left) are left empty here: they are filled in before the window first shows.
// The About panel names no person and no address: the game is made by its developers, and the
// project's README says where they can be reached.
inline constexpr std::array kControls = [] {
    using namespace table;
    using engine::Game;
    return std::array{
        // ---- the window: the title banner, the playfield, and the column of buttons beside it
        PaintedPanel("titleBanner", kWindow, {120, 120, 3735, 495}, Rgb(0, 0, 64),
                     Role::TitleBanner),
        Label("title", "titleBanner", {0, 0, 3735, 495}, "BRIKKA", {Face::Serif, 24, true},
              Rgb(255, 255, 192)),
        PaintedPanel(kPlayfield, kWindow, {240, 840, 1995, 3255}, Rgb(255, 255, 0),
                     Role::Playfield),
        Notice("gameOverNotice", {0, 840, 2055, 1215}, "GAME OVER", {Face::Serif, 27.75, true},
               Rgb(0, 0, 0), [](const Game& g) { return g.gameOver().has_value(); })
            .Coloured([](const Game& g) { return g.gameOverColour(); }),
        Notice("pausedNotice", {0, 960, 1935, 1095}, "GAME PAUSED", {Face::SansSerif, 24, false},
               kButtonText,
               [](const Game& g) { return g.playState() == engine::PlayState::Paused; }),
        Notice("levelCompleteNotice", {0, 960, 1935, 975}, "Level Complete!",
               {Face::Serif, 21.75, true}, kButtonText,
               [](const Game& g) { return g.levelComplete(); }),
        Button("startLevelButton", kWindow, {2520, 840, 1335, 255}, "", engine::Button::StartLevel)
            .Writes([](const Game& g) {
                return (g.StartRestarts() ? "Restart Level " : "Start Level ") +
                       std::to_string(g.levelToStart());
            }),
        Button("pauseButton", kWindow, {2520, 1200, 1335, 375}, "", engine::Button::Pause)
            .Writes([](const Game& g) {
                return std::string(g.playState() == engine::PlayState::Paused ? "Continue"
                                                                              : "Pause");
            }),
        Shape("statusBox", kWindow, {2520, 1680, 1335, 1215}, kWindowText, 1, Rgb(192, 192, 255)),
        Label("levelHeading", kWindow, {2640, 1680, 615, 255}, "Level", kSerif11, Rgb(0, 0, 192),
              Align::Left),
        Label("level", kWindow, {2880, 1920, 855, 375}, "", kSerif15, Rgb(0, 64, 64), Align::Right)
            .Writes([](const Game& g) { return std::to_string(g.level()); }),
        Label("linesLeftHeading", kWindow, {2640, 2280, 1095, 255}, "Lines Left", kSerif11,
              Rgb(0, 0, 192), Align::Left),
        Label("linesLeft", kWindow, {2880, 2520, 855, 375}, "", kSerif15, Rgb(0, 64, 64),
              Align::Right)
            .Writes([](const Game& g) { return std::to_string(g.linesLeft()); }),
        Button("helpButton", kWindow, {2520, 3000, 1335, 255}, "Help", engine::Button::Help),
        Button("aboutButton", kWindow, {2520, 3360, 1335, 375}, "About", engine::Button::About),
        Button("exitButton", kWindow, {2520, 3840, 1335, 255}, "Exit", engine::Button::Exit),

        // ---- the restart question
        InfoPanel("restartQuestion", {720, 1320, 2535, 1335}, Rgb(0, 0, 128),
                  engine::Panel::RestartQuestion),
        Shape("restartQuestionFrame", "restartQuestion", {0, 0, 2475, 1305}, kWindowText, 5),
        Label("restartQuestionText", "restartQuestion", {160, 0, 2175, 855},
              "Are you sure you want to restart this level?", kSansBold12, Rgb(255, 255, 192)),
        Button("restartNoButton", "restartQuestion", {120, 960, 975, 255}, "NO",
               engine::Button::RestartNo),
        Button("restartYesButton", "restartQuestion", {1350, 960, 975, 255}, "YES",
               engine::Button::RestartYes),

        // ---- the About panel
        InfoPanel("aboutPanel", {720, 480, 2655, 3375}, Rgb(192, 0, 192), engine::Panel::About),
        Shape("aboutFrame", "aboutPanel", {0, 0, 2625, 3350}, kWindowText, 5),
        Label("aboutTitle", "aboutPanel", {120, 120, 2415, 375}, "About BRIKKA", kSansBold12,
              Rgb(255, 255, 128)),
        Line("aboutTitleRule", "aboutPanel", {120, 480, 2400, 0}, kWindowText),
        Label("aboutVersion", "aboutPanel", {960, 390, 615, 230}, "Ver. 1.1", kDefaultFont,
              Rgb(255, 255, 255), Align::Left),
        Label("aboutCredit", "aboutPanel", {120, 600, 2415, 255}, "by the Brikka developers",
              kSansBold12, Rgb(192, 255, 255)),
        Label("aboutShareware", "aboutPanel", {120, 960, 2415, 255}, "Shareware", kSansBold9,
              Rgb(0, 0, 128))
            .Opaque(Rgb(255, 255, 192), Frame::Flat),
        Label("aboutPlea", "aboutPanel", {120, 1320, 2415, 330}, "Please send 9$ to", kSansBold9,
              Rgb(128, 255, 128)),
        Shape("aboutAddressCard", "aboutPanel", {240, 1560, 2175, 735}, kWindowText, 1,
              Rgb(255, 255, 255)),
        Label("aboutAddressName", "aboutPanel", {120, 1560, 2415, 255}, "The Brikka developers",
              kSansBold8, Rgb(0, 0, 128)),
        Label("aboutAddressLine1", "aboutPanel", {120, 1740, 2415, 255},
              "(no postal address: Brikka", kSansBold8, Rgb(0, 0, 128)),
        Label("aboutAddressLine2", "aboutPanel", {120, 1920, 2415, 255}, "is free to play; see the",
              kSansBold8, Rgb(0, 0, 128)),
        Label("aboutAddressLine3", "aboutPanel", {120, 2100, 2415, 255}, "project's README file)",
              kSansBold8, Rgb(0, 0, 128)),
        Label("aboutContact", "aboutPanel", {120, 2400, 2415, 255}, "Contact: see the README",
              kSansBold9, Rgb(255, 255, 255)),
        Label("aboutUpdates", "aboutPanel", {0, 2640, 2655, 255}, "Updates: see the README",
              kDefaultFont, Rgb(255, 255, 255)),
        Label("aboutCopyright", "aboutPanel", {120, 3000, 1335, 255}, "\u00A9 2026 Brikka",
              kDefaultFont, Rgb(255, 255, 192), Align::Left),
        Button("aboutOkButton", "aboutPanel", {1680, 3000, 855, 255}, "OK",
               engine::Button::AboutOk),

        // ---- the Help panel
        InfoPanel("helpPanel", {480, 120, 3015, 3975}, Rgb(192, 64, 0), engine::Panel::Help),
        Shape("helpFrame", "helpPanel", {0, 0, 2985, 3945}, kWindowText, 5),
        Label("helpTitle", "helpPanel", {120, 120, 2775, 495}, "HELP", kSansBold24,
              Rgb(255, 255, 192)),
        Label("helpGoal", "helpPanel", {120, 750, 2775, 975},
              "Ok, This is very simple! All you have to do is make the falling bricks form "
              "horizontal "
              "lines, then they disappear. If they form a structure that is as tall as the game "
              "window, the game is over.",
              kDefaultFont, Rgb(0, 255, 0), Align::Left),
        Label(
            "helpKeys", "helpPanel", {120, 1800, 2775, 975},
            "Navigate the bricks using the right and left arrow keys, and to send the bricks down "
            "quickly, just press the down arrow key. Use insert to rotate the bricks.",
            kDefaultFont, Rgb(0, 255, 0), Align::Left),
        Line("helpRule", "helpPanel", {0, 2880, 3000, 0}, kWindowText),
        Label("helpContact", "helpPanel", {120, 3000, 1575, 855},
              "I think this is enough. for questions send e-mail to the address in the README",
              kDefaultFont, Rgb(192, 255, 255)),
        Button("helpOkButton", "helpPanel", {1800, 3000, 1095, 855}, "OK", engine::Button::HelpOk),

        // ---- the finished-game panel, over everything
        InfoPanel("finishedPanel", {120, 120, 3750, 4095}, kButtonFace, engine::Panel::Finished,
                  Frame::Sunken, 2),
        Label("finishedText", "finishedPanel", {240, 240, 3252, 3132},
              "YOU HAVE FINISHED THE GAME!", {Face::SansSerif, 27, true}, kButtonText),
        Button("finishedOkButton", "finishedPanel", {120, 3480, 3495, 375}, "OK",
               engine::Button::FinishedOk),
    };
}();

// The order in which Tab walks the controls that can take the focus.
inline constexpr std::array<std::string_view, 16> kTabOrder = {
    kPlayfield,        "pauseButton",      "aboutPanel",       "aboutOkButton",
    "aboutButton",     "exitButton",       "startLevelButton", "restartQuestion",
    "restartNoButton", "restartYesButton", "helpButton",       "helpPanel",
    "helpOkButton",    "titleBanner",      "finishedPanel",    "finishedOkButton",
};

// ---- Checked while compiling: a misspelt name in the table does not build.

inline constexpr int kNoControl = -1;

// The entry of the control with that name, or kNoControl.
constexpr int IndexOf(std::string_view name) {
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (kControls[i].name == name)
            return static_cast<int>(i);
    }
    return kNoControl;
}

// For each entry, the entry of its parent; kNoControl for the window.
inline constexpr auto kParentOf = [] {
    std::array<int, kControls.size()> parents{};
    for (std::size_t i = 0; i < kControls.size(); ++i)
        parents[i] = kControls[i].parent == kWindow ? kNoControl : IndexOf(kControls[i].parent);
    return parents;
}();

constexpr bool NamesAreUnique() {
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (kControls[i].name == kWindow || IndexOf(kControls[i].name) != static_cast<int>(i))
            return false;
    }
    return true;
}
static_assert(NamesAreUnique(), "two controls of the table share a name");

constexpr bool ParentsAreEarlierPanels() {
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (kControls[i].parent == kWindow)
            continue;
        const int parent = kParentOf[i];
        if (parent == kNoControl || parent >= static_cast<int>(i) ||
            kControls[parent].kind != ControlKind::Panel) {
            return false;
        }
    }
    return true;
}
static_assert(ParentsAreEarlierPanels(),
              "a parent is neither the window nor a panel listed before its children");

constexpr bool CanTakeFocus(const ControlEntry& entry) {
    return entry.kind == ControlKind::Panel || entry.kind == ControlKind::Button;
}

// Every control that can take the focus is in the tab order once, and nothing else is.
constexpr bool TabOrderIsComplete() {
    std::size_t focusable = 0;
    for (const ControlEntry& entry : kControls)
        focusable += CanTakeFocus(entry) ? 1 : 0;
    if (focusable != kTabOrder.size())
        return false;
    for (std::size_t i = 0; i < kTabOrder.size(); ++i) {
        const int index = IndexOf(kTabOrder[i]);
        if (index == kNoControl || !CanTakeFocus(kControls[index]))
            return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (kTabOrder[j] == kTabOrder[i])
                return false;
        }
    }
    return true;
}
static_assert(TabOrderIsComplete(),
              "the tab order does not name every panel and button exactly once");

// Every button and every panel of the rules has exactly one control.
constexpr bool RulesMeetTheirControls() {
    std::array<int, engine::kButtonCount> buttons{};
    std::array<int, engine::kPanelCount> panels{};
    for (const ControlEntry& entry : kControls) {
        if (entry.button)
            ++buttons[static_cast<std::size_t>(*entry.button)];
        if (entry.panel)
            ++panels[static_cast<std::size_t>(*entry.panel)];
    }
    for (int count : buttons) {
        if (count != 1)
            return false;
    }
    for (int count : panels) {
        if (count != 1)
            return false;
    }
    return true;
}
static_assert(RulesMeetTheirControls(), "a button or a panel of the rules has no control, or two");

}  // namespace ui
