#include "platform/gamepad.h"

#include <SDL.h>

#include "platform/host.h"
#include "platform/keys.h"

namespace platform {

namespace {

// A stick or trigger counts as pressed past about half its travel, and as let go only under
// about a third, so a shaky thumb does not stutter.
constexpr int kPressAt = 16000;
constexpr int kReleaseAt = 10000;

constexpr int kF2 = 0x71;

// What each control means: up to two keys (the second only held, never sent as an event).
struct Meaning {
  int key;
  int held_too;
};

constexpr Meaning kMeanings[] = {
    {vk::kUp, 0},
    {vk::kDown, 0},
    {vk::kLeft, 0},
    {vk::kRight, 0},  // d-pad
    {vk::kUp, 0},
    {vk::kDown, 0},
    {vk::kLeft, 0},
    {vk::kRight, 0},           // left stick
    {vk::kReturn, vk::kPadA},  // A
    {vk::kEscape, 0},
    {vk::kEscape, 0},  // B, Start
    {vk::kRight, vk::kPadRightTrigger},
    {vk::kLeft, vk::kPadLeftTrigger},  // triggers
    {kF2, 0},                          // Back
};

// Every key a control sends, once each.
constexpr int kSentKeys[] = {vk::kUp,     vk::kDown,   vk::kLeft, vk::kRight,
                             vk::kReturn, vk::kEscape, kF2};

bool Past(int value, bool was_down) { return value > (was_down ? kReleaseAt : kPressAt); }

}  // namespace

Gamepads::Gamepads() {
  started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  // Pads present at start arrive as "added" events too.
}

Gamepads::~Gamepads() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Gamepads::Press(int key, HostClient* client) {
  if (holds_[static_cast<size_t>(key)]++ > 0) return;
  next_repeat_[static_cast<size_t>(key)] = 0;  // timed from the next tick
  if (client) SendKeyDown(*client, key);
}

void Gamepads::Tick(uint32_t now_ms, HostClient* client) {
  for (const int key : kSentKeys) {
    const auto k = static_cast<size_t>(key);
    if (holds_[k] == 0) continue;
    uint32_t& next = next_repeat_[k];
    if (next == 0) {
      next = now_ms + kRepeatDelayMs;
    } else if (now_ms >= next) {
      if (client) SendKeyDown(*client, key);
      // On the beat; after a long frame, once and then on a new beat, not in a burst.
      next += kRepeatEveryMs;
      if (next <= now_ms) next = now_ms + kRepeatEveryMs;
    }
  }
}

void Gamepads::Release(int key, HostClient* client) {
  if (--holds_[static_cast<size_t>(key)] == 0 && client) client->KeyUp(key);
}

void Gamepads::Set(Pad& pad, Control control, bool down, HostClient* client) {
  const uint32_t bit = 1u << control;
  if (((pad.held & bit) != 0) == down) return;
  pad.held ^= bit;
  const Meaning& m = kMeanings[control];
  if (down) {
    Press(m.key, client);
    if (m.held_too) ++holds_[static_cast<size_t>(m.held_too)];
  } else {
    Release(m.key, client);
    if (m.held_too) --holds_[static_cast<size_t>(m.held_too)];
  }
}

bool Gamepads::IsHeld(int virtual_key) const {
  return virtual_key > 0 && virtual_key < 256 && holds_[static_cast<size_t>(virtual_key)] > 0;
}

bool Gamepads::Handle(const SDL_Event& e, HostClient* client) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      SDL_GameController* controller = SDL_GameControllerOpen(e.cdevice.which);
      if (!controller) return true;
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
      if (pads_.count(id)) {
        SDL_GameControllerClose(controller);  // already open: SDL reports some pads twice
      } else {
        pads_[id].controller = controller;
      }
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      const auto it = pads_.find(e.cdevice.which);
      if (it == pads_.end()) return true;
      // Whatever it held is let go.
      for (int c = 0; c < kControls; ++c) Set(it->second, static_cast<Control>(c), false, client);
      SDL_GameControllerClose(it->second.controller);
      pads_.erase(it);
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const auto it = pads_.find(e.cbutton.which);
      if (it == pads_.end()) return true;
      const bool down = e.cbutton.state == SDL_PRESSED;
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
          Set(it->second, kPadUp, down, client);
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
          Set(it->second, kPadDown, down, client);
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
          Set(it->second, kPadLeft, down, client);
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
          Set(it->second, kPadRight, down, client);
          break;
        case SDL_CONTROLLER_BUTTON_A:
          Set(it->second, kButtonA, down, client);
          break;
        case SDL_CONTROLLER_BUTTON_B:
          Set(it->second, kButtonB, down, client);
          break;
        case SDL_CONTROLLER_BUTTON_START:
          Set(it->second, kButtonStart, down, client);
          break;
        case SDL_CONTROLLER_BUTTON_BACK:
          Set(it->second, kButtonBack, down, client);
          break;
        default:
          break;
      }
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const auto it = pads_.find(e.caxis.which);
      if (it == pads_.end()) return true;
      Pad& pad = it->second;
      const int v = e.caxis.value;
      const auto was = [&pad](Control c) { return (pad.held & (1u << c)) != 0; };
      // One way or the other along an axis; the way let go is released first.
      const auto two_ways = [&](Control negative, Control positive) {
        const bool neg = Past(-v, was(negative)), pos = Past(v, was(positive));
        if (!neg) Set(pad, negative, false, client);
        if (!pos) Set(pad, positive, false, client);
        if (neg) Set(pad, negative, true, client);
        if (pos) Set(pad, positive, true, client);
      };
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
          two_ways(kStickLeft, kStickRight);
          break;
        case SDL_CONTROLLER_AXIS_LEFTY:  // down is positive
          two_ways(kStickUp, kStickDown);
          break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
          Set(pad, kTriggerRight, Past(v, was(kTriggerRight)), client);
          break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
          Set(pad, kTriggerLeft, Past(v, was(kTriggerLeft)), client);
          break;
        default:
          break;
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace platform
