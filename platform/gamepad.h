// Gamepads as keys: every SDL game controller plugged in (or already there) is opened, and its
// controls reach the game as the key events and held keys it already knows, so every screen
// works with a pad exactly as with the keyboard:
//
//   d-pad, left stick   the arrow keys
//   A                   Enter (menus) and, while held, PadA (jump)
//   B, Start            Esc (back, pause)
//   right trigger       Right, and while held PadRightTrigger (drive faster)
//   left trigger        Left, and while held PadLeftTrigger (brake)
//   Back (Select)       F2 (the settings, from the title)
//
// The Pad keys are held only, never sent: the race's controls read them beside the keys the
// player chose, so a pad keeps its roles whatever the keyboard's keys are.
//
// A key goes down when the first control that means it is pressed on any pad, and up when the
// last one is let go, so a d-pad and a stick pushed the same way make one key press. A key held
// repeats its key-down as a keyboard's does: after half a second, 25 times a second.
#pragma once

#include <array>
#include <cstdint>
#include <map>

union SDL_Event;
struct _SDL_GameController;

namespace platform {

class HostClient;

class Gamepads {
 public:
  Gamepads();  // starts SDL's game controller support
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // Takes a controller event (plugged, unplugged, button, stick or trigger); keys go to the
  // client, which may be null while the game is loading. False for any other event.
  bool Handle(const SDL_Event& e, HostClient* client);
  // Once per frame with the milliseconds of a steady clock: repeats the keys held long enough.
  void Tick(uint32_t now_ms, HostClient* client);
  // True while some control on some pad holds this virtual key.
  bool IsHeld(int virtual_key) const;

  static constexpr uint32_t kRepeatDelayMs = 500;
  static constexpr uint32_t kRepeatEveryMs = 40;
  int Count() const { return static_cast<int>(pads_.size()); }

 private:
  enum Control : int {
    kPadUp,
    kPadDown,
    kPadLeft,
    kPadRight,
    kStickUp,
    kStickDown,
    kStickLeft,
    kStickRight,
    kButtonA,
    kButtonB,
    kButtonStart,
    kTriggerRight,
    kTriggerLeft,
    kButtonBack,
    kControls
  };
  struct Pad {
    _SDL_GameController* controller = nullptr;
    uint32_t held = 0;  // one bit per Control
  };
  void Set(Pad& pad, Control control, bool down, HostClient* client);
  void Press(int virtual_key, HostClient* client);
  void Release(int virtual_key, HostClient* client);

  bool started_ = false;
  std::map<int32_t, Pad> pads_;   // by joystick instance id
  std::array<int, 256> holds_{};  // per virtual key: controls holding it
  std::array<uint32_t, 256> next_repeat_{};  // per key sent: when it repeats; 0: not timed yet
};

}  // namespace platform
