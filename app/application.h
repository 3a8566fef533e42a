// Connects the main window object to a host's loop, the desktop window's or the headless one:
// events to the key handlers, ticks to the frame handler with the running clock, the viewer to
// the drawing, and once per frame the sound requests still waiting to reach the mixer.
#pragma once

#include "core/form.h"
#include "platform/host.h"

namespace brumvik {

// The main window's handlers, where the host's ticks and key events enter the game.
// The frame handler: clamps the frame time into DTime, runs start-up in the sixth frame, then
// the shown screen's step, and asks for a repaint.
void GLCadencer1Progress(double deltaTime, double newTime);
// Start-up's game half: the default table, the stored records, the first screen.
void InitGame();

// Each key event runs the screens' key blocks in a fixed order, each guarded by the screen
// shown at the moment it is reached.
void FormKeyDown(int Key);
void FormKeyPress(char16_t Key);
void FormKeyUp(int Key);
// A pointer on the shown screen: moving over an element chooses it; a click or a tap on one
// chooses it and then runs Enter's key events. Before start-up and in the background nothing
// answers it.
void FormPointer(const platform::PointerEvent& event);

class Application : public platform::HostClient {
 public:
  // Installs the table of screens: the game is ready to switch screens from here on.
  explicit Application(TForm1& form);

  void KeyDown(int virtual_key) override;
  void KeyPress(char16_t character) override;
  void KeyUp(int virtual_key) override;
  void Pointer(const platform::PointerEvent& event) override;
  void Frame(double seconds) override;

  const platform::Node& Scene() const override;
  int ViewWidth() const override;
  int ViewHeight() const override;
  bool TakeRepaint() override;

  // Seconds of frames so far (the frame timer's running total).
  double Clock() const { return clock_; }

 private:
  TForm1& form_;
  double clock_ = 0;
  bool sound_errors_told_ = false;
};

}  // namespace brumvik
