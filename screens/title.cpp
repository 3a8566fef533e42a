// The title menu: the pulsing title over the houses and the flower bed, and the menu.
#include "screens/title.h"

#include <algorithm>

#include "core/constants.h"
#include "core/form.h"
#include "core/key_lock.h"
#include "core/layout.h"
#include "core/my_game.h"
#include "core/pulse.h"
#include "screens/settings_panel.h"

namespace brumvik {

namespace {

// F2 opens the settings panel from the title.
constexpr int kSettingsKey = 0x71;

// The controls card shows the keys, or the touch buttons once a finger has touched the screen.
void ShowGuide() {
  // Runs on entry and again in each Proceed, so the card changes within a frame when TouchSeen
  // turns true.
  Form1->Guide->material = Game.TouchSeen ? Form1->texGuideTouch : Form1->texGuide;
}

// The settings button, a corner's picture: a pointer on it chooses it instead of a menu item,
// and the bar leaves the items meanwhile, so Enter plainly opens the panel.
constexpr int kGearTarget = 3;
// Growing multiplies by this and shrinking divides by it, so a 60-pixel button goes to 72 and back
// to 60.
constexpr double kGearGrow = 1.2;

void ChooseGear(bool chosen) {
  TTitleObject& t = Game.TitleObject;
  // Without this test a repeated call would scale again: chosen twice, the button would stand at
  // 1.44 times its size.
  if (t.GearChosen == chosen) return;
  t.GearChosen = chosen;
  // MenuIndex is left alone, so the bar comes back on the item it was hidden from.
  Form1->MenuBar->visible = !chosen;
  platform::Sprite& gear = *Form1->SettingsGear;
  const double grow = chosen ? kGearGrow : 1 / kGearGrow;
  gear.width = real(gear.width * grow);
  gear.height = gear.width;
}

}  // namespace

void TTitleObject::Proceed(float DelTime) {
  PulseTitle(DelTime);
  ShowGuide();
  RunDownKeyLock(KeyPressed, KeyTimer, DelTime);
}

void TTitleObject::PulseTitle(float DelTime) {
  // When Pulse returns false the sprite keeps its size. Otherwise the size is worked out from the
  // Width and Height stored by EnterTitle, not from the sprite, so scales never pile up: 600 wide
  // at 1.05 gives 630.
  if (!Pulse(TitlePulseDir, TitlePulseScale, DelTime)) return;
  Form1->GameTitle->width = static_cast<float>(static_cast<double>(Width) * TitlePulseScale);
  Form1->GameTitle->height = static_cast<float>(static_cast<double>(Height) * TitlePulseScale);
}

// Wraps at both ends: 3 becomes 0 and -1 becomes 2. The order of the entries has to match
// TitleTarget and the cases in TitleKeyPress.
void TTitleObject::SetMenuPos(int idx) {
  if (idx > 2) idx = 0;
  if (idx < 0) idx = 2;
  const platform::Sprite* entries[3] = {Form1->MenuPlay, Form1->MenuRecords, Form1->MenuExit};
  Form1->MenuBar->position.y = entries[idx]->position.y;
  MenuIndex = idx;
}

void EnterTitle() {
  TForm1& f = *Form1;
  const auto [W, H, D] = LayoutNow();
  Game.CloudObjects.GenerateClouds();
  f.SceneClouds->visible = true;
  Game.GameModeTimer = 0;
  TTitleObject& t = Game.TitleObject;
  t.TitlePulseDir = 1;
  t.TitlePulseScale = 1.0f;
  t.MenuIndex = 0;
  t.KeyPressed = false;
  t.KeyTimer = 0;

  platform::Sprite &title = *f.GameTitle, &house1 = *f.House1, &house2 = *f.House2,
                   &flower = *f.Flower;
  title.position = {real(W / 2), real(H / 5)};
  SizeByWidth(title, D * 6, 4.0);
  SizeByWidth(house1, D * 2.5, 0.5);
  // Positions are centres, so half the height above H stands the house on the bottom edge; the
  // height must be set first.
  house1.position = {real(D * 2), real(H - house1.height / 2.0)};
  SizeByWidth(house2, D * 2.5, 0.5);
  house2.position = {real(D * 8), real(H - house2.height / 2.0)};
  SizeByWidth(flower, D * 1.5, 2.0);
  flower.position = {real(D * 5), real(H - flower.height / 2.0)};
  // The unscaled size PulseTitle multiplies, so it is taken right after sizing, with the scale at
  // 1.
  t.Width = title.width;
  t.Height = title.height;

  platform::Sprite &records = *f.MenuRecords, &play = *f.MenuPlay, &exit = *f.MenuExit,
                   &bar = *f.MenuBar;
  records.position = {real(W / 2.0), real(H / 2.0 + H / 8.0)};
  SizeByWidth(records, D * 3, 4.0);
  play.position = {records.position.x, real(records.position.y - records.height)};
  SizeLike(play, records);
  exit.position = {records.position.x, real(records.position.y + records.height)};
  SizeLike(exit, records);
  bar.position.x = records.position.x;
  SizeLike(bar, records);
  // Copies an entry's y to the bar, so it has to follow the placing of all three entries.
  t.SetMenuPos(t.MenuIndex);

  platform::Sprite &guide = *f.Guide, &start = *f.Start;
  SizeByWidth(guide, H / 5.0, 1.0);
  // With D = 100 the house is at 200 and the flower at 500, which puts the card at 350 + 20 = 370;
  // the start picture mirrors it at 650 - 20 = 630.
  guide.position = {real((house1.position.x + flower.position.x) / 2.0 + D / 5),
                    real(H / 10.0 * 8.8)};
  SizeLike(start, guide);
  ShowGuide();
  start.position = {real((house2.position.x + flower.position.x) / 2.0 - D / 5), guide.position.y};
  f.Version->position = {real(W), real(H)};

  // The top right corner is free at any size: the title stands between 2 and 8 layout units.
  platform::Sprite& gear = *f.SettingsGear;
  // The height term keeps the button usable in narrow windows: D = 100, H = 600 gives 60, while D
  // = 60, H = 1200 gives 100.
  SizeByWidth(gear, std::max(D * 0.6, H / 12.0), 1.0);
  gear.position = {real(W - gear.width * 0.75), real(gear.height * 0.75)};
  // Set directly, not through ChooseGear: the flag may still be true from the last visit, and
  // ChooseGear would then shrink the freshly sized button by 1.2.
  t.GearChosen = false;
  f.MenuBar->visible = true;
}

void TitleKeyDown(int Key) {
  TTitleObject& t = Game.TitleObject;
  if (!t.KeyPressed && Key == kSettingsKey) {
    OpenSettings();
    return;
  }
  if (t.KeyPressed || (Key != VK_DOWN && Key != VK_UP)) return;
  // Leaves the button first, so the step counts from the item last chosen and the bar is visible
  // again.
  ChooseGear(false);
  t.SetMenuPos(t.MenuIndex + (Key == VK_DOWN ? 1 : -1));
  LockKeys(t.KeyPressed, t.KeyTimer, 0.2f);
  Form1->SoundPlay("beep");
}

void TitleKeyPress(char16_t Key) {
  TTitleObject& t = Game.TitleObject;
  if (t.KeyPressed || (Key != u'\r' && Key != u' ')) return;
  // A chosen button takes precedence over MenuIndex, which still holds a menu item.
  if (t.GearChosen) {
    OpenSettings();
    return;
  }
  switch (t.MenuIndex) {
    case 0:
      Game.SetScene(Form1->SceneSelect);
      break;
    case 1:
      Game.SetScene(Form1->SceneRecords);
      break;
    case 2:
      Form1->Close();  // only asks the loop to stop
      break;
  }
  Form1->SoundPlay("enter");
}

// Returns 0 to 2 for an item, in MenuIndex order, kGearTarget for the button, or -1 for nothing.
int TitleTarget(platform::Vec2 at) {
  if (Covers(*Form1->SettingsGear, at)) return kGearTarget;
  const platform::Sprite* entries[3] = {Form1->MenuPlay, Form1->MenuRecords, Form1->MenuExit};
  for (int i = 0; i < 3; ++i)
    if (Covers(*entries[i], at)) return i;
  return -1;
}

// Only moves the choice; TitleKeyPress acts on it. Do not pass -1: SetMenuPos would wrap it to the
// exit item.
void TitleChoose(int target) {
  TTitleObject& t = Game.TitleObject;
  if (target == kGearTarget) {
    if (!t.GearChosen) Form1->SoundPlay("beep");
    ChooseGear(true);
    return;
  }
  // Comes before the test for an unchanged item: going from the button back to that item must
  // still restore the bar, though without a beep.
  ChooseGear(false);
  if (target == t.MenuIndex) return;
  t.SetMenuPos(target);
  Form1->SoundPlay("beep");
}

// Letting go of a key ends the lock at once, so quick taps need not wait out the 0.2 passed to
// LockKeys.
void TitleKeyUp(int) {
  Game.TitleObject.KeyTimer = 0;
  Game.TitleObject.KeyPressed = false;
}

}  // namespace brumvik
