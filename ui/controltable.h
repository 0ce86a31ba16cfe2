// SPDX-License-Identifier: MIT
// Every control of the window and of its panels, front to back within each container, with its
// place and size in twips. The window is built from this table alone.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/game.h"

namespace ui {

enum class ControlKind { PictureBox, Label, Button, Shape, Line };

// The controls besides buttons and panels that the window keeps a handle on: what they show.
enum class Role {
    None,
    Playfield,
    TitleBanner,
    Level,
    LinesLeft,
    LevelCompleteNotice,
    PausedNotice,
    GameOverNotice,
};

// "MS Sans Serif" is the window's default face; "Times New Roman" the serif one.
enum class Face { SansSerif, Serif };
enum class Align { Left, Centre, Right };
enum class Frame { None, Flat, Sunken };

struct Colour {
    enum class Role { Unset, Rgb, ButtonText, WindowText, ButtonFace, WindowFrame };
    Role role = Role::Unset;
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

constexpr Colour Rgb(int r, int g, int b) {
    return Colour{Colour::Role::Rgb, static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                  static_cast<std::uint8_t>(b)};
}
inline constexpr Colour kButtonText{Colour::Role::ButtonText};
inline constexpr Colour kWindowText{Colour::Role::WindowText};
inline constexpr Colour kButtonFace{Colour::Role::ButtonFace};

struct FontStyle {
    Face face = Face::SansSerif;
    double points = 8.25;
    bool bold = false;
};
inline constexpr FontStyle kDefaultFont{};

struct ControlEntry {
    std::string_view name;    // the widget's object name
    std::string_view parent;  // the name of the window or of the picture box that holds it
    // What the rules know the control as, if anything.
    std::optional<engine::Button> button;
    std::optional<engine::Panel> panel;
    Role role = Role::None;
    ControlKind kind = ControlKind::Label;
    // A line runs from (left, top) to (left + width, top + height).
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::string_view text;
    FontStyle font;
    Colour fore;  // text; outline of shapes and lines
    Colour back;  // picture boxes, opaque labels; the fill of shapes
    Align align = Align::Centre;
    Frame frame = Frame::None;
    int lineWidth = 1;  // pixels: the outline of a shape
    bool shown = true;
};

inline constexpr std::string_view kWindowName = "mainWindow";
inline constexpr std::string_view kWindowCaption = " BRIKKA";
inline constexpr int kWindowLeft = 2445;
inline constexpr int kWindowTop = 1515;
inline constexpr int kClientWidth = 3975;
inline constexpr int kClientHeight = 4350;
inline constexpr Colour kWindowBackground = Rgb(0, 0, 255);

inline constexpr FontStyle kSerif11{Face::Serif, 11.25, true};
inline constexpr FontStyle kSerif15{Face::Serif, 15.75, true};
inline constexpr FontStyle kSansBold9{Face::SansSerif, 9.75, true};
inline constexpr FontStyle kSansBold8{Face::SansSerif, 8.25, true};
inline constexpr FontStyle kSansBold12{Face::SansSerif, 12, true};
inline constexpr FontStyle kSansBold24{Face::SansSerif, 24, true};

// The About panel names no person and no address: the game is made by its developers, and the
// project's README says where they can be reached.
inline constexpr auto kPictureBox = ControlKind::PictureBox;
inline constexpr auto kLabel = ControlKind::Label;
inline constexpr auto kButton = ControlKind::Button;
inline constexpr auto kShape = ControlKind::Shape;
inline constexpr auto kLine = ControlKind::Line;

// Each entry names only what differs from the defaults above; GCC warns about every member a
// designated initializer leaves out, which here is the point.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
inline constexpr std::array kControls = {
    // ---- on the window
    ControlEntry{.name = "finishedPanel",
                 .parent = "mainWindow",
                 .panel = engine::Panel::Finished,
                 .kind = kPictureBox,
                 .left = 120,
                 .top = 120,
                 .width = 3750,
                 .height = 4095,
                 .back = kButtonFace,
                 .frame = Frame::Sunken,
                 .lineWidth = 2,
                 .shown = false},
    ControlEntry{.name = "helpPanel",
                 .parent = "mainWindow",
                 .panel = engine::Panel::Help,
                 .kind = kPictureBox,
                 .left = 480,
                 .top = 120,
                 .width = 3015,
                 .height = 3975,
                 .back = Rgb(192, 64, 0),
                 .frame = Frame::Flat,
                 .shown = false},
    ControlEntry{.name = "aboutPanel",
                 .parent = "mainWindow",
                 .panel = engine::Panel::About,
                 .kind = kPictureBox,
                 .left = 720,
                 .top = 480,
                 .width = 2655,
                 .height = 3375,
                 .back = Rgb(192, 0, 192),
                 .frame = Frame::Flat,
                 .shown = false},
    ControlEntry{.name = "restartQuestion",
                 .parent = "mainWindow",
                 .panel = engine::Panel::RestartQuestion,
                 .kind = kPictureBox,
                 .left = 720,
                 .top = 1320,
                 .width = 2535,
                 .height = 1335,
                 .back = Rgb(0, 0, 128),
                 .frame = Frame::Flat,
                 .shown = false},
    ControlEntry{.name = "startLevelButton",
                 .parent = "mainWindow",
                 .button = engine::Button::StartLevel,
                 .kind = kButton,
                 .left = 2520,
                 .top = 840,
                 .width = 1335,
                 .height = 255,
                 .text = "Start Level 1"},
    ControlEntry{.name = "exitButton",
                 .parent = "mainWindow",
                 .button = engine::Button::Exit,
                 .kind = kButton,
                 .left = 2520,
                 .top = 3840,
                 .width = 1335,
                 .height = 255,
                 .text = "Exit"},
    ControlEntry{.name = "aboutButton",
                 .parent = "mainWindow",
                 .button = engine::Button::About,
                 .kind = kButton,
                 .left = 2520,
                 .top = 3360,
                 .width = 1335,
                 .height = 375,
                 .text = "About"},
    ControlEntry{.name = "pauseButton",
                 .parent = "mainWindow",
                 .button = engine::Button::Pause,
                 .kind = kButton,
                 .left = 2520,
                 .top = 1200,
                 .width = 1335,
                 .height = 375,
                 .text = "Pause"},
    ControlEntry{.name = "playfield",
                 .parent = "mainWindow",
                 .role = Role::Playfield,
                 .kind = kPictureBox,
                 .left = 240,
                 .top = 840,
                 .width = 1995,
                 .height = 3255,
                 .back = Rgb(255, 255, 0),
                 .frame = Frame::Flat},
    ControlEntry{.name = "helpButton",
                 .parent = "mainWindow",
                 .button = engine::Button::Help,
                 .kind = kButton,
                 .left = 2520,
                 .top = 3000,
                 .width = 1335,
                 .height = 255,
                 .text = "Help"},
    ControlEntry{.name = "titleBanner",
                 .parent = "mainWindow",
                 .role = Role::TitleBanner,
                 .kind = kPictureBox,
                 .left = 120,
                 .top = 120,
                 .width = 3735,
                 .height = 495,
                 .back = Rgb(0, 0, 64),
                 .frame = Frame::Flat},
    ControlEntry{.name = "levelHeading",
                 .parent = "mainWindow",
                 .left = 2640,
                 .top = 1680,
                 .width = 615,
                 .height = 255,
                 .text = "Level",
                 .font = kSerif11,
                 .fore = Rgb(0, 0, 192),
                 .align = Align::Left},
    ControlEntry{.name = "linesLeftHeading",
                 .parent = "mainWindow",
                 .left = 2640,
                 .top = 2280,
                 .width = 1095,
                 .height = 255,
                 .text = "Lines Left",
                 .font = kSerif11,
                 .fore = Rgb(0, 0, 192),
                 .align = Align::Left},
    ControlEntry{.name = "linesLeft",
                 .parent = "mainWindow",
                 .role = Role::LinesLeft,
                 .left = 2880,
                 .top = 2520,
                 .width = 855,
                 .height = 375,
                 .text = "15",
                 .font = kSerif15,
                 .fore = Rgb(0, 64, 64),
                 .align = Align::Right},
    ControlEntry{.name = "level",
                 .parent = "mainWindow",
                 .role = Role::Level,
                 .left = 2880,
                 .top = 1920,
                 .width = 855,
                 .height = 375,
                 .text = "1",
                 .font = kSerif15,
                 .fore = Rgb(0, 64, 64),
                 .align = Align::Right},
    ControlEntry{.name = "statusBox",
                 .parent = "mainWindow",
                 .kind = kShape,
                 .left = 2520,
                 .top = 1680,
                 .width = 1335,
                 .height = 1215,
                 .fore = kWindowText,
                 .back = Rgb(192, 192, 255)},

    // ---- title banner
    ControlEntry{.name = "title",
                 .parent = "titleBanner",
                 .left = 0,
                 .top = 0,
                 .width = 3735,
                 .height = 495,
                 .text = "BRIKKA",
                 .font = {Face::Serif, 24, true},
                 .fore = Rgb(255, 255, 192)},

    // ---- playfield
    ControlEntry{.name = "levelCompleteNotice",
                 .parent = "playfield",
                 .role = Role::LevelCompleteNotice,
                 .left = 0,
                 .top = 960,
                 .width = 1935,
                 .height = 975,
                 .text = "Level Complete!",
                 .font = {Face::Serif, 21.75, true},
                 .fore = kButtonText,
                 .shown = false},
    ControlEntry{.name = "pausedNotice",
                 .parent = "playfield",
                 .role = Role::PausedNotice,
                 .left = 0,
                 .top = 960,
                 .width = 1935,
                 .height = 1095,
                 .text = "GAME PAUSED",
                 .font = {Face::SansSerif, 24, false},
                 .fore = kButtonText,
                 .shown = false},
    ControlEntry{.name = "gameOverNotice",
                 .parent = "playfield",
                 .role = Role::GameOverNotice,
                 .left = 0,
                 .top = 840,
                 .width = 2055,
                 .height = 1215,
                 .text = "GAME OVER",
                 .font = {Face::Serif, 27.75, true},
                 .fore = Rgb(0, 0, 0),
                 .shown = false},

    // ---- About panel
    ControlEntry{.name = "aboutOkButton",
                 .parent = "aboutPanel",
                 .button = engine::Button::AboutOk,
                 .kind = kButton,
                 .left = 1680,
                 .top = 3000,
                 .width = 855,
                 .height = 255,
                 .text = "OK"},
    ControlEntry{.name = "aboutAddressLine3",
                 .parent = "aboutPanel",
                 .left = 120,
                 .top = 2100,
                 .width = 2415,
                 .height = 255,
                 .text = "project's README file)",
                 .font = kSansBold8,
                 .fore = Rgb(0, 0, 128)},
    ControlEntry{.name = "aboutAddressLine2",
                 .parent = "aboutPanel",
                 .left = 120,
                 .top = 1920,
                 .width = 2415,
                 .height = 255,
                 .text = "is free to play; see the",
                 .font = kSansBold8,
                 .fore = Rgb(0, 0, 128)},
    ControlEntry{.name = "aboutAddressLine1",
                 .parent = "aboutPanel",
                 .left = 120,
                 .top = 1740,
                 .width = 2415,
                 .height = 255,
                 .text = "(no postal address: Brikka",
                 .font = kSansBold8,
                 .fore = Rgb(0, 0, 128)},
    ControlEntry{.name = "aboutAddressName",
                 .parent = "aboutPanel",
                 .left = 120,
                 .top = 1560,
                 .width = 2415,
                 .height = 255,
                 .text = "The Brikka developers",
                 .font = kSansBold8,
                 .fore = Rgb(0, 0, 128)},
    ControlEntry{.name = "aboutPlea",
                 .parent = "aboutPanel",
                 .left = 120,
                 .top = 1320,
                 .width = 2415,
                 .height = 330,
                 .text = "Please send 9$ to",
                 .font = kSansBold9,
                 .fore = Rgb(128, 255, 128)},
    ControlEntry{.name = "aboutUpdates",
                 .parent = "aboutPanel",
                 .left = 0,
                 .top = 2640,
                 .width = 2655,
                 .height = 255,
                 .text = "Updates: see the README",
                 .fore = Rgb(255, 255, 255)},
    ControlEntry{.name = "aboutFrame",
                 .parent = "aboutPanel",
                 .kind = kShape,
                 .left = 0,
                 .top = 0,
                 .width = 2625,
                 .height = 3350,
                 .fore = kWindowText,
                 .lineWidth = 5},
    ControlEntry{.name = "aboutVersion",
                 .parent = "aboutPanel",
                 .left = 960,
                 .top = 390,
                 .width = 615,
                 .height = 230,
                 .text = "Ver. 1.1",
                 .fore = Rgb(255, 255, 255),
                 .align = Align::Left},
    ControlEntry{.name = "aboutShareware",
                 .parent = "aboutPanel",
                 .left = 120,
                 .top = 960,
                 .width = 2415,
                 .height = 255,
                 .text = "Shareware",
                 .font = kSansBold9,
                 .fore = Rgb(0, 0, 128),
                 .back = Rgb(255, 255, 192),
                 .frame = Frame::Flat},
    ControlEntry{.name = "aboutContact",
                 .parent = "aboutPanel",
                 .left = 120,
                 .top = 2400,
                 .width = 2415,
                 .height = 255,
                 .text = "Contact: see the README",
                 .font = kSansBold9,
                 .fore = Rgb(255, 255, 255)},
    ControlEntry{.name = "aboutCopyright",
                 .parent = "aboutPanel",
                 .left = 120,
                 .top = 3000,
                 .width = 1335,
                 .height = 255,
                 .text = "\u00A9 2026 Brikka",
                 .fore = Rgb(255, 255, 192),
                 .align = Align::Left},
    ControlEntry{.name = "aboutCredit",
                 .parent = "aboutPanel",
                 .left = 120,
                 .top = 600,
                 .width = 2415,
                 .height = 255,
                 .text = "by the Brikka developers",
                 .font = kSansBold12,
                 .fore = Rgb(192, 255, 255)},
    ControlEntry{.name = "aboutTitleRule",
                 .parent = "aboutPanel",
                 .kind = kLine,
                 .left = 120,
                 .top = 480,
                 .width = 2400,
                 .height = 0,
                 .fore = kWindowText},
    ControlEntry{.name = "aboutTitle",
                 .parent = "aboutPanel",
                 .left = 120,
                 .top = 120,
                 .width = 2415,
                 .height = 375,
                 .text = "About BRIKKA",
                 .font = kSansBold12,
                 .fore = Rgb(255, 255, 128)},
    ControlEntry{.name = "aboutAddressCard",
                 .parent = "aboutPanel",
                 .kind = kShape,
                 .left = 240,
                 .top = 1560,
                 .width = 2175,
                 .height = 735,
                 .fore = kWindowText,
                 .back = Rgb(255, 255, 255)},

    // ---- restart question
    ControlEntry{.name = "restartYesButton",
                 .parent = "restartQuestion",
                 .button = engine::Button::RestartYes,
                 .kind = kButton,
                 .left = 1350,
                 .top = 960,
                 .width = 975,
                 .height = 255,
                 .text = "YES"},
    ControlEntry{.name = "restartNoButton",
                 .parent = "restartQuestion",
                 .button = engine::Button::RestartNo,
                 .kind = kButton,
                 .left = 120,
                 .top = 960,
                 .width = 975,
                 .height = 255,
                 .text = "NO"},
    ControlEntry{.name = "restartQuestionText",
                 .parent = "restartQuestion",
                 .left = 160,
                 .top = 0,
                 .width = 2175,
                 .height = 855,
                 .text = "Are you sure you want to restart this level?",
                 .font = kSansBold12,
                 .fore = Rgb(255, 255, 192)},
    ControlEntry{.name = "restartQuestionFrame",
                 .parent = "restartQuestion",
                 .kind = kShape,
                 .left = 0,
                 .top = 0,
                 .width = 2475,
                 .height = 1305,
                 .fore = kWindowText,
                 .lineWidth = 5},

    // ---- Help panel
    ControlEntry{.name = "helpOkButton",
                 .parent = "helpPanel",
                 .button = engine::Button::HelpOk,
                 .kind = kButton,
                 .left = 1800,
                 .top = 3000,
                 .width = 1095,
                 .height = 855,
                 .text = "OK"},
    ControlEntry{.name = "helpFrame",
                 .parent = "helpPanel",
                 .kind = kShape,
                 .left = 0,
                 .top = 0,
                 .width = 2985,
                 .height = 3945,
                 .fore = kWindowText,
                 .lineWidth = 5},
    ControlEntry{.name = "helpTitle",
                 .parent = "helpPanel",
                 .left = 120,
                 .top = 120,
                 .width = 2775,
                 .height = 495,
                 .text = "HELP",
                 .font = kSansBold24,
                 .fore = Rgb(255, 255, 192)},
    ControlEntry{.name = "helpRule",
                 .parent = "helpPanel",
                 .kind = kLine,
                 .left = 0,
                 .top = 2880,
                 .width = 3000,
                 .height = 0,
                 .fore = kWindowText},
    ControlEntry{.name = "helpContact",
                 .parent = "helpPanel",
                 .left = 120,
                 .top = 3000,
                 .width = 1575,
                 .height = 855,
                 .text = "I think this is enough. for questions send e-mail to the address in "
                         "the README",
                 .fore = Rgb(192, 255, 255)},
    ControlEntry{.name = "helpKeys",
                 .parent = "helpPanel",
                 .left = 120,
                 .top = 1800,
                 .width = 2775,
                 .height = 975,
                 .text = "Navigate the bricks using the right and left arrow keys, and to send the "
                         "bricks down quickly, just press the down arrow key. Use insert to rotate "
                         "the bricks.",
                 .fore = Rgb(0, 255, 0),
                 .align = Align::Left},
    ControlEntry{.name = "helpGoal",
                 .parent = "helpPanel",
                 .left = 120,
                 .top = 750,
                 .width = 2775,
                 .height = 975,
                 .text = "Ok, This is very simple! All you have to do is make the falling bricks "
                         "form horizontal lines, then they disappear. If they form a structure "
                         "that is as tall as the game window, the game is over.",
                 .fore = Rgb(0, 255, 0),
                 .align = Align::Left},

    // ---- finished-game panel
    ControlEntry{.name = "finishedOkButton",
                 .parent = "finishedPanel",
                 .button = engine::Button::FinishedOk,
                 .kind = kButton,
                 .left = 120,
                 .top = 3480,
                 .width = 3495,
                 .height = 375,
                 .text = "OK"},
    ControlEntry{.name = "finishedText",
                 .parent = "finishedPanel",
                 .left = 240,
                 .top = 240,
                 .width = 3252,
                 .height = 3132,
                 .text = "YOU HAVE FINISHED THE GAME!",
                 .font = {Face::SansSerif, 27, true},
                 .fore = kButtonText},
};
#pragma GCC diagnostic pop

// The order in which Tab walks the controls that can take the focus.
inline constexpr std::array<std::string_view, 16> kTabOrder = {
    "playfield",       "pauseButton",      "aboutPanel",       "aboutOkButton",
    "aboutButton",     "exitButton",       "startLevelButton", "restartQuestion",
    "restartNoButton", "restartYesButton", "helpButton",       "helpPanel",
    "helpOkButton",    "titleBanner",      "finishedPanel",    "finishedOkButton",
};

}  // namespace ui
