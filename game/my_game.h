// The one game state record and the globals every screen shares.
#pragma once

#include <cstdint>

#include "race/play_object.h"
#include "screens/ask.h"
#include "screens/clouds.h"
#include "screens/enter_name.h"
#include "screens/records.h"
#include "screens/select.h"
#include "screens/title.h"

namespace platform {
class Group;
}

// The screen shown.
enum TMyGameMode : uint8_t {
  _gmNone,
  _gmAsk,
  _gmTalmoren,
  _gmTitle,
  _gmSelect,
  _gmPlay,
  _gmRecords,
  _gmEnterName,
};

// What a race is doing.
enum TMyPlayMode : uint8_t {
  _pmNone,
  _pmPlay,
  _pmPause,
  _pmDead,
  _pmWon,
  _pmAppear,
};

struct TMyGame {
  TMyGameMode GameMode = _gmNone;
  float GameModeTimer = 0;  // countdown of the current screen
  int GameModeState = 0;    // phase of the current screen
  TMyPlayMode PlayMode = _pmNone;
  int Score = 0;
  int Level = 0;
  int Lifes = 0;
  TRecordsObject RecordsObject;
  TTitleObject TitleObject;
  TSelectObject SelectObject;
  TPlayObject PlayObject;
  TEnterNameObject EnterNameObject;
  TCloudObjects CloudObjects;
  TAsk Ask;

  // The only way to change screens: Sc is one of the screen roots.
  void SetScene(platform::Group* Sc);
};

extern TMyGame Game;
extern float DTime;    // this frame's time step, seconds, at most 0.05
extern int DivTen;     // layout unit: viewer width div 10
extern float JUMPMUL;  // jump height unit, pixels
extern float JUMPSPEED;
extern bool WithRocks;
extern bool JustStarted;
extern int StartTimer;

// Uniform integer 0 .. n-1 from the game's one random generator.
int Random(int n);
// Seeds the generator from the clock.
void Randomize();

// Every global back to its value at program start (tests start each case from here).
void ResetGlobals();
