#include "platform/headless.h"

#include <SDL.h>

#include <cstring>

#include "platform/image.h"
#include "platform/renderer.h"

namespace platform {

Canvas::Canvas(int width, int height, const Assets& assets) : width_(width), height_(height) {
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
  if (surface_) sdl_ = SDL_CreateSoftwareRenderer(surface_);
  if (!sdl_) {
    error_ = std::string("cannot make a software renderer: ") + SDL_GetError();
    return;
  }
  renderer_ = std::make_unique<Renderer>(sdl_, assets);
  renderer_->ok(&error_);
}

Canvas::~Canvas() {
  renderer_.reset();
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (surface_) SDL_FreeSurface(surface_);
}

bool Canvas::ok(std::string* error) const {
  if (error_.empty()) return true;
  *error = error_;
  return false;
}

void Canvas::Draw(const Node& root) {
  if (!renderer_) return;
  renderer_->Draw(root);
  SDL_RenderPresent(sdl_);
}

std::vector<uint8_t> Canvas::Pixels() const {
  std::vector<uint8_t> out(static_cast<size_t>(width_) * height_ * 4);
  if (!surface_) return out;
  for (int y = 0; y < height_; ++y) {
    std::memcpy(
        out.data() + static_cast<size_t>(y) * width_ * 4,
        static_cast<const uint8_t*>(surface_->pixels) + static_cast<size_t>(y) * surface_->pitch,
        static_cast<size_t>(width_) * 4);
  }
  for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;  // a screen has no transparency
  return out;
}

bool Canvas::SavePng(const std::string& path, std::string* error) const {
  const std::vector<uint8_t> pixels = Pixels();
  return platform::SavePng(path, width_, height_, pixels.data(), error);
}

}  // namespace platform
