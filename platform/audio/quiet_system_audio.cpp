#include "platform/audio/quiet_system_audio.h"

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace platform {

#if defined(__linux__)
namespace {
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
using AlsaHandler = void (*)(const char*, int, const char*, int, const char*, ...);
}  // namespace

void QuietSystemAudio() {
  // Only when SDL has ALSA loaded already: the game never loads it for this alone.
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
  if (!alsa) return;
  using SetHandler = int (*)(AlsaHandler);
  if (const auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
    set(&IgnoreAlsaMessage);
  dlclose(alsa);  // the library stays: SDL holds it
}
#else
void QuietSystemAudio() {}
#endif

}  // namespace platform
