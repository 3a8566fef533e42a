// The heads-up display: the score and level lines, and the touch buttons.
#include <charconv>

#include "core/form.h"
#include "core/my_game.h"
#include "race/race.h"

namespace brumvik {

void SetDecimal(std::string& text, int value) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text.assign(digits, end);  // short enough to stay in the string's own room
}

void ShowScore() { SetDecimal(Form1->HudScore->text, Game.Score); }

void ShowTouchControls() {
  TForm1& f = *Form1;
  const bool driving = Game.PlayMode == _pmPlay;
  const bool thumbs = Game.TouchSeen && (driving || Game.PlayMode == _pmAppear);
  f.TouchFaster->visible = thumbs;
  f.TouchBrake->visible = thumbs;
  f.TouchPause->visible = Game.TouchSeen && driving;
}

}  // namespace brumvik
