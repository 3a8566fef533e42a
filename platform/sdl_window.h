// The game's desktop window: SDL video, vsync'd accelerated renderer, keyboard events and the
// frame loop. The window shows itself and presents its first frame at once; until the pictures
// are loaded it shows black and the game gets no frames. While the window is in the background
// the loop waits for events instead of spinning, yet still ticks the game a few times a second.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/host.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace platform {

class Assets;
class Renderer;

class SdlWindow : public Host {
 public:
  SdlWindow();
  ~SdlWindow() override;

  // Opens the window centred on the desktop with the description's caption, client size and
  // icon, and presents a first (black) frame. False with a message when there is no display.
  // The assets must outlive the window, which frees their pixels once they are textures.
  bool Create(Assets& assets, std::string* error);
  // Runs the loop until Close() or the window is closed. False with a message when a picture
  // or the font could not be loaded.
  bool Run(HostClient& client, std::string* error);

  bool IsActive() const override { return active_; }
  void Maximize() override;
  int ClientWidth() const override;
  int ClientHeight() const override;
  int OuterHeight() const override;
  bool IsKeyDown(int virtual_key) const override;
  void Close() override { closing_ = true; }

 private:
  // Keys go to the client; without one (while loading) only window events count.
  void Dispatch(HostClient* client, const SDL_Event& e, bool* exposed);
  // Shows black and makes textures until every picture is in; false on a loading error.
  bool WaitForPictures(std::string* error);
  void PresentBlank();
  void PaceFrame(std::uint64_t frame_start);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_renderer_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  Assets* assets_ = nullptr;
  bool active_ = false;
  bool closing_ = false;
  bool vsync_ = false;  // presenting waits for the display
};

}  // namespace platform
