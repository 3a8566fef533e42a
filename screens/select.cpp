// The car selection: two cars over their frames, the chosen one pulsing.
#include "screens/select.h"

#include "core/constants.h"
#include "core/form.h"
#include "core/key_lock.h"
#include "core/layout.h"
#include "core/my_game.h"
#include "core/pulse.h"

namespace brumvik {

void TSelectObject::Proceed(float DelTime) {
  PulseCar(DelTime);
  RunDownKeyLock(KeyPressed, KeyTimer, DelTime);
}

// Each size is worked out from the resting Width and Height that EnterSelect stored, not from the
// car's current size, so rounding cannot build up from frame to frame. When Pulse returns false
// the car keeps its size.
void TSelectObject::PulseCar(float DelTime) {
  platform::Sprite& car = SelectIndex == 0 ? *Form1->SelGreen : *Form1->SelOrange;
  if (!Pulse(CarPulseDir, CarPulseScale, DelTime)) return;
  car.width = static_cast<float>(static_cast<double>(Width) * CarPulseScale);
  car.height = static_cast<float>(static_cast<double>(Height) * CarPulseScale);
}

// Wraps a single step past either end: from 1, a step forward gives 2 and lands on 0; from 0, a
// step back gives -1 and lands on 1. The bar material moves with the index, so the two stay in
// agreement.
void TSelectObject::SetSelectPos(int idx) {
  if (idx > 1) idx = 0;
  if (idx < 0) idx = 1;
  const platform::Material* bar = Form1->selBar;
  const platform::Material* none = Form1->selNone;
  Form1->SelSlot1->material = idx == 0 ? bar : none;
  Form1->SelSlot2->material = idx == 0 ? none : bar;
  SelectIndex = idx;
}

void EnterSelect() {
  TForm1& f = *Form1;
  const auto [W, H, D] = LayoutNow();
  Game.GameModeTimer = 0;
  TSelectObject& s = Game.SelectObject;
  s.Width = real(D * 3);
  s.Height = real(D * 3);
  s.CarPulseDir = 1;
  s.CarPulseScale = 1.0f;
  s.SelectIndex = 0;
  // The key that opened the screen cannot act on it for half a second.
  LockKeys(s.KeyPressed, s.KeyTimer, 0.5f);

  platform::Sprite& heading = *f.ChooseTitle;
  SizeByWidth(heading, D * 5, 4.0);
  heading.position = {real(W / 2.0), real(heading.height / 2.0 + 20)};
  f.SelSlot1->material = f.selBar;
  f.SelSlot2->material = f.selNone;

  platform::Sprite &green = *f.SelGreen, &orange = *f.SelOrange;
  const float y = real(H / 2.0 + heading.height / 3.0);
  // The cars stand evenly about the centre: with W = 1200 their x is 370 and 830, each 230 from
  // 600.
  green.position = {real(W / 3.0 - 30), y};
  green.width = s.Width;
  green.height = s.Height;
  orange.position = {real(W / 3.0 * 2 + 30), y};
  SizeLike(orange, green);
  for (platform::Sprite* slot : {f.SelSlot1, f.SelSlot2}) {
    slot->position = (slot == f.SelSlot1 ? green : orange).position;
    SizeLike(*slot, green);
  }
}

// Both key blocks obey the same lock, so a step also holds back Enter and Space, for up to 0.2 s.
void SelectKeyDown(int Key) {
  TSelectObject& s = Game.SelectObject;
  if (s.KeyPressed) return;
  if (Key == VK_DOWN || Key == VK_RIGHT || Key == VK_UP || Key == VK_LEFT) {
    s.SetSelectPos(s.SelectIndex + (Key == VK_DOWN || Key == VK_RIGHT ? 1 : -1));
    LockKeys(s.KeyPressed, s.KeyTimer, 0.2f);
    Form1->SoundPlay("beep");
  } else if (Key == VK_ESCAPE) {
    ReturnToTitle();
    Form1->SoundPlay("enter");
  }
}

int SelectTarget(platform::Vec2 at) {
  // The slots keep the cars' size while the chosen car pulses.
  if (Covers(*Form1->SelSlot1, at)) return 0;
  if (Covers(*Form1->SelSlot2, at)) return 1;
  return -1;
}

// Expects 0 or 1 from SelectTarget; its -1 for a miss must be dropped before this call, since
// SetSelectPos would wrap it to the second car.
void SelectChoose(int target) {
  TSelectObject& s = Game.SelectObject;
  if (target == s.SelectIndex) return;
  s.SetSelectPos(target);
  Form1->SoundPlay("beep");
}

void SelectKeyPress(char16_t Key) {
  if (Game.SelectObject.KeyPressed || (Key != u'\r' && Key != u' ')) return;
  Form1->SoundPlay("enter");
  Game.SetScene(Form1->SceneAsk);
}

}  // namespace brumvik
