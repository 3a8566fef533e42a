// The desktop window with SDL's dummy video driver: the keys it keeps for fullscreen, and the
// keys and typed characters it hands the game.
#include "platform/sdl_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "build_paths.h"
#include "platform/assets.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "tests/platform/recorder.h"

namespace platform {
namespace {

// The description's assets loaded, and the window opened on them (which they outlive).
struct OpenedWindow {
  Result<std::unique_ptr<Assets>> assets = LoadAssets(brumvik::build::kAssetsDir, "scene.txt");
  SdlWindow window;
  Status status = Open();

  Status Open() {
    if (!assets) return assets.status();
    (*assets)->WaitUntilLoaded();
    return window.Create(**assets);
  }
};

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

// A key as a desktop keyboard delivers it with text input on: the key going down, the text it
// types (none for Enter, Esc, Backspace and Tab), the key coming up.
void PushKey(SDL_Scancode key, Uint16 modifiers, const char* text = "") {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = key;
  e.key.keysym.mod = modifiers;
  SDL_PushEvent(&e);
  if (*text) {
    SDL_Event t;
    SDL_zero(t);
    t.type = SDL_TEXTINPUT;
    SDL_strlcpy(t.text.text, text, sizeof t.text.text);
    SDL_PushEvent(&t);
  }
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
  const Status ran = window.Run(client);
  EXPECT_TRUE(ran) << ran.message();
  return client.log;
}

TEST(SdlWindow, F11AndAltEnterSwitchFullscreenAndTheGameNeverHearsThem) {
  for (const Uint16 modifiers : {Uint16{KMOD_NONE}, Uint16{KMOD_LALT}}) {
    const SDL_Scancode toggle = modifiers ? SDL_SCANCODE_RETURN : SDL_SCANCODE_F11;
    auto loaded = LoadAssets(brumvik::build::kAssetsDir, "scene.txt");
    ASSERT_TRUE(loaded) << loaded.message();
    Assets& assets = **loaded;
    assets.WaitUntilLoaded();
    // Smaller than the dummy driver's 1024 x 768 screen, so covering it shows.
    assets.description.window.width = 640;
    assets.description.window.height = 480;
    SdlWindow window;
    const Status opened = window.Create(assets);
    ASSERT_TRUE(opened) << opened.message();
    EXPECT_FALSE(window.IsFullscreen());
    const std::vector<std::string> heard = RunWith(window, {toggle, SDL_SCANCODE_A}, modifiers);
    EXPECT_TRUE(window.IsFullscreen()) << modifiers;
    const auto has = [&heard](const std::string& line) {
      return std::find(heard.begin(), heard.end(), line) != heard.end();
    };
    EXPECT_TRUE(has("down 65")) << "other keys still reach the game";
    EXPECT_FALSE(has("down 13") || has("char 13") || has("down 122")) << modifiers;
    // Nothing answers a fullscreen request here, as on bare X: the window covers the screen
    // itself, so the frame is laid out for the size the window really has.
    SDL_Rect screen;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0) << SDL_GetError();
    ASSERT_GT(screen.w * screen.h, 640 * 480);
    EXPECT_EQ(window.ClientWidth(), screen.w);
    EXPECT_EQ(window.ClientHeight(), screen.h);
    window.ToggleFullscreen();
    EXPECT_FALSE(window.IsFullscreen());
    EXPECT_EQ(window.ClientWidth(), 640);
    EXPECT_EQ(window.ClientHeight(), 480);
  }
}

// In a window, Space and "1" reach the game through SDL's text input, not through the key; the
// scripted runs and tests type them through the headless host. Both must hand the game the
// same calls in the same order, or a key that works in every test would do nothing on a
// desktop.
TEST(SdlWindow, TypedKeysReachTheGameAsTheHeadlessHostDeliversThem) {
  const struct {
    SDL_Scancode scancode;
    const char* text;  // what text input reports for the key
    int key;           // the same key for the headless host
  } cases[] = {
      {SDL_SCANCODE_SPACE, " ", vk::kSpace},
      {SDL_SCANCODE_1, "1", '1'},
      {SDL_SCANCODE_A, "a", 'A'},
      {SDL_SCANCODE_RETURN, "", vk::kReturn},
      {SDL_SCANCODE_ESCAPE, "", vk::kEscape},
      {SDL_SCANCODE_BACKSPACE, "", vk::kBack},
  };
  OpenedWindow opened;
  ASSERT_TRUE(opened.status) << opened.status.message();
  SdlWindow& window = opened.window;

  Recorder desktop, headless;
  HeadlessHost host(64, 48, 64, 48);
  host.Attach(&headless);
  for (const auto& c : cases) {
    PushKey(c.scancode, KMOD_NONE, c.text);
    host.KeyDown(c.key);
    host.KeyUp(c.key);
  }
  host.Attach(nullptr);
  SDL_Event quit;
  SDL_zero(quit);
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  const Status ran = window.Run(desktop);
  ASSERT_TRUE(ran) << ran.message();

  std::erase_if(desktop.log, [](const std::string& line) { return line.rfind("frame", 0) == 0; });
  EXPECT_EQ(desktop.log, headless.log);
  // Each key gave the game its key-down, its character and its key-up.
  EXPECT_EQ(headless.log.size(), 3 * std::size(cases));
}

// The mouse and fingers reach the game at their points in the frame: through the window's
// scaling and past the bars beside a frame of another shape (a 48 x 48 frame in the 1024 x 768
// window: scaled 16 times, a bar of 128 pixels each side; a finger on a bar is at the frame's
// edge), each finger numbered from 0.
TEST(SdlWindow, MouseAndFingersArePlacedInTheFrame) {
  struct Square : Recorder {
    int frames = 0;
    int ViewWidth() const override { return 48; }
    int ViewHeight() const override { return 48; }
    void Frame(double) override {
      // The frame's size is on the renderer once it has been drawn.
      if (++frames == 2) {
        Push(SDL_MOUSEMOTION, 128 + 16 * 10, 16 * 5);
        Push(SDL_MOUSEBUTTONDOWN, 128 + 16 * 47, 16 * 47);
        Push(SDL_MOUSEBUTTONUP, 128 + 16 * 47, 16 * 47);
        Finger(SDL_FINGERDOWN, 70, 128 + 16 * 2, 16 * 3);
        Finger(SDL_FINGERDOWN, 71, 50, 16 * 40);  // on the left bar
        Finger(SDL_FINGERMOTION, 70, 128 + 16 * 4, 16 * 3);
        Finger(SDL_FINGERUP, 70, 128 + 16 * 4, 16 * 3);
        Finger(SDL_FINGERDOWN, 72, 128, 0);  // takes the number 70 left
      } else if (frames == 3) {
        SDL_Event quit;
        SDL_zero(quit);
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
      }
    }
    static void Push(Uint32 type, int x, int y) {
      SDL_Event e;
      SDL_zero(e);
      e.type = type;
      // As SDL sends them: for the window (the only one open, the latest made).
      Uint32 window = 0;
      for (Uint32 id = 1; id < 1000; ++id)
        if (SDL_GetWindowFromID(id)) window = id;
      e.motion.windowID = window;  // the same field of a button's event
      if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
      } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
      }
      SDL_PushEvent(&e);
    }
    static void Finger(Uint32 type, SDL_FingerID id, int x, int y) {
      SDL_Event e;
      SDL_zero(e);
      e.type = type;
      e.tfinger.fingerId = id;
      e.tfinger.x = static_cast<float>(x) / 1024;
      e.tfinger.y = static_cast<float>(y) / 768;
      SDL_PushEvent(&e);
    }
  };
  OpenedWindow opened;
  ASSERT_TRUE(opened.status) << opened.status.message();
  SdlWindow& window = opened.window;
  Square game;
  const Status ran = window.Run(game);
  ASSERT_TRUE(ran) << ran.message();
  std::erase_if(game.log, [](const std::string& line) { return line.rfind("pointer", 0) != 0; });
  using E = PointerEvent;
  const auto line = [](E::Kind kind, int finger, int x, int y) {
    return "pointer " + std::to_string(kind) + " " + std::to_string(finger) + " " +
           std::to_string(x) + " " + std::to_string(y);
  };
  const std::vector<std::string> expected = {
      line(E::kMove, 0, 10, 5),      line(E::kButtonDown, 0, 47, 47), line(E::kButtonUp, 0, 47, 47),
      line(E::kFingerDown, 0, 2, 3), line(E::kFingerDown, 1, 0, 40),  line(E::kFingerMove, 0, 4, 3),
      line(E::kFingerUp, 0, 4, 3),   line(E::kFingerDown, 0, 0, 0),
  };
  EXPECT_EQ(game.log, expected);
}

// The game's own start-up: the window opens first, then the pictures decode behind it with
// at most one picture's pixels waiting at a time, which only the window's making textures of
// them frees. A window that stopped freeing them would stall the loading for ever (and this
// test would time out); the first frame comes once every picture is a texture.
TEST(SdlWindow, LoadsBehindTheWindowWithTheDecodeMemoryCapped) {
  auto loaded = LoadAssets(brumvik::build::kAssetsDir, "scene.txt", Decode::kLater);
  ASSERT_TRUE(loaded) << loaded.message();
  Assets& assets = **loaded;
  SdlWindow window;
  const Status opened = window.Create(assets);
  ASSERT_TRUE(opened) << opened.message();
  assets.StartDecoding(1);

  struct FirstFrameCloses : Recorder {
    SdlWindow* window = nullptr;
    void Frame(double seconds) override {
      Recorder::Frame(seconds);
      window->Close();
    }
  } client;
  client.window = &window;
  const Status ran = window.Run(client);
  ASSERT_TRUE(ran) << ran.message();
  ASSERT_EQ(client.log.size(), 1u);
  EXPECT_EQ(client.log[0].rfind("frame", 0), 0u);
  ASSERT_TRUE(assets.Loaded());
  EXPECT_TRUE(assets.LoadStatus()) << assets.LoadStatus().message();
  EXPECT_EQ(assets.materials.PixelBytes(), 0u) << "pixels kept after their textures were made";
}

// A game that starts on its first screen's pictures starts as soon as those are textures, even
// with every other picture decoded too: those follow a texture a frame once it plays, so the
// first picture never waits for them.
TEST(SdlWindow, StartsOnTheFirstScreensPicturesAlone) {
  auto loaded = LoadAssets(brumvik::build::kAssetsDir, "scene.txt", Decode::kLater);
  ASSERT_TRUE(loaded) << loaded.message();
  Assets& assets = **loaded;
  assets.DecodeFirst({"SceneTalmoren", "bk"}, 2);
  ASSERT_EQ(assets.FirstPictures().size(), 3u);  // the splash's two and the sky
  assets.StartDecoding();
  assets.WaitUntilLoaded();
  ASSERT_TRUE(assets.LoadStatus()) << assets.LoadStatus().message();
  SdlWindow window;
  const Status opened = window.Create(assets);
  ASSERT_TRUE(opened) << opened.message();

  // Pixels still in memory are pictures not yet made textures.
  const auto decoded = [&assets] {
    std::vector<size_t> left;
    for (size_t i = 0; i < assets.materials.size(); ++i)
      if (!assets.materials.at(i).image.rgba.empty()) left.push_back(i);
    return left;
  };
  std::vector<size_t> left_at_start;
  window.on_start = [&] { left_at_start = decoded(); };
  struct ClosesAfterFrames : Recorder {
    SdlWindow* window = nullptr;
    int frames = 0;
    void Frame(double seconds) override {
      Recorder::Frame(seconds);
      if (++frames == 3) window->Close();
    }
  } client;
  client.window = &window;
  const Status ran = window.Run(client);
  ASSERT_TRUE(ran) << ran.message();

  EXPECT_EQ(left_at_start.size(), assets.materials.size() - assets.FirstPictures().size());
  for (const size_t first : assets.FirstPictures())
    EXPECT_EQ(std::count(left_at_start.begin(), left_at_start.end(), first), 0)
        << assets.materials.at(first).name << " was not a texture at the start";
  const size_t left_after = decoded().size();
  EXPECT_LT(left_after, left_at_start.size()) << "no picture became a texture while it played";
  EXPECT_GE(left_after, left_at_start.size() - 3) << "more than a texture a frame";
}

}  // namespace
}  // namespace platform
