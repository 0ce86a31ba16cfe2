// SPDX-License-Identifier: MIT
// The window's lifecycle, and how the rules show themselves: what the window shows, computed from
// the game's state, and cells painted as the board and the falling brick hold them.
#include "engine/game.h"

namespace engine {

Game::Game(Ports ports) : ports_(ports) {}

void Game::WindowOpened() {
    ports_.sound.Play(Cue::Welcome);
}

void Game::WindowClosing() {
    // Nothing may tick while the goodbye cue holds the program.
    SetFallInterval(0);
    SetBlinkInterval(0);
    ports_.sound.PlayToEnd(Cue::Goodbye);
}

// ---------------------------------------------------------------- what the window shows

View Game::view() const {
    View view;
    // A level in play, or lost, can be started again; a completed one leads to the next.
    const bool restart = play_ != PlayState::Idle || gameOver_;
    view.startLevel = {
        (restart ? "Restart Level " : "Start Level ") + std::to_string(levelToStart_),
        CanClick(Button::StartLevel)};
    view.pause = {play_ == PlayState::Paused ? "Continue" : "Pause", CanClick(Button::Pause)};
    view.help = {CanClick(Button::Help)};
    view.about = {CanClick(Button::About)};
    view.exit = {CanClick(Button::Exit)};
    view.level = std::to_string(level_);
    view.linesLeft = std::to_string(linesLeft_);
    view.levelCompleteShown = levelComplete_;
    view.pausedShown = play_ == PlayState::Paused;
    view.gameOverShown = gameOver_;
    view.gameOverColour = gameOverColour_;
    view.panelsShown = panelsShown_;
    return view;
}

bool View::Enabled(Button button) const {
    switch (button) {
        case Button::StartLevel:
            return startLevel.enabled;
        case Button::Pause:
            return pause.enabled;
        case Button::Help:
            return help.enabled;
        case Button::About:
            return about.enabled;
        case Button::Exit:
            return exit.enabled;
        case Button::AboutOk:
        case Button::HelpOk:
        case Button::RestartYes:
        case Button::RestartNo:
        case Button::FinishedOk:
            break;
    }
    return true;
}

// ---------------------------------------------------------------- painting

void Game::DrawBrick(const Brick& brick) {
    const Shape& shape = brick.shape();
    for (int n = 0; n < shape.cellCount; ++n) {
        const ShapeCell& cell = shape.cells[n];
        ports_.painter.PaintCell(brick.row + cell.row, brick.column + cell.column, cell.colour);
    }
}

void Game::RedrawBrick(const Brick& from, const Brick& to) {
    const Shape& was = from.shape();
    const Shape& is = to.shape();
    for (int n = 0; n < was.cellCount; ++n) {
        const int row = from.row + was.cells[n].row;
        const int column = from.column + was.cells[n].column;
        // A cell that the brick still covers is painted over below.
        if (!is.Covers(row - to.row, column - to.column))
            ports_.painter.PaintCell(row, column, kEmptyCell);
    }
    DrawBrick(to);
}

void Game::RepaintBoard() {
    for (int row = kTopRow; row <= kFloorRow; ++row) {
        for (int column = kFirstColumn; column <= kLastColumn; ++column)
            ports_.painter.PaintCell(row, column, board_.At(row, column));
    }
}

}  // namespace engine
