#include "screens/select.h"

#include "game/key_lock.h"

void TSelectObject::Proceed(float DelTime) { RunDownKeyLock(KeyPressed, KeyTimer, DelTime); }
