// Connects the main window object to a host's loop, the desktop window's or the headless one:
// events to the key handlers, ticks to the frame handler with the running clock, the viewer to
// the drawing, and once per frame the sound requests still waiting to reach the mixer.
#pragma once

#include "app/handlers.h"
#include "core/form.h"
#include "platform/host.h"

namespace brumvik {

class Application : public platform::HostClient {
 public:
  // Installs the table of screens: the game is ready to switch screens from here on.
  explicit Application(TForm1& form);

  void KeyDown(int virtual_key) override { FormKeyDown(virtual_key); }
  void KeyPress(char16_t character) override { FormKeyPress(character); }
  void KeyUp(int virtual_key) override { FormKeyUp(virtual_key); }
  void Frame(double seconds) override;

  const platform::Node& Scene() const override { return *form_.GLScene1; }
  int ViewWidth() const override { return form_.GLSceneViewer1.Width; }
  int ViewHeight() const override { return form_.GLSceneViewer1.Height; }
  bool TakeRepaint() override {
    const bool asked = form_.GLSceneViewer1.Invalidated;
    form_.GLSceneViewer1.Invalidated = false;
    return asked;
  }

  // Seconds of frames so far (the frame timer's running total).
  double Clock() const { return clock_; }

 private:
  TForm1& form_;
  double clock_ = 0;
  bool sound_errors_told_ = false;
};

}  // namespace brumvik
