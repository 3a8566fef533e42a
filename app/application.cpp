#include "app/application.h"

#include <cmath>

#include "app/screen_table.h"
#include "platform/audio/wave_player.h"

namespace brumvik {

Application::Application(TForm1& form) : form_(form) { InstallScreens(kScreens); }

void Application::Frame(double seconds) {
  if (std::isfinite(seconds) && seconds > 0) clock_ += seconds;
  GLCadencer1Progress(seconds, clock_);
  platform::WavePlayer* sound = form_.DXSound1;
  if (!sound) return;
  sound->Pump();
  // A clip that could not be loaded stays silent; say so once, the game plays on.
  if (!sound_errors_told_ && sound->Clips().Done()) {
    sound_errors_told_ = true;
    for (const std::string& error : sound->Clips().Errors()) platform::Report(error);
  }
}

}  // namespace brumvik
