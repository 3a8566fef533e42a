// The game without a window: the caller says how big the screen is, which keys go down and up
// and whether the window has focus, and gives every frame its time; events reach the game
// through the same HostClient calls, in the same order, as from the desktop window. Frames
// are drawn on demand by SDL's software renderer with the same drawing code as the window.
#pragma once

#include <bitset>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/status.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace platform {

class Assets;
class Node;
class Renderer;

class HeadlessHost : public Host {
 public:
  // The window opens with the description's client size; Maximize() gives it the screen size.
  HeadlessHost(int client_width, int client_height, int screen_width, int screen_height)
      : client_w_(client_width),
        client_h_(client_height),
        screen_w_(screen_width),
        screen_h_(screen_height) {}

  // The game that receives the events and frames below.
  void Attach(HostClient* client) { client_ = client; }

  // A key or mouse button goes down and stays held. A keyboard key then sends its key-down
  // event and control character as the window does, and the character a US keyboard types
  // with it (shifted while Shift is held), as text input would; a mouse button is only held.
  void KeyDown(int virtual_key);
  // Released; a keyboard key sends its key-up event.
  void KeyUp(int virtual_key);
  // A character event alone.
  void Char(char16_t character);
  // The key-down or key-up event alone: neither what is held nor a character changes.
  void KeyDownEvent(int virtual_key);
  void KeyUpEvent(int virtual_key);
  // A pointer event as the window delivers it, with the point as the window gives it. A finger
  // goes down only while it is up, and moves or goes up only while it is down; anything else
  // is refused (false) and sends nothing.
  bool Pointer(const PointerEvent& event);
  // The lowest number of a finger that is up, as the window numbers a new touch; -1 when all
  // are down.
  int FreeFinger() const;
  // One frame of the given length.
  void Frame(double seconds);

  bool IsActive() const override { return active; }
  void Maximize() override {
    client_w_ = screen_w_;
    client_h_ = screen_h_;
    maximized = true;
  }
  int ClientWidth() const override { return client_w_; }
  int ClientHeight() const override { return client_h_; }
  int OuterHeight() const override { return client_h_ + frame_height; }
  bool IsKeyDown(int virtual_key) const override {
    return virtual_key > 0 && virtual_key < 256 && held[static_cast<size_t>(virtual_key)];
  }
  std::bitset<256> HeldKeys() const override { return held; }
  void Close() override { closed = true; }

  bool active = true;
  bool maximized = false;
  bool closed = false;
  int frame_height = 0;  // title bar and borders together; none unless a test gives some
  std::bitset<256> held;

 private:
  HostClient* client_ = nullptr;
  std::bitset<PointerEvent::kFingers> fingers_;  // down
  int client_w_, client_h_, screen_w_, screen_h_;
};

// The character a key types on a US keyboard, or 0 (control keys, arrows, function keys).
char16_t TypedCharacter(int virtual_key, bool shift);

// A software renderer's frame as a screen shows it: RGBA rows, every pixel opaque, into `out`
// (whose memory serves frame after frame). The surface is 32-bit RGBA.
void ScreenPixels(const SDL_Surface& surface, std::vector<uint8_t>& out);

// Draws a tree into memory with SDL's software renderer.
class Canvas {
 public:
  // Waits until the pictures are loaded and makes their textures; the pixels stay with the
  // assets, which other canvases may share.
  Canvas(int width, int height, const Assets& assets);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // Whether the canvas could be made and every picture turned into a texture.
  const Status& status() const { return status_; }
  int width() const { return width_; }
  int height() const { return height_; }

  void Draw(const Node& root);
  // The last drawn frame as RGBA rows.
  std::vector<uint8_t> Pixels() const;
  // The same into `out`, whose memory serves frame after frame.
  void Pixels(std::vector<uint8_t>& out) const;
  Status SavePng(const std::string& path) const;

 private:
  int width_, height_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  Status status_;
};

}  // namespace platform
