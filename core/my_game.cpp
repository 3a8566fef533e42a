/*
 * Defines the shared game state and resets it. Definitions and ResetGlobals expand one list, so
 * start and reset values cannot drift apart.
 */
#include "core/my_game.h"

#include "platform/random.h"

namespace brumvik {

TMyGame Game;
#define GAME_GLOBAL(type, name, initial) type name = initial;
GAME_GLOBALS(GAME_GLOBAL)
#undef GAME_GLOBAL

int Random(int n) { return platform::RandomInt(n); }

void Randomize() { platform::Randomize(); }

void ResetGlobals() {
  Game = TMyGame{};
#define GAME_GLOBAL(type, name, initial) name = initial;
  GAME_GLOBALS(GAME_GLOBAL)
#undef GAME_GLOBAL
}

}  // namespace brumvik
