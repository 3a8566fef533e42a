// The bare SDL2 page the game's page is measured against: a 1024x768 canvas with an accelerated,
// vsynced renderer, cleared to the sky's colour and presented each frame the browser draws. It
// tells the page when it has presented its first frame.
#include <SDL.h>
#include <emscripten.h>

static SDL_Renderer* renderer;
static int frames;

static void Frame(void) {
  SDL_SetRenderDrawColor(renderer, 165, 216, 246, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  if (++frames == 1) EM_ASM({ window.bareFirstFrame = performance.now(); });
}

int main(void) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        1024, 768, SDL_WINDOW_RESIZABLE);
  renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) return 1;
  emscripten_set_main_loop(Frame, 0, 1);
  return 0;
}
