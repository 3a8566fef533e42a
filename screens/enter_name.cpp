#include "screens/enter_name.h"

#include "game/key_lock.h"

void TEnterNameObject::Proceed(float DelTime) { RunDownKeyLock(KeyPressed, KeyTimer, DelTime); }
