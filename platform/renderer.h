// Draws a scene tree with SDL's 2D renderer: the window's accelerated one or a software one
// for headless frames. It keeps textures, never game state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/material_library.h"
#include "platform/scene.h"
#include "platform/status.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

class Renderer {
 public:
  // Textures are made by Upload, as the pictures become ready.
  Renderer(SDL_Renderer* sdl, const MaterialLibrary& materials, const Font& font);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Makes a texture of every material that is ready and has none yet, and of the font atlas
  // once the font is loaded (of `most` of them at most). Whether every texture is made (false
  // while some picture is not ready yet), or the failure when a texture could not be made; a
  // failure stays one.
  Result<bool> Upload(size_t most = SIZE_MAX);
  // The same for the listed materials alone, and the font when `font`: a first screen's
  // pictures, before any other. Whether those are all textures.
  Result<bool> Upload(const std::vector<size_t>& listed, bool font);
  bool Uploaded(size_t material) const { return textures_[material] != nullptr; }
  bool FontUploaded() const { return font_texture_ != nullptr; }
  // Whether every shown sprite's picture and, when text shows, the font are textures: a frame
  // drawn before then would miss a picture.
  bool CanDraw(const Node& root) const;

  // Clears to black and draws every shown node depth-first in tree order; a sprite whose
  // texture is not made yet draws nothing.
  void Draw(const Node& root);

 private:
  // A texture of the material, or of the font atlas, when it is ready and has none yet: whether
  // it has one, or the failure (which stays).
  Result<bool> MakeMaterialTexture(size_t material);
  Result<bool> MakeFontTexture();
  void DrawNode(const Node& node);

  SDL_Renderer* sdl_;
  const MaterialLibrary& materials_;
  const Font& font_;
  std::vector<SDL_Texture*> textures_;  // by material index
  SDL_Texture* font_texture_ = nullptr;
  std::vector<GlyphQuad> quads_;  // reused every frame
  Status failed_;
};

}  // namespace platform
