// The game's desktop window: SDL video, vsync'd accelerated renderer, keyboard events and the
// frame loop. While the window is in the background the loop waits for events instead of
// spinning, yet still ticks the game a few times a second.
#pragma once

#include <memory>
#include <string>

#include "platform/assets.h"
#include "platform/host.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace platform {

class Renderer;

class SdlWindow : public Host {
 public:
  SdlWindow();
  ~SdlWindow() override;

  // Opens the window centred on the desktop with the description's caption, client size and
  // icon. False with a message when there is no display.
  bool Create(const Assets& assets, std::string* error);
  // Runs the loop until Close() or the window is closed.
  void Run(HostClient& client);

  bool IsActive() const override { return active_; }
  void Maximize() override;
  int ClientWidth() const override;
  int ClientHeight() const override;
  bool IsKeyDown(int virtual_key) const override;
  void Close() override { closing_ = true; }

 private:
  void Dispatch(HostClient& client, const SDL_Event& e, bool* exposed);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_renderer_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  bool active_ = true;
  bool closing_ = false;
  bool vsync_ = false;  // presenting waits for the display
};

}  // namespace platform
