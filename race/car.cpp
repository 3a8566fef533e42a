// The player's car: a body and two wheels that follow it, dressed as the green or the orange
// car, spinning with the road and jumping on a parabola.
#include <cmath>

#include "core/constants.h"
#include "core/form.h"
#include "core/my_game.h"
#include "race/race.h"

namespace brumvik {

namespace {

// A car's pictures and where its wheel centres sit on the body, in body-picture pixels (the
// body picture is 512 wide) from the body's centre.
struct TCarLook {
  MaterialField Body, Rear, Forw;
  platform::Vec2 RearAt, ForwAt;
};

constexpr TCarLook kGreen = {
    &TForm1::texGreenBody, &TForm1::texGreenRear, &TForm1::texGreenForw, {-124, 96}, {131, 79}};
constexpr TCarLook kOrange = {
    &TForm1::texOrangeBody, &TForm1::texOrangeRear, &TForm1::texOrangeForw, {-97, 96}, {72, 104}};

void PlaceWheels(const TCarLook& look) {
  TForm1& f = *Form1;
  const platform::Vec2 body = f.CarBody->position;
  const float Edinica = f.CarBody->width / 512;
  f.RearWheel->position = {body.x + look.RearAt.x * Edinica, body.y + look.RearAt.y * Edinica};
  f.ForwWheel->position = {body.x + look.ForwAt.x * Edinica, body.y + look.ForwAt.y * Edinica};
}

}  // namespace

void SetCar(int CarNum) {
  TForm1& f = *Form1;
  platform::Sprite &body = *f.CarBody, &rear = *f.RearWheel, &forw = *f.ForwWheel;
  const float H = static_cast<float>(f.GLSceneViewer1.Height);
  body.width = H / 3;
  body.height = body.width / 2;
  body.position = {300, 300};
  rear.width = body.height / 2;
  rear.height = rear.width;
  forw.width = rear.width;
  forw.height = forw.width;
  if (CarNum != 0 && CarNum != 1) return;
  const TCarLook& look = CarNum == 0 ? kGreen : kOrange;
  body.material = f.*look.Body;
  rear.material = f.*look.Rear;
  forw.material = f.*look.Forw;
  PlaceWheels(look);
}

void TPlayObject::PutCar(float x, float y) {
  Form1->CarBody->position = {x, y};
  CorrectWheels();
}

void TPlayObject::PlaceCarAtHome(float x) {
  TForm1& f = *Form1;
  const int car = Game.SelectObject.SelectIndex;
  SetCar(car);
  const platform::Sprite& road = *f.Road1;
  PutCar(x, static_cast<float>(road.position.y - road.height / (3 - 0.5 * car)));
  OriginYCoord = f.CarBody->position.y;
  OriginXCoord = f.CarBody->position.x;
}

void TPlayObject::SpinWheels(float DelTime) {
  Form1->RearWheel->rotation -= CurrentSpeed * DelTime;
  Form1->ForwWheel->rotation -= CurrentSpeed * DelTime;
}

// The look is read from the body's picture, not from the car number.
void TPlayObject::CorrectWheels() {
  const platform::Material* body = Form1->CarBody->material;
  PlaceWheels(body == Form1->*kGreen.Body ? kGreen : kOrange);
}

void TPlayObject::ProceedCar(float DelTime) {
  const bool moving = Game.PlayMode == _pmPlay || Game.PlayMode == _pmWon;
  platform::Sprite& body = *Form1->CarBody;
  if (moving) SpinWheels(DelTime);
  if (inJump && moving) {
    body.position.y = OriginYCoord - (JUMPSTARTX * JUMPSTARTX * JUMPMUL - JUMPMUL * JumpX * JumpX);
    JumpX += DelTime * JUMPSPEED;
    if (JumpX >= std::fabs(JUMPSTARTX)) {
      inJump = false;
      body.position.y = OriginYCoord;
      Form1->SoundPlay("landing");
    }
  }
  CorrectWheels();
}

void TPlayObject::Jump() {
  if (inJump) return;
  inJump = true;
  JumpX = JUMPSTARTX;
}

}  // namespace brumvik
