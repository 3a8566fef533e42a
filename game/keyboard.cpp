// Keyboard input: each handler runs a fixed list of blocks, each guarded by the screen shown
// at the moment it is reached; the screens' own blocks come from the table of screens.
#include <span>

#include "game/form.h"
#include "game/my_game.h"
#include "game/screen_table.h"

namespace {

template <class Block, class Key>
void Route(Block TScreen::*block, Key key, std::span<const TMyGameMode> order) {
  for (const TMyGameMode mode : order) {
    const TScreen& screen = *ScreenOf(mode);
    if (Game.GameMode == mode && screen.*block) (screen.*block)(key);
  }
}

}  // namespace

void TForm1::FormKeyDown(int Key) { Route(&TScreen::KeyDown, Key, kKeyDownOrder); }

void TForm1::FormKeyPress(char16_t Key) {
  // Any screen: "1" fills the lives.
  if (Key == u'1') {
    Game.Lifes = 3;
    for (int n = 1; n <= 3; ++n) LifeIcon(n)->visible = true;
    SoundPlay("nameentered");
  }
  Route(&TScreen::KeyPress, Key, kKeyPressOrder);
}

void TForm1::FormKeyUp(int Key) { Route(&TScreen::KeyUp, Key, kKeyUpOrder); }
