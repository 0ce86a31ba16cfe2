// SPDX-License-Identifier: MIT
// The game's check of its own state, which the tests assert after every event.
#include <string>

#include "engine/game.h"

namespace engine {

bool Game::IsConsistent(std::string* why) const {
    // The first broken rule found is the one reported, so the order of the checks decides which
    // message a test sees.
    auto fail = [why](const char* text) {
        if (why != nullptr)
            *why = text;
        return false;
    };
    for (Row row = kTopRow; row <= kFloorRow; ++row) {
        for (Column column = kFirstColumn; column <= kLastColumn; ++column) {
            // Only playfield rows and columns are checked; the wall and under-floor bits of the
            // board are not colours.
            if (board_.At(row, column) > kLastCellColour)
                return fail("a board cell holds no colour of the game");
        }
    }

    if (level_ < 1 || level_ > kLevels)
        return fail("the level is none of the game's levels");
    if (linesLeft_ < 0 || linesLeft_ > LinesToClear(level_))
        return fail("the lines left are not between 0 and the level's quota");
    if (levelToStart_ < 1 || levelToStart_ > kLevels)
        return fail("the Start button names none of the game's levels");
    // Starting or restarting calls ChooseLevel with the Start button's level, so a level in play
    // must be the one that button names.
    if (play_ != PlayState::Idle && levelToStart_ != level_)
        return fail("a level is in play and the Start button does not offer to restart it");

    // Three values are allowed: stopped (0), the fast fall, or the speed of the current level.
    if (fallInterval_ != 0ms && fallInterval_ != kFastFallInterval &&
        fallInterval_ != FallInterval(level_)) {
        return fail("the fall timer runs neither stopped, fast nor at the level's speed");
    }
    if (blinkInterval_ != 0ms && blinkInterval_ != kBlinkInterval)
        return fail("the blink timer runs neither stopped nor at the blink interval");
    if (gameOverColour_ != kBlack && gameOverColour_ != kBrightWhite)
        return fail("\"GAME OVER\" is neither black nor white");
    if (gameOver_) {
        // A game over ends play, so there must be no level in play and no falling brick.
        if (play_ != PlayState::Idle || brick_)
            return fail("a lost game is still in play");
        for (const auto& row : gameOver_->cover) {
            for (const PaletteIndex colour : row) {
                if (colour < 1 || colour > kCoverColours)
                    return fail("a square of the game-over cover is in no colour of the cover");
            }
        }
    }

    if (play_ != PlayState::Idle && brick_) {
        const Shape& shape = brick_->shape();
        if (brick_->kind < 1 || brick_->kind > kKinds || brick_->turns < 0 ||
            brick_->turns >= kOrientations) {
            return fail("the falling brick is of no kind or orientation of the game");
        }
        // The bounds use the bounding box, whose rows and columns each hold a filled cell, so a
        // box that crosses an edge means a cell outside the playfield.
        if (brick_->column < kFirstColumn || brick_->column + shape.width - 1 > kLastColumn ||
            brick_->row < kTopRow || brick_->row + shape.height - 1 > kFloorRow) {
            return fail("the falling brick is outside the playfield");
        }
        // Only a brick just come in may lie over landed cells: the next tick ends the game.
        if (brick_->row != kSpawnRow && !board_.Fits(*brick_))
            return fail("the falling brick overlaps landed cells");
    }

    // The fall timer, as the pause and panel rules leave it. What the buttons and notices show is
    // computed from the same state, so it cannot disagree.
    if (PanelHoldsPlay()) {
        // An open About, Help or restart question stops the timer whatever the play state, so the
        // per-state rules below apply only when none of them is open.
        if (fallInterval_ != 0ms)
            return fail("the fall timer runs while a panel is open");
    } else {
        if (play_ == PlayState::Paused && fallInterval_ != 0ms)
            return fail("the fall timer runs while paused");
        if (play_ == PlayState::Idle && fallInterval_ != 0ms)
            return fail("the fall timer runs with no level in play");
        if (play_ == PlayState::Running && fallInterval_ == 0ms)
            return fail("the fall timer is stopped in play");
    }
    return true;
}

}  // namespace engine
