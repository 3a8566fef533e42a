// The game's desktop window (in the browser, the page's canvas): SDL video, vsync'd accelerated
// renderer, keyboard events and the frame loop, which the browser drives in the page. The window
// shows itself and presents its first frame at once; until the pictures are loaded it shows black
// and the game gets no frames. While the window is in the background the loop waits for events
// instead of spinning, yet still ticks the game a few times a second.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/host.h"
#include "platform/status.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_TouchFingerEvent;
union SDL_Event;

namespace platform {

class Assets;
class Gamepads;
class Renderer;

// Keys the window keeps for itself: F11 and Alt+Enter switch between the window and fullscreen.
// The game never sees them.
bool IsFullscreenKey(int sdl_scancode, int sdl_modifiers);

class SdlWindow : public Host {
 public:
  SdlWindow();
  ~SdlWindow() override;

  // Opens the window centred on the desktop with the description's caption, client size and
  // icon, and presents a first (black) frame. Fails when there is no display. The assets must
  // outlive the window, which frees their pixels once they are textures. `maximized`: the game
  // will call Maximize() as it starts, so a window manager is asked at once and answers while
  // the pictures load, rather than keeping the first picture waiting.
  Status Create(Assets& assets, bool maximized = false);
  // Runs the loop until Close() or the window is closed. Fails when a picture or the font
  // could not be loaded.
  Status Run(HostClient& client);

  // Called once, as the game starts: the first screen's pictures are in.
  std::function<void()> on_start;

  // In the page, also false while the page holds the game behind its waiting screen.
  bool IsActive() const override;
  void Maximize() override;
  int ClientWidth() const override;
  int ClientHeight() const override;
  int OuterHeight() const override;
  bool IsKeyDown(int virtual_key) const override;
  std::bitset<256> HeldKeys() const override;
  void Close() override { closing_ = true; }

  // Between the window and desktop fullscreen. The frame keeps the size the game laid it out
  // for, scaled with its aspect kept and bars where the screen's shape differs.
  void ToggleFullscreen();
  bool IsFullscreen() const { return fullscreen_; }

 private:
  // Keys go to the client; without one (while loading) only window events count.
  void Dispatch(HostClient* client, const SDL_Event& e, bool* exposed);
  // A finger's event to the game, numbered and placed in the frame.
  void Touch(HostClient& client, const SDL_TouchFingerEvent& touch, uint32_t type);
  // Shows black and makes textures until the first screen's pictures are in; fails on a
  // loading error.
  Status WaitForPictures();
  // A pass of that: true once the first screen's pictures are textures.
  Result<bool> LoadStep();
  // Makes textures of decoded pictures (`most` at most) and frees their pixels. True once the
  // first screen's pictures (and the font, when it shows text) are textures; the failure when
  // a picture or the font could not be had.
  Result<bool> TakePictures(size_t most);
  // A pass of the loop once the pictures are in: events, gamepads, the game's frame, the
  // drawing. False once the window is closing.
  bool Pass(HostClient& client);
#ifdef __EMSCRIPTEN__
  void BrowserPass();  // the page's loop: loading, then Pass
  HostClient* client_ = nullptr;
  bool loading_ = true;
  int undrawn_passes_ = 0;  // passes of the game before it first drew
#endif
  void PresentBlank();
  void PaceFrame(std::uint64_t frame_start);
  // Gives the window a maximised window's size and place (MaximizeNeedsSizing).
  void SizeAsMaximized();
  // Fullscreen by hand where no window manager answers the request, and back.
  void CoverScreen();
  void Uncover();
  // In fullscreen the pointer hides once the mouse has been still for a moment.
  void UpdatePointer();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_renderer_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  Assets* assets_ = nullptr;
  bool active_ = false;
  bool closing_ = false;
  bool vsync_ = false;            // presenting waits for the display
  std::uint64_t last_frame_ = 0;  // when the last frame started (performance counter)
  bool exposed_ = true;           // the window must be drawn again whether the game asks or not
  bool presented_ = false;        // the last pass presented a frame
  bool drawn_ = false;            // the game has drawn a frame
  bool all_taken_ = false;        // every picture and the font are textures
  Status failure_;                // why the loop ended, when a picture failed while playing
  std::unique_ptr<Gamepads> pads_;
  // The fingers on the screen by the game's numbers, and SDL's ids of them.
  bool finger_down_[PointerEvent::kFingers] = {};
  int64_t finger_ids_[PointerEvent::kFingers] = {};
  int opened_w_ = 0, opened_h_ = 0;  // the client size the window opened with
  bool maximize_asked_ = false;      // the window manager was asked to maximise at the opening
  bool fullscreen_ = false;
  bool covering_ = false;  // fullscreen by hand: the window covers the screen
  struct {
    int x = 0, y = 0, w = 0, h = 0;
  } before_cover_;
  bool pointer_hidden_ = false;
  std::uint32_t last_motion_ms_ = 0;
};

}  // namespace platform
