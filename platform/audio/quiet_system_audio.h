// Linux's sound library (ALSA) writes its own complaints straight to stderr, eight lines when a
// machine has no sound card, before SDL gives up on it. The game says that once, in its own
// words, so the library's are turned off before the device is opened. Elsewhere this does
// nothing.
#pragma once

namespace platform {

void QuietSystemAudio();

}  // namespace platform
