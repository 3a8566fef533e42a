// Brumvik!: opens the window at once, loads the pictures and sounds behind it and runs until
// the window closes.
#include <cstdio>
#include <memory>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "game/application.h"
#include "game/command_line.h"
#include "game/form.h"
#include "platform/assets.h"
#include "platform/audio/clip_bank.h"
#include "platform/audio/wave_player.h"
#include "platform/data_dir.h"
#include "platform/sdl_window.h"

namespace {
int Fail(const std::string& error) {
  std::fprintf(stderr, "Brumvik!: %s\n", error.c_str());
  return 1;
}
}  // namespace

int main(int argc, char** argv) {
  const CommandLine command = ParseCommandLine(argc, argv);
  if (command.action != CommandLine::kRun) {
    std::fputs(command.text.c_str(), command.exit_status == 0 ? stdout : stderr);
    return command.exit_status;
  }
#ifdef __GLIBC__
  // Pictures and clips pass through large buffers that are freed once they are textures or
  // converted. A fixed threshold keeps every such buffer in its own mapping, handed back to the
  // system when freed, instead of glibc raising the threshold and keeping them in its heap.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  std::string error;
  const std::string data_dir = platform::GameDataDir(&error);
  if (data_dir.empty()) return Fail(error);
  const auto assets = platform::LoadAssets(data_dir, "scene.txt", &error, platform::Decode::kLater);
  if (!assets) return Fail(error);
  const auto clips =
      std::make_shared<platform::ClipBank>(assets->waves, platform::ClipBank::Start::kLater);
  platform::WavePlayer sound(clips);
  platform::SdlWindow window;
  if (!window.Create(*assets, &error)) return Fail(error);
  // The window has shown its first frame: the pictures and clips decode behind it.
  assets->StartDecoding(8 << 20);  // the window frees pixels as it makes textures
  clips->StartLoading();
  if (const auto s = sound.OpenDevice(); !s) platform::Report(s.message());
  auto form = TForm1::Create(window, *assets, &sound, &error);
  if (!form) return Fail(error);
  form->FormCreate();
  Application app(*form);
  if (!window.Run(app, &error)) return Fail(error);
  return 0;
}
