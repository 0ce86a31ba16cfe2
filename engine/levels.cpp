// SPDX-License-Identifier: MIT
// The fall timer's tick and the life of a level: its start, each brick's fall and landing, the
// rows it clears, and its end by completion or by a brick that finds no room.
#include "engine/game.h"

namespace engine {

void Game::FallTick() {
    // A stopped timer delivers nothing; a tick already on its way when it stopped (a panel
    // opened, the game paused) must not move the brick either.
    if (play_ != PlayState::Running || fallInterval_ == 0ms)
        return;
    if (!brick_) {
        SetLevelSpeed();
        BringInBrick(RandomKind());
        return;
    }
    const bool canFall = CanFall();
    // A brick that cannot leave the top row ends the game. So does one that came in over landed
    // cells, instead of falling through them.
    if (brick_->row == kSpawnRow && (!canFall || !board_.Fits(*brick_))) {
        EndGame();
        return;
    }
    if (canFall) {
        FallOneRow();
        return;
    }
    LandBrick();
    if (play_ != PlayState::Running)
        return;
    // The next brick starts at the level's speed, whatever the last one did.
    SetLevelSpeed();
    BringInBrick(RandomKind());
}

void Game::BlinkTick() {
    gameOverColour_ = gameOverColour_ == kBrightWhite ? kBlack : kBrightWhite;
}

// The level that the next start begins; the notice of the level completed before goes.
void Game::ChooseLevel(Level level) {
    levelComplete_ = false;
    level_ = level;
}

void Game::StartLevel() {
    play_ = PlayState::Running;
    levelToStart_ = level_;
    linesLeft_ = LinesToClear(level_);
    board_.Clear();
    // The level's first tick brings the first brick in.
    brick_.reset();
    gameOver_.reset();
    SetLevelSpeed();
    ports_.window.FocusPlayfield();
}

int Game::RandomKind() {
    return KindDrawn(level_, ports_.random.Next());
}

void Game::BringInBrick(int kind) {
    fastFall_ = false;
    // It comes in even over landed cells; the next tick finds out whether it can fall.
    brick_ = Brick{kind, 0, kSpawnColumn, kSpawnRow};
}

void Game::FallOneRow() {
    brick_ = brick_->Moved(0, 1);
    ports_.sound.Play(fallInterval_ == kFastFallInterval ? Cue::FastFallStep : Cue::FallStep);
}

void Game::LandBrick() {
    ports_.sound.Play(Cue::Landing);
    board_.Land(*brick_);
    brick_.reset();
    const int removed = board_.RemoveFullRows();
    if (removed == 0)
        return;
    ports_.sound.Play(Cue::RowsCleared);
    linesLeft_ -= removed;
    if (linesLeft_ > 0)
        return;
    CompleteLevel();
}

void Game::CompleteLevel() {
    SetFallInterval(0ms);
    linesLeft_ = 0;
    levelToStart_ = level_ + 1;
    play_ = PlayState::Idle;
    levelComplete_ = true;
    ports_.sound.Play(Cue::LevelComplete);
    if (level_ == kLevels)
        FinishGame();
}

void Game::FinishGame() {
    ports_.waiter.Wait(kFinishWait);
    levelToStart_ = 1;
    ports_.sound.Play(Cue::Finished);
    ShowPanel(Panel::Finished, true);
}

void Game::EndGame() {
    SetFallInterval(0ms);
    play_ = PlayState::Idle;
    // One more brick comes in at the top, and the random cover goes over everything.
    GameOver over{*brick_, Brick{RandomKind(), 0, kSpawnColumn, kSpawnRow}};
    for (auto& row : over.cover) {
        for (PaletteIndex& colour : row)
            colour = static_cast<PaletteIndex>(OneToN(kCoverColours, ports_.random.Next()));
    }
    brick_.reset();
    gameOver_ = over;
    ports_.sound.Play(Cue::GameOver);
    SetBlinkInterval(kBlinkInterval);
    // The Start button offers the same level again, without a question.
    levelToStart_ = level_;
}

void Game::SetLevelSpeed() {
    SetFallInterval(FallInterval(level_));
}

void Game::SetFallInterval(std::chrono::milliseconds interval) {
    fallInterval_ = interval;
    ports_.timers.SetInterval(Timer::Fall, interval);
}

void Game::SetBlinkInterval(std::chrono::milliseconds interval) {
    blinkInterval_ = interval;
    ports_.timers.SetInterval(Timer::Blink, interval);
}

}  // namespace engine
