// SPDX-License-Identifier: MIT
// The window's lifecycle: its opening greets the player, its closing says goodbye.
#include "engine/game.h"

namespace engine {

Game::Game(Ports ports) : ports_(ports) {}

void Game::WindowOpened() {
    ports_.sound.Play(Cue::Welcome);
}

void Game::WindowClosing() {
    // Nothing may tick while the goodbye cue holds the program.
    SetFallInterval(0ms);
    SetBlinkInterval(0ms);
    ports_.sound.PlayToEnd(Cue::Goodbye);
}

}  // namespace engine
