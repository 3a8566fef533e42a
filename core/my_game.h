// The one game state record and the globals every screen shares.
#pragma once

#include <cstdint>

#include "core/state/ask.h"
#include "core/state/clouds.h"
#include "core/state/enter_name.h"
#include "core/state/fields.h"
#include "core/state/play_object.h"
#include "core/state/records.h"
#include "core/state/select.h"
#include "core/state/settings_panel.h"
#include "core/state/title.h"

namespace platform {
class Group;
}

namespace brumvik {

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
  _gmSettings,  // the settings panel, opened from the title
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

// clang-format off
#define TMYGAME_FIELDS(X)                                            \
  X(TMyGameMode, GameMode, _gmNone)                                  \
  X(float, GameModeTimer, 0)  /* countdown of the current screen */  \
  X(int, GameModeState, 0)    /* phase of the current screen */      \
  X(TMyPlayMode, PlayMode, _pmNone)                                  \
  X(int, Score, 0)                                                   \
  X(int, Level, 0)                                                   \
  X(int, Lifes, 0)                                                   \
  X(TRecordsObject, RecordsObject, {})                               \
  X(TTitleObject, TitleObject, {})                                   \
  X(TSelectObject, SelectObject, {})                                 \
  X(TPlayObject, PlayObject, {})                                     \
  X(TEnterNameObject, EnterNameObject, {})                           \
  X(TCloudObjects, CloudObjects, {})                                 \
  X(TAsk, Ask, {})                                                   \
  X(TSettingsPanel, SettingsPanel, {})                               \
  /* a finger has touched the screen in this run: the race shows its touch buttons and the */ \
  /* pictures that name keys show their touch versions; a run never forgets it */             \
  X(bool, TouchSeen, false)
// clang-format on

struct TMyGame {
  TMYGAME_FIELDS(BRUMVIK_FIELD)

  // The only way to change screens: Sc is one of the screen roots.
  void SetScene(platform::Group* Sc);
};

extern TMyGame Game;

// The globals every screen shares, each with its value at program start, written once here.
// clang-format off
#define GAME_GLOBALS(X)                                                          \
  X(float, DTime, 0)        /* this frame's time step, seconds, at most 0.05 */  \
  X(int, DivTen, 0)         /* layout unit: viewer width div 10 */               \
  X(float, JUMPMUL, 0)      /* jump height unit, pixels */                       \
  X(float, JUMPSPEED, 0)    /* jump parameter units per second */                \
  X(bool, WithRocks, true)  /* the race has rocks */                             \
  X(bool, JustStarted, true) /* start-up has not run yet */                      \
  X(int, StartTimer, 0)     /* frames counted before start-up */
// clang-format on
#define GAME_GLOBAL(type, name, initial) extern type name;
GAME_GLOBALS(GAME_GLOBAL)
#undef GAME_GLOBAL

// Uniform integer 0 .. n-1 from the game's one random generator.
int Random(int n);
// Seeds the generator from the clock.
void Randomize();

// Back to the title screen, whose keys then wait for their release or 0.2 s, so the key that
// left a screen does not act on the title too.
void ReturnToTitle();

// Every global back to its value at program start (tests start each case from here).
void ResetGlobals();

}  // namespace brumvik
