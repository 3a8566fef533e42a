// Keyboard input: each handler is a fixed list of blocks, each guarded by the screen shown.
#include "game/form.h"
#include "game/my_game.h"

void TForm1::FormKeyDown(int /*Key*/) {
  // The menus, the race and the name entry add their blocks here as they are built.
}

void TForm1::FormKeyPress(char16_t Key) {
  // Any screen: "1" fills the lives.
  if (Key == u'1') {
    Game.Lifes = 3;
    for (const char* name : {"Life1", "Life2", "Life3"})
      PlayHUDDummy->FindChild(name)->visible = true;
    SoundPlay("nameentered");
  }
}

void TForm1::FormKeyUp(int /*Key*/) {
  // A release opens the lock of the title and of the name entry at once, so quick taps are
  // never lost.
  if (Game.GameMode == _gmTitle) {
    Game.TitleObject.KeyTimer = 0;
    Game.TitleObject.KeyPressed = false;
  }
  if (Game.GameMode == _gmEnterName) {
    Game.EnterNameObject.KeyTimer = 0;
    Game.EnterNameObject.KeyPressed = false;
  }
}
