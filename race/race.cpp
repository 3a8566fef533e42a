// The race driver.
#include "game/form.h"
#include "game/my_game.h"

// The road, rocks and bonuses move once the race is built.
void TPlayObject::ProceedAllMoving(float /*DelTime*/) {}

void TForm1::AddLife() {}
