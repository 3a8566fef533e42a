// A screen as the rest of the game sees it: one row of the table of screens. SetScene reads
// which root and mode a screen has, what it does on entry and which music it starts; the frame
// loop reads what runs each frame; the key handlers read each screen's key blocks. The table
// itself is the application's (app/screen_table.cpp), installed before the first frame, so a
// screen switches to another without knowing it.
#pragma once

#include <span>

#include "core/form.h"
#include "core/my_game.h"
#include "platform/host.h"

namespace brumvik {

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
  // What a pointer acts on: the number of the screen's element at a point of the frame (-1:
  // none), and making an element the chosen one as the arrows do. A click or a tap on an element
  // chooses it and then acts as Enter does; the mouse moving over one chooses it. Without
  // Target, a pointer does nothing on the screen.
  int (*Target)(platform::Vec2 at);
  void (*Choose)(int target);
  // Every finger event while the screen is shown, before the above (the race's held fingers).
  void (*Finger)(const platform::PointerEvent& event);
};

// The table SetScene matches roots against, in its order; it must outlive the game.
void InstallScreens(std::span<const TScreen> table);

}  // namespace brumvik
