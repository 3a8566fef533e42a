// The game without a window: the caller says how big the screen is, which keys are held and
// whether the window has focus; frames are drawn on demand by SDL's software renderer with the
// same drawing code as the window.
#pragma once

#include <bitset>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/host.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace platform {

class Renderer;

class HeadlessHost : public Host {
 public:
  // The window opens with the description's client size; Maximize() gives it the screen size.
  HeadlessHost(int client_width, int client_height, int screen_width, int screen_height)
      : client_w_(client_width),
        client_h_(client_height),
        screen_w_(screen_width),
        screen_h_(screen_height) {}

  bool IsActive() const override { return active; }
  void Maximize() override {
    client_w_ = screen_w_;
    client_h_ = screen_h_;
    maximized = true;
  }
  int ClientWidth() const override { return client_w_; }
  int ClientHeight() const override { return client_h_; }
  bool IsKeyDown(int virtual_key) const override {
    return virtual_key > 0 && virtual_key < 256 && held[static_cast<size_t>(virtual_key)];
  }
  void Close() override { closed = true; }

  bool active = true;
  bool maximized = false;
  bool closed = false;
  std::bitset<256> held;

 private:
  int client_w_, client_h_, screen_w_, screen_h_;
};

// Draws a tree into memory with SDL's software renderer.
class Canvas {
 public:
  Canvas(int width, int height, const Assets& assets);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  bool ok(std::string* error) const;
  int width() const { return width_; }
  int height() const { return height_; }

  void Draw(const Node& root);
  // The last drawn frame as RGBA rows.
  std::vector<uint8_t> Pixels() const;
  bool SavePng(const std::string& path, std::string* error) const;

 private:
  int width_, height_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  std::string error_;
};

}  // namespace platform
