/*
 * Holds the globals the screens share; ResetGlobals must repeat each initial value given here, and
 * leaves the random generator alone.
 */
#include "game/my_game.h"

#include "platform/random.h"

TMyGame Game;
float DTime = 0;
int DivTen = 0;
float JUMPMUL = 0;
float JUMPSPEED = 0;
bool WithRocks = true;
bool JustStarted = true;
int StartTimer = 0;

int Random(int n) { return platform::RandomInt(n); }

void Randomize() { platform::Randomize(); }

void ResetGlobals() {
  Game = TMyGame{};
  DTime = 0;
  DivTen = 0;
  JUMPMUL = 0;
  JUMPSPEED = 0;
  WithRocks = true;
  JustStarted = true;
  StartTimer = 0;
}
