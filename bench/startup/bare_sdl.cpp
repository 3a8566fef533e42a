// The yardstick for the start-up benchmark: the least an SDL2 program does to show a picture in
// a window like the game's. It opens a centred, resizable 1024 x 768 window with a caption, asks
// for an accelerated vsynced renderer (software if there is none), decodes one of the game's
// pictures with the game's own PNG decoder (SDL2 alone reads no PNG), makes it a texture, then
// draws it over the whole window and presents frames until the window is closed. Without vsync
// it sleeps out a 60 Hz frame, as the game does, so the N-th frame comes at about the same time
// in both programs.
//
// Usage: bare_sdl [PICTURE.png]   (the game's splash picture unless told)
#include <SDL.h>

#include <cstdio>
#include <string>

#include "build_paths.h"
#include "platform/image.h"

namespace {
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr Uint32 kFallbackFrameMs = 16;
}  // namespace

int main(int argc, char** argv) {
  const std::string picture =
      argc > 1 ? argv[1] : std::string(brumvik::build::kAssetsDir) + "/textures/talmoren.png";
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_sdl: cannot open a window: %s\n", SDL_GetError());
    return 1;
  }
  // Like the game: a window nobody can see is no yardstick.
  const std::string driver = SDL_GetCurrentVideoDriver();
  if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
    std::fprintf(stderr, "bare_sdl: cannot open a window: no display\n");
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("Bare SDL2", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        kWidth, kHeight, SDL_WINDOW_RESIZABLE);
  if (!window) {
    std::fprintf(stderr, "bare_sdl: cannot open a window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    std::fprintf(stderr, "bare_sdl: cannot draw in the window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_RendererInfo info{};
  const bool vsync =
      SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);

  auto image = platform::LoadPng(picture);
  if (!image) {
    std::fprintf(stderr, "bare_sdl: %s\n", image.message().c_str());
    return 1;
  }
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32,
                                           SDL_TEXTUREACCESS_STATIC, image->width, image->height);
  if (!texture || SDL_UpdateTexture(texture, nullptr, image->rgba.data(), image->width * 4) != 0) {
    std::fprintf(stderr, "bare_sdl: cannot make a texture of %s: %s\n", picture.c_str(),
                 SDL_GetError());
    return 1;
  }
  image->rgba = {};  // the texture has the pixels now, as the game frees them

  for (bool open = true; open;) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) open = false;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    if (!vsync) SDL_Delay(kFallbackFrameMs);
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
