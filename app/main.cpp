// Brumvik!: opens the window at once, loads the pictures and sounds behind it and runs until
// the window closes, recording the game; or, with --replay, plays a recorded one.
#include <memory>
#include <optional>
#include <string>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "app/application.h"
#include "app/command_line.h"
#include "app/headless_game.h"
#include "app/printable.h"
#include "app/recorder.h"
#include "app/replay_player.h"
#include "app/screen_table.h"
#include "core/constants.h"
#include "core/form.h"
#include "core/my_game.h"
#include "core/settings.h"
#include "core/submissions.h"
#include "platform/assets.h"
#include "platform/audio/clip_bank.h"
#include "platform/audio/wave_player.h"
#include "platform/console.h"
#include "platform/data_dir.h"
#include "platform/http.h"
#include "platform/locale.h"
#include "platform/sdl_window.h"
#include "platform/status.h"
#include "platform/store.h"

namespace brumvik {
namespace {

#ifdef __EMSCRIPTEN__
// The replay the page plays (none while the game itself is played), for the page's tests.
const ReplayPlayer* watched = nullptr;
#endif

int Fail(const std::string& message) {
  platform::ReportFailure(message);
  return 1;
}

int Main(int argc, char** argv) {
  platform::UseStartingConsole();
  // The system's language: the help's, and a first run's.
  const Language system_language = LanguageOfLocale(platform::SystemLocale());
  const CommandLine command = ParseCommandLine(argc, argv, system_language);
  if (command.action != CommandLine::kRun && command.action != CommandLine::kReplay) {
    std::fputs(command.text.c_str(), command.exit_status == 0 ? stdout : stderr);
    return command.exit_status;
  }
  // A replay that cannot be played is told before any window opens.
  std::optional<Replay> replay;
  if (command.action == CommandLine::kReplay) {
    platform::Result<Replay> read = ReadReplay(command.text);
    if (!read) return Fail(read.message());
    replay = std::move(*read);
  }
#ifdef __GLIBC__
  // Pictures and clips pass through large buffers that are freed once they are textures or
  // converted. A fixed threshold keeps every such buffer in its own mapping, handed back to the
  // system when freed, instead of glibc raising the threshold and keeping them in its heap.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  const platform::Result<std::string> data_dir = platform::GameDataDir();
  if (!data_dir) return Fail(data_dir.message());
  auto loaded = platform::LoadAssets(*data_dir, "scene.txt", platform::Decode::kLater);
  if (!loaded) return Fail(loaded.message());
  const std::unique_ptr<platform::Assets> assets = std::move(*loaded);
  const auto clips =
      std::make_shared<platform::ClipBank>(assets->waves, platform::ClipBank::Start::kLater);
  platform::WavePlayer sound(clips);
  // The pictures decode while the window opens and then behind it, the splash's first, so that
  // it shows as soon as they are in and the rest come while it plays, giving way to its frames.
  // (A replay waits for them all: what it shows first is its own.)
  // The player's settings first: the window may open in fullscreen, and the pictures of the
  // game's language decode first.
  LoadPlayerSettings(platform::Store::DefaultPath(), system_language);
  if (!replay)
    assets->DecodeFirst(kPictureOrder, kFirstScreenPictures,
                        PlayerSettings.language == Language::kEnglish);
  assets->StartDecoding(8 << 20,  // the window frees pixels as it makes textures
                        platform::Worker::kDefaultMode, platform::Worker::Priority::kLow);
  platform::SdlWindow window;
  if (const platform::Status opened = window.Create(*assets, MAXIMIZEIT); !opened)
    return Fail(opened.message());
#ifndef __EMSCRIPTEN__
  if (PlayerSettings.fullscreen && !replay) window.ToggleFullscreen();
#endif
  // The sound device opens while the first screen's pictures load; the sounds load once the
  // game starts: until then the machine (and the page's connection) is the first screen's.
  sound.StartOpening();
  const auto sound_opened = [&sound] {
    // Without a sound device the game plays on, silently, and says so in one line.
    if (const platform::Status opened = sound.FinishOpening(); !opened)
      platform::Report(opened.message());
  };
  window.on_start = [&clips, &sound_opened] {
    sound_opened();
    clips->StartLoading(platform::Worker::Priority::kLow);
  };
  // A failure to load ends the game before it starts: its line comes after the sound's.
  const auto run = [&](platform::HostClient& client) {
    const platform::Status ran = window.Run(client);
    sound_opened();
    return ran;
  };
  if (replay) {
    // The recorded game runs with a table of its own: watching never touches the player's.
    ReplayPlayer player(
        window, std::move(*replay),
        [&](const ScriptStart& start) {
          return std::make_unique<HeadlessGame>(*assets, clips, start.width, start.height,
                                                start.seed);
        },
        &sound);
#ifdef __EMSCRIPTEN__
    watched = &player;
#endif
    window.Maximize();
    if (const platform::Status ran = run(player); !ran) return Fail(ran.message());
    return 0;
  }
  // Every game is recorded; the ones worth keeping go beside the table. (The page keeps none:
  // it watches only replays fetched from its site.)
#ifdef __EMSCRIPTEN__
  Recorder recorder(window, {}, /*record_anyway=*/true);
#else
  Recorder recorder(window, ReplaysFolder(platform::Store::DefaultPath()));
#endif
  // New records go to the world table when the player says so; what could not be sent last
  // time goes now.
  const std::unique_ptr<Submissions> world =
      OpenWorldTable(platform::Store::DefaultPath(), platform::MakeHttpClient());
  WorldTable = world.get();
  auto form = TForm1::Create(recorder, *assets, &sound);
  if (!form) return Fail(form.message());
  (*form)->FormCreate();
  Application app(**form);
  recorder.Attach(&app);
  if (const platform::Status ran = run(recorder); !ran) return Fail(ran.message());
  return 0;
}

}  // namespace
}  // namespace brumvik

#ifdef __EMSCRIPTEN__
// For the page and its tests: the screen shown, as its number among the game's screens, the
// table of records the game holds, a "NAME=SCORE" line per place, and any field of the state.
extern "C" EMSCRIPTEN_KEEPALIVE int brumvik_screen() { return brumvik::Game.GameMode; }
extern "C" EMSCRIPTEN_KEEPALIVE const char* brumvik_records() {
  static std::string lines;
  lines.clear();
  for (const brumvik::TRecordItem& record : brumvik::Game.RecordsObject.RecordsTable)
    lines += record.Name + "=" + std::to_string(record.Score) + "\n";
  return lines.c_str();
}
// The records screen's line about the world table, as it is shown ("world place 3"), or empty.
extern "C" EMSCRIPTEN_KEEPALIVE const char* brumvik_world_line() {
  return brumvik::Form1 ? brumvik::Form1->RecordsWorld->text.c_str() : "";
}
// Whether the replay the page plays has come to its end: 1 it has, 0 not yet, -1 no replay.
extern "C" EMSCRIPTEN_KEEPALIVE int brumvik_replay_ended() {
  return brumvik::watched ? brumvik::watched->ended() : -1;
}
// A field of the game state or a shared global as a scripted run prints it
// ("Game.PlayMode=_pmPlay"), or an empty line for a name the game does not know.
extern "C" EMSCRIPTEN_KEEPALIVE const char* brumvik_state(const char* name) {
  static std::string line;
  line = brumvik::printable::PrintState(name).value_or("");
  return line.c_str();
}
#endif

int main(int argc, char** argv) { return brumvik::Main(argc, argv); }
