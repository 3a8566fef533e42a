// The rocks question: with rocks on top, without below, the bar behind the chosen answer.
#include "screens/ask.h"

#include <cstdlib>

#include "core/constants.h"
#include "core/form.h"
#include "core/layout.h"
#include "core/my_game.h"

namespace brumvik {

namespace {
// Reads AskMenuIndex, so callers set the index first. It beeps on each call, which is why EnterAsk
// positions the bar itself and opens silently.
void PlaceBar() {
  Form1->AskBar->position.y =
      (Game.Ask.AskMenuIndex == 0 ? Form1->AskWR : Form1->AskWOR)->position.y;
  Form1->SoundPlay("beep");
}
}  // namespace

void TAsk::DoDown() {
  AskMenuIndex = (AskMenuIndex + 1) % 2;
  PlaceBar();
}

void TAsk::DoUp() {
  // With two items, up wraps as down does: 0 becomes 1 and 1 becomes 0.
  AskMenuIndex = std::abs(AskMenuIndex - 1);
  PlaceBar();
}

void TAsk::DoEnter() {
  // Set on leaving the screen; GenerateRock returns without placing a rock while this is false.
  WithRocks = AskMenuIndex == 0;
  Game.SetScene(Form1->ScenePlay);
  Form1->SoundPlay("enter");
}

void EnterAsk() {
  TForm1& f = *Form1;
  const auto [W, H, D] = LayoutNow();
  // The heading copies the car selection's, as that screen last laid it out.
  platform::Sprite &heading = *f.ChooseAsk, &with = *f.AskWR, &without = *f.AskWOR,
                   &bar = *f.AskBar;
  SizeLike(heading, *f.ChooseTitle);
  heading.position = f.ChooseTitle->position;
  SizeByWidth(with, 0.9 * heading.width, 4.0);
  // The centres lie 0.8 of a height apart (twice 1/2.5), so the two answers overlap by a fifth of
  // their height about the line at H / 1.8.
  with.position = {real(W / 2.0), real(H / 1.8 - with.height / 2.5)};
  SizeLike(without, with);
  without.position = {real(W / 2.0), real(H / 1.8 + without.height / 2.5)};
  bar.width = real(1.1 * with.width);
  bar.height = real(with.height / 1.2);
  bar.position = with.position;
  Game.Ask.AskMenuIndex = 0;
  WithRocks = true;
}

void AskKeyDown(int Key) {
  if (Key == VK_UP) Game.Ask.DoUp();
  if (Key == VK_DOWN) Game.Ask.DoDown();
}

int AskTarget(platform::Vec2 at) {
  if (Covers(*Form1->AskWR, at)) return 0;
  if (Covers(*Form1->AskWOR, at)) return 1;
  return -1;
}

void AskChoose(int target) {
  // A pointer staying on the answer already chosen must not beep again.
  if (target == Game.Ask.AskMenuIndex) return;
  Game.Ask.AskMenuIndex = target;
  PlaceBar();
}

void AskKeyPress(char16_t Key) {
  if (Key == u'\r' || Key == u' ') Game.Ask.DoEnter();
}

}  // namespace brumvik
