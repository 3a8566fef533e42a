// The race's held controls: the keys and mouse buttons held down at the moment of each frame,
// not their events.
#include <cmath>

#include "core/constants.h"
#include "core/form.h"
#include "core/my_game.h"
#include "platform/host.h"
#include "race/race.h"

namespace brumvik {

// The held race controls: jump, forward, drift back, brake.
void PollRaceControls() {
  TForm1& f = *Form1;
  const platform::Host& Window = f.Window;
  platform::Sprite* CarBody = f.CarBody;
  TPlayObject& p = Game.PlayObject;
  const float OX = p.OriginXCoord;
  const float OS = p.OriginSpeed;
  const int twice_div_ten = 2 * DivTen;
  const auto apply_speed = [&] {
    p.CurrentSpeed = OS + (CarBody->position.x - OX) * OS / static_cast<float>(twice_div_ten);
  };
  const bool jump_held =
      Window.IsKeyDown(VK_SPACE) || Window.IsKeyDown(VK_UP) || Window.IsKeyDown(VK_LBUTTON);
  const bool forward_held = Window.IsKeyDown(VK_RIGHT) || Window.IsKeyDown(VK_RBUTTON);

  if (!p.inJump && jump_held) {
    p.Jump();
    f.SoundPlay("jump");
  }
  // Letting go while rising turns the jump over at once: a lower, shorter hop.
  if (p.inJump && !jump_held && p.JumpX < 0) p.JumpX = std::fabs(p.JumpX);

  float& X = CarBody->position.x;
  if (forward_held && X < OX + DivTen) {
    X += FORWARDSPEED * DTime;
    if (X >= OX + DivTen) X = OX + DivTen;
    apply_speed();
  }
  if (!forward_held && X > OX) {
    X -= FORWARDSPEED * DTime;
    if (X <= OX) X = OX;
    apply_speed();
  }
  if (Window.IsKeyDown(VK_LEFT) && X > OX) {
    X -= 1.4f * FORWARDSPEED * DTime;
    if (X <= OX) X = OX;
    apply_speed();
  }
}

}  // namespace brumvik
