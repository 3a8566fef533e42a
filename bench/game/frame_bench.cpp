// How long start-up takes to the first drawn frame, and what one frame costs at 1920 x 1080 with
// the whole scene shown, next to drawing the same textured rectangles with bare SDL calls.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <functional>

#include "game/headless_game.h"
#include "platform/assets.h"
#include "platform/headless.h"

namespace {

// Loading every asset, making the window's scene, the five counting frames, start-up, and the
// first frame drawn.
void BM_StartUpToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    std::string error;
    auto assets = platform::LoadAssets(BRUMVIK_ASSETS_DIR, "scene.txt", &error);
    if (!assets) state.SkipWithError(error.c_str());
    HeadlessGame game(1024, 768, 1);
    game.Frames(6, 0.016);
    platform::Canvas canvas(1024, 768, *assets);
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
    benchmark::DoNotOptimize(game.Render());
  }
}
BENCHMARK(BM_FrameWholeScene1080p)->Unit(benchmark::kMillisecond);

// The same sprites drawn straight with SDL: the floor our scene walk and renderer stand on.
void BM_BareSdlSameRects1080p(benchmark::State& state) {
  HeadlessGame game(1920, 1080, 1);
  game.Frames(6, 0.016);
  ShowEverything(game.form());
  struct Rect {
    int material;
    SDL_FRect dst;
    double angle;
  };
  std::vector<Rect> rects;
  std::function<void(const platform::Node*)> collect = [&](const platform::Node* node) {
    if (node->kind() == platform::NodeKind::Sprite) {
      const auto* s = static_cast<const platform::Sprite*>(node);
      if (s->material)
        rects.push_back(
            {s->material->index,
             {s->position.x - s->width / 2, s->position.y - s->height / 2, s->width, s->height},
             -s->rotation});
    }
    for (size_t i = 0; i < node->child_count(); ++i) collect(node->child(i));
  };
  collect(game.form().GLScene1.get());

  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_ABGR8888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  const platform::MaterialLibrary& lib = game.form().GLMaterialLibrary1;
  std::vector<SDL_Texture*> textures;
  for (size_t i = 0; i < lib.size(); ++i) {
    const platform::Image& img = lib.at(i).image;
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                       img.width, img.height);
    SDL_UpdateTexture(t, nullptr, img.rgba.data(), img.width * 4);
    SDL_SetTextureBlendMode(t, lib.at(i).transparent ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    textures.push_back(t);
  }
  for (auto _ : state) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (const Rect& rect : rects)
      SDL_RenderCopyExF(r, textures[rect.material], nullptr, &rect.dst, rect.angle, nullptr,
                        SDL_FLIP_NONE);
    SDL_RenderPresent(r);
    benchmark::DoNotOptimize(surface->pixels);
  }
  state.counters["sprites"] = static_cast<double>(rects.size());
  for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(surface);
}
BENCHMARK(BM_BareSdlSameRects1080p)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
