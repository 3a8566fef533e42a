/*
 * Feeds scripted input to a HostClient and draws node trees into an SDL surface in memory. Key and
 * finger state is updated before the client is called, so a handler that asks the host sees the
 * new state. The canvas builds its surface, SDL renderer and Renderer in that order and keeps a
 * failure in its status. Its pixels are read straight from the surface.
 */
#include "platform/headless.h"

#include <SDL.h>

#include <cstring>

#include "platform/assets.h"
#include "platform/image.h"
#include "platform/keys.h"
#include "platform/renderer.h"

namespace platform {

namespace {
bool IsMouseButton(int virtual_key) {
  return virtual_key == vk::kLeftButton || virtual_key == vk::kRightButton;
}
}  // namespace

char16_t TypedCharacter(int key, bool shift) {
  // Letter codes equal the ASCII capitals, so 'C' without Shift becomes 67 - 65 + 97 = 99, 'c'.
  if (key >= 'A' && key <= 'Z') return static_cast<char16_t>(shift ? key : key - 'A' + 'a');
  // The string is indexed by digit, which is why it starts with the character above 0: Shift with
  // '2' picks index 2, '@'.
  if (key >= '0' && key <= '9')
    return shift ? u")!@#$%^&*("[key - '0'] : static_cast<char16_t>(key);
  if (key >= 0x60 && key <= 0x69) return static_cast<char16_t>('0' + key - 0x60);  // keypad
  struct Typed {
    int key;
    char16_t plain, shifted;
  };
  static constexpr Typed kTyped[] = {
      {vk::kSpace, u' ', u' '}, {0x6A, u'*', u'*'}, {0x6B, u'+', u'+'},  {0x6D, u'-', u'-'},
      {0x6E, u'.', u'.'},       {0x6F, u'/', u'/'}, {0xBA, u';', u':'},  {0xBB, u'=', u'+'},
      {0xBC, u',', u'<'},       {0xBD, u'-', u'_'}, {0xBE, u'.', u'>'},  {0xBF, u'/', u'?'},
      {0xC0, u'`', u'~'},       {0xDB, u'[', u'{'}, {0xDC, u'\\', u'|'}, {0xDD, u']', u'}'},
      {0xDE, u'\'', u'"'},
  };
  for (const Typed& t : kTyped)
    if (t.key == key) return shift ? t.shifted : t.plain;
  return 0;
}

void HeadlessHost::KeyDown(int virtual_key) {
  // The mask keeps the index below 256, as bitset::set throws beyond its size.
  held.set(static_cast<size_t>(virtual_key & 0xFF));
  if (!client_ || IsMouseButton(virtual_key)) return;
  SendKeyDown(*client_, virtual_key);
  // Enter, Esc, Backspace and Tab give 0 here, so the control character already sent by
  // SendKeyDown is not followed by a second one.
  if (const char16_t c = TypedCharacter(virtual_key, IsKeyDown(vk::kShift))) client_->KeyPress(c);
}

void HeadlessHost::KeyUp(int virtual_key) {
  held.reset(static_cast<size_t>(virtual_key & 0xFF));
  if (client_ && !IsMouseButton(virtual_key)) client_->KeyUp(virtual_key);
}

void HeadlessHost::Char(char16_t character) {
  if (client_) client_->KeyPress(character);
}

void HeadlessHost::KeyDownEvent(int virtual_key) {
  if (client_) client_->KeyDown(virtual_key);
}

void HeadlessHost::KeyUpEvent(int virtual_key) {
  if (client_) client_->KeyUp(virtual_key);
}

bool HeadlessHost::Pointer(const PointerEvent& event) {
  const bool finger_event = event.kind == PointerEvent::kFingerDown ||
                            event.kind == PointerEvent::kFingerMove ||
                            event.kind == PointerEvent::kFingerUp;
  if (finger_event) {
    if (event.finger < 0 || event.finger >= PointerEvent::kFingers) return false;
    const size_t finger = static_cast<size_t>(event.finger);
    // For a down event the right side is false, so a finger already down is refused; for a move or
    // an up it is true, so a finger that is up is refused.
    if (fingers_[finger] != (event.kind != PointerEvent::kFingerDown)) return false;
    if (event.kind == PointerEvent::kFingerDown) fingers_.set(finger);
    if (event.kind == PointerEvent::kFingerUp) fingers_.reset(finger);
  }
  if (client_) client_->Pointer(event);
  return true;
}

int HeadlessHost::FreeFinger() const {
  for (int finger = 0; finger < PointerEvent::kFingers; ++finger)
    if (!fingers_[static_cast<size_t>(finger)]) return finger;
  return -1;
}

void HeadlessHost::Frame(double seconds) {
  if (client_) client_->Frame(seconds);
}

Canvas::Canvas(int width, int height, const Assets& assets) : width_(width), height_(height) {
  // On a little-endian machine this format lies in memory as R, G, B, A, the byte order that
  // ScreenPixels hands out.
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
  if (surface_) sdl_ = SDL_CreateSoftwareRenderer(surface_);
  // Also true when the surface failed, since sdl_ then stays null. Draw does nothing afterwards
  // because renderer_ is never made.
  if (!sdl_) {
    status_ = Status::Error(std::string("cannot make a software renderer: ") + SDL_GetError());
    return;
  }
  renderer_ = std::make_unique<Renderer>(sdl_, assets.materials, assets.font);
  assets.WaitUntilLoaded();
  if (!assets.LoadStatus()) {
    status_ = assets.LoadStatus();
  } else if (const Result<bool> uploaded = renderer_->Upload(); !uploaded) {
    status_ = uploaded.status();
  } else if (!*uploaded) {
    status_ = Status::Error("pictures not loaded");
  }
}

Canvas::~Canvas() {
  // Released by hand, as a member would otherwise outlive the SDL renderer it was built on; the
  // surface goes last because that renderer draws into it.
  renderer_.reset();
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (surface_) SDL_FreeSurface(surface_);
}

void Canvas::Draw(const Node& root) {
  if (!renderer_) return;
  renderer_->Draw(root);
  // SDL may queue drawing commands; presenting carries them out, so the surface holds the finished
  // frame.
  SDL_RenderPresent(sdl_);
}

std::vector<uint8_t> Canvas::Pixels() const {
  std::vector<uint8_t> out;
  Pixels(out);
  return out;
}

void ScreenPixels(const SDL_Surface& surface, std::vector<uint8_t>& out) {
  const size_t row = static_cast<size_t>(surface.w) * 4;
  out.resize(row * surface.h);
  uint8_t* to = out.data();
  // Copied row by row because the surface's pitch may exceed width * 4; the output has no padding.
  for (int y = 0; y < surface.h; ++y)
    std::memcpy(to + y * row,
                static_cast<const uint8_t*>(surface.pixels) + static_cast<size_t>(y) * surface.pitch,
                row);
  for (size_t i = 3; i < out.size(); i += 4) to[i] = 255;  // a screen has no transparency
}

void Canvas::Pixels(std::vector<uint8_t>& out) const {
  // Without a surface the buffer still gets its full size, all zero, so SavePng never reads past
  // its end.
  if (surface_)
    ScreenPixels(*surface_, out);
  else
    out.assign(static_cast<size_t>(width_) * height_ * 4, 0);
}

Status Canvas::SavePng(const std::string& path) const {
  const std::vector<uint8_t> pixels = Pixels();
  return platform::SavePng(path, width_, height_, pixels.data());
}

}  // namespace platform
