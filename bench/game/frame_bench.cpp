// How long start-up takes to the first drawn frame, and what one frame costs at 1920 x 1080, with
// the whole scene shown and in a busy race, each next to drawing the same textured rectangles
// with bare SDL calls.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

#include "app/headless_game.h"
#include "build_paths.h"
#include "core/constants.h"
#include "core/my_game.h"
#include "platform/assets.h"
#include "platform/font.h"
#include "platform/headless.h"
#include "platform/material_library.h"

using namespace brumvik;

namespace {

// Loading every asset, making the window's scene, the five counting frames, start-up, and the
// first frame drawn.
void BM_StartUpToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    auto assets = platform::LoadAssets(build::kAssetsDir, "scene.txt");
    if (!assets) {
      state.SkipWithError(assets.message().c_str());
      break;
    }
    HeadlessGame game(1024, 768, 1);
    game.Frames(6, 0.016);
    platform::Canvas canvas(1024, 768, **assets);
    canvas.Draw(*game.form().GLScene1);
    benchmark::DoNotOptimize(canvas.Pixels());
  }
}
BENCHMARK(BM_StartUpToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every screen shown at once, every sprite dressed and spread over the screen.
void ShowEverything(TForm1& form) {
  const platform::MaterialLibrary& lib = form.GLMaterialLibrary1;
  int n = 0;
  std::function<void(platform::Node*)> walk = [&](platform::Node* node) {
    node->visible = true;
    if (node->kind() == platform::NodeKind::Sprite && node->parent() != form.BKGround) {
      auto* s = static_cast<platform::Sprite*>(node);
      if (!s->material) s->material = &lib.at(static_cast<size_t>(n) % lib.size());
      s->position = {static_cast<float>((n * 331) % 1920), static_cast<float>((n * 197) % 1080)};
      s->width = 160 + (n % 5) * 40;
      s->height = 120 + (n % 3) * 40;
      s->rotation = static_cast<float>(n % 4) * 15;
    }
    if (node->kind() == platform::NodeKind::Text)
      static_cast<platform::Text*>(node)->text = "Игрок 1\n900";
    ++n;
    for (size_t i = 0; i < node->child_count(); ++i) walk(node->child(i));
  };
  walk(form.GLScene1.get());
}

void BM_FrameWholeScene1080p(benchmark::State& state) {
  HeadlessGame game(1920, 1080, 1);
  game.Frames(6, 0.016);
  ShowEverything(game.form());
  for (auto _ : state) {
    game.Frame(0.016);
    game.Draw();
  }
}
BENCHMARK(BM_FrameWholeScene1080p)->Unit(benchmark::kMillisecond);

// One textured rectangle as our renderer draws it: a sprite's picture, or one glyph of the font
// atlas tinted with its text's colour.
struct BareRect {
  int material;  // -1: the font atlas
  SDL_Rect src;  // glyphs only: the glyph's place in the atlas
  SDL_FRect dst;
  double angle;
  SDL_Color tint;
};

// What our renderer draws of a tree, in its order: every shown sprite with a picture and, when
// asked, every glyph of every shown text. A hidden node hides its whole subtree.
std::vector<BareRect> CollectDrawn(const platform::Node& root, const platform::Font& font,
                                   bool with_texts) {
  std::vector<BareRect> rects;
  std::vector<platform::GlyphQuad> quads;
  std::function<void(const platform::Node&)> collect = [&](const platform::Node& node) {
    if (!node.visible) return;
    if (node.kind() == platform::NodeKind::Sprite) {
      const auto& s = static_cast<const platform::Sprite&>(node);
      if (s.material)
        rects.push_back(
            {s.material->index,
             {},
             {s.position.x - s.width / 2, s.position.y - s.height / 2, s.width, s.height},
             -s.rotation,
             {255, 255, 255, 255}});
    } else if (node.kind() == platform::NodeKind::Text && with_texts) {
      const auto& t = static_cast<const platform::Text&>(node);
      const auto byte = [](float v) {
        return static_cast<Uint8>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255 + 0.5f);
      };
      quads.clear();
      platform::LayoutText(font, t, &quads);
      for (const platform::GlyphQuad& q : quads)
        rects.push_back({-1,
                         {q.glyph->atlas_x, q.glyph->atlas_y, q.glyph->width, q.glyph->height},
                         {q.x, q.y, q.width, q.height},
                         0,
                         {byte(t.color.r), byte(t.color.g), byte(t.color.b), byte(t.color.a)}});
    }
    for (size_t i = 0; i < node.child_count(); ++i) collect(*node.child(i));
  };
  collect(root);
  return rects;
}

// SDL's software renderer on a surface of its own, with a texture of every picture and of the
// font atlas made just as our renderer makes them.
class BareSdl {
 public:
  BareSdl(int width, int height, const platform::MaterialLibrary& lib, const platform::Font& font)
      : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888)),
        r_(SDL_CreateSoftwareRenderer(surface_)) {
    for (size_t i = 0; i < lib.size(); ++i)
      textures_.push_back(MakeTexture(lib.at(i).image, lib.at(i).transparent));
    font_ = MakeTexture(font.atlas(), true);
  }
  ~BareSdl() {
    for (SDL_Texture* t : textures_) SDL_DestroyTexture(t);
    SDL_DestroyTexture(font_);
    SDL_DestroyRenderer(r_);
    SDL_FreeSurface(surface_);
  }
  BareSdl(const BareSdl&) = delete;
  BareSdl& operator=(const BareSdl&) = delete;

  // Clears to black, draws the rectangles in order and presents.
  void Draw(const std::vector<BareRect>& rects) {
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
    SDL_RenderClear(r_);
    const BareRect* tinted = nullptr;  // the glyph whose tint the atlas carries
    for (const BareRect& rect : rects) {
      if (rect.material >= 0) {
        SDL_RenderCopyExF(r_, textures_[static_cast<size_t>(rect.material)], nullptr, &rect.dst,
                          rect.angle, nullptr, SDL_FLIP_NONE);
        continue;
      }
      if (!tinted || std::memcmp(&tinted->tint, &rect.tint, sizeof rect.tint) != 0) {
        SDL_SetTextureColorMod(font_, rect.tint.r, rect.tint.g, rect.tint.b);
        SDL_SetTextureAlphaMod(font_, rect.tint.a);
      }
      tinted = &rect;
      SDL_RenderCopyF(r_, font_, &rect.src, &rect.dst);
    }
    SDL_RenderPresent(r_);
  }

  // The frame's pixels as RGBA rows, opaque, as the game hands its frames out.
  std::vector<uint8_t> Pixels() const {
    const size_t row = static_cast<size_t>(surface_->w) * 4;
    std::vector<uint8_t> out(row * static_cast<size_t>(surface_->h));
    for (int y = 0; y < surface_->h; ++y)
      std::memcpy(out.data() + row * static_cast<size_t>(y),
                  static_cast<const uint8_t*>(surface_->pixels) +
                      static_cast<size_t>(y) * static_cast<size_t>(surface_->pitch),
                  row);
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
    return out;
  }

  const void* surface_pixels() const { return surface_->pixels; }

 private:
  SDL_Texture* MakeTexture(const platform::Image& img, bool blend) {
    SDL_Texture* t = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                       img.width, img.height);
    SDL_UpdateTexture(t, nullptr, img.rgba.data(), img.width * 4);
    SDL_SetTextureBlendMode(t, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
  }

  SDL_Surface* surface_;
  SDL_Renderer* r_;
  std::vector<SDL_Texture*> textures_;  // by material index
  SDL_Texture* font_;
};

// The same sprites drawn straight with SDL: the floor our scene walk and renderer stand on.
void BM_BareSdlSameRects1080p(benchmark::State& state) {
  HeadlessGame game(1920, 1080, 1);
  game.Frames(6, 0.016);
  ShowEverything(game.form());
  const std::vector<BareRect> rects =
      CollectDrawn(*game.form().GLScene1, game.form().WinFont, /*with_texts=*/false);
  BareSdl bare(1920, 1080, game.form().GLMaterialLibrary1, game.form().WinFont);
  for (auto _ : state) {
    bare.Draw(rects);
    benchmark::DoNotOptimize(bare.surface_pixels());
  }
  state.counters["sprites"] = static_cast<double>(rects.size());
}
BENCHMARK(BM_BareSdlSameRects1080p)->Unit(benchmark::kMillisecond);

// A race in full swing: the car hopping with the jump key held, two or three rocks, the houses,
// trees and flowers along the road, and fruit floating above it.

// The race's sprites on screen, by family.
struct RaceCounts {
  int rocks = 0;
  int houses = 0;  // anything along the road: houses, trees, flowers, a man
  int bonuses = 0;
};

bool OnScreen(const TForm1& form, const platform::Sprite& s) {
  const float W = static_cast<float>(form.GLSceneViewer1.Width);
  const float H = static_cast<float>(form.GLSceneViewer1.Height);
  return s.IsShown() && s.position.x + s.width / 2 > 0 && s.position.x - s.width / 2 < W &&
         s.position.y + s.height / 2 > 0 && s.position.y - s.height / 2 < H;
}

RaceCounts CountRace(const TForm1& form) {
  const TPlayObject& p = Game.PlayObject;
  RaceCounts c;
  for (int i = 1; i <= 3; ++i) c.rocks += p.Rocks.InUse[i] && OnScreen(form, p.Rocks.Sprite(i));
  for (int i = 1; i <= 6; ++i) c.houses += p.Domiki.InUse[i] && OnScreen(form, p.Domiki.Sprite(i));
  for (const TBonus* b : p.Bonuses.Live()) c.bonuses += OnScreen(form, *b);
  return c;
}

bool Busy(const TForm1& form) {
  const RaceCounts c = CountRace(form);
  return Game.GameMode == _gmPlay && Game.PlayMode == _pmPlay && Game.PlayObject.inJump &&
         c.rocks >= 2 && c.houses >= 1 && c.bonuses >= 1;
}

// A new race with the green car and rocks. Every collision circle is made a point, so the car
// drives through the rocks instead of crashing (two points never meet) and catches fruit only
// by passing over its centre; everything else runs as in play.
void EnterRace(HeadlessGame& game) {
  Game.SelectObject.SelectIndex = 0;
  WithRocks = true;
  Game.SetScene(game.form().ScenePlay);
  for (TCollisionCircle& c : Game.PlayObject.CarCollisionCircles) c.Radius = 0;
  for (TCollisionCircle& c : Game.PlayObject.RocksCollisionCircle) c.Radius = 0;
}

// Drives on until the race is busy; a race that has ended, or is too near the flag for new
// rocks and fruit, starts over. False when the race never got busy.
bool DriveUntilBusy(HeadlessGame& game) {
  TForm1& form = game.form();
  const TPlayObject& p = Game.PlayObject;
  const float near_flag = 2.0f * static_cast<float>(form.GLSceneViewer1.Width);
  for (int frames = 0; !Busy(form); ++frames) {
    if (frames == 20000) return false;
    if (Game.GameMode != _gmPlay || (Game.PlayMode != _pmPlay && Game.PlayMode != _pmAppear) ||
        p.DistanceToPass - p.DistancePassed < near_flag)
      EnterRace(game);
    game.Frame(0.016);
  }
  return true;
}

// Past start-up, into a busy race, the jump key held.
bool StartBusyRace(HeadlessGame& game) {
  game.Frames(6, 0.016);
  game.Hold(VK_SPACE);
  EnterRace(game);
  return DriveUntilBusy(game);
}

// Frames of a busy race, each moved on and drawn. When a frame leaves the race less busy
// (a rock gone past the left edge, the flag near), the race drives on untimed till it is busy
// again. The counters are what the timed frames showed, on average.
void BM_RaceFrame1080p(benchmark::State& state) {
  HeadlessGame game(1920, 1080, 1);
  if (!StartBusyRace(game)) {
    state.SkipWithError("the race never got busy");
    return;
  }
  RaceCounts shown;
  for (auto _ : state) {
    // The game's frame, drawn into memory as the bare calls below draw; the sound is mixed
    // untimed, as a sound card's thread would mix it beside the game.
    game.GameFrame(0.016);
    game.Draw();
    state.PauseTiming();
    game.MixToClock();
    const RaceCounts c = CountRace(game.form());
    shown.rocks += c.rocks;
    shown.houses += c.houses;
    shown.bonuses += c.bonuses;
    // A race left less busy drives on untimed till it is busy again.
    const bool busy = Busy(game.form()) || DriveUntilBusy(game);
    state.ResumeTiming();
    if (!busy) {
      state.SkipWithError("the race never got busy again");
      break;
    }
  }
  const auto average = [](int sum) {
    return benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
  };
  state.counters["rocks"] = average(shown.rocks);
  state.counters["houses"] = average(shown.houses);
  state.counters["bonuses"] = average(shown.bonuses);
}
BENCHMARK(BM_RaceFrame1080p)->Unit(benchmark::kMillisecond);

// One busy race frame drawn straight with SDL: the same sprites and glyphs, in the same order.
// The bare frame is first checked to match the game's own drawing of it pixel for pixel.
void BM_BareSdlRaceRects1080p(benchmark::State& state) {
  HeadlessGame game(1920, 1080, 1);
  if (!StartBusyRace(game)) {
    state.SkipWithError("the race never got busy");
    return;
  }
  TForm1& form = game.form();
  const std::vector<BareRect> rects =
      CollectDrawn(*form.GLScene1, form.WinFont, /*with_texts=*/true);
  BareSdl bare(1920, 1080, form.GLMaterialLibrary1, form.WinFont);
  bare.Draw(rects);
  if (bare.Pixels() != game.Render()) {
    state.SkipWithError("the bare frame differs from the game's");
    return;
  }
  for (auto _ : state) {
    bare.Draw(rects);
    benchmark::DoNotOptimize(bare.surface_pixels());
  }
  const RaceCounts c = CountRace(form);
  const auto glyphs =
      std::count_if(rects.begin(), rects.end(), [](const BareRect& r) { return r.material < 0; });
  state.counters["sprites"] = static_cast<double>(rects.size()) - static_cast<double>(glyphs);
  state.counters["glyphs"] = static_cast<double>(glyphs);
  state.counters["rocks"] = c.rocks;
  state.counters["houses"] = c.houses;
  state.counters["bonuses"] = c.bonuses;
}
BENCHMARK(BM_BareSdlRaceRects1080p)->Unit(benchmark::kMillisecond);

// The two above side by side on the very same frames: each iteration moves the race on and
// draws it (timed as the game), then draws the sprites and glyphs of that same frame with bare
// SDL calls (timed as bare); the sound is mixed untimed, as a sound card's thread would mix it.
// The iteration time is the game's; the counters give both means, their ratio and the race's
// own update, so a race that happens to be busier in some frames weighs on both alike.
void BM_RaceFrameSideBySide1080p(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  HeadlessGame game(1920, 1080, 1);
  if (!StartBusyRace(game)) {
    state.SkipWithError("the race never got busy");
    return;
  }
  TForm1& form = game.form();
  // The game's canvas is made before the bare one, as the game's window and renderer come
  // before anything else; made after it, in this process the game's frames ran a third slower
  // and the bare ones up to half again as slow, from where their memory landed.
  game.Draw();
  BareSdl bare(1920, 1080, form.GLMaterialLibrary1, form.WinFont);
  double game_seconds = 0, bare_seconds = 0, update_seconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    game.GameFrame(0.016);
    const auto tm = Clock::now();
    game.Draw();
    const auto t1 = Clock::now();
    update_seconds += std::chrono::duration<double>(tm - t0).count();
    const std::vector<BareRect> rects =
        CollectDrawn(*form.GLScene1, form.WinFont, /*with_texts=*/true);
    const auto t2 = Clock::now();
    bare.Draw(rects);
    benchmark::DoNotOptimize(bare.surface_pixels());
    const auto t3 = Clock::now();
    const double g = std::chrono::duration<double>(t1 - t0).count();
    game_seconds += g;
    bare_seconds += std::chrono::duration<double>(t3 - t2).count();
    state.SetIterationTime(g);
    game.MixToClock();
    if (!Busy(form) && !DriveUntilBusy(game)) {
      state.SkipWithError("the race never got busy again");
      break;
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["game_ms"] = game_seconds / n * 1e3;
  state.counters["bare_ms"] = bare_seconds / n * 1e3;
  state.counters["game/bare"] = game_seconds / bare_seconds;
  state.counters["update_ms"] = update_seconds / n * 1e3;
}
BENCHMARK(BM_RaceFrameSideBySide1080p)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
