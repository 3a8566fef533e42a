/*
 * Turns material images and the font atlas into SDL textures and draws a node tree with them. Both
 * Upload overloads work through MakeMaterialTexture and MakeFontTexture, which skip what exists
 * and answer false for what is not ready. A failure is kept in failed_, and later Upload calls
 * return it at once. CanDraw and DrawNode walk the tree by the same rules, so CanDraw tells
 * beforehand whether Draw would leave a picture out.
 */
#include "platform/renderer.h"

#include <SDL.h>

namespace platform {

namespace {

Result<SDL_Texture*> MakeTexture(SDL_Renderer* r, const Image& image, bool blend) {
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                     image.width, image.height);
  if (!t) return Status::Error(SDL_GetError());
  // The pitch is in bytes, four to a pixel with no padding between rows: an image 256 wide has
  // 1024 bytes a row.
  SDL_UpdateTexture(t, nullptr, image.rgba.data(), image.width * 4);
  SDL_SetTextureBlendMode(t, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

// Clamps first, because converting a float beyond Uint8's range is undefined. Adding 0.5 rounds to
// nearest: 0.5 becomes 127.5 + 0.5 = 128.
Uint8 ToByte(float v) { return static_cast<Uint8>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255 + 0.5f); }

}  // namespace

// textures_ gets its one slot per material here and never grows, so the library must already hold
// all its materials, ready or not.
Renderer::Renderer(SDL_Renderer* sdl, const MaterialLibrary& materials, const Font& font)
    : sdl_(sdl), materials_(materials), font_(font), textures_(materials.size(), nullptr) {}

// Must run while sdl_ still exists: SDL_DestroyRenderer frees its textures itself, and these
// pointers would then dangle.
Renderer::~Renderer() {
  for (SDL_Texture* t : textures_)
    if (t) SDL_DestroyTexture(t);
  if (font_texture_) SDL_DestroyTexture(font_texture_);
}

Result<bool> Renderer::MakeMaterialTexture(size_t i) {
  if (textures_[i]) return true;
  if (!materials_.Ready(i)) return false;
  const Material& m = materials_.at(i);
  const Result<SDL_Texture*> made = MakeTexture(sdl_, m.image, m.transparent);
  if (!made) return failed_ = made.status().Prefixed("texture '" + m.name + "'");
  textures_[i] = *made;
  return true;
}

Result<bool> Renderer::MakeFontTexture() {
  if (font_texture_) return true;
  if (!font_.Loaded()) return false;
  const Result<SDL_Texture*> made = MakeTexture(sdl_, font_.atlas(), true);
  if (!made) return failed_ = made.status().Prefixed("font texture");
  font_texture_ = *made;
  return true;
}

Result<bool> Renderer::Upload(size_t most) {
  if (!failed_.ok()) return failed_;
  bool all = true;
  for (size_t i = 0; i < textures_.size(); ++i) {
    if (textures_[i]) continue;
    // A material that is not ready uses up none of `most`. With `most` 1, material 0 not ready and
    // 1 and 2 ready, 1 is made and 2 turns the answer to false.
    if (!materials_.Ready(i) || most == 0) {
      all = false;
      continue;
    }
    --most;
    if (const Result<bool> made = MakeMaterialTexture(i); !made) return made;
  }
  if (!font_texture_ && most == 0) return false;
  const Result<bool> font = MakeFontTexture();
  return font && *font ? Result<bool>(all) : font;
}

Result<bool> Renderer::Upload(const std::vector<size_t>& listed, bool font) {
  if (!failed_.ok()) return failed_;
  bool all = true;
  for (const size_t i : listed) {
    const Result<bool> made = MakeMaterialTexture(i);
    if (!made) return made;
    all = all && *made;
  }
  if (!font) return all;
  const Result<bool> font_made = MakeFontTexture();
  return font_made && *font_made ? Result<bool>(all) : font_made;
}

bool Renderer::CanDraw(const Node& node) const {
  if (!node.visible) return true;
  if (node.kind() == NodeKind::Sprite) {
    const auto& s = static_cast<const Sprite&>(node);
    // A sprite without a material holds nothing up, since it draws nothing anyway.
    if (s.material && !textures_[static_cast<size_t>(s.material->index)]) return false;
  } else if (node.kind() == NodeKind::Text && !font_texture_) {
    return false;
  }
  for (size_t i = 0; i < node.child_count(); ++i)
    if (!CanDraw(*node.child(i))) return false;
  return true;
}

void Renderer::Draw(const Node& root) {
  SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
  SDL_RenderClear(sdl_);
  DrawNode(root);
}

void Renderer::DrawNode(const Node& node) {
  if (!node.visible) return;
  if (node.kind() == NodeKind::Sprite) {
    const auto& s = static_cast<const Sprite&>(node);
    if (s.material && textures_[static_cast<size_t>(s.material->index)]) {
      // SDL wants the top-left corner: a 16 x 16 sprite centred at (100, 50) starts at (92, 42).
      const SDL_FRect dst{s.position.x - s.width / 2, s.position.y - s.height / 2, s.width,
                          s.height};
      // Our rotation turns counter-clockwise on screen; SDL's turns clockwise.
      SDL_RenderCopyExF(sdl_, textures_[s.material->index], nullptr, &dst, -s.rotation, nullptr,
                        SDL_FLIP_NONE);
    }
  } else if (node.kind() == NodeKind::Text && font_texture_) {
    const auto& t = static_cast<const Text&>(node);
    quads_.clear();
    LayoutText(font_, t, &quads_);
    // The colour stays set on the one atlas texture, so each text sets its own or would take the
    // last one's.
    SDL_SetTextureColorMod(font_texture_, ToByte(t.color.r), ToByte(t.color.g), ToByte(t.color.b));
    SDL_SetTextureAlphaMod(font_texture_, ToByte(t.color.a));
    for (const GlyphQuad& q : quads_) {
      const SDL_Rect src{q.glyph->atlas_x, q.glyph->atlas_y, q.glyph->width, q.glyph->height};
      const SDL_FRect dst{q.x, q.y, q.width, q.height};
      SDL_RenderCopyF(sdl_, font_texture_, &src, &dst);
    }
  }
  for (size_t i = 0; i < node.child_count(); ++i) DrawNode(*node.child(i));
}

}  // namespace platform
