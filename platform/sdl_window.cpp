#include "platform/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/assets.h"
#include "platform/console.h"
#include "platform/gamepad.h"
#include "platform/keys.h"
#include "platform/renderer.h"
#include "platform/window_manager.h"
#include "platform/worker.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

namespace platform {

namespace {
// Ticks per second while in the background: 4 (not in the browser, which runs no frames then).
[[maybe_unused]] constexpr Uint32 kBackgroundWaitMs = 250;
constexpr Uint32 kMaximizeWaitMs = 500;
constexpr double kFallbackFrameSeconds = 1.0 / 60;  // pacing when the display cannot
constexpr Uint32 kPointerRestMs = 2000;  // a still mouse hides its pointer in fullscreen after
// Where background work runs in slices between frames: the time given to it each frame, more
// while the first screen's pictures load behind a black window (in the page, behind its waiting
// screen) than while the game runs. Nothing else waits for the frame then, and a browser whose
// graphics are busy gives a page its next frame only a tenth of a second or more later: those
// pictures decode in as few frames as their fetches allow.
constexpr double kLoadingSliceSeconds = 0.05;
#ifdef __EMSCRIPTEN__
constexpr double kPlayingSliceSeconds = 0.004;
// A game that has drawn nothing after this many frames is waiting for pictures: they load on.
constexpr int kUndrawnPassesAtMost = 30;
// The game's start-up counts frames, not time: five that only count and the sixth that sets up
// the first screen (app/application.cpp). Those follow each other at once in the browser frame
// the first screen's pictures came in, as they do on the desktop, rather than one to a browser
// frame: a game the player has already let go then draws its first picture in that frame.
constexpr int kStartPassesAtOnce = 6;
#endif

#ifdef __EMSCRIPTEN__
// In the page the canvas draws in the screen's own pixels (a phone has 2 or 3 to a CSS pixel), so
// the frame is sharp; the window's size, which the frame is laid out for, stays in CSS pixels.
constexpr Uint32 kPixelFlags = SDL_WINDOW_ALLOW_HIGHDPI;
#else
constexpr Uint32 kPixelFlags = 0;
#endif

#ifdef __EMSCRIPTEN__
// The size the canvas is shown at, in CSS pixels: in the page, the window's size once maximised.
bool CanvasShownSize(int* w, int* h) {
  double shown_w = 0, shown_h = 0;
  if (emscripten_get_element_css_size("#canvas", &shown_w, &shown_h) != EMSCRIPTEN_RESULT_SUCCESS ||
      shown_w < 1 || shown_h < 1)
    return false;
  *w = static_cast<int>(shown_w);
  *h = static_cast<int>(shown_h);
  return true;
}
#endif

// The size the frame is laid out for: the window's drawing pixels, in the page its CSS pixels.
void LayoutSize(SDL_Window* window, SDL_Renderer* renderer, int* w, int* h) {
#ifdef __EMSCRIPTEN__
  (void)renderer;
  SDL_GetWindowSize(window, w, h);
#else
  (void)window;
  SDL_GetRendererOutputSize(renderer, w, h);
#endif
}

}  // namespace

#ifdef __EMSCRIPTEN__
namespace {
bool page_holds_game = false;
}  // namespace

// The page starts the game as soon as its files are in, behind the splash picture it shows until
// the player's first click or key (browsers start sound only then), and holds it there like a
// window in the background: the game loads and sets up, and plays from the gesture on.
extern "C" EMSCRIPTEN_KEEPALIVE void brumvik_hold(int hold) { page_holds_game = hold != 0; }
#endif

bool SdlWindow::IsActive() const {
#ifdef __EMSCRIPTEN__
  if (page_holds_game) return false;
#endif
  return active_;
}

bool IsFullscreenKey(int sdl_scancode, int sdl_modifiers) {
  if (sdl_scancode == SDL_SCANCODE_F11) return true;
  const bool alt = sdl_modifiers & KMOD_ALT;
  return alt && (sdl_scancode == SDL_SCANCODE_RETURN || sdl_scancode == SDL_SCANCODE_KP_ENTER);
}

SdlWindow::SdlWindow() = default;

SdlWindow::~SdlWindow() {
  pads_.reset();
  renderer_.reset();
  if (sdl_renderer_) SDL_DestroyRenderer(sdl_renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Status SdlWindow::Create(Assets& assets, bool maximized) {
  assets_ = &assets;
  // A touch reaches the game as a finger only, not also as the mouse: a finger held on the
  // screen must not hold the left button too.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return Status::Error(std::string("cannot open a window: ") + SDL_GetError());
  }
  // SDL falls back to an invisible window when there is no display; a game nobody can see is
  // no use unless that was asked for.
  const std::string driver = SDL_GetCurrentVideoDriver();
  if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
    return Status::Error("cannot open a window: no display (is DISPLAY or WAYLAND_DISPLAY set?)");
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  const auto& w = assets.description.window;
  int open_w = w.width, open_h = w.height;
#ifdef __EMSCRIPTEN__
  // In the page the window opens at the size start-up gives it (Maximize), the size the canvas
  // is shown at: its pixels are sized once, as the page sized them for the context it made, and
  // not again just before the first picture (each time a wait for the browser's GPU process).
  CanvasShownSize(&open_w, &open_h);
#endif
  window_ =
      SDL_CreateWindow(w.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, open_w,
                       open_h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | kPixelFlags);
  if (!window_) {
    return Status::Error(std::string("cannot open a window: ") + SDL_GetError());
  }
  SDL_GetWindowSize(window_, &opened_w_, &opened_h_);
  // Asked before the window shows, the window manager maps it maximised. (Where the size must be
  // set by hand, Maximize() does that as the game starts.)
  if (maximized && MaximizeIsAnswered(window_) && !MaximizeNeedsSizing()) {
    SDL_MaximizeWindow(window_);
    maximize_asked_ = true;
  }
  const Image& icon = assets.icon;
  if (!icon.rgba.empty()) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon.rgba.data()),
                                                        icon.width, icon.height, 32, icon.width * 4,
                                                        SDL_PIXELFORMAT_ABGR8888);
    if (s) {
      SDL_SetWindowIcon(window_, s);
      SDL_FreeSurface(s);
    }
    assets.icon = {};
  }
  sdl_renderer_ =
      SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!sdl_renderer_) sdl_renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!sdl_renderer_) {
    return Status::Error(std::string("cannot draw in the window: ") + SDL_GetError());
  }
  SDL_RendererInfo info;
  vsync_ =
      SDL_GetRendererInfo(sdl_renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
  renderer_ = std::make_unique<Renderer>(sdl_renderer_, assets.materials, assets.font);
  pads_ = std::make_unique<Gamepads>();
  SDL_ShowWindow(window_);
  SDL_StartTextInput();
  active_ = SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS;
#ifndef __EMSCRIPTEN__
  PresentBlank();  // (in the page, behind its waiting screen, the canvas is black already)
#endif
  return {};
}

void SdlWindow::PresentBlank() {
  SDL_SetRenderDrawColor(sdl_renderer_, 0, 0, 0, 255);
  SDL_RenderClear(sdl_renderer_);
  SDL_RenderPresent(sdl_renderer_);
}

Status SdlWindow::WaitForPictures() {
  while (!closing_) {
    const Uint64 start = SDL_GetPerformanceCounter();
    const Result<bool> loaded = LoadStep();
    if (!loaded) return loaded.status();
    if (*loaded) return {};
    PaceFrame(start);
  }
  return {};
}

Result<bool> SdlWindow::TakePictures(size_t most) {
  if (all_taken_) return true;
  MaterialLibrary& materials = assets_->materials;
  // The first screen's pictures before any other, and then `most` others.
  const Result<bool> first = renderer_->Upload(assets_->FirstPictures(), assets_->FirstNeedsFont());
  const Result<bool> uploaded = first ? renderer_->Upload(*first ? most : 0) : first;
  // What lives on as a texture needs no copy in memory.
  for (size_t i = 0; i < materials.size(); ++i)
    if (renderer_->Uploaded(i) && !materials.at(i).image.rgba.empty()) materials.ReleasePixels(i);
  if (renderer_->FontUploaded()) assets_->font.ReleaseAtlasPixels();
  if (!uploaded) return uploaded.status();
  if (assets_->Loaded() && !assets_->LoadStatus()) return assets_->LoadStatus();
  all_taken_ = *uploaded;
  return *first;
}

Result<bool> SdlWindow::LoadStep() {
  Worker::RunSlices(kLoadingSliceSeconds);
  const Result<bool> first = TakePictures(0);
  if (!first || *first) return first;
  SDL_Event e;
  bool exposed = false;
  while (SDL_PollEvent(&e)) Dispatch(nullptr, e, &exposed);
#ifndef __EMSCRIPTEN__
  // (The page's waiting screen covers the canvas until the first picture: a black frame there is
  // work for the browser's GPU process that nobody sees.)
  PresentBlank();
#endif
  return false;
}

void SdlWindow::PaceFrame(Uint64 frame_start) {
  if (vsync_ && active_ && presented_) return;  // presenting waited for the display
  // Without vsync nothing paces the loop: sleep out the rest of a 60 Hz frame.
  const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frame_start) /
                       static_cast<double>(SDL_GetPerformanceFrequency());
  if (spent < kFallbackFrameSeconds)
    SDL_Delay(static_cast<Uint32>((kFallbackFrameSeconds - spent) * 1000));
}

void SdlWindow::Maximize() {
#ifdef __EMSCRIPTEN__
  // In the page the canvas fills the browser's window: its pixels take the size it is shown at.
  int w = 0, h = 0;
  if (CanvasShownSize(&w, &h)) SDL_SetWindowSize(window_, w, h);
  return;
#endif
  if (!maximize_asked_) {
    if (MaximizeNeedsSizing()) SizeAsMaximized();
    SDL_MaximizeWindow(window_);
  }
  // A window manager answers in its own time (usually while the pictures loaded, when it was
  // asked at the opening): wait briefly for the new size to arrive, but only where one will
  // answer. Whatever size the window has when this returns is the size the game lays its frame
  // out for; a size that arrives later only scales that frame.
  const Uint32 until = SDL_GetTicks() + (MaximizeIsAnswered(window_) ? kMaximizeWaitMs : 0);
  const auto still_opened_size = [this] {
    SDL_PumpEvents();
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w == opened_w_ && h == opened_h_;
  };
  while (still_opened_size() && SDL_GetTicks() < until) SDL_Delay(10);
  // SDL cannot remove only the maximise button; keeping the size fixed serves the same end.
  SDL_SetWindowResizable(window_, SDL_FALSE);
}

// A maximised window's client area: the screen's free area less the caption, which is what the
// frame's top border outgrows the others by (a maximised window's side borders lie off-screen).
void SdlWindow::SizeAsMaximized() {
  SDL_Rect free_area;
  if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &free_area) != 0)
    return;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = bottom = 0;
  const int caption = std::max(0, top - bottom);
  SDL_SetWindowPosition(window_, free_area.x, free_area.y + caption);
  SDL_SetWindowSize(window_, free_area.w, free_area.h - caption);
}

int SdlWindow::ClientWidth() const {
  int w = 0, h = 0;
  LayoutSize(window_, sdl_renderer_, &w, &h);
  return w;
}

int SdlWindow::ClientHeight() const {
  int w = 0, h = 0;
  LayoutSize(window_, sdl_renderer_, &w, &h);
  return h;
}

int SdlWindow::OuterHeight() const {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = bottom = 0;
  return ClientHeight() + top + bottom;
}

void SdlWindow::ToggleFullscreen() {
  if (!fullscreen_ && !FullscreenIsAnswered(window_)) {
    CoverScreen();
  } else if (covering_) {
    Uncover();
  } else {
    const Uint32 flags = fullscreen_ ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (SDL_SetWindowFullscreen(window_, flags) != 0) return;  // stays as it was
  }
  fullscreen_ = !fullscreen_;
  last_motion_ms_ = SDL_GetTicks();
  UpdatePointer();
}

// With nothing to answer a fullscreen request (bare X), the window makes itself fullscreen: no
// frame, the whole screen. Moving and sizing a window is what every system does without help.
void SdlWindow::CoverScreen() {
  SDL_GetWindowPosition(window_, &before_cover_.x, &before_cover_.y);
  SDL_GetWindowSize(window_, &before_cover_.w, &before_cover_.h);
  SDL_Rect screen;
  if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &screen) != 0) {
    SDL_GetWindowSize(window_, &screen.w, &screen.h);
    screen.x = before_cover_.x;
    screen.y = before_cover_.y;
  }
  SDL_SetWindowBordered(window_, SDL_FALSE);
  SDL_SetWindowPosition(window_, screen.x, screen.y);
  SDL_SetWindowSize(window_, screen.w, screen.h);
  SDL_RaiseWindow(window_);
  covering_ = true;
}

void SdlWindow::Uncover() {
  SDL_SetWindowSize(window_, before_cover_.w, before_cover_.h);
  SDL_SetWindowPosition(window_, before_cover_.x, before_cover_.y);
  SDL_SetWindowBordered(window_, SDL_TRUE);
  covering_ = false;
}

void SdlWindow::UpdatePointer() {
  const bool hide = fullscreen_ && SDL_GetTicks() - last_motion_ms_ >= kPointerRestMs;
  if (hide == pointer_hidden_) return;
  SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
  pointer_hidden_ = hide;
}

bool SdlWindow::IsKeyDown(int virtual_key) const {
  if (pads_ && pads_->IsHeld(virtual_key)) return true;
  const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
  if (virtual_key == vk::kLeftButton) return buttons & SDL_BUTTON_LMASK;
  if (virtual_key == vk::kRightButton) return buttons & SDL_BUTTON_RMASK;
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  const bool num_lock = SDL_GetModState() & KMOD_NUM;
  for (int sc = 0; sc < count; ++sc) {
    if (state[sc] && VirtualKeyFromScancode(sc, num_lock) == virtual_key) return true;
  }
  return false;
}

std::bitset<256> SdlWindow::HeldKeys() const {
  std::bitset<256> held;
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  const bool num_lock = SDL_GetModState() & KMOD_NUM;
  for (int sc = 0; sc < count; ++sc)
    if (state[sc]) held.set(static_cast<size_t>(VirtualKeyFromScancode(sc, num_lock) & 0xFF));
  held.reset(0);
  const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
  if (buttons & SDL_BUTTON_LMASK) held.set(vk::kLeftButton);
  if (buttons & SDL_BUTTON_RMASK) held.set(vk::kRightButton);
  if (pads_)
    for (size_t key = 1; key < held.size(); ++key)
      if (pads_->IsHeld(static_cast<int>(key))) held.set(key);
  return held;
}

void SdlWindow::Dispatch(HostClient* client, const SDL_Event& e, bool* exposed) {
  switch (e.type) {
    case SDL_QUIT:
      closing_ = true;
      break;
    case SDL_KEYDOWN:
      if (IsFullscreenKey(e.key.keysym.scancode, e.key.keysym.mod)) {
        if (!e.key.repeat) ToggleFullscreen();
        break;
      }
      if (!client) break;
      if (const int key =
              VirtualKeyFromScancode(e.key.keysym.scancode, e.key.keysym.mod & KMOD_NUM))
        SendKeyDown(*client, key);
      break;
    case SDL_KEYUP:
      if (!client || IsFullscreenKey(e.key.keysym.scancode, e.key.keysym.mod)) break;
      if (const int key =
              VirtualKeyFromScancode(e.key.keysym.scancode, e.key.keysym.mod & KMOD_NUM))
        client->KeyUp(key);
      break;
    case SDL_TEXTINPUT: {
      if (!client) break;
      const std::string_view text = e.text.text;
      for (size_t i = 0; i < text.size();) {
        const char32_t c = NextChar(text, &i);
        if (c <= 0xFFFF) client->KeyPress(static_cast<char16_t>(c));
      }
      break;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) active_ = true;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) active_ = false;
#ifdef __EMSCRIPTEN__
      // A hidden tab is a window in the background; shown again, it is the one played in.
      if (e.window.event == SDL_WINDOWEVENT_HIDDEN) active_ = false;
      if (e.window.event == SDL_WINDOWEVENT_SHOWN) active_ = true;
#endif
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
          e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        *exposed = true;
      break;
    case SDL_MOUSEMOTION:
      last_motion_ms_ = e.motion.timestamp;
      UpdatePointer();
      // With the frame's size set on the renderer, SDL gives the mouse's point in the frame.
      if (client && e.motion.which != SDL_TOUCH_MOUSEID)
        client->Pointer({PointerEvent::kMove, 0, e.motion.x, e.motion.y});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (client && e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        client->Pointer(
            {e.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::kButtonDown : PointerEvent::kButtonUp, 0,
             e.button.x, e.button.y});
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      if (client) Touch(*client, e.tfinger, e.type);
      break;
    default:
      if (pads_) pads_->Handle(e, client);
      break;
  }
}

void SdlWindow::Touch(HostClient& client, const SDL_TouchFingerEvent& touch, uint32_t type) {
  // SDL's finger ids are numbers of the device's; the game's fingers are 0 to 9, the lowest
  // free one taken by a new touch. An eleventh finger is not followed.
  int finger = -1, free = -1;
  for (int i = 0; i < PointerEvent::kFingers; ++i) {
    if (finger_down_[i] && finger_ids_[i] == touch.fingerId) finger = i;
    if (!finger_down_[i] && free < 0) free = i;
  }
  if (type == SDL_FINGERDOWN) {
    if (finger >= 0 || free < 0) return;
    finger = free;
    finger_down_[finger] = true;
    finger_ids_[finger] = touch.fingerId;
  }
  if (finger < 0) return;
  // Once the frame's size is on the renderer, SDL gives the touch's place as a fraction of the
  // frame (a touch on a bar beside it at the frame's edge); before, of the window.
  int w = client.ViewWidth(), h = client.ViewHeight();
  if (w <= 0 || h <= 0) LayoutSize(window_, sdl_renderer_, &w, &h);
  // The pixel the point lies in; a thousandth keeps a float's rounding from moving a point on a
  // pixel's edge into the pixel before.
  const auto pixel = [](float fraction, int size) {
    return static_cast<int>(std::floor(static_cast<double>(fraction) * size + 1e-3));
  };
  PointerEvent event{PointerEvent::kFingerMove, finger, pixel(touch.x, w), pixel(touch.y, h)};
  if (type == SDL_FINGERDOWN) event.kind = PointerEvent::kFingerDown;
  if (type == SDL_FINGERUP) {
    event.kind = PointerEvent::kFingerUp;
    finger_down_[finger] = false;
  }
  client.Pointer(event);
}

Status SdlWindow::Run(HostClient& client) {
#ifdef __EMSCRIPTEN__
  // The browser runs the loop: a pass per animation frame it paints, and none while the tab is
  // hidden. Like an endless loop, this never returns, and what main() holds stays alive.
  client_ = &client;
  emscripten_set_main_loop_arg([](void* self) { static_cast<SdlWindow*>(self)->BrowserPass(); },
                               this, 0, 1);
  return {};
#else
  if (Status loaded = WaitForPictures(); !loaded) return loaded;
  if (on_start) on_start();
  last_frame_ = SDL_GetPerformanceCounter();
  exposed_ = true;
  while (!closing_) {
    SDL_Event e;
    if (!active_ && SDL_WaitEventTimeout(&e, kBackgroundWaitMs)) Dispatch(&client, e, &exposed_);
    if (!Pass(client)) break;
    // Until the game first draws, its frames follow each other at once: start-up counts frames,
    // not time, and the first screen's pictures are already textures, so that is a moment.
    if (drawn_) PaceFrame(last_frame_);
  }
  return failure_;
#endif
}

bool SdlWindow::Pass(HostClient& client) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Dispatch(&client, e, &exposed_);
  if (closing_) return false;

  if (pads_) pads_->Tick(SDL_GetTicks(), &client);
  const Uint64 now = SDL_GetPerformanceCounter();
  // To the microsecond: a recorded frame time then reads back exactly from six decimals.
  const double seconds =
      static_cast<double>(now - last_frame_) / static_cast<double>(SDL_GetPerformanceFrequency());
  client.Frame(std::round(seconds * 1e6) / 1e6);
  last_frame_ = now;

  // The pictures the first screen did not need come on while the game runs, a texture a frame.
  if (const Result<bool> taken = TakePictures(1); !taken) {
    failure_ = taken.status();
    return false;
  }
  if (client.TakeRepaint()) exposed_ = true;
  // A screen whose pictures are not all textures yet keeps the frame before it on show (once
  // every picture is one, there is nothing to look for).
  presented_ = exposed_ && (all_taken_ || renderer_->CanDraw(client.Scene()));
  if (presented_) {
    // The frame keeps the size start-up laid it out for; SDL scales it to the window with
    // its aspect kept.
    SDL_RenderSetLogicalSize(sdl_renderer_, client.ViewWidth(), client.ViewHeight());
    renderer_->Draw(client.Scene());
    SDL_RenderPresent(sdl_renderer_);  // waits for the display's refresh
    exposed_ = false;
#ifdef __EMSCRIPTEN__
    // The page's waiting screen, once answered, goes when there is a picture to show instead.
    if (!drawn_) EM_ASM({ if (Module.firstPicture) Module.firstPicture(); });
#endif
    drawn_ = true;
  }
  UpdatePointer();
  return true;
}

#ifdef __EMSCRIPTEN__
void SdlWindow::BrowserPass() {
  int passes = 1;
  if (loading_) {
    const Result<bool> loaded = LoadStep();
    if (!loaded) {
      emscripten_cancel_main_loop();
      ReportFailure(loaded.message());
      return;
    }
    if (!*loaded) return;
    loading_ = false;
    if (on_start) on_start();
    last_frame_ = SDL_GetPerformanceCounter();
    passes = kStartPassesAtOnce;
  }
  // Until the game first draws (a few frames: the first screen's pictures are textures), the
  // page's time is its own; then the rest loads in slices between frames.
  if (drawn_ || ++undrawn_passes_ > kUndrawnPassesAtMost) Worker::RunSlices(kPlayingSliceSeconds);
  bool passed = Pass(*client_);
  for (int pass = 1; pass < passes && passed && !drawn_; ++pass) passed = Pass(*client_);
  if (!passed) {
    if (!failure_) {
      emscripten_cancel_main_loop();
      ReportFailure(failure_.message());
      return;
    }
    // The game was left ("Выход"): a page cannot close itself, so it starts over, from the
    // splash picture that waits for a click.
    emscripten_cancel_main_loop();
    EM_ASM(location.reload());
  }
}
#endif

}  // namespace platform
