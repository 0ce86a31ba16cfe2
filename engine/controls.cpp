// SPDX-License-Identifier: MIT
// What the player's hands do: the keys that steer the brick, the buttons, the panels and pause.
#include "engine/game.h"

namespace engine {

// ---------------------------------------------------------------- keys

void Game::Press(Key key) {
    // Keys steer a falling brick only while the fall timer runs.
    if (fallInterval_ == 0ms || !brick_)
        return;
    // A brick resting on something lands on the next tick; one that came in over landed cells is
    // lost. Neither moves any more.
    if (!CanFall() || !board_.Fits(*brick_))
        return;
    switch (key) {
        case Key::Left:
            return MoveBrick(-1);
        case Key::Right:
            return MoveBrick(+1);
        case Key::Down:
            return FastFall();
        case Key::Turn:
            return TurnBrick();
    }
}

bool Game::CanFall() const {
    return board_.Fits(brick_->Moved(0, 1));
}

bool Game::CanMove(Column columns) const {
    return board_.Fits(brick_->Moved(columns, 0));
}

// The brick turns about the top-left corner of its bounding box and is never shifted to make
// room: a turn that does not fit where the brick stands is refused.
bool Game::CanTurn() const {
    return board_.Fits(brick_->Turned());
}

void Game::MoveBrick(Column columns) {
    if (!CanMove(columns))
        return;
    ports_.sound.Play(Cue::Move);
    brick_ = brick_->Moved(columns, 0);
}

void Game::TurnBrick() {
    if (!CanTurn())
        return;
    ports_.sound.Play(Cue::Turn);
    brick_ = brick_->Turned();
}

// The rest of this brick's way down at the fast interval. A held key repeats; the timer's count
// restarts only on the first press.
void Game::FastFall() {
    if (fallInterval_ != kFastFallInterval)
        SetFallInterval(kFastFallInterval);
    fastFall_ = true;
}

// ---------------------------------------------------------------- buttons

bool Game::CanClick(Button button) const {
    switch (button) {
        case Button::StartLevel:
        case Button::Help:
        case Button::About:
        case Button::Exit:
            return !PanelHoldsPlay();
        case Button::Pause:
            return !PanelHoldsPlay() && play_ != PlayState::Idle;
        case Button::AboutOk:
            return Shown(Panel::About);
        case Button::HelpOk:
            return Shown(Panel::Help);
        case Button::RestartYes:
        case Button::RestartNo:
            return Shown(Panel::RestartQuestion);
        case Button::FinishedOk:
            return Shown(Panel::Finished);
    }
    return false;
}

void Game::Click(Button button) {
    if (!CanClick(button))
        return;
    switch (button) {
        case Button::StartLevel:
            return StartOrAskRestart();
        case Button::Pause:
            return TogglePause();
        case Button::Help:
            return OpenPanel(Panel::Help);
        case Button::About:
            return OpenPanel(Panel::About);
        case Button::Exit:
            return ports_.window.Close();
        case Button::AboutOk:
            return ClosePanel(Panel::About);
        case Button::HelpOk:
            return ClosePanel(Panel::Help);
        case Button::RestartYes:
            return ConfirmRestart();
        case Button::RestartNo:
            return ClosePanel(Panel::RestartQuestion);
        case Button::FinishedOk:
            return ClosePanel(Panel::Finished);
    }
}

// The Start button starts the level it names at once when none is in play; a level in play or
// paused is thrown away only after the player confirms.
void Game::StartOrAskRestart() {
    ChooseLevel(levelToStart_);
    if (play_ == PlayState::Idle) {
        StartLevel();
        return;
    }
    // Play keeps its state, so that "NO" can resume it or leave it paused.
    OpenPanel(Panel::RestartQuestion);
}

void Game::ConfirmRestart() {
    ShowPanel(Panel::RestartQuestion, false);
    ResumeAfterPanel();
    play_ = PlayState::Running;
    StartLevel();
}

void Game::TogglePause() {
    if (play_ != PlayState::Paused) {
        SetFallInterval(0ms);
        play_ = PlayState::Paused;
    } else {
        play_ = PlayState::Running;
        RestoreFallSpeed();
    }
    ports_.window.FocusPlayfield();
}

// ---------------------------------------------------------------- panels

bool Game::PanelHoldsPlay() const {
    return Shown(Panel::About) || Shown(Panel::Help) || Shown(Panel::RestartQuestion);
}

// While About, Help or the restart question is open, play stops and no other panel can open.
void Game::OpenPanel(Panel panel) {
    SetFallInterval(0ms);
    ShowPanel(panel, true);
}

void Game::ClosePanel(Panel panel) {
    ShowPanel(panel, false);
    // The finished-game panel leaves the buttons behind it enabled, so About or Help can be
    // opened underneath it. Closing it then must not resume play: the open panel's own button
    // does so.
    if (PanelHoldsPlay())
        return;
    ResumeAfterPanel();
}

void Game::ResumeAfterPanel() {
    if (play_ == PlayState::Running)
        RestoreFallSpeed();
    ports_.window.FocusPlayfield();
}

// A brick sent down with the Down key goes on at the fast interval.
void Game::RestoreFallSpeed() {
    if (fastFall_) {
        SetFallInterval(kFastFallInterval);
    } else {
        SetLevelSpeed();
    }
}

}  // namespace engine
