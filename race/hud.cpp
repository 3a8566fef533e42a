// The heads-up display's text lines: the score and the level.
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

}  // namespace brumvik
