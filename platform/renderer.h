// Draws a scene tree with SDL's 2D renderer: the window's accelerated one or a software one
// for headless frames. It keeps textures, never game state.
#pragma once

#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/font.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

class Renderer {
 public:
  // Makes a texture of every material and the font atlas on this SDL renderer.
  Renderer(SDL_Renderer* sdl, const Assets& assets);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // False with a message when a texture could not be made.
  bool ok(std::string* error) const;

  // Clears to black and draws every shown node depth-first in tree order.
  void Draw(const Node& root);

 private:
  void DrawNode(const Node& node);

  SDL_Renderer* sdl_;
  const Assets& assets_;
  std::vector<SDL_Texture*> textures_;  // by material index
  SDL_Texture* font_texture_ = nullptr;
  std::vector<GlyphQuad> quads_;  // reused every frame
  std::string error_;
};

}  // namespace platform
