#include "screens/title.h"

#include "game/key_lock.h"

void TTitleObject::Proceed(float DelTime) { RunDownKeyLock(KeyPressed, KeyTimer, DelTime); }
