// Watching a replay in the window: the recorded game runs headless behind the window, which
// shows its frames and plays its sound. First the whole replay is played through once, out of
// sight, to check its checkpoints and find where its last race starts; then it is played again,
// at once up to that start and from there at the pace it was recorded at. The player's own keys
// do not reach the recorded game: Esc leaves, Space pauses and resumes (the window keeps F11 and
// Alt+Enter), and once the replay is over any key leaves. The recorded game sees the screen
// size it was recorded at; the window scales its frames to fit, as in fullscreen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/script.h"
#include "platform/host.h"

namespace platform {
class WavePlayer;
}

namespace brumvik {

class HeadlessGame;

// A replay read and parsed whole, each command with its line.
struct Replay {
  std::string path;
  std::vector<std::pair<int, ScriptCommand>> commands;
};

// Reads and parses a replay; the failure is one line naming the file and the line.
platform::Result<Replay> ReadReplay(const std::string& path);

class ReplayPlayer : public platform::HostClient {
 public:
  // `window` is the host the player's keys come from and that closes; the recorded game's sound
  // goes to `live_sound` from the last race's start (none: silent).
  ReplayPlayer(platform::Host& window, Replay replay, ScriptRun::MakeGame make_game,
               platform::WavePlayer* live_sound);
  ~ReplayPlayer() override;

  void KeyDown(int virtual_key) override;
  void KeyPress(char16_t) override {}
  void KeyUp(int) override {}
  void Pointer(const platform::PointerEvent&) override {}  // the watcher's pointer is ignored
  void Frame(double seconds) override;
  const platform::Node& Scene() const override;
  int ViewWidth() const override;
  int ViewHeight() const override;
  bool TakeRepaint() override;

  bool paused() const { return paused_; }
  bool ended() const { return ended_; }
  // How many of its checkpoints held when it was checked.
  int checkpoints_held() const { return checkpoints_held_; }
  HeadlessGame& game();

 private:
  // The first pass: checkpoints and the last race's start.
  void Check();
  // Runs commands and frames until the next frame is not yet due, or the replay is over.
  void Advance();
  void RunCommand(size_t index);

  platform::Host& window_;
  Replay replay_;
  ScriptRun::MakeGame make_game_;
  platform::WavePlayer* live_sound_;
  std::unique_ptr<ScriptRun> run_;
  size_t next_ = 0;       // the next command
  int frames_left_ = 0;   // of the command before it, when that gives frames
  double owed_ = 0;       // seconds of the window's time not yet played
  size_t live_from_ = 0;  // the command that starts the last race (0: there is none)
  int checkpoints_held_ = 0;
  bool paused_ = false;
  bool ended_ = false;
  bool repaint_ = true;
};

}  // namespace brumvik
