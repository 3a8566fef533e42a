// What the game needs of its window, and what a window's loop drives. Two hosts implement it:
// the real SDL window (sdl_window.h) and the headless one for tests and scripted runs
// (headless.h).
#pragma once

#include <bitset>

namespace platform {

class Node;

class Host {
 public:
  virtual ~Host() = default;
  // True while the window has input focus.
  virtual bool IsActive() const = 0;
  // Maximises the window and keeps the player from resizing it afterwards.
  virtual void Maximize() = 0;
  // The drawable area in pixels.
  virtual int ClientWidth() const = 0;
  virtual int ClientHeight() const = 0;
  // The height of the whole window: the drawable area plus the frame's top and bottom borders
  // as the window manager reports them; just the drawable area where it reports none.
  virtual int OuterHeight() const = 0;
  // True while the key or mouse button (a virtual-key code) is held at the moment of the call.
  virtual bool IsKeyDown(int virtual_key) const = 0;
  // Every key and mouse button held now, by virtual-key code.
  virtual std::bitset<256> HeldKeys() const = 0;
  // Ends the loop after the current frame.
  virtual void Close() = 0;
};

// The mouse or a finger, at a point of the frame: in pixels of the window at the size the game
// laid its frame out for (the desktop window maps what it gets through its scaling and the bars
// beside the frame: the mouse on a bar lies outside 0..width, 0..height, a finger there is
// taken to the frame's edge). Fingers are numbered from 0 to 9 while they touch; a finger's
// number is free again once it is up. A finger's up event carries no point the game uses.
struct PointerEvent {
  enum Kind { kMove, kButtonDown, kButtonUp, kFingerDown, kFingerMove, kFingerUp };
  static constexpr int kFingers = 10;
  Kind kind = kMove;
  int finger = 0;  // the finger events'
  int x = 0, y = 0;
};

class HostClient {
 public:
  virtual ~HostClient() = default;
  virtual void KeyDown(int virtual_key) = 0;
  virtual void KeyPress(char16_t character) = 0;
  virtual void KeyUp(int virtual_key) = 0;
  // The mouse moved or its left button went down or up; a finger went down, moved or went up.
  // The buttons' held state is the host's (Host::IsKeyDown), apart from these events.
  virtual void Pointer(const PointerEvent& event) = 0;
  // Once per drawn frame with the seconds since the previous call.
  virtual void Frame(double seconds) = 0;

  // The viewer: the tree to draw and the size it is laid out for.
  virtual const Node& Scene() const = 0;
  virtual int ViewWidth() const = 0;
  virtual int ViewHeight() const = 0;
  // True once after the game asked for a repaint.
  virtual bool TakeRepaint() = 0;
};

// A keyboard key going down, as every host delivers it: the key-down event, then for Enter,
// Esc, Backspace and Tab their control character, which text input does not report (other
// characters follow from text input). Auto-repeat sends both again.
void SendKeyDown(HostClient& client, int virtual_key);

}  // namespace platform
