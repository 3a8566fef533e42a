// The desktop window with SDL's dummy video driver: the keys it keeps for fullscreen.
#include "platform/sdl_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/assets.h"
#include "platform/keys.h"
#include "tests/platform/recorder.h"

namespace platform {
namespace {

TEST(SdlWindow, FullscreenKeys) {
  const struct {
    SDL_Scancode key;
    int modifiers;
    bool fullscreen;
  } cases[] = {
      {SDL_SCANCODE_F11, KMOD_NONE, true},      {SDL_SCANCODE_F11, KMOD_LSHIFT, true},
      {SDL_SCANCODE_RETURN, KMOD_LALT, true},   {SDL_SCANCODE_RETURN, KMOD_RALT, true},
      {SDL_SCANCODE_KP_ENTER, KMOD_LALT, true}, {SDL_SCANCODE_RETURN, KMOD_NONE, false},
      {SDL_SCANCODE_RETURN, KMOD_LCTRL, false}, {SDL_SCANCODE_F10, KMOD_NONE, false},
      {SDL_SCANCODE_SPACE, KMOD_LALT, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsFullscreenKey(c.key, c.modifiers), c.fullscreen) << c.key << " " << c.modifiers;
}

void PushKey(SDL_Scancode key, Uint16 modifiers) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = key;
  e.key.keysym.mod = modifiers;
  SDL_PushEvent(&e);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  SDL_PushEvent(&e);
}

// Runs a window over the given keys and a quit; returns what the game heard.
std::vector<std::string> RunWith(SdlWindow& window, const std::vector<SDL_Scancode>& keys,
                                 Uint16 modifiers) {
  Recorder client;
  for (const SDL_Scancode key : keys) PushKey(key, modifiers);
  SDL_Event quit;
  SDL_zero(quit);
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  std::string error;
  EXPECT_TRUE(window.Run(client, &error)) << error;
  return client.log;
}

TEST(SdlWindow, F11AndAltEnterSwitchFullscreenAndTheGameNeverHearsThem) {
  std::string error;
  for (const Uint16 modifiers : {Uint16{KMOD_NONE}, Uint16{KMOD_LALT}}) {
    const SDL_Scancode toggle = modifiers ? SDL_SCANCODE_RETURN : SDL_SCANCODE_F11;
    auto assets = LoadAssets(BRUMVIK_ASSETS_DIR, "scene.txt");
    ASSERT_TRUE(assets) << assets.message();
    (*assets)->WaitUntilLoaded();
    SdlWindow window;
    ASSERT_TRUE(window.Create(**assets, &error)) << error;
    EXPECT_FALSE(window.IsFullscreen());
    const std::vector<std::string> heard = RunWith(window, {toggle, SDL_SCANCODE_A}, modifiers);
    EXPECT_TRUE(window.IsFullscreen()) << modifiers;
    const auto has = [&heard](const std::string& line) {
      return std::find(heard.begin(), heard.end(), line) != heard.end();
    };
    EXPECT_TRUE(has("down 65")) << "other keys still reach the game";
    EXPECT_FALSE(has("down 13") || has("char 13") || has("down 122")) << modifiers;
    window.ToggleFullscreen();
    EXPECT_FALSE(window.IsFullscreen());
  }
}

}  // namespace
}  // namespace platform
