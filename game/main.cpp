// Brumvik!: opens the window, loads the scene and runs until the window closes.
#include <cstdio>

#include "game/application.h"
#include "game/form.h"
#include "game/my_game.h"
#include "platform/assets.h"
#include "platform/audio/wave_player.h"
#include "platform/sdl_window.h"

int main() {
  std::string error;
  const auto assets = platform::LoadAssets(BRUMVIK_ASSETS_DIR, "scene.txt", &error);
  if (!assets) {
    std::fprintf(stderr, "Brumvik!: %s\n", error.c_str());
    return 1;
  }
  platform::SdlWindow window;
  if (!window.Create(*assets, &error)) {
    std::fprintf(stderr, "Brumvik!: %s\n", error.c_str());
    return 1;
  }
  platform::WavePlayer sound(assets->waves);
  sound.OpenDevice();  // without a device the game runs silent
  auto form = TForm1::Create(window, *assets, &sound, &error);
  if (!form) {
    std::fprintf(stderr, "Brumvik!: %s\n", error.c_str());
    return 1;
  }
  form->FormCreate();
  Application app(*form);
  window.Run(app);
  return 0;
}
