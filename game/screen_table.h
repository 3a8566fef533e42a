// The screens, one row each: SetScene reads which root and mode a screen has, what it does on
// entry and which music it starts; the frame loop reads what runs each frame; the key handlers
// read each screen's key blocks. Adding a screen is one row here and one file under screens/.
#pragma once

#include "game/form.h"
#include "game/my_game.h"

struct TScreen {
  platform::Group* TForm1::*Root;  // the screen's root node
  TMyGameMode Mode;
  const char* Music;             // started last on entry; nullptr: whatever plays goes on
  void (*Enter)();               // the screen's own entry steps, after the mode is set
  void (*Frame)(float DelTime);  // once per active frame while shown
  // The screen's key blocks; each runs only while its screen is the one shown.
  void (*KeyDown)(int Key);
  void (*KeyPress)(char16_t Key);
  void (*KeyUp)(int Key);
};

// In the order SetScene matches the root it is given.
extern const TScreen kScreens[7];

// The row of a screen mode; nullptr for _gmNone.
const TScreen* ScreenOf(TMyGameMode mode);

// The order in which the screens' blocks see a key event. A block that switches screens
// changes what the later blocks of the same event see: the title lists the records screen
// before itself, so the key that leaves the records table does not act on the title too.
inline constexpr TMyGameMode kKeyDownOrder[] = {_gmTitle, _gmSelect,   _gmPlay,   _gmEnterName,
                                                _gmAsk,   _gmTalmoren, _gmRecords};
inline constexpr TMyGameMode kKeyPressOrder[] = {_gmRecords,   _gmAsk,  _gmSelect,  _gmTitle,
                                                 _gmEnterName, _gmPlay, _gmTalmoren};
inline constexpr TMyGameMode kKeyUpOrder[] = {_gmTitle,    _gmEnterName, _gmAsk,    _gmSelect,
                                              _gmTalmoren, _gmPlay,      _gmRecords};
