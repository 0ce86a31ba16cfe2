// SPDX-License-Identifier: MIT
// The game's check of its own state, which the tests assert after every event.
#include <string>

#include "engine/game.h"

namespace engine {

bool Game::IsConsistent(std::string* why) const {
    auto fail = [why](const char* text) {
        if (why != nullptr)
            *why = text;
        return false;
    };
    for (int row = kTopRow; row <= kFloorRow; ++row) {
        for (int column = kFirstColumn; column <= kLastColumn; ++column) {
            if (board_.At(row, column) > kLastCellColour)
                return fail("a board cell holds no colour of the game");
        }
    }

    if (level_ < 1 || level_ > kLevels)
        return fail("the level is not one of 1 to 10");
    if (view_.level != std::to_string(level_))
        return fail("the level shown is not the level");
    if (linesLeft_ < 0 || linesLeft_ > LinesToClear(level_))
        return fail("the lines left are not between 0 and the level's quota");
    if (view_.linesLeft != std::to_string(linesLeft_))
        return fail("the lines left shown are not the lines left");
    if (levelToStart_ < 1 || levelToStart_ > kLevels)
        return fail("the Start button names no level from 1 to 10");
    const std::string number = std::to_string(levelToStart_);
    const bool restart = view_.startLevel.caption == "Restart Level " + number;
    if (!restart && view_.startLevel.caption != "Start Level " + number)
        return fail("the Start button names neither a start nor a restart of its level");
    if (play_ != Play::Idle && (!restart || levelToStart_ != level_))
        return fail("a level is in play and the Start button does not offer to restart it");

    if (fallInterval_ != 0 && fallInterval_ != kFastFallInterval &&
        fallInterval_ != FallInterval(level_)) {
        return fail("the fall timer runs at neither 0, 7 nor the level's speed");
    }
    if (blinkInterval_ != 0 && blinkInterval_ != kBlinkInterval)
        return fail("the blink timer runs at neither 0 nor 250 ms");
    if (view_.gameOverColour != kBlack && view_.gameOverColour != kBrightWhite)
        return fail("\"GAME OVER\" is neither black nor white");

    if (play_ != Play::Idle && brick_) {
        const Shape& shape = brick_->shape();
        if (brick_->kind < 1 || brick_->kind > kKinds || brick_->turns < 0 ||
            brick_->turns >= kOrientations) {
            return fail("the falling brick is of no kind or orientation of the game");
        }
        if (brick_->column < kFirstColumn || brick_->column + shape.width - 1 > kLastColumn ||
            brick_->row < kTopRow || brick_->row + shape.height - 1 > kFloorRow) {
            return fail("the falling brick is outside the playfield");
        }
        // Only a brick just come in may lie over landed cells: the next tick ends the game.
        if (brick_->row != kSpawnRow && !board_.Fits(*brick_))
            return fail("the falling brick overlaps landed cells");
    }

    // The five main buttons, as the pause and panel rules leave them.
    const View& v = view_;
    const bool panelOpen =
        v.Shown(Panel::About) || v.Shown(Panel::RestartQuestion) || v.Shown(Panel::Help);
    if (panelOpen) {
        if (v.startLevel.enabled || v.about.enabled || v.exit.enabled || v.pause.enabled ||
            v.help.enabled) {
            return fail("a main button is enabled while a panel is open");
        }
        if (fallInterval_ != 0)
            return fail("the fall timer runs while a panel is open");
    } else {
        if (!v.startLevel.enabled || !v.about.enabled || !v.exit.enabled || !v.help.enabled)
            return fail("a main button is disabled while no panel is open");
        if (v.pause.enabled != (play_ != Play::Idle))
            return fail("the Pause button is enabled other than exactly while a level is in play");
        if (play_ == Play::Paused && fallInterval_ != 0)
            return fail("the fall timer runs while paused");
        if (play_ == Play::Idle && fallInterval_ != 0)
            return fail("the fall timer runs with no level in play");
        if (play_ == Play::Running && fallInterval_ == 0)
            return fail("the fall timer is stopped in play");
    }
    if ((v.pause.caption == "Continue") != (play_ == Play::Paused))
        return fail("the Pause button reads \"Continue\" other than exactly while paused");
    if (v.pause.caption != "Continue" && v.pause.caption != "Pause")
        return fail("the Pause button reads neither \"Pause\" nor \"Continue\"");
    if (v.pausedShown != (play_ == Play::Paused))
        return fail("\"GAME PAUSED\" shows other than exactly while paused");
    return true;
}

}  // namespace engine
