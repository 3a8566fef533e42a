// The player's car.
#include "game/constants.h"
#include "game/form.h"
#include "game/my_game.h"

void TPlayObject::Jump() {
  inJump = true;
  JumpX = JUMPSTARTX;
}

// Dressing the car arrives with the race.
void TForm1::SetCar(int /*CarNum*/) {}
