// Keyboard input: each handler runs a fixed list of blocks, each guarded by the screen shown
// at the moment it is reached; the screens' own blocks come from the table of screens.
#include <span>

#include "app/handlers.h"
#include "app/screen_table.h"
#include "core/form.h"
#include "core/my_game.h"

namespace brumvik {

namespace {

template <class Block, class Key>
void Route(Block TScreen::*block, Key key, std::span<const TMyGameMode> order) {
  for (const TMyGameMode mode : order) {
    const TScreen& screen = *ScreenOf(mode);
    if (Game.GameMode == mode && screen.*block) (screen.*block)(key);
  }
}

}  // namespace

void FormKeyDown(int Key) { Route(&TScreen::KeyDown, Key, kKeyDownOrder); }

void FormKeyPress(char16_t Key) {
  // Any screen: "1" fills the lives.
  if (Key == u'1') {
    Game.Lifes = 3;
    for (int n = 1; n <= 3; ++n) Form1->LifeIcon(n)->visible = true;
    Form1->SoundPlay("nameentered");
  }
  Route(&TScreen::KeyPress, Key, kKeyPressOrder);
}

void FormKeyUp(int Key) { Route(&TScreen::KeyUp, Key, kKeyUpOrder); }

}  // namespace brumvik
