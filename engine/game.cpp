// SPDX-License-Identifier: MIT
// The window's lifecycle, and how the rules show themselves: captions written from numbers, and
// cells painted as the board and the falling brick hold them.
#include "engine/game.h"

namespace engine {

const ButtonView* View::StateOf(Button button) const {
    switch (button) {
        case Button::StartLevel:
            return &startLevel;
        case Button::Pause:
            return &pause;
        case Button::Help:
            return &help;
        case Button::About:
            return &about;
        case Button::Exit:
            return &exit;
        case Button::AboutOk:
        case Button::HelpOk:
        case Button::RestartYes:
        case Button::RestartNo:
        case Button::FinishedOk:
            break;
    }
    return nullptr;
}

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

// ---------------------------------------------------------------- captions

void Game::ShowStartButton(bool restart) {
    view_.startLevel.caption =
        (restart ? "Restart Level " : "Start Level ") + std::to_string(levelToStart_);
}

void Game::ShowLevel() {
    view_.level = std::to_string(level_);
}

void Game::ShowLinesLeft() {
    view_.linesLeft = std::to_string(linesLeft_);
}

void Game::ShowPanel(Panel panel, bool shown) {
    view_.panelsShown[static_cast<std::size_t>(panel)] = shown;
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
