// The window starts the game once the splash's pictures are in, and the rest decode while it
// plays: a screen whose pictures are not all textures yet keeps the frame before it on show.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/headless_game.h"
#include "app/screen_table.h"
#include "app/script.h"
#include "build_paths.h"
#include "core/my_game.h"
#include "core/settings.h"
#include "platform/assets.h"
#include "platform/headless.h"
#include "platform/image.h"
#include "platform/renderer.h"

namespace brumvik {
namespace {

// Through every screen: the splash, the title, the settings panel, the car selection, the rocks
// question, a race lost on the rocks, the name entry and the table.
constexpr const char* kEveryScreen[] = {
    "size 320 180",    "seed 8",           "frames 300 0.016", "press F2",
    "frames 10 0.016", "press Esc",        "frames 20 0.016",  "press Enter",
    "frames 40 0.016", "press Enter",      "frames 5 0.016",   "press Enter",
    "hold Right",      "frames 900 0.016", "press Space",      "frames 900 0.016",
    "press Space",     "frames 900 0.016", "release Right",    "frames 200 0.016",
    "press Enter",     "frames 120 0.016", "press Enter",      "frames 60 0.016",
};
constexpr int kFramesAPicture = 16;  // how far the decoding is held back

// What a window shows: a software renderer over the given assets, drawing only once every
// shown picture is a texture.
class HeldBackWindow {
 public:
  HeldBackWindow(int width, int height, const platform::Assets& assets)
      : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888)),
        sdl_(SDL_CreateSoftwareRenderer(surface_)),
        renderer_(sdl_, assets.materials, assets.font) {}
  ~HeldBackWindow() {
    SDL_DestroyRenderer(sdl_);
    SDL_FreeSurface(surface_);
  }
  platform::Renderer& renderer() { return renderer_; }
  // Draws the scene unless a picture of it is missing; whether it drew.
  bool Show(const platform::Node& scene) {
    if (!renderer_.CanDraw(scene)) return false;
    renderer_.Draw(scene);
    SDL_RenderPresent(sdl_);
    return true;
  }
  // The colours of the frame on show, as the headless game hands its frames out, into `out`
  // (one buffer for every frame: a fresh one each frame was most of the test's time).
  void Pixels(std::vector<uint8_t>& out) const { platform::ScreenPixels(*surface_, out); }

 private:
  SDL_Surface* surface_;
  SDL_Renderer* sdl_;
  platform::Renderer renderer_;
};

// Plays the commands above in the language, calling `each_frame` after every frame.
void PlayEveryScreen(ScriptRun& run, Language language, const std::function<void()>& each_frame) {
  std::vector<std::string> lines = {"settings language " + std::string(CodeOfLanguage(language))};
  lines.insert(lines.end(), std::begin(kEveryScreen), std::end(kEveryScreen));
  for (const std::string& line : lines) {
    platform::Result<ScriptCommand> command = ParseScriptLine(line);
    ASSERT_TRUE(command) << line << ": " << command.message();
    ScriptCommand step = *command;
    const int count = step.kind == ScriptCommand::kFrames ? step.count : 1;
    step.count = 1;
    for (int n = 0; n < count; ++n) {
      ASSERT_TRUE(run.Run(step)) << line;
      if (step.kind == ScriptCommand::kFrames) each_frame();
    }
  }
}

size_t Digest(const std::vector<uint8_t>& pixels) {
  return std::hash<std::string_view>()(
      std::string_view(reinterpret_cast<const char*>(pixels.data()), pixels.size()));
}

// A game whose pictures arrive one every few frames, in the order the screens need them, played
// beside the same game with every picture in: each frame it shows is the other's frame exactly.
// In Russian, and in English, whose pictures with words come in the Russian ones' places.
void NoScreenShowsAPictureMissing(Language language) {
  auto loaded = platform::LoadAssets(build::kAssetsDir, "scene.txt", platform::Decode::kLater);
  ASSERT_TRUE(loaded) << loaded.message();
  platform::Assets& assets = **loaded;
  assets.DecodeFirst(kPictureOrder, kFirstScreenPictures, language == Language::kEnglish);
  assets.StartDecoding(0, platform::Worker::Mode::kSlices);
  HeldBackWindow window(320, 180, assets);
  platform::Renderer& renderer = window.renderer();

  // The window's loading: until the splash's pictures are textures.
  const auto first_in = [&] {
    for (const size_t i : assets.FirstPictures())
      if (!renderer.Uploaded(i)) return false;
    return !assets.FirstNeedsFont() || renderer.FontUploaded();
  };
  while (!first_in()) {
    platform::Worker::RunSlices(0);
    ASSERT_TRUE(renderer.Upload());
    ASSERT_FALSE(assets.Loaded() && !assets.LoadStatus()) << assets.LoadStatus().message();
  }
  size_t uploaded = 0;
  for (size_t i = 0; i < assets.materials.size(); ++i) uploaded += renderer.Uploaded(i);
  EXPECT_EQ(uploaded, assets.FirstPictures().size()) << "started on the splash's pictures alone";
  EXPECT_LT(uploaded, assets.materials.size());

  // The game with every picture in, first (the game's state is the process's own: one game at
  // a time): a digest of each frame.
  std::vector<size_t> whole_frames;
  std::vector<uint8_t> pixels;
  {
    ScriptRun whole(
        [](const ScriptStart& s) {
          return std::make_unique<HeadlessGame>(s.width, s.height, s.seed);
        },
        "", [](const std::string&) {});
    PlayEveryScreen(whole, language,
                    [&] {
                      whole.Game().Render(pixels);
                      whole_frames.push_back(Digest(pixels));
                    });
  }
  ScriptRun held(
      [&](const ScriptStart& s) {
        return std::make_unique<HeadlessGame>(assets, HeadlessGame::SharedClips(), s.width,
                                              s.height, s.seed);
      },
      "", [](const std::string&) {});
  std::set<int> screens;
  size_t frame = 0;
  int held_frames = 0;
  bool shown_last = false;
  PlayEveryScreen(held, language, [&] {
    if (++frame % kFramesAPicture == 0) platform::Worker::RunSlices(0);
    ASSERT_TRUE(renderer.Upload(1));
    screens.insert(Game.GameMode);
    shown_last = window.Show(*held.Game().form().GLScene1);
    if (!shown_last) {
      ++held_frames;
      return;
    }
    ASSERT_LE(frame, whole_frames.size());
    window.Pixels(pixels);
    ASSERT_EQ(Digest(pixels), whole_frames[frame - 1])
        << "frame " << frame << ", screen " << int{Game.GameMode};
  });
  EXPECT_EQ(frame, whole_frames.size());
  EXPECT_EQ(screens, (std::set<int>{_gmNone, _gmTalmoren, _gmTitle, _gmSettings, _gmRecords,
                                    _gmSelect, _gmAsk, _gmPlay, _gmEnterName}));
  EXPECT_GT(held_frames, 0) << "no screen came before its pictures: the decoding was not held back";
  EXPECT_TRUE(shown_last) << "the last screen never showed";
  EXPECT_TRUE(assets.Loaded());
  EXPECT_TRUE(assets.LoadStatus()) << assets.LoadStatus().message();
}

TEST(FirstPictures, NoScreenShowsAPictureMissing) {
  for (const Language language : {Language::kRussian, Language::kEnglish}) {
    SCOPED_TRACE(CodeOfLanguage(language));
    NoScreenShowsAPictureMissing(language);
  }
}

}  // namespace
}  // namespace brumvik
