// The yardstick for the start-up benchmark: the least an SDL2 program does to show a window like
// the game's. It opens a centred, resizable 1024 x 768 window with a caption, asks for an
// accelerated vsynced renderer (software if there is none), then clears and presents frames
// until the window is closed. Without vsync it sleeps out a 60 Hz frame, as the game does, so
// the N-th frame comes at about the same time in both programs.
#include <SDL.h>

#include <cstdio>
#include <string>

namespace {
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr Uint32 kFallbackFrameMs = 16;
}  // namespace

int main(int /*argc*/, char** /*argv*/) {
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

  for (bool open = true; open;) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) open = false;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    if (!vsync) SDL_Delay(kFallbackFrameMs);
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
